/*
 * Draws a base line between two anchors and a fan of rays from anchor 1, one per usable ratio in
 * the level list. Paint places the anchors, then gets from fan::RayEndPrice the price at which a
 * ray reaches the plot's right end. That one price sets both the ray's end point and its optional
 * price label, so the two agree. The level list is set up by the constructor and is the sole extra
 * content of the file record.
 */
#include "tools/fibofan.h"

#include <cstring>

#include "chart/model/kinds.h"
#include "tools/kit/leveltool.h"

namespace kh {

const sToolDescriptor CToolFiboFan::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolFiboFan",
    .headerName = u"Fibonacci Fan Lines",
    .nameString = u"Fibonacci Fan Lines",
    .kindName = u"Fibonacci Fan Lines",
    .paramDefault = u"FiboFanParam",
    .appearanceDefault = u"FiboFanAppearance",
    .paramSize = sizeof(sAnchorPair),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = -1,
    .sheetCaption = u"Fibonacci Fan Lines Settings",
    .command = 32984,
    .cursor = 289,
    .ui = ToolCommandUi(100, u"Fibonacci Fan Lines", 100, "tool-fibo-fan"),
};

CToolFiboFan::CToolFiboFan(IChartHost& host) : CAnchorPairTool(host, kDescriptor, m_param, &m_param, &m_appearance, {})
{
    Construct();
    InitLevels(*this, {0.382f, 0.5f, 0.618f}, QString::fromUtf16(kLevelsKey));
}

void CToolFiboFan::FixParams(CParamFix& fix) const
{
    FixAnchorPrices(fix);
}

QString CToolFiboFan::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    return QStringLiteral("Fibonacci Fan Lines\n\n") + text + QStringLiteral("\n\n") + BaseLinePriceText(time, view);
}

void CToolFiboFan::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    const sLineAppearance a = AppearanceOf(view);
    const double right = view->GetChart()->GetPlotRight();
    dc.SaveDC();
    dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(a.penStyle), PenWidth(a.WidthF(), view), a.lineColor));
    dc.Line(X(1), Y(1), X(2), Y(2));
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, X(1), Y(1), a.lineColor);
        view->DrawSquareMarker(dc, X(2), Y(2), a.lineColor);
    }
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine& l = *GetLevel(i);
        if (!UsableRatio(l.value))
            continue;
        // With anchors at x 100 and 200, price 1 at 10, a level price of 16 on anchor 2's vertical
        // and the plot ending at 400, the ray arrives at 10 + 300 * 6 / 100 = 28.
        const float r = SafePrice(float(fan::RayEndPrice(Pixels().fx[0], Pixels().fx[1], right, Price(1), Price(2), l.value)));
        dc.SelectPen(LevelPen(l));
        dc.Line(X(1), Y(1), BoundedInt(right), view->PriceToY(r));
        if (l.line.showMarker)
            view->DrawPriceLabel(dc, 1, l.line.lineColor, l.line.markerTextColor, r, GetDigits());
    }
    dc.RestoreDC();
}

bool CToolFiboFan::SaveExtras(QIODevice& file) const { return WriteLevelList(file, *this); }

// The version is not consulted: the level list is expected in each record.
bool CToolFiboFan::LoadExtras(QIODevice& file, int) { return LoadToolLevels(file, *this); }

} // namespace kh

KH_TOOL_KIND(kh::CToolFiboFan, kh::CToolFiboFan::kTypeId);
