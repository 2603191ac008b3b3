/*
 * Computes a level within the recent high-low range, places it on two lines with separate shifts,
 * and signals where the lines cross. The derived kinds call CalcTrendLevels from their Compute;
 * Paint then reads the stored outputs with the high and low inputs to place the glyphs. Paint also
 * records a box for each Buy or Sell in m_hits, which CheckPoint tests, so hits match the last
 * paint. Code here that reads the outputs takes BufferLock first.
 */
#include "indicators/signals/trendsignalskind.h"

#include <algorithm>

#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/objectview.h"
#include "chart/model/scratch.h"
#include "chart/model/signal.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

// Both lines are cleared before any early return, so too little data or a bad window leaves zeros
// and not old values. hh starts as the highest high and is then overwritten with the level, from
// which both lines are filled.
void CalcTrendLevels(std::span<const float> high, std::span<const float> low, std::span<float> line1,
                     std::span<float> line2, const sTrendSignalsParam& p, int shift1)
{
    std::fill(line1.begin(), line1.end(), 0.0f);
    std::fill(line2.begin(), line2.end(), 0.0f);
    const int64_t n = int64_t(std::min({high.size(), low.size(), line1.size(), line2.size()}));
    // One bar more than the window is required: the default ssp of 9 needs at least 10 bars.
    if (p.ssp < 1 || n < int64_t(p.ssp) + 1)
        return;
    Scratch<float> hh(n), ll(n);
    CalcHighest(high.first(size_t(n)), hh, p.ssp);
    CalcLowest(low.first(size_t(n)), ll, p.ssp);
    // The level of each bar, in a loop that runs in vector registers (the range's level in double,
    // as it always was); `hh` takes them.
    const double kmax = p.kmax;
    // A high of 110, a low of 100 and a kmax of 50.6 give 110 - 10 * 50.6 / 100 = 104.94. A kmax
    // of 0 gives the high itself, 100 the low.
    for (int64_t b = 0; b < n; ++b)
        hh[size_t(b)] = float(double(hh[size_t(b)]) - double(hh[size_t(b)] - ll[size_t(b)]) * kmax / 100.0);
    // The levels run over SSP + N + shift1 steps as the indicator always has, step i going to bar
    // i - shift + 1 of each line; past the last bar the last level stands in.
    const int64_t total = int64_t(p.ssp) + n + shift1;
    // The lower bound keeps j + shift - 1 from going negative: with a shift of -3, bars 0 to 3
    // keep 0 and bar 4 takes level 0. With a shift of 6 and 100 bars, bar 0 takes level 5, and
    // bars 94 to 99 all take level 99.
    auto place = [&](std::span<float> line, int64_t shift) {
        const int64_t first = std::max<int64_t>(0, 1 - shift), last = std::min(n, total - shift + 1);
        for (int64_t j = first; j < last; ++j)
            line[size_t(j)] = hh[size_t(std::min(j + shift - 1, n - 1))];
    };
    place(line1, shift1);
    place(line2, p.moveBlu);
}

// The defaults come from the derived kind, so both kinds share one block layout and differ only in
// starting values such as the smoothing length.
CTrendSignalsKind::CTrendSignalsKind(IChartHost& host, const sIndicatorDescriptor& d, const sTrendSignalsParam& defaults)
    : CKitIndicator(host, d, &m_param, &m_appearance), m_param(defaults)
{
}

// Works on the block held by `fix`, not on m_param, which is why it can be const.
void CTrendSignalsKind::FixParams(CParamFix& fix) const
{
    sTrendSignalsParam& p = fix.Block<sTrendSignalsParam>();
    fix.Length(p.ssp, "SSP");
    // The kinds with the ahead code keep it above the shift.
    fix.Range(p.moveYlo, "Shift 1", -kMaxShift, kMaxShift + (HasAheadCode() ? kAheadCode : 0));
    // The second shift never carries the ahead code, so its range is not widened.
    fix.Range(p.moveBlu, "Shift 2", -kMaxShift, kMaxShift);
    fix.Finite(p.kmin, "Kmin");
    fix.Finite(p.kmax, "Kmax");
    fix.Length(p.smooth, "Smoothing", 0);
}

// Refreshes the visible bars; the glyphs never widen the scale.
void CTrendSignalsKind::GetMinMax(FILETIME first, FILETIME last, float&, float&, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
}

