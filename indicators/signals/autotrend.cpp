#include "indicators/signals/autotrend.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// Neither line is a value series: nothing for the generic painter, the scale or the value texts.
constexpr sOutputLine kAutoTrendOutputs[] = {
    {u"Value 1", -1, eWidth::I32, CIndicator::kLine, nullptr, nullptr, false},
    {u"Value 2", -1, eWidth::I32, CIndicator::kLine, nullptr, nullptr, false},
};
constexpr int kHitTolerance = 6;

// One line over x from the anchor (the most extreme swing point of the searched bars beyond
// x[e]) to the newest swing point at least the sensitivity away that no bar after the anchor
// lies beyond. `beyond(p, q)`: p lies on the line's outer side of q (above for highs).
template <class Beyond>
sTrendLine FindLine(std::span<const float> x, std::span<const FILETIME> times, int64_t e, const sAutoTrendParam& p,
                    Beyond beyond)
{
    sTrendLine line;
    const int64_t n = int64_t(x.size());
    auto at = [&](int64_t i) { return x[size_t(i)]; };
    // Every test of a bar (1 <= j < n) worked out, none skipped by the answer of another: whether
    // a bar is a swing point follows the prices, which a branch would guess wrong a third of the
    // time.
    auto swing = [&](int64_t j) {
        const float v = at(j), next = at(std::min(j + 1, n - 1));
        return (int(j + 1 < n) & int(std::isfinite(v)) & int(beyond(v, at(j - 1))) & int(beyond(v, next))) != 0;
    };
    float best = at(e);
    int64_t a = -1;
    for (int64_t j = e; j >= std::max<int64_t>(1, n - p.length); --j)
        if (int(swing(j)) & int(beyond(at(j), best))) {
            best = at(j);
            a = j;
        }
    if (a < 0 || p.sensitivity == 0 || a + p.sensitivity >= e)
        return line;

    // A line through the anchor is broken by some bar after it exactly when it is broken by the
    // bar whose slope from the anchor lies furthest out; slopes are compared cross-multiplied so
    // that a bar lying on the line does not break it. An infinite value out there breaks them all.
    const double xa = at(a);
    int64_t steep = -1;
    bool breaksAll = false;
    for (int64_t l = a + 1; l <= e; ++l) {
        const float v = at(l);
        if (!std::isfinite(v)) {
            breaksAll = breaksAll || (!std::isnan(v) && beyond(v, 0.0f));
            continue;
        }
        if (steep < 0 || beyond((double(v) - xa) * double(steep - a), (double(at(steep)) - xa) * double(l - a)))
            steep = l;
    }
    auto broken = [&](int64_t k) {
        if (breaksAll)
            return true;
        if (steep < 0)
            return false;
        const double s = double(at(steep)) - xa, d = double(at(k)) - xa;
        const double ds = double(steep - a), dk = double(k - a);
        return dk > 0 ? beyond(s * dk, d * ds) : beyond(d * ds, s * dk);
    };
    // The newest unbroken second point wins. A negative sensitivity reaches back before the
    // anchor, but never to the anchor itself nor before the second bar.
    for (int64_t k = e - 1; k >= std::max<int64_t>(a + p.sensitivity, 1); --k) {
        if (int(k == a) | int(!swing(k)) | int(broken(k)))
            continue;
        auto time = [&](int64_t i) { return size_t(i) < times.size() ? times[size_t(i)] : FILETIME(0); };
        line = {true, int(a), int(k), at(a), at(k), time(a), time(k)};
        break;
    }
    return line;
}
} // namespace

sTrendLines FindTrendLines(std::span<const float> highs, std::span<const float> lows, std::span<const FILETIME> times,
                           const sAutoTrendParam& p)
{
    sTrendLines r;
    const size_t n = std::min(highs.size(), lows.size());
    if (n < 2 || int64_t(n) < p.beginBars)
        return r;
    // Fewer than one begin bar would start the search past the last bar.
    const int64_t e = std::min(int64_t(n) - p.beginBars, int64_t(n) - 1);
    if (e < 1)
        return r;
    r.up = FindLine(highs.first(n), times, e, p, std::greater<double>{});
    r.down = FindLine(lows.first(n), times, e, p, std::less<double>{});
    return r;
}

