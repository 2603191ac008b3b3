#pragma once
// Bollinger Bands Width (kind 18): the distance between the two Bollinger bands, in a pane of
// its own, as a line or as a histogram.

#include <cstdint>
#include <vector>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sBBWidthParam {
    int32_t series = 0;
    float length = 7.0f;
    float deviations = 2.0f;
    int32_t type = 0;  // middle line: 0 simple, 1 exponential, 2 smoothed, 3 weighted
};
static_assert(sizeof(sBBWidthParam) == 16);

struct sBBWidthAppearance {
    int32_t display = 1;  // 0 lines, 1 histogram
    int32_t flag = 1;     // not read; kept in place
    sLineI value{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI second{0, 0, 2, 1, 0xFFFFFF};  // not read; kept in place
    int32_t unused = 0;
    COLORREF up = 0x009600;
    COLORREF down = 0x000096;
};
static_assert(sizeof(sBBWidthAppearance) == 60);

class CBBWidth final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 18;
    static const sIndicatorDescriptor kDescriptor;
    enum eDisplay { kLines = 0, kHistogramBars = 1 };

    explicit CBBWidth(IChartHost& host);

    const sBBWidthParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    int GetPlotStyle(int line, CChartObjectView* view) const override;
    // The heading, a blank line and "Value: ": no label.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    int32_t DisplayOf(const CChartObjectView* view) const;

    sBBWidthParam m_param;
    sBBWidthAppearance m_appearance;
    std::vector<float> m_upper, m_lower;  // the bands, kept between calculations
};

} // namespace kh
