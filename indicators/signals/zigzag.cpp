/*
 * Finds alternating swing highs and lows in two price series and draws the legs that join them.
 * Compute runs CalcZigZag under the buffer lock and fills the output plus m_peak and m_trough;
 * GetMinMax and Paint read the results under the same lock. In these buffers 0 means that the bar
 * has no swing. Paint also turns the visible swings into screen points in m_vertices, and
 * CheckPoint tests the mouse against those, so a hit refers to the picture last painted.
 */
#include "indicators/signals/zigzag.h"

#include <algorithm>
#include <cmath>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// The legs are drawn by the kind itself; no generic line, no value text.
constexpr sOutputLine kZigZagOutputs[] = {{u"ZigZag Value", -1, eWidth::F32, CIndicator::kLine, nullptr, nullptr}};
// Largest vertical distance in pixels, inclusive, at which a click still counts as on a leg.
constexpr int kHitTolerance = 6;
} // namespace

const sIndicatorDescriptor CZigZag::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CZigZag",
    .displayName = u"ZigZag",
    .catalogue = {kCatalogueGeneral, 18, u"ZigZag"},
    .key = u"ZigZag",
    .stem = u"ZigZag",
    .paramSize = sizeof(sZigZagParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kZigZagOutputs,
    .ui = eUi::Editor,
    .sheetCaption = u"ZigZag Properties",
};

void CalcZigZag(std::span<const float> h, std::span<const float> l, std::span<float> out, std::span<float> peak,
                std::span<float> trough, const sZigZagParam& p)
{
    std::fill(out.begin(), out.end(), 0.0f);
    std::fill(peak.begin(), peak.end(), 0.0f);
    std::fill(trough.begin(), trough.end(), 0.0f);
    // The shortest span sets the bar count, so no index below can run past any of the five.
    const size_t n = std::min({h.size(), l.size(), out.size(), peak.size(), trough.size()});
    if (n == 0)
        return;
    // Direction of the last swing: 1 after a peak, -1 after a trough, 0 until the first one is
    // found.
    int d = 0;
    // b is the last peak price and a the last trough price. Bar 0 only seeds them and is never
    // marked itself, since the loop starts at 1.
    float b = h[0], a = l[0];
    size_t hp = 0, tp = 0;
    for (size_t i = 1; i < n; ++i) {
        // The move is measured from the last trough. With a = 98 and 5 percent the threshold is
        // 4.9, so a high must pass 102.9.
        const bool rise = p.mode == 1 ? h[i] - a > p.value : h[i] - a > a * p.percent / 100;
        // After a trough the threshold alone makes a new peak; otherwise the high must also beat
        // b, which moves the current peak along.
        if (rise && (d < 0 || h[i] > b)) {
            if (d >= 0) {  // the swing up goes on: the old peak is no swing any more
                peak[hp] = 0;
                if (trough[hp] == 0)
                    out[hp] = 0;
            }
            out[i] = peak[i] = b = h[i];
            hp = i;
            d = 1;
        }
        // This uses b as the rise branch may just have raised it, so one wide bar can become a
        // peak and then a trough. The order matters: out then ends with the low.
        const bool fall = p.mode == 1 ? b - l[i] > p.value : b - l[i] > b * p.percent / 100;
        if (fall && (d > 0 || l[i] < a)) {
            if (d <= 0) {
                trough[tp] = 0;
                if (peak[tp] == 0)
                    out[tp] = 0;
            }
            out[i] = trough[i] = a = l[i];
            tp = i;
            d = -1;
        }
    }
}

// The base receives the addresses of members that are not yet initialised; Construct() runs in the
// body, when both blocks hold their defaults.
CZigZag::CZigZag(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

QString CZigZag::MakeLabel(const sZigZagParam& p)
{
    // Any mode other than 1 counts as percent, the same test as in CalcZigZag.
    return p.mode == 1 ? FormatNumber(p.value, 4) : FormatNumber(p.percent, 2) + QLatin1String(" %");
}

void CZigZag::Compute()
{
    const std::span<float> out = Output(0);
    std::lock_guard g(BufferLock());
    // Sized and zeroed before the empty-source return, so no swings of an earlier source survive
    // in them.
    m_peak.assign(out.size(), 0.0f);
    m_trough.assign(out.size(), 0.0f);
    if (SeriesInput().empty())
        return;
    CalcZigZag(Input(m_param.high), Input(m_param.low), out, m_peak, m_trough, m_param);
}

void CZigZag::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    const std::span<const float> out = OutputValues(0);
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const int end = std::min(m_lastVisible + 1, int(out.size()));
    for (int i = std::max(m_firstVisible, 0); i < end; ++i) {
        const float v = out[size_t(i)];
        // Bars without a swing hold 0; counting them would drag the price scale down to zero.
        if (v == 0 || !std::isfinite(v))
            continue;
        min = std::min(min, v);
        max = std::max(max, v);
    }
}

