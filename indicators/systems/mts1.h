#pragma once
// MTS: 1: Stochastic (kind 10000): %K and two bands around %D in a pane of its own, with three
// level lines. It has no sheet: its parameters come from the defaults and page files.

#include <cstdint>

#include "indicators/kit/kitindicator.h"
#include "indicators/systems/vkblocks.h"

namespace kh {

struct sMTS1Param {
    int32_t close = 3;  // set by the source setting
    int32_t high = 1;   // stored; the calculation takes source line 1
    int32_t low = 2;    // stored; the calculation takes source line 2
    int32_t kPeriod = 15;
    int32_t dPeriod = 62;
    int32_t slowing = 6;  // not read by the calculation
    float lowerOffset = 23.0f;
    float upperOffset = 25.0f;
};
static_assert(sizeof(sMTS1Param) == 32);

struct sMTS1Appearance {
    int32_t showLevel[3] = {1, 1, 1};
    sLineI k{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI ma1{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI ma2{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sVKLevelLine levels[3] = {{0, 0, 2, 1, 0x0000DC}, {0, 0, 2, 1, 0xFFFFFF}, {0, 0, 2, 1, 0xDC0000}};
    float levelValue[3] = {75.0f, 50.0f, 25.0f};
};
static_assert(sizeof(sMTS1Appearance) == 144);

class CMTS1Stochastic final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 10000;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMTS1Stochastic(IChartHost& host);

    const sMTS1Param& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }
    COLORREF GetColor() const override { return COLORREF(-1); }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sMTS1Param m_param;
    sMTS1Appearance m_appearance;
};

} // namespace kh
