/*
 * Computes the five Ichimoku lines and paints them over a hatched cloud. Compute() passes the
 * inputs and outputs to CalcIchimoku(), which stores the cloud lines shift1 entries later and the
 * Chikou line shift2 entries earlier than the bars they come from. The shift is thus already in
 * the buffers, and OutputShift() tells the drawing code how far each line was moved. Paint() fills
 * the cloud first, then draws the lines and labels on top.
 */
#include "indicators/structure/ichimoku.h"

#include <cstddef>
#include <vector>

#include <QPainter>
#include <QPainterPath>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
// Kumo2 points at the kumo1 record on purpose: both cloud lines share one style, and the colour in
// the kumo2 record is used for the hatching.
constexpr sOutputLine kIchimokuOutputs[] = {
    {u"Tenkan Line", offsetof(sIchimokuAppearance, tenkan), eWidth::I32, CIndicator::kLine, u"Ichi [Tenkan]: ", nullptr},
    {u"Kijun Line", offsetof(sIchimokuAppearance, kijun), eWidth::I32, CIndicator::kLine, u"  [Kijun]: ", nullptr},
    {u"Kumo1 Line", offsetof(sIchimokuAppearance, kumo1), eWidth::I32, CIndicator::kLine, u"  [Kumo1]: ", nullptr, false},
    {u"Kumo2 Line", offsetof(sIchimokuAppearance, kumo1), eWidth::I32, CIndicator::kLine, u"  [Kumo2]: ", nullptr, false},
    {u"Chikou Line", offsetof(sIchimokuAppearance, chikou), eWidth::I32, CIndicator::kLine, u"  [Chikou]: ", nullptr,
     false},
};

// Midpoints of the highest high and lowest low of the `length` bars ending at each bar (the
// sliding extremes of the kernels, so that any price range and negative sources work).
std::vector<float> MidRanges(std::span<const float> high, std::span<const float> low, size_t n, int length)
{
    // n may not exceed either input. The buffer of highs is reused for the result.
    std::vector<float> hi(n), lo(n);
    CalcHighest(high.first(n), hi, length);
    CalcLowest(low.first(n), lo, length);
    for (size_t i = 0; i < n; ++i)
        hi[i] = (lo[i] + hi[i]) * 0.5f;
    return hi;
}
} // namespace

const sIndicatorDescriptor CIchimoku::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CIchimoku",
    .displayName = u"Ichimoku Kinkou Hyou",
    .catalogue = {kCatalogueGeneral, 8, u"Ichimoku Kinkou Hyou"},
    .key = u"Ichimoku Kinkou Hyou",
    .stem = u"Ichimoku",
    .paramSize = sizeof(sIchimokuParam),
    .appearanceSize = sizeof(sIchimokuAppearance),
    .outputs = kIchimokuOutputs,
    .seriesField = 0,
    .labelBeforeDefaults = true,
    .sheetCaption = u"Ichimoku Kynkou Hyou Settings",
};

