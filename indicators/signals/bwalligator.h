#pragma once
// BW Alligator (kind 27): three smoothed averages of one input with their own lengths, each
// shifted forward by its own number of bars ("Blue", "Red" and "Green" lines).

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sBWAlligatorParam {
    int32_t series = 5;  // HL/2
    int32_t length[3] = {13, 8, 5};  // blue, red, green
    int32_t shift[3] = {8, 5, 3};
};
static_assert(sizeof(sBWAlligatorParam) == 28);

struct sBWAlligatorLook {
    sLineF line[3] = {{1, 0xF0F0F0, 0, 2.0f, 0xDC0000}, {1, 0xF0F0F0, 0, 2.0f, 0x0000DC}, {1, 0xF0F0F0, 0, 2.0f, 0x00DC00}};
};
static_assert(sizeof(sBWAlligatorLook) == 60);

class CBWAlligator final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 27;
    static const sIndicatorDescriptor kDescriptor;

    explicit CBWAlligator(IChartHost& host);

    const sBWAlligatorParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    // Green, red, then blue.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override;
    void Compute() override;
    int OutputShift(int line) const override { return line >= 0 && line < 3 ? m_param.shift[line] : 0; }

private:
    sBWAlligatorParam m_param;
    sBWAlligatorLook m_appearance;
};

} // namespace kh