// Finds the crossings among the visible bars on each paint and stores none of them in the outputs.
void CTrendSignalsKind::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    // Cleared before the early returns, so a paint that draws nothing leaves no old boxes to
    // click.
    m_hits.Clear();
    std::lock_guard g(BufferLock());
    if (!PaintBegins(first, last, view))
        return;
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const sTrendSignalsLook a = LookOf<sTrendSignalsLook>(view);
    const QFont oldFont = dc.SelectFont(MakeGdiFont(QStringLiteral("Arial"), 11, 700));
    const unsigned oldAlign = dc.SetTextAlign(TaCenter);
    const COLORREF oldText = dc.TextColor();
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> h = Input(m_param.high), l = Input(m_param.low), v1 = OutputValues(0),
                                 v2 = OutputValues(1);
    // The shortest of the series bounds every index below, as inputs and outputs may differ in
    // length.
    const int n = std::min({GetBarCount(), int(times.size()), int(h.size()), int(l.size()), int(v1.size()), int(v2.size())});
    const int s1 = Shift1(m_param);
    const bool ahead = Ahead(m_param);
    bool lastBuy = false, lastSell = false;
    // Starts at bar 1 at the earliest, because a crossing is judged against the bar before.
    for (int i = std::max(m_firstVisible, 1); i <= m_lastVisible && i < n; ++i) {
        const size_t k = size_t(i);
        const int x = int(view->TimeToX(times[k], GetPeriod()));
        const int64_t j = int64_t(i) + s1;  // the bar the ahead marker points at
        const bool aheadBar = ahead && j >= 0 && j < n;
        // The flag stops repeats when the lines only touch: differences of -1, 1, 0, 1 meet the
        // crossing test twice but give one Buy. Both flags start false on every paint, so the
        // first visible crossing is always drawn.
        if (v1[k] > v2[k] && v1[k - 1] <= v2[k - 1] && !lastBuy) {
            // Pixel y grows downwards, so adding 5 puts the arrow below the low. Draw receives y
            // by address, and the text and hit box then use whatever value it leaves there.
            int y = view->PriceToY(l[k]) + 5;
            CSignal(i, CSignal::kArrowUp, a.up, false).Draw(dc, i, x, &y, &y);
            if (aheadBar) {
                int ya = view->PriceToY(l[size_t(j)]) + 10;
                CSignal(int(j), CSignal::kCircle, a.up, true).Draw(dc, int(j), int(view->TimeToX(times[size_t(j)], GetPeriod())), &ya, &ya);
            }
            dc.SetTextColor(a.up);
            dc.TextOut(x, y - 3, QStringLiteral("Buy"));
            // The box is 22 pixels wide and reaches 13 above and 8 below y, taking in the text
            // with the arrow. The ahead circle gets no box of its own.
            m_hits.Add(x - 11, y - 13, x + 11, y + 8);
            lastBuy = true;
            lastSell = false;
        } else if (v1[k] < v2[k] && v1[k - 1] >= v2[k - 1] && !lastSell) {
            // The Sell side mirrors the Buy: it is placed above the high, and its box reaches
            // further down than up.
            int y = view->PriceToY(h[k]) - 5;
            CSignal(i, CSignal::kArrowDown, a.down, true).Draw(dc, i, x, &y, &y);
            if (aheadBar) {
                int ya = view->PriceToY(h[size_t(j)]) - 5;
                CSignal(int(j), CSignal::kCircle, a.down, true).Draw(dc, int(j), int(view->TimeToX(times[size_t(j)], GetPeriod())), &ya, &ya);
            }
            dc.SetTextColor(a.down);
            dc.TextOut(x, y - 10, QStringLiteral("Sell"));
            m_hits.Add(x - 11, y - 10, x + 11, y + 15);
            lastSell = true;
            lastBuy = false;
        }
    }
    // The device context is shared with other drawing, so the colour, alignment and font saved
    // above are put back; a new return between the two places would have to do the same.
    dc.SetTextColor(oldText);
    dc.SetTextAlign(oldAlign);
    dc.SelectFont(oldFont);
}

// Returns 1 for a point in any recorded box; the bar and the view play no part.
int CTrendSignalsKind::CheckPoint(int, int x, int y, CChartObjectView*)
{
    if (m_hits.Contains(x, y))
        return 1;
    return 0;
}

QString CTrendSignalsKind::GetCursorValueAsText(const QString&, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    // Both lines are read under one hold of the lock, so the pair cannot be split by an update
    // that takes it too. A bar out of range shows as 0 here, while GetValueText returns an empty
    // text.
    auto at = [&](int line) {
        const std::span<const float> out = OutputValues(line);
        return FormatNumber(bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f, GetDigits());
    };
    return at(0) + QLatin1Char('\n') + at(1);
}

QString CTrendSignalsKind::GetValueText(int line, int bar, int withPrefix) const
{
    std::lock_guard g(BufferLock());
    // Any line number other than 1 is read as the first line.
    const int l = line == 1 ? 1 : 0;
    const std::span<const float> out = OutputValues(l);
    if (bar < 0 || bar >= GetBarCount() || size_t(bar) >= out.size())
        return {};
    const QString value = FormatNumber(out[size_t(bar)], GetDigits());
    if (!withPrefix)
        return value;
    // For the plain kind the text starts "TSig [L1]: " or "TSig [L2]: ", followed by the value.
    return QString::fromUtf16(TextPrefix()) + (l == 1 ? QLatin1String(" [L2]: ") : QLatin1String(" [L1]: ")) + value;
}

} // namespace kh