void CalcIchimoku(std::span<const float> high, std::span<const float> low, std::span<const float> close,
                  const sIchimokuParam& p, const sIchimokuLines& out)
{
    const size_t n = std::min({high.size(), low.size(), close.size(), out.tenkan.size(), out.kijun.size(),
                               out.chikou.size()});
    // A negative shift counts as 0; cast directly to size_t it would become a huge index.
    const size_t s = size_t(std::max(p.shift1, 0)), c = size_t(std::max(p.shift2, 0));
    // Checked before the first write, so a call that fails here leaves the outputs untouched. The
    // cloud spans need n + s entries because bar n - 1 writes to entry n - 1 + s.
    if (n < s || p.tenkan < 1 || p.kijun < 1 || p.kumo2 < 1 || out.kumo1.size() < n + s || out.kumo2.size() < n + s)
        return;
    const size_t t = size_t(p.tenkan), k = size_t(p.kijun), b = size_t(p.kumo2);
    const std::vector<float> midT = MidRanges(high, low, n, p.tenkan), midK = MidRanges(high, low, n, p.kijun),
                             midB = MidRanges(high, low, n, p.kumo2);
    // No bar lies s places before these first cloud entries, so they hold 0.
    std::fill_n(out.kumo1.begin(), s, 0.0f);
    std::fill_n(out.kumo2.begin(), s, 0.0f);
    // The newest bars have no later close to receive; their entries keep this 0.
    std::fill_n(out.chikou.begin(), n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        // Each value waits until a whole window lies before the bar (the first at bar `length`).
        out.tenkan[i] = i < t ? 0.0f : midT[i];
        // Tenkan and Kijun must be written before Kumo1, which averages the two values just
        // stored: 105 and 103 give 104.
        out.kijun[i] = i < k ? 0.0f : midK[i];
        // With a shift of 26, bar 0 lands in entry 26 and bar 99 in entry 125.
        out.kumo1[s + i] = (out.tenkan[i] + out.kijun[i]) * 0.5f;
        out.kumo2[s + i] = i < b ? 0.0f : midB[i];
        // The comparison also keeps the unsigned i - c from wrapping below zero. With a shift of
        // 26, the close of bar 27 goes to entry 1.
        if (i > c)
            out.chikou[i - c] = close[i];
    }
}

CIchimoku::CIchimoku(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("Ichimoku"));
}

void CIchimoku::FixParams(CParamFix& fix) const
{
    // The shifts size the cloud buffers and bound the writes: never negative.
    sIchimokuParam& p = fix.Block<sIchimokuParam>();
    // These three lengths are the windows CalcIchimoku() uses. The kumo1 and chiku fields are not
    // checked; no calculation reads them.
    fix.Length(p.tenkan, "Tenkan-sen");
    fix.Length(p.kijun, "Kijun-sen");
    fix.Length(p.kumo2, "Senkou Span B");
    fix.Length(p.shift1, "Cloud Shift", 0, kMaxShift);
    fix.Length(p.shift2, "Chikou Shift", 0, kMaxShift);
}

// With the default shifts the result is 26 for the two cloud lines, -26 for Chikou and 0 for
// Tenkan and Kijun.
int CIchimoku::OutputShift(int line) const
{
    if (line == 2 || line == 3)
        return m_param.shift1;
    return line == 4 ? -m_param.shift2 : 0;
}

void CIchimoku::Compute()
{
    CalcIchimoku(Input(m_param.high), Input(m_param.low), Input(m_param.close), m_param,
                 {Output(0), Output(1), Output(2), Output(3), Output(4)});
}

// Only Tenkan and Kijun can be hit; the cloud and the Chikou line do not respond to the pointer.
int CIchimoku::CheckPoint(int bar, int x, int y, CChartObjectView*)
{
    std::lock_guard g(BufferLock());
    return IsNearLine(bar, OutputValues(0).data(), x, y) || IsNearLine(bar, OutputValues(1).data(), x, y) ? 1 : 0;
}

// Shows the Tenkan and Kijun values alone, without the caller's heading.
QString CIchimoku::GetCursorValueAsText(const QString&, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    return ValueAt(0, bar) + QLatin1Char('\n') + ValueAt(1, bar);
}

