/*
 * Draws the difference of the two Aroon series as one line over an optional level line. Compute
 * has the scan write Up straight into the output buffer and Down into m_down, then subtracts in
 * place, so the buffer holds the oscillator only once that loop has run. Paint draws the level
 * first and leaves the line to the base class.
 */
#include "indicators/volatility/aroonosc.h"

#include <cstddef>

#include "chart/model/kinds.h"
#include "indicators/volatility/arooncalc.h"

namespace kh {

namespace {
constexpr sOutputLine kAroonOscOutputs[] = {
    {u"Aroon Osc", offsetof(sAroonOscAppearance, line), eWidth::I32, CIndicator::kLine, u"ArOsc: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CAroonOsc::kDescriptor = AroonDescriptor({
    .kindId = kTypeId,
    .className = u"CAroonOsc",
    .displayName = u"Aroon Oscillator",
    .catalogue = {kCatalogueGeneral, 2, u"Aroon Oscillator"},
    .key = u"Aroon Oscillator",
    .stem = u"AroonOsc",
    .appearanceSize = sizeof(sAroonOscAppearance),
    .outputs = kAroonOscOutputs,
    .sheetCaption = u"Aroon Oscillator Properties",
    .dialogsName = u"AroonOsc",
});

CAroonOsc::CAroonOsc(IChartHost& host) : CAroonKind(host, kDescriptor, &m_appearance)
{
    Construct();
    SetShortName(QStringLiteral("AroonOsc"));
}

void CAroonOsc::Compute()
{
    const std::span<const float> high = High(), low = Low();
    const std::span<float> out = Output(0);
    if (high.empty() || low.empty())
        return;
    m_down.resize(out.size());
    // With a period of 14, a highest high 2 bars back and a lowest low 7 bars back give Up 85.71
    // and Down 50, so the bar ends as 35.71.
    CalcAroonScan(high, low, out, m_down, m_param.period, m_work);
    for (size_t i = 0; i < std::min({high.size(), low.size(), out.size()}); ++i)
        out[i] -= m_down[i];
}

void CAroonOsc::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sAroonOscAppearance a = LookOf<sAroonOscAppearance>(view);
    if (a.showLevel) {
        view->ClipToPlotArea(dc);
        DrawLevelLine(dc, *view, a.level.penStyle, a.level.width, a.level.lineColor, a.levelValue);
        view->ClipToPane(dc);
    }
    CAroonKind::Paint(dc, first, last, view);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CAroonOsc, kh::CAroonOsc::kTypeId);
