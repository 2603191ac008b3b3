/*
 * Draws two moving averages of the chosen series, with two averages of their difference shifted
 * onto the slow one so that everything can be read in prices. Compute passes the four output
 * buffers to CalcVisualMACD, which fills them in one pass. Paint and the cursor text read them
 * back by the same indexes, 0 to 3, as the rows of kVisualMACDOutputs. The calculation itself is a
 * free function over spans and touches no chart state.
 */
#include "indicators/macd/visualmacd.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// The scale follows MA1 only; the signals are painted as the filled area, not as lines.
constexpr sOutputLine kVisualMACDOutputs[] = {
    {u"MA1 Line", offsetof(sVisualMACDAppearance, ma1), eWidth::I32, CIndicator::kLine, u"VisMACD [MA1]: ", nullptr},
    {u"MA2 Line", offsetof(sVisualMACDAppearance, ma2), eWidth::I32, CIndicator::kLine, u"  [MA2]: ", nullptr, false},
    {u"Signal1 Line", -1, eWidth::I32, CIndicator::kLine, u"  [Signal1]: ", nullptr, false},
    {u"Signal2 Line", -1, eWidth::I32, CIndicator::kLine, u"  [Signal2]: ", nullptr, false},
};

} // namespace

// The order of .outputs is the index order of Output, OutputValues and ValueAt, so moving a row
// there means changing Compute, Paint and the cursor text as well.
const sIndicatorDescriptor CVisualMACD::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVisualMACD",
    .displayName = u"Visual MACD",
    .catalogue = {kCatalogueOscillators, 22, u"Visual MACD"},
    .key = u"Visual MACD",
    .stem = u"VisualMACD",
    .paramSize = sizeof(sVisualMACDParam),
    .appearanceSize = sizeof(sVisualMACDAppearance),
    .outputs = kVisualMACDOutputs,
    .valueChange = false,
    .sheetCaption = u"Visual MACD Settings",
    .nameAtom = u"VisualMACD",
};

void CalcVisualMACD(std::span<const float> x, const sVisualMACDOut& out, const sVisualMACDParam& p)
{
    // The shortest span sets the count, so no loop runs past a buffer: with 500 inputs and outputs
    // of 480, 480 values are written.
    const size_t n = std::min({x.size(), out.ma1.size(), out.ma2.size(), out.signal1.size(), out.signal2.size()});
    if (n == 0)
        return;
    x = x.first(n);
    CalcMovingAverage(x, out.ma1, float(p.ma1), p.method, 0.0f, 0);
    CalcMovingAverage(x, out.ma2, float(p.ma2), p.method, 0.0f, 0);
    // The difference needs a buffer of its own because both signals are averaged from it.
    std::vector<float> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = out.ma1[i] - out.ma2[i];
    CalcMovingAverage(d, out.signal1, float(p.signal1), p.signal1Method, 0.0f, 0);
    CalcMovingAverage(d, out.signal2, float(p.signal2), p.signal2Method, 0.0f, 0);
    // This must follow both averages, which work on the bare difference. With MA1 105 and MA2 100
    // the difference is 5; if the signals average to 4 and 3, they end up at 104 and 103. Both are
    // shifted by the same amount, so which one is higher, and with it the fill colour, still comes
    // from the difference.
    for (size_t i = 0; i < n; ++i) {
        out.signal1[i] += out.ma2[i];
        out.signal2[i] += out.ma2[i];
    }
}

CVisualMACD::CVisualMACD(IChartHost& host)
    : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    // The base receives the addresses of m_param and m_appearance before those members are
    // initialised. Construct is called from the body, when they already hold their defaults.
    Construct();
}

// Four periods of 1..100000 and methods the kernel knows.
void CVisualMACD::FixParams(CParamFix& fix) const
{
    sVisualMACDParam& p = fix.Block<sVisualMACDParam>();
    fix.Length(p.ma1, "MA 1");
    fix.Length(p.ma2, "MA 2");
    fix.Length(p.signal1, "Signal 1");
    fix.Length(p.signal2, "Signal 2");
    fix.Choice(p.method, "Method", 0, 4);
    fix.Choice(p.signal1Method, "Signal 1 Method", 0, 4);
    fix.Choice(p.signal2Method, "Signal 2 Method", 0, 4);
}

