#pragma once
// ATR (kind 13): the true range of the source's bars, exponentially averaged from 0, in a pane of
// its own whose scale starts at 0, with one optional level line.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sATRParam {
    int32_t close = 0;  // the series read as the previous close (the source's series)
    int32_t high = 1;
    int32_t low = 2;
    int32_t length = 10;
};
static_assert(sizeof(sATRParam) == 16);

struct sATRAppearance {
    int32_t showLevel = 1;
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    int32_t unused24 = 0;
    int32_t unused28 = 0;
    int32_t levelStyle = 2;
    int32_t levelWidth = 1;
    COLORREF levelColour = 0xFFFFFF;
    float levelValue = 0.0f;
};
static_assert(sizeof(sATRAppearance) == 48);

class CATR final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 13;
    static const sIndicatorDescriptor kDescriptor;

    explicit CATR(IChartHost& host);

    const sATRParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());

protected:
    QString MakeLabel() const override { return QString::number(m_param.length); }
    void Compute() override;

private:
    sATRParam m_param;
    sATRAppearance m_appearance;
};

} // namespace kh
