/*
 * Turns one base price and three point distances into price levels and draws them as four labelled
 * lines from the plan's time to the plot's right edge. Paint drives it: the pens come from
 * LinesOf, the prices from PlanLevels. It leaves m_baseY, m_plotEnd and m_shown behind as the
 * state of the last paint.
 */
#include "tools/pat.h"

#include <cstring>

#include "chart/model/chartwindow.h"
#include "chart/model/kinds.h"

namespace kh {

sPlanLevels PlanLevels(const sPATParam& p, int digits)
{
    const double point = PointSize(digits);
    const double side = p.buy ? 1.0 : -1.0;
    // The distances chain: Stop and Limit count from Enter, not from the base. With a point of
    // 0.01, a buy from 100 with 50, 25 and 25 gives Enter 100.50, Stop 100.25 and Limit 100.75; a
    // sell gives 99.50, 99.75 and 99.25.
    const double enter = double(p.basePrice) + side * p.enter * point;
    return {CKitTool::SafePrice(float(enter)), CKitTool::SafePrice(float(enter - side * p.stop * point)),
            CKitTool::SafePrice(float(enter + side * p.limit * point))};
}

const sToolDescriptor CToolPAT::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolPAT",
    .headerName = u"PAT",
    .nameString = u"PAT",
    .kindName = u"PAT",
    .outputName = u"PAT",
    .paramDefault = u"PATParam",
    .appearanceDefault = u"PATAppearance",
    .paramSize = sizeof(sPATParam),
    .appearanceSize = sizeof(sPATAppearance),
    .nameAfterVersion = 16,
    .sheetCaption = u"PAT Settings",
    // No menu item and no button: the trade plan is not started by the user, on purpose; pages and
    // templates that hold one show and edit it.
    .command = 33049,
};

CToolPAT::CToolPAT(IChartHost& host) : CBasePriceTool(host, kDescriptor) { Construct(); }

sPATAppearance CToolPAT::LinesOf(const CChartObjectView* view) const
{
    sPATAppearance a;
    std::memcpy(&a, AppearanceBlockOf(view).data(), sizeof a);
    return a;
}

void CToolPAT::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // Cleared first and set again only at the end, so a paint that returns early leaves the tool
    // marked as not shown.
    m_shown = false;
    if (!CanPaint(view))
        return;
    const sPATAppearance look = LinesOf(view);
    sLineAppearance lines[4];
    static_assert(sizeof lines == sizeof look.lines);
    // The records are copied byte for byte into the type the line drawing takes, which is why the
    // sizes must match.
    std::memcpy(lines, look.lines, sizeof lines);
    const sPlanLevels plan = PlanLevels(m_param, GetDigits());
    m_baseY = view->PriceToY(m_param.basePrice);
    m_plotEnd = view->GetPlotRight();
    const int x0 = BoundedInt(view->GetChart()->TimeToBarCentreX(m_param.time, 0));
    const float prices[4] = {m_param.basePrice, plan.enter, plan.stop, plan.limit};
    {
        const sLabelText text(dc, m_font);
        for (int k = 0; k < 4; ++k)
            text.Line(*this, lines[k], view, x0, m_plotEnd, k == 0 ? m_baseY : view->PriceToY(prices[k]),
                      QLatin1String(kLineNames[k]));
    }
    if (view->IsSelected())
        view->DrawSquareMarker(dc, x0, m_baseY, lines[0].lineColor);
    view->ClipToPane(dc);
    // Only the base has a label on the scale: the plan's lines are told apart by their texts.
    view->DrawPriceLabel(dc, lines[0].showMarker, lines[0].lineColor, lines[0].markerTextColor, m_param.basePrice, GetDigits());
    m_shown = true;
}

} // namespace kh

KH_TOOL_KIND(kh::CToolPAT, kh::CToolPAT::kTypeId);