QString CVisualMACD::MakeLabel() const
{
    // The default parameters give "28, 144 / 14, 70"; the averaging methods are not part of the
    // label.
    return QStringLiteral("%1, %2 / %3, %4").arg(m_param.ma1).arg(m_param.ma2).arg(m_param.signal1).arg(m_param.signal2);
}

void CVisualMACD::Compute()
{
    CalcVisualMACD(SeriesInput(), {Output(0), Output(1), Output(2), Output(3)}, m_param);
}

QString CVisualMACD::GetCursorValueAsText(const QString&, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    // One lock covers both reads, so that the two lines of text belong to the same state of the
    // buffers.
    std::lock_guard g(BufferLock());
    return ValueAt(0, bar) + QLatin1Char('\n') + ValueAt(1, bar);
}

void CVisualMACD::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sVisualMACDAppearance a = LookOf<sVisualMACDAppearance>(view);
    const int width = PaintWidth(float(a.ma1.width), *view);
    const GdiPen pen1 = GdiPen::Geometric(PenStyleOf(a.ma1.penStyle), width, a.ma1.lineColor);
    const GdiPen pen2 = GdiPen::Geometric(PenStyleOf(a.ma2.penStyle), width, a.ma2.lineColor);
    const std::span<const float> ma1 = OutputValues(0), ma2 = OutputValues(1), s1 = OutputValues(2), s2 = OutputValues(3);
    view->ClipToPlotArea(dc);
    const std::span<const FILETIME> times = GetTimes();
    // With a negative index there is no visible range to fill; the lines and labels below are
    // still drawn.
    if (m_firstVisible >= 0 && m_lastVisible >= 0) {
        // Half a bar plus one pixel makes neighbours overlap rather than leave gaps: a bar width
        // of 8 gives 5, so each rectangle is 10 wide.
        const int half = int(view->GetBarWidth() * 0.5f + 1.0f);
        const int end = std::min({m_lastVisible + 1, n, int(times.size()), int(s1.size()), int(s2.size())});
        for (int i = m_firstVisible; i < end; ++i) {
            const int x = int(view->TimeToX(times[size_t(i)], GetPeriod()));
            const int y1 = view->PriceToY(s1[size_t(i)]), y2 = view->PriceToY(s2[size_t(i)]);
            // Equal signals take the up colour.
            const COLORREF colour = s2[size_t(i)] > s1[size_t(i)] ? a.down : a.up;
            dc.FillSolidRect({x - half, std::min(y1, y2), x + half, std::max(y1, y2)}, colour);
        }
    }
    // The lines come after the fill so that they stay visible over it, and MA1 comes last so that
    // it lies on top of MA2. The first pen is kept to be put back before the labels.
    const GdiPen old = dc.SelectPen(pen2);
    DrawSeries(dc, ma2.data(), view, kLine, pen2, width, 0, 0, 1, 0);
    if (view->IsSelected())
        DrawPointMarkers(dc, ma2.data(), view, a.ma2.lineColor);
    dc.SelectPen(pen1);
    DrawSeries(dc, ma1.data(), view, kLine, pen1, width, 0, 0, 0, 0);
    if (view->IsSelected())
        DrawPointMarkers(dc, ma1.data(), view, a.ma1.lineColor);
    dc.SelectPen(old);
    // The labels are drawn under the pane's clip, no longer the plot area's.
    view->ClipToPane(dc);
    const size_t lastBar = size_t(n - 1);
    view->DrawPriceLabel(dc, a.showSignal2, a.down, a.signal2Text, s2[lastBar], GetDigits());
    view->DrawPriceLabel(dc, a.showSignal1, a.up, a.signal1Text, s1[lastBar], GetDigits());
    view->DrawPriceLabel(dc, a.ma1.showMarker, a.ma1.lineColor, a.ma1.markerTextColor, ma1[lastBar], GetDigits());
    view->DrawPriceLabel(dc, a.ma2.showMarker, a.ma2.lineColor, a.ma2.markerTextColor, ma2[lastBar], GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVisualMACD, kh::CVisualMACD::kTypeId);
