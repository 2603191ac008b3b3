/*
 * Finds bars whose high or low stands out from its neighbours, marks them with triangles and
 * answers hit tests and text requests about them. Compute hands the two input series to
 * CalcBWFractals, which leaves only flags in the outputs: 1 for up, -1 for down, 0 for none.
 * Painting and the cursor text therefore go back to the input series for the price. Each paint
 * also rebuilds the hit boxes that CheckPoint searches, so a hit test answers for what was painted
 * last. The painting and text methods hold the buffer lock while they read the flags.
 */
#include "indicators/signals/bwfractal.h"

#include <algorithm>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/signal.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// Marked by glyphs the kind draws itself; no line, no selection squares.
constexpr sOutputLine kFractalOutputs[] = {
    {u"Fractals Up", -1, eWidth::F32, CIndicator::kDots, nullptr, nullptr, false},
    {u"Fractals Down", -1, eWidth::F32, CIndicator::kDots, nullptr, nullptr, false},
};

// A fractal at c of `x` in the direction `above` (x[c] above its neighbours) or below.
bool IsFractal(std::span<const float> x, size_t c, int before, int after, bool above)
{
    // The comparison is strict, so an equal value or a NaN among the bars to the right rules c
    // out. The caller must make sure that c + after is still inside x.
    auto beyond = [above](float a, float b) { return above ? a > b : a < b; };  // a beyond b
    for (int k = 1; k <= after; ++k)
        if (!beyond(x[c], x[c + size_t(k)]))
            return false;
    // Counts bars to the left that are not beyond c, starting again at an equal one. With before =
    // 2 and highs 3, 4, 5, 4, 5 (c is the last), the count runs 1, 0, 1, 2 and c passes. Of two
    // equal highs close together, the later one can thus be the fractal, while the earlier fails
    // on its right side.
    int count = 0;
    // The test lowers j before the body runs, so the first bar looked at is c - 1 and the unsigned
    // index is not used after passing 0.
    for (size_t j = c; j-- > 0 && count < before;) {
        if (beyond(x[j], x[c]))
            break;
        count = x[j] == x[c] ? 0 : count + 1;
    }
    // Reaching the first bar too early leaves the count short: with before = 2, bar 1 can't be a
    // fractal. With before = 0 the scan ends at once and this holds.
    return count == before;
}
} // namespace

// The parameters hold two series indices, up and down, instead of one; GetSourceSeries reports
// them.
const sIndicatorDescriptor CBWFractal::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CBWFractal",
    .displayName = u"Bill Williams Fractals",
    .catalogue = {kCatalogueBillWilliams, 4, u"BW Fractals"},
    .key = u"Bill Williams' Fractals",
    .stem = u"BWFractals",
    .paramSize = sizeof(sBWFractalParam),
    .appearanceSize = sizeof(sBWFractalLook),
    .outputs = kFractalOutputs,
    .seriesField = -1,
    .ui = eUi::Editor,
    .sheetCaption = u"Bill Williams' Fractals Properties",
    .nameAtom = u"BWFractals",
};

void CalcBWFractals(std::span<const float> h, std::span<const float> l, std::span<float> up, std::span<float> down,
                    int before, int after)
{
    // The outputs are cleared in full first, since the loop writes only the hits and stops short
    // of the last bars.
    std::fill(up.begin(), up.end(), 0.0f);
    std::fill(down.begin(), down.end(), 0.0f);
    const size_t n = std::min({h.size(), l.size(), up.size(), down.size()});
    // Negative counts mean none: the scans stay inside the bars.
    before = std::max(before, 0);
    // A negative count would become a huge number in the size_t conversions below.
    after = std::max(after, 0);
    // Guards the unsigned subtraction in the loop bound, which would wrap if there were fewer bars
    // than `after`.
    if (n <= size_t(after))
        return;
    // The newest `after` bars can't be judged yet: with 10 bars and after = 2, c runs from 0 to 7
    // and the furthest bar read is 9.
    for (size_t c = 0; c < n - size_t(after); ++c) {
        // The two tests are independent, so one bar can carry both marks.
        if (IsFractal(h, c, before, after, true))
            up[c] = 1.0f;
        if (IsFractal(l, c, before, after, false))
            down[c] = -1.0f;
    }
}

