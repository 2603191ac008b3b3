#include "indicators/macd/macd.h"

#include <algorithm>
#include <cstddef>

#include "chart/model/kinds.h"
#include "indicators/macd/macdcalc.h"

namespace kh {

namespace {
// The difference has no line record: the kind draws it as a histogram itself.
constexpr sOutputLine kMACDOutputs[] = {
    {u"MACD", offsetof(sMACDAppearance, macd), eWidth::I32, CIndicator::kLine, u"MACD: ", u"MACD"},
    {u"MACD Signal", offsetof(sMACDAppearance, signal), eWidth::I32, CIndicator::kLine, u"  [Signal]: ", u"Signal"},
    {u"MACD Difference", -1, eWidth::I32, CIndicator::kHistogram, nullptr, nullptr},
};
constexpr sDefaultLevel kMACDLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CMACD::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMACD",
    .displayName = u"MACD",
    .key = u"MACD",
    .stem = u"MACD",
    .paramSize = sizeof(sMACDParam),
    .appearanceSize = sizeof(sMACDAppearance),
    .outputs = kMACDOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleMACD",
    .levels = kMACDLevels,
    .valueChange = false,
    .sheetCaption = u"MACD Settings",
};

CMACD::CMACD(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

// The three periods 1..100000 and one of the two calculations (another computes nothing).
bool CMACD::CheckParams(std::span<const uint8_t> block) const
{
    const sMACDParam p = BlockOf<sMACDParam>(block);
    return MACDPeriodsUsable(p.fast, p.slow, p.signal, p.type);
}

QString CMACD::MakeLabel() const
{
    return MACDLabel(m_param.type, m_param.fast, m_param.slow, m_param.signal, ". ");
}

void CMACD::Compute()
{
    const std::span<float> line = Output(0), signal = Output(1), difference = Output(2);
    CalcMACDLines(SeriesInput(), line, signal, m_param.fast, m_param.slow, m_param.signal, m_param.type);
    for (size_t i = 0; i < difference.size(); ++i)
        difference[i] = line[i] - signal[i];
}

// Line 1 reads the signal; every other line, the difference too, the MACD.
QString CMACD::GetValueText(int line, int bar, int withPrefix) const
{
    return CKitIndicator::GetValueText(line == 1 ? 1 : 0, bar, withPrefix);
}

void CMACD::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    const int n = GetBarCount();
    if (!view || n <= 0)
        return;
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    const sMACDAppearance a = BlockOf<sMACDAppearance>(AppearanceOf(view));
    const sPaintLine macd = LineOf(0, AppearanceOf(view)), signal = LineOf(1, AppearanceOf(view));
    // Every series is drawn with the MACD line's width.
    const int width = PaintWidth(float(a.macd.width), *view);
    const GdiPen pen1 = GdiPen::Geometric(PenStyleOf(a.macd.penStyle), width, a.macd.lineColor);
    const GdiPen pen2 = GdiPen::Geometric(PenStyleOf(a.signal.penStyle), PaintWidth(float(a.signal.width), *view),
                                          a.signal.lineColor);
    const float* line = OutputValues(0).data();
    const float* sig = OutputValues(1).data();
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(pen1);
    if (a.displayAs == kLinesAndDifference)
        DrawSeries(dc, OutputValues(2).data(), view, kHistogram, pen1, width, a.up, a.down, 2, 0);
    if (a.displayAs == kMACDHistogram) {
        DrawSeries(dc, line, view, kHistogram, pen1, width, a.up, a.down, 0, 0);
    } else {
        DrawSeries(dc, line, view, kLine, pen1, width, a.macd.lineColor, a.macd.lineColor, 0, 0);
        if (view->IsSelected())
            DrawPointMarkers(dc, line, view, a.macd.lineColor);
    }
    dc.SelectPen(pen2);
    DrawSeries(dc, sig, view, kLine, pen2, width, a.signal.lineColor, a.signal.lineColor, 1, 0);
    if (view->IsSelected())
        DrawPointMarkers(dc, sig, view, a.signal.lineColor);
    dc.SelectPen(old);
    view->ClipToPane(dc);
    view->DrawPriceLabel(dc, macd.showMarker, macd.lineColor, macd.markerTextColor, line[n - 1], GetDigits());
    view->DrawPriceLabel(dc, signal.showMarker, signal.lineColor, signal.markerTextColor, sig[n - 1], GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMACD, kh::CMACD::kTypeId);
