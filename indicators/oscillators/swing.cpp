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
};

void CalcSwing(std::span<const float> open, std::span<const float> high, std::span<const float> low,
               std::span<const float> close, std::span<float> out, float limit)
{
    const size_t n = std::min({open.size(), high.size(), low.size(), close.size(), out.size()});
    if (n == 0 || !(limit > 0.0f) || !std::isfinite(limit))
        return;
    out[0] = 0.0f;
    for (size_t i = 1; i < n; ++i)
        out[i] = SwingIndexStep({open[i], high[i], low[i], close[i]}, open[i - 1], close[i - 1], limit);
}

CSwing::CSwing(IChartHost& host)
    : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n\n"}, true)
{
    Construct();
    SetDigits(4);
    SetTexts(GetName(), QStringLiteral(", 5"));
}

bool CSwing::CheckParams(std::span<const uint8_t> block) const
{
    const float t = BlockOf<sSwingParam>(block).limit;
    return t > 0.0f && std::isfinite(t);
}

QString CSwing::MakeLabel() const { return FormatNumber(m_param.limit, 3); }

void CSwing::Compute()
{
    CalcSwing(Input(m_param.open), Input(m_param.high), Input(m_param.low), SeriesInput(), Output(0), m_param.limit);
}

void CSwing::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!view || GetBarCount() <= 0)
        return;
    const sSwingAppearance a = BlockOf<sSwingAppearance>(AppearanceOf(view));
    if (a.levelShown) {
        view->ClipToPlotArea(dc);
        DrawHorizontal(dc, *view, a.level.penStyle, float(a.level.width), a.level.lineColor, a.levelValue);
        view->ClipToPane(dc);
    }
    CKitIndicator::Paint(dc, first, last, view);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSwing, kh::CSwing::kTypeId);
