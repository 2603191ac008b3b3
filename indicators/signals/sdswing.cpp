/*
 * Finds swings in a series and turns them into one output line, either a bar count or a held
 * price. Compute passes the source to CalcSDSwing, which asks ConfirmsSwing about each bar and
 * otherwise carries the previous output on. The two flags set in the constructor choose the side
 * and the kind of output. The derived classes add only their appearance blocks and, for the
 * counts, a level line painted under the curve.
 */
#include "indicators/signals/sdswing.h"

#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

bool ConfirmsSwing(std::span<const float> x, size_t i, bool high)
{
    // With two bars needed on each side, the earliest bar that can confirm a swing is 4; at 2 and
    // 3 the search below runs out of bars.
    if (i < 2 || i >= x.size())
        return false;
    const float c = x[i - 2];
    auto beyond = [high](float a, float b) { return high ? a > b : a < b; };  // a beyond b
    if (!beyond(c, x[i - 1]) || !beyond(c, x[i]))
        return false;
    int k = 0;
    for (size_t j = i - 2; j-- > 0;) {
        if (beyond(x[j], c))
            return false;
        // The two lower bars must have no equal bar between them. For a high at the last 5 of 1,
        // 2, 5, 4, 5, 3, 3 the 4 gives k = 1, the equal 5 resets it, then 2 and 1 bring it to 2.
        k = x[j] == c ? 0 : k + 1;
        if (k == 2)
            return true;
    }
    return false;
}

// Bar 0 seeds the carry, so out[i - 1] is never read before the start. For highs, 1, 2, 5, 3, 4, 4
// gives counts 1, 2, 3, 4, 1, 2 and peaks 1, 1, 1, 1, 5, 5. Output past the shorter span is left
// alone.
void CalcSDSwing(std::span<const float> x, std::span<float> out, bool high, bool count)
{
    const size_t n = std::min(x.size(), out.size());
    for (size_t i = 0; i < n; ++i) {
        if (ConfirmsSwing(x, i, high))
            out[i] = count ? 1.0f : x[i - 2];
        else if (i == 0)
            out[i] = count ? 1.0f : x[0];
        else
            out[i] = count ? out[i - 1] + 1 : out[i - 1];
    }
}

// The base is built first, so m_param and the derived class's appearance are not yet initialised
// when their addresses are passed; they must not be read until the constructors have run.
CSDSwingKind::CSDSwingKind(IChartHost& host, const sIndicatorDescriptor& d, void* appearance, int32_t series, bool high,
                           bool count)
    : CKitIndicator(host, d, &m_param, appearance), m_param{series, 5}, m_high(high), m_count(count)
{
}

void CSDSwingKind::Compute()
{
    const std::span<const float> x = SeriesInput();
    if (!x.empty())
        CalcSDSwing(x, Output(0), m_high, m_count);
}

QString CSDSwingKind::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    const std::span<const float> out = OutputValues(0);
    // A bar outside the bar count or the output shows as 0 instead of being read.
    const float v = bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f;
    return heading + QLatin1String("\n\nValue: ") + FormatNumber(v, GetDigits());
}

CSDCountKind::CSDCountKind(IChartHost& host, const sIndicatorDescriptor& d, int32_t series, bool high)
    : CSDSwingKind(host, d, &m_appearance, series, high, true)
{
}

// The caller must already hold BufferLock. The level line is drawn first so that the curve lies
// over it, and the clip goes back to the pane before the curve is painted.
void CSDCountKind::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sSDCountLook a = LookOf<sSDCountLook>(view);
    if (a.showLevel) {
        view->ClipToPlotArea(dc);
        DrawLevelLine(dc, *view, a.level.penStyle, a.level.width, a.level.lineColor, a.levelValue);
        view->ClipToPane(dc);
    }
    CSDSwingKind::Paint(dc, first, last, view);
}

CSDPeakKind::CSDPeakKind(IChartHost& host, const sIndicatorDescriptor& d, int32_t series, bool high, COLORREF colour)
    : CSDSwingKind(host, d, &m_appearance, series, high, false), m_appearance{1, 0xF0F0F0, 0, 1.0f, colour}
{
}

} // namespace kh