void CZigZag::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    // Cleared ahead of every early return, so that a paint that draws nothing leaves nothing to
    // hit.
    m_vertices.clear();
    std::lock_guard g(BufferLock());
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> out = OutputValues(0);
    if (m_firstVisible < 0 || m_lastVisible < 0 || out.empty())
        return;
    const sLineF a = LookOf<sLineF>(view);
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(a.penStyle), PaintWidth(a.width, *view), a.lineColor));
    const int end = std::min({m_lastVisible + 1, int(times.size()), int(out.size()), int(m_peak.size())});
    bool expectPeak = true, firstSwing = true;
    for (int i = std::max(m_firstVisible, 0); i < end; ++i) {
        const size_t k = size_t(i);
        if (out[k] == 0)
            continue;
        // The first visible swing decides where the alternation starts: if out equals the trough
        // entry it is a trough, otherwise a peak.
        if (firstSwing)
            expectPeak = out[k] != m_trough[k];
        firstSwing = false;
        const int x = int(view->TimeToX(times[k], GetPeriod()));
        // A second pass lets a bar that is both kinds add two points at the same x; on other bars
        // it meets a 0 and stops.
        for (int twice = 0; twice < 2; ++twice) {
            const float v = expectPeak ? m_peak[k] : m_trough[k];
            if (v == 0)
                break;
            const int y = view->PriceToY(v);
            if (m_vertices.empty())
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
            m_vertices.push_back({x, y, out[k]});
            expectPeak = !expectPeak;
        }
    }
    if (m_param.showRetracement) {
        dc.SelectPen(GdiPen::Cosmetic(PenDot, 1, a.lineColor));
        dc.SetTextAlign(TaBaseline | TaCenter);
        dc.SetTextColor(a.lineColor);
        // Two chains, from vertex 0 and from vertex 1, each taking every second vertex, so that
        // swings of like kind are joined.
        for (size_t start = 0; start < 2; ++start)
            for (size_t k = start; k < m_vertices.size(); k += 2) {
                const sVertex& v = m_vertices[k];
                if (k == start) {
                    dc.MoveTo(v.x, v.y);
                    continue;
                }
                dc.LineTo(v.x, v.y);
                // The ratio is the last leg over the leg before it. For swings 100, 110, 104 it is
                // (104 - 110) / (100 - 110) = 0.6. Equal prices would divide by zero and give 0
                // instead.
                const float divisor = m_vertices[k - 2].value - m_vertices[k - 1].value;
                const float r = divisor == 0 ? 0.0f : (v.value - m_vertices[k - 1].value) / divisor;
                dc.TextOut((v.x + m_vertices[k - 2].x) / 2, (v.y + m_vertices[k - 2].y) / 2, FormatNumber(r, 3));
            }
    }
    if (view->IsSelected())
        DrawPointMarkers(dc, out.data(), view, a.lineColor);
    // old is still the pen from before the legs, because the dotted pen's selection did not
    // overwrite it.
    dc.SelectPen(old);
    view->ClipToPane(dc);
    // With n = 0 the cast wraps to a huge value, fails the test and selects index 0, which exists
    // because an empty output returned earlier.
    view->DrawPriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, out[size_t(n - 1) < out.size() ? size_t(n - 1) : 0],
                         GetDigits());
}

int CZigZag::CheckPoint(int bar, int x, int y, CChartObjectView*)
{
    if (bar < 1 || bar >= GetBarCount())
        return 0;
    for (size_t k = 1; k < m_vertices.size(); ++k) {
        const sVertex& l = m_vertices[k - 1];
        const sVertex& r = m_vertices[k];
        // Only the first leg whose x range holds the point is judged; a miss there ends the
        // search.
        if (l.x > x || x > r.x)
            continue;
        // From (100, 200) to (120, 160) the slope is -2, so at x = 110 the leg is at y = 180 and y
        // from 174 to 186 hits. A vertical leg takes slope 0 to avoid the division and is tested
        // at its left vertex's y.
        const double slope = r.x == l.x ? 0.0 : double(r.y - l.y) / double(r.x - l.x);
        const int legY = int(l.y + slope * (x - l.x));
        return std::abs(legY - y) <= kHitTolerance ? 1 : 0;
    }
    return 0;
}

QString CZigZag::GetCursorValueAsText(const QString& heading, FILETIME, CChartObjectView* view)
{
    // A locked chart only adds the SetTexts call; the returned text is the same either way.
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    return GetLabel() + QLatin1Char('\n') + heading;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CZigZag, kh::CZigZag::kTypeId);
