/*
 * Averages the true range of the source's bars into one line and keeps it on a scale that starts
 * at 0. Compute passes the three series and the length to CalcATR, which fills the output.
 * GetMinMax and Paint both build on the base version, the first by correcting its result, the
 * second by drawing the level line before it.
 */
#include "indicators/volatility/atr.h"

#include <cstddef>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kATROutputs[] = {
    {u"ATR Value", offsetof(sATRAppearance, line), eWidth::I32, CIndicator::kLine, u"ATR: ", nullptr}};
} // namespace

const sIndicatorDescriptor CATR::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CATR",
    .displayName = u"ATR (Average True Range",
    .catalogue = {kCatalogueGeneral, 3, u"ATR (Average True Range)"},
    .key = u"ATR",
    .stem = u"ATR",
    .paramSize = sizeof(sATRParam),
    .appearanceSize = sizeof(sATRAppearance),
    .outputs = kATROutputs,
    .ownPane = true,
    .scaleKey = u"ScaleATR",
    .ui = eUi::Editor,
    .sheetCaption = u"ATR (Average True Range) Properties",
    .dialogsName = u"ATR",
};

CATR::CATR(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Bare)
{
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

void CATR::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sATRParam>().length, "Length");
}

void CATR::Compute()
{
    CalcATR(Input(m_param.close), Input(m_param.high), Input(m_param.low), Output(0), float(m_param.length));
}

void CATR::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    // The base call has to come first: run last, it could replace the 0 written to min.
    CFamilyKind::GetMinMax(first, last, min, max, digits);
    min = 0;  // the scale always starts at 0
}

void CATR::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sATRAppearance a = LookOf<sATRAppearance>(view);
    // The level is drawn before the base paints, so the ATR line lies on top of it; the clip goes
    // back to the pane for the base.
    if (a.showLevel) {
        view->ClipToPlotArea(dc);
        DrawLevelLine(dc, *view, a.levelStyle, a.levelWidth, a.levelColour, a.levelValue);
        view->ClipToPane(dc);
    }
    CFamilyKind::Paint(dc, first, last, view);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CATR, kh::CATR::kTypeId);
