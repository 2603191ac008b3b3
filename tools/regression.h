#pragma once
// Regression lines (tool kind 16): over the bars between two anchors, a least-squares line
// through the host series' closes with a channel above and below it at the largest deviation
// times a width factor. Anchors may be attached to a bar's high or low like the trend line's.

#include <cstdint>
#include <optional>
#include <span>

#include "tools/kit/twoanchorline.h"

namespace kh {

#pragma pack(push, 4)
struct sRegressionParam {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    uint32_t extendLeft = 0;
    uint32_t extendRight = 1;
    double channelWidth = 1.0;
};
#pragma pack(pop)
static_assert(sizeof(sRegressionParam) == 40);

// The least-squares line y = k·slope + intercept through values y_1 … y_n (k = 1 … n),
// the largest distance of a value from it, and its values at k = 1 and k = n.
struct sRegressionFit {
    float slope = 0, intercept = 0;
    float deviation = 0;
    float start = 0, end = 0;
};

// No fit for fewer than two values or a result that is not finite.
std::optional<sRegressionFit> FitRegression(std::span<const float> values);

class CToolRegression final : public CTwoAnchorLine<sRegressionParam> {
public:
    static constexpr uint32_t kTypeId = 16;
    static const sToolDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 2.0f, 0x004080};
    // The host's output line fitted (the close of a main series).
    static constexpr int kFittedLine = 3;

    explicit CToolRegression(IChartHost& host);

    // The fit of the last paint (none while the range holds fewer than two bars).
    const std::optional<sRegressionFit>& LastFit() const { return m_fit; }
    double Speed() const { return m_speed; }

    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    // The line a paint would draw now, from the host's bars, painted or not: the fit between the
    // anchors (their prices over a range of one bar); 0 while an anchor is off the host's bars.
    float GetPriceAtCurrentTime(int line) const override;

protected:
    void FixOwn(CParamFix& fix, sRegressionParam& p) const override;

private:
    // The fit of the host's values between the two times; false when either is not on its bars.
    bool FitBetween(const CChartObjectView& view, FILETIME from, FILETIME to, std::optional<sRegressionFit>& fit) const;

    std::optional<sRegressionFit> m_fit;
};

} // namespace kh
