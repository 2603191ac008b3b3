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
};

CToolFiboFan::CToolFiboFan(IChartHost& host) : CAnchorPairTool(host, kDescriptor, m_param, &m_param, &m_appearance, {})
{
    Construct();
    InitLevels(*this, {0.382f, 0.5f, 0.618f}, QString::fromUtf16(kLevelsKey));
}

void CToolFiboFan::FixParams(CParamFix& fix) const
{
    FixPair(fix, fix.Block<sAnchorPair>());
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
    dc.SelectPen(GdiPen::Cosmetic(LineStyle(a.penStyle), PenWidth(a.WidthF(), view), a.lineColor));
    dc.Line(m_x1, m_y1, m_x2, m_y2);
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, m_x1, m_y1, a.lineColor);
        view->DrawSquareMarker(dc, m_x2, m_y2, a.lineColor);
    }
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine& l = *GetLevel(i);
        if (!UsableRatio(l.value))
            continue;
        const float r = SafePrice(float(fan::RayEndPrice(m_fx1, m_fx2, right, m_pair.price1, m_pair.price2, l.value)));
        dc.SelectPen(LevelPen(l));
        dc.Line(m_x1, m_y1, BoundedInt(right), view->PriceToY(r));
        if (l.line.showMarker)
            view->DrawPriceLabel(dc, 1, l.line.lineColor, l.line.markerTextColor, r, GetDigits());
    }
    dc.RestoreDC();
}

bool CToolFiboFan::SaveExtras(QIODevice& file) const { return WriteLevelList(file, *this); }

bool CToolFiboFan::LoadExtras(QIODevice& file, int) { return LoadToolLevels(file, *this); }

} // namespace kh

KH_TOOL_KIND(kh::CToolFiboFan, kh::CToolFiboFan::kTypeId);