CBWFractal::CBWFractal(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

void CBWFractal::FixParams(CParamFix& fix) const
{
    sBWFractalParam& p = fix.Block<sBWFractalParam>();
    // The limit passed is negative, and CalcBWFractals takes negative counts as 0.
    fix.Length(p.before, "Bars Before", -kMaxKindLength);
    fix.Length(p.after, "Bars After", -kMaxKindLength);
}

void CBWFractal::Compute()
{
    CalcBWFractals(Input(m_param.up), Input(m_param.down), Output(0), Output(1), m_param.before, m_param.after);
}

// Refreshes the visible bars; the marks never widen the scale.
void CBWFractal::GetMinMax(FILETIME first, FILETIME last, float&, float&, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
}

void CBWFractal::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    // Cleared before the early returns, so that a paint that draws nothing leaves no boxes from
    // the one before.
    m_hits.Clear();
    std::lock_guard g(BufferLock());
    if (!PaintBegins(first, last, view))
        return;
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const sBWFractalLook a = LookOf<sBWFractalLook>(view);
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> h = Input(m_param.up), l = Input(m_param.down), up = OutputValues(0),
                                 down = OutputValues(1);
    // The last visible bar is included, hence the + 1. Every span read in the loop limits the end,
    // as one index serves them all.
    const int end = std::min({m_lastVisible + 1, GetBarCount(), int(times.size()), int(h.size()), int(l.size()),
                              int(up.size()), int(down.size())});
    for (int i = std::max(m_firstVisible, 0); i < end; ++i) {
        const size_t k = size_t(i);
        const int x = int(view->TimeToX(times[k], GetPeriod()));
        if (up[k] == 1.0f) {
            // Five pixels above the high. For a high at y = 100 the mark is placed at 95 and its
            // box spans 82 to 103.
            int y = view->PriceToY(h[k]) - 5;
            m_hits.Add(x - 11, y - 13, x + 11, y + 8);
            CSignal(i, CSignal::kTriangleUp, a.up, true).Draw(dc, i, x, &y, &y);
        }
        if (down[k] == -1.0f) {
            // Mirrored below the low: for a low at y = 200 the mark is placed at 205 and the box
            // spans 195 to 220.
            int y = view->PriceToY(l[k]) + 5;
            m_hits.Add(x - 11, y - 10, x + 11, y + 15);
            CSignal(i, CSignal::kTriangleDown, a.down, false).Draw(dc, i, x, &y, &y);
        }
    }
}

int CBWFractal::CheckPoint(int, int x, int y, CChartObjectView*)
{
    // Only the pixel position counts; the bar under the cursor plays no part, since a box reaches
    // 11 pixels to either side of its bar.
    if (m_hits.Contains(x, y))
        return 1;
    return 0;
}

QString CBWFractal::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    QString text = heading + QLatin1Char('\n');
    std::lock_guard g(BufferLock());
    const std::span<const float> h = Input(m_param.up), l = Input(m_param.down), up = OutputValues(0),
                                 down = OutputValues(1);
    // Without a bar the text is just the heading.
    if (bar < 0 || bar >= GetBarCount())
        return text;
    const size_t k = size_t(bar);
    if (k < up.size() && k < h.size() && up[k] == 1.0f)
        text += QLatin1String("\nFractal Up: ") + FormatNumber(h[k], GetDigits());
    if (k < down.size() && k < l.size() && down[k] == -1.0f)
        text += QLatin1String("\nFractal Down: ") + FormatNumber(l[k], GetDigits());
    return text;
}

QString CBWFractal::GetValueText(int line, int bar, int withPrefix) const
{
    std::lock_guard g(BufferLock());
    const std::span<const float> up = OutputValues(0), down = OutputValues(1);
    if (line == 1 || bar < 0 || bar >= GetBarCount() || size_t(bar) >= up.size() || size_t(bar) >= down.size())
        return {};
    // Comparing floats exactly works here because CalcBWFractals stores just the constants 0, 1
    // and -1.
    const bool isUp = up[size_t(bar)] == 1.0f, isDown = down[size_t(bar)] == -1.0f;
    if (!isUp && !isDown)
        return {};
    // A bar with both marks reads "BW Frac: Up Down" with the prefix.
    return (withPrefix ? QStringLiteral("BW Frac: ") : QString()) + (isUp ? QStringLiteral("Up ") : QString()) +
           (isDown ? QStringLiteral("Down") : QString());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CBWFractal, kh::CBWFractal::kTypeId);