const sIndicatorDescriptor CAutoTrend::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CAutoTrend",
    .displayName = u"Automatic Trendlines",
    .catalogue = {kCatalogueTrend, 3, u"Automatic Trendlines"},
    .key = u"Automatic Trendlines",
    .stem = u"AutoTrend",
    .paramSize = sizeof(sAutoTrendParam),
    .appearanceSize = sizeof(sAutoTrendLook),
    .outputs = kAutoTrendOutputs,
    .ui = eUi::Editor,
    .helpContext = 104,
    .sheetCaption = u"TrendSignals Properties",
    .dialogsName = u"AutoTrend",
};

CAutoTrend::CAutoTrend(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

sTrendLines CAutoTrend::Lines() const
{
    std::lock_guard g(BufferLock());
    return m_lines;
}

void CAutoTrend::SetSource(CChartObject* source, int) { m_source = source; }

void CAutoTrend::Compute()
{
    std::lock_guard g(BufferLock());
    m_lines = FindTrendLines(Input(m_param.high), Input(m_param.low), GetTimes(), m_param);
}

// The lines never widen the scale.
void CAutoTrend::GetMinMax(FILETIME first, FILETIME last, float&, float&, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
}

void CAutoTrend::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const std::span<const FILETIME> times = GetTimes();
    if (m_firstVisible < 0 || m_lastVisible < 0 || times.size() < size_t(n))
        return;
    const sAutoTrendLook look = LookOf<sAutoTrendLook>(view);
    const std::pair<const sTrendLine*, const sLineI*> drawn[] = {{&m_lines.up, &look.up}, {&m_lines.down, &look.down}};
    const int period = GetPeriod();
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.Pen();
    for (const auto& [line, rec] : drawn) {
        if (!line->found)
            continue;
        dc.SelectPen(GdiPen::Geometric(PenStyleOf(rec->penStyle), std::clamp(rec->width, 0, 100), rec->lineColor));
        dc.MoveTo(BoundedInt(view->TimeToX(line->ta, period)), view->PriceToY(line->va));
        dc.LineTo(BoundedInt(view->TimeToX(times[size_t(n - 1)], period)), view->PriceToY(line->ValueAt(n - 1)));
    }
    dc.SelectPen(old);
    view->ClipToPane(dc);
    for (const auto& [line, rec] : drawn)
        if (line->found)
            view->DrawPriceLabel(dc, rec->showMarker, rec->lineColor, rec->markerTextColor, line->ValueAt(n - 1), GetDigits());
}

// A hit only where a line is drawn: from its first point to the last bar.
int CAutoTrend::CheckPoint(int bar, int, int y, CChartObjectView* view)
{
    if (!view || bar < 0)
        return 0;
    std::lock_guard g(BufferLock());
    for (const sTrendLine* line : {&m_lines.up, &m_lines.down})
        if (line->found && line->a != line->k && bar >= line->a && bar < GetBarCount() &&
            std::abs(view->PriceToY(line->ValueAt(bar)) - y) <= kHitTolerance)
            return 1;
    return 0;
}

// A line not found reads 0.
QString CAutoTrend::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int b = FindBar(barTime);
    std::lock_guard g(BufferLock());
    auto value = [&](const sTrendLine& l) { return FormatNumber(l.found ? l.ValueAt(b) : 0.0f, GetDigits()); };
    return heading + QLatin1String("\n\n     Up: ") + value(m_lines.up) + QLatin1String("\n  Down: ") + value(m_lines.down);
}

FILETIME CAutoTrend::GetLastTime()
{
    std::lock_guard g(BufferLock());
    const sTrendLine &up = m_lines.up, &down = m_lines.down;
    if (up.found && down.found)
        return down.ta < up.ta ? down.ta : up.ta;
    if (up.found || down.found)
        return up.found ? up.ta : down.ta;
    return FileTimeNow();
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CAutoTrend, kh::CAutoTrend::kTypeId);
