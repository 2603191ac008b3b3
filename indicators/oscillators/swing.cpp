/*
 * Calculates the swing index of each bar and draws a level line for it. Compute passes the four
 * price series and the limit move through CalcSwing to the routine in swingcalc.h, which fills the
 * single output. Because that routine writes nothing for a limit of zero or below, FixParams has
 * the limit brought to a positive value.
 */
#include "indicators/oscillators/swing.h"

#include <cmath>

#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/oscillators/swingcalc.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"Swing Value", 4, eWidth::I32, CIndicator::kLine, u"Swing: ", u""}};
} // namespace

const sIndicatorDescriptor CSwing::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSwing",
    .displayName = u"Swing Index",
    .catalogue = {kCatalogueGeneral, 13, u"Swing Index"},
    .key = u"Swing Index",
    .stem = u"Swing",
    .paramSize = sizeof(sSwingParam),
    .appearanceSize = sizeof(sSwingAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Swing",
    .ui = eUi::Editor,
    .helpContext = 112,
    .sheetCaption = u"Swing Index Properties",
    .dialogsName = u"Swing",
    .nameAtom = u"Swing",
};

void CalcSwing(std::span<const float> open, std::span<const float> high, std::span<const float> low,
               std::span<const float> close, std::span<float> out, float limit)
{
    // The false keeps each bar's own step; true would add the step to the previous bar's output.
    CalcSwingSeries(open, high, low, close, out, limit, false);
}

CSwing::CSwing(IChartHost& host)
    : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n\n"}, true)
{
    Construct();
    SetDigits(4);
    SetTexts(GetName(), QStringLiteral(", 5"));
}

void CSwing::FixParams(CParamFix& fix) const
{
    fix.Positive(fix.Block<sSwingParam>().limit, "Limit Move");
}

QString CSwing::MakeLabel() const { return FormatNumber(m_param.limit, 3); }

void CSwing::Compute()
{
    // Example with limit 5: previous open 10 and close 11, then a bar of open 11, high 13, low 11,
    // close 12. The range is 2 + 0.25 = 2.25, the numerator 0.5 + 1 + 0.25 = 1.75, and the result
    // 50 * 1.75 / 2.25 * 2 / 5, about 15.56.
    CalcSwing(Input(m_param.open), Input(m_param.high), Input(m_param.low), SeriesInput(), Output(0), m_param.limit);
}

void CSwing::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sSwingAppearance a = LookOf<sSwingAppearance>(view);
    PaintOverLine(dc, first, last, *view, a.levelShown, a.level.penStyle, float(a.level.width), a.level.lineColor,
                  a.levelValue);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSwing, kh::CSwing::kTypeId);
