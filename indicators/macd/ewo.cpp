/*
 * Computes the difference of two moving averages with an upper and a lower band, and answers how
 * it is drawn, scaled and hit by the mouse. Compute averages the input series twice into scratch
 * buffers, and CalcEWOLines turns them into outputs 0, 1 and 2. The drawing and hit code tells the
 * oscillator from the bands by that same index, so the order of the output table, of Compute and
 * of the line tests must stay in step.
 */
#include "indicators/macd/ewo.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"

namespace kh {

namespace {
// Index 0 is the oscillator and the bands follow, matching Output(0) to Output(2) in Compute. The
// histogram given for index 0 is a starting style; PlotStyleOf reads the one in use from the
// appearance.
constexpr sOutputLine kEWOOutputs[] = {
    {u"EWO Value", offsetof(sEWOAppearance, ewo), eWidth::F32, CIndicator::kHistogram, u"EWO: ", u"EWO Value"},
    {u"Upper Line", offsetof(sEWOAppearance, upper), eWidth::F32, CIndicator::kLine, u"EWO [UL]: ", nullptr, false},
    {u"Lower Line", offsetof(sEWOAppearance, lower), eWidth::F32, CIndicator::kLine, u"EWO [LL]: ", nullptr, false},
};
constexpr sDefaultLevel kEWOLevels[] = {{0.0, 1.0f, 2, 0x323232}};

} // namespace

const sIndicatorDescriptor CEWO::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CEWO",
    .displayName = u"Elliott Wave Oscillator",
    .catalogue = {kCatalogueElliott, 1, u"Elliott Wave Oscillator"},
    .key = u"EWO",
    .stem = u"EWO",
    .paramSize = sizeof(sEWOParam),
    .appearanceSize = sizeof(sEWOAppearance),
    .outputs = kEWOOutputs,
    .preferredSourceLine = 5,  // the main series' HL/2
    .ownPane = true,
    .scaleKey = u"ScaleEWO",
    .levels = kEWOLevels,
    .valueChange = false,
    .sheetCaption = u"Elliott Wave Oscillator Settings",
};

void CalcEWOLines(std::span<const float> fast, std::span<const float> slow, std::span<float> ewo, std::span<float> upper,
                  std::span<float> lower, float band)
{
    const size_t n = std::min({fast.size(), slow.size(), ewo.size(), upper.size(), lower.size()});
    // Written as a negated comparison so that a NaN band is turned away along with 0 and negative
    // ones.
    if (n == 0 || !(band > 0.0f))
        return;
    // A band of 38 gives c = 2/39, about 0.051; a band of 1 gives c = 1, where a band simply jumps
    // to the value.
    const float c = 2.0f / (band + 1.0f);
    for (size_t i = 0; i < n; ++i) {
        ewo[i] = fast[i] - slow[i];
        // Later bars read the bands at i - 1, so bar 0 has to seed both.
        if (i == 0) {
            upper[0] = lower[0] = 0.0f;
        } else if (ewo[i] > 0.0f) {
            // With band 3, c is 0.5: values 0, 4, -2, 6 give upper 0, 2, 2, 4 and lower 0, 0, -1,
            // -1.
            upper[i] = (1.0f - c) * upper[i - 1] + c * ewo[i];
            lower[i] = lower[i - 1];
        } else {
            upper[i] = upper[i - 1];
            lower[i] = (1.0f - c) * lower[i - 1] + c * ewo[i];
        }
    }
}

CEWO::CEWO(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    // Called here and not left to the base constructor, because m_param and m_appearance get their
    // defaults only after the base is built.
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

// The three lengths 1..100000 and averaging methods the kernel knows; a band length of 0 or
// below would leave the outputs unwritten.
void CEWO::FixParams(CParamFix& fix) const
{
    sEWOParam& p = fix.Block<sEWOParam>();
    fix.Length(p.fast, "Fast");
    fix.Length(p.slow, "Slow");
    fix.Length(p.band, "Band");
    fix.Choice(p.fastMethod, "Fast Method", 0, 4);
    fix.Choice(p.slowMethod, "Slow Method", 0, 4);
}

void CEWO::Compute()
{
    const std::span<const float> x = SeriesInput();
    const size_t n = x.size();
    if (n == 0)
        return;
    std::vector<float> fast(n), slow(n);
    CalcMovingAverage(x, fast, m_param.fast, m_param.fastMethod, 0.0f, 0);
    CalcMovingAverage(x, slow, m_param.slow, m_param.slowMethod, 0.0f, 0);
    CalcEWOLines(fast, slow, Output(0), Output(1), Output(2), m_param.band);
}

int CEWO::PlotStyleOf(int line, std::span<const uint8_t> appearance) const
{
    if (line != 0)
        return kLine;
    const int type = BlockOf<sEWOAppearance>(appearance).plotType;
    // A stored type outside the known styles, such as 7, is drawn as a line.
    return type >= kLine && type <= kDots ? type : int(kLine);
}

// The bands carry no value label.
CKitIndicator::sPaintLine CEWO::PaintLineOf(int line, std::span<const uint8_t> appearance) const
{
    sPaintLine p = LineOf(line, appearance);
    if (line != 0)
        p.showMarker = 0;
    return p;
}

// The oscillator's values, and zero always inside.
void CEWO::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    CKitIndicator::GetMinMax(first, last, min, max, digits);
    // A range of 0.5..2 becomes 0..2 and -3..-1 becomes -3..0; one that already spans zero is
    // kept. The min <= max test leaves a reversed pair as the base call returned it.
    if (min > 0 && max > 0 && min <= max)
        min = 0;
    else if (min < 0 && max < 0 && min <= max)
        max = 0;
}

int CEWO::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (bar < 0 || !view)
        return 0;
    // Taken before the span is fetched and held until the return, since the span points into the
    // buffer the lock guards.
    std::lock_guard g(BufferLock());
    const std::span<const float> ewo = OutputValues(0);
    // The style comes from this view's appearance, so the hit area matches what the view draws.
    // The size test must stand before ewo is indexed, as the && chain stops there for a bar past
    // the end.
    if (PlotStyleOf(0, AppearanceOf(view)) == kHistogram)
        return bar < GetBarCount() && size_t(bar) < ewo.size() &&
               IsInHistogramBar(bar, view->PriceToY(ewo[size_t(bar)]), x, y, view);
    return IsNearLine(bar, ewo.data(), x, y) ? 1 : 0;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CEWO, kh::CEWO::kTypeId);