void CIchimoku::FillCloud(Gdi& dc, CChartObjectView& view, const sIchimokuAppearance& a)
{
    const std::span<const FILETIME> times = GetTimes();
    // The smaller count keeps the index into the times valid.
    const int n = std::min<int>(GetBarCount(), int(times.size()));
    const int s = m_param.shift1;
    if (n <= 0 || m_firstVisible < 0 || m_lastVisible < 0)
        return;
    QRect pane;
    if (!view.GetPaneRect(pane))
        return;
    // The area under each cloud line down to the pane's bottom, from the first visible bar to
    // the last entry S - 1 bars past the last bar; the band is where one lies above the other.
    const int period = GetPeriod();
    // Builds the closed area below one line. Subtracting one such area from the other leaves the
    // strip between the lines, and crossings need no separate handling.
    auto under = [&](std::span<const float> line) {
        QPolygonF poly;
        int lastX = pane.left();
        // The loop goes s entries past the last visible bar, because the cloud reaches that far
        // ahead, but stops at the end of the buffer.
        for (int i = std::max(m_firstVisible, 0); i <= m_lastVisible + s && i < n + s; ++i) {
            // Entries beyond the last bar have no time of their own, so their position is
            // projected from the last bar's time.
            const float x = i < n ? view.TimeToX(times[size_t(i)], period)
                                  : view.TimeToXEx(times[size_t(n - 1)], period, i - n);
            lastX = int(x);
            poly << QPointF(x, view.PriceToYf(line[size_t(i)]));
        }
        // Without points there is no first() to close the outline with.
        if (poly.isEmpty())
            return QPainterPath();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 to reach its lower
        // edge.
        poly << QPointF(lastX, pane.bottom() + 1) << QPointF(poly.first().x(), pane.bottom() + 1);
        QPainterPath path;
        path.addPolygon(poly);
        path.closeSubpath();
        return path;
    };
    const QPainterPath r1 = under(OutputValues(2)), r2 = under(OutputValues(3));
    QPainter& p = dc.Painter();
    // The pen and brush are set on the painter directly, so its state is saved for the drawing
    // that follows.
    p.save();
    p.setPen(Qt::NoPen);
    // Where Kumo1 is the higher line its area is the larger one, and the remainder gets the kumo2
    // colour; the opposite case gets the Kumo1 line's colour.
    p.setBrush(QBrush(ToQColor(a.kumo2.lineColor), Qt::DiagCrossPattern));
    p.drawPath(r1.subtracted(r2));  // Kumo1 above Kumo2
    p.setBrush(QBrush(ToQColor(a.kumo1.lineColor), Qt::DiagCrossPattern));
    p.drawPath(r2.subtracted(r1));
    p.restore();
}

void CIchimoku::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sIchimokuAppearance a = LookOf<sIchimokuAppearance>(view);
    view->ClipToPlotArea(dc);
    // Drawn before the lines so that the hatching does not cover them.
    FillCloud(dc, *view, a);
    const int w = PaintWidth(float(a.tenkan.width), *view);
    struct Drawn {
        int line;
        // Refers into the local copy of the appearance, which outlives the table.
        const sLineI& record;
        COLORREF squares;
    };
    const Drawn lines[] = {{0, a.tenkan, a.tenkan.lineColor}, {1, a.kijun, a.kijun.lineColor},
                           {2, a.kumo1, a.kumo1.lineColor},   {3, a.kumo1, a.kumo1.lineColor},
                           {4, a.chikou, 0}};
    for (const Drawn& d : lines) {
        const GdiPen pen = GdiPen::Geometric(PenStyleOf(d.record.penStyle), std::clamp(d.record.width, 0, 100),
                                             d.record.lineColor);
        const GdiPen old = dc.SelectPen(pen);
        DrawSeries(dc, OutputValues(d.line).data(), view, kLine, pen, w, d.record.lineColor, 0, d.line,
                   OutputShift(d.line));
        if (view->IsSelected() && d.line != 4)
            DrawPointMarkers(dc, OutputValues(d.line).data(), view, d.squares);
        dc.SelectPen(old);
    }
    view->ClipToPane(dc);
    // Chikou gets no label. For the cloud lines the entry read is the one standing at the last
    // bar: with 100 bars and a shift of 26, entry 99 was computed from bar 73.
    for (int l = 0; l < 4; ++l) {
        const sLineI& r = l == 0 ? a.tenkan : l == 1 ? a.kijun : a.kumo1;
        view->DrawPriceLabel(dc, r.showMarker, r.lineColor, r.markerTextColor, OutputValues(l)[size_t(n - 1)], GetDigits());
    }
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CIchimoku, kh::CIchimoku::kTypeId);
