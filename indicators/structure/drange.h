#pragma once
// Dynamic Range (kind 47): a band over the source that jumps to the highest high and lowest low
// of a look-back whenever the typical price falls to or through its own average, flat between.

#include <cstdint>

#include "indicators/kit/familykind.h"

namespace kh {

struct sDRangeParam {
    int32_t high = 1;
    int32_t low = 2;
    int32_t data = 3;
    int32_t length1 = 3;   // look-back of the typical price's range
    int32_t length2 = 25;  // the typical price's simple average
    int32_t length3 = 28;  // look-back of the band
};
static_assert(sizeof(sDRangeParam) == 24);

struct sDRangeAppearance {
    sLineI upper{1, 0xF0F0F0, 0, 1, 0x009600};
    sLineI lower{1, 0xF0F0F0, 0, 1, 0x0000FF};
    sLineI middle{1, 0xF0F0F0, 2, 1, 0x828282};
};
static_assert(sizeof(sDRangeAppearance) == 60);

class CDRange final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 47;
    static const sIndicatorDescriptor kDescriptor;

    explicit CDRange(IChartHost& host);

    const sDRangeParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override
    {
        return QStringLiteral("%1, %2, %3").arg(m_param.length1).arg(m_param.length2).arg(m_param.length3);
    }
    void Compute() override;

private:
    sDRangeParam m_param;
    sDRangeAppearance m_appearance;
};

} // namespace kh
