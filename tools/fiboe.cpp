/*
 * Projects the move from anchor 1 to anchor 2 onward from anchor 3 and draws a labelled horizontal
 * at each usable ratio of that move. Paint places the anchors in pixels first, then takes the
 * level prices from fiboe::LevelPrice and the common right end from fiboe::EndX. A drag is
 * outlined by DrawDragPreview and committed by Drop, both measuring a whole move from m_dragX and
 * m_dragY. The ratios live in the tool's level list, which the constructor sets up and SaveExtras
 * and LoadExtras carry in the file.
 */
#include "tools/fiboe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/textroom.h"
#include "core/kit/helpers.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/leveltool.h"

namespace kh {

namespace {

// Records of version 56 and up hold the periods ahead of the level list; at 55 and below the list
// comes first.
constexpr int kPeriodsAfterVersion = 55;

} // namespace

const sToolDescriptor CToolFiboE::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolFiboE",
    .headerName = u"Fibonacci Extension",
    .nameString = u"Fibonacci Extension",
    .kindName = u"Fibonacci Extension",
    .paramDefault = u"FiboEParam",
    .appearanceDefault = u"FiboEAppearance",
    .paramSize = sizeof(sAnchorTrio),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = -1,
    .sheetCaption = u"Fibonacci Extension Settings",
    .command = 33001,
    .cursor = 289,
    .ui = ToolCommandUi(50, u"Fibonacci Extension", 90, "tool-fibo-extension"),
};

// The base gets m_param and m_appearance before they are initialised, since bases are built first;
// Construct runs in the body, when the members hold their values.
CToolFiboE::CToolFiboE(IChartHost& host) : CAnchorTrioTool(host, kDescriptor, m_param, &m_param, &m_appearance)
{
    Construct();
    InitLevels(*this, {0.382f, 0.5f, 0.618f, 1.0f, 1.382f}, QString::fromUtf16(kLevelsKey));
    m_font = MakeGdiFont(QStringLiteral("Book Antiqua"), 15);
}

void CToolFiboE::FixParams(CParamFix& fix) const
{
    FixAnchorPrices(fix);
}

FILETIME CToolFiboE::GetEndTime() const { return SwingEndTime(Time(1), Time(2)); }

QString CToolFiboE::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    // Without a view the line is read at anchor 1's x. Anchor 3 plays no part in this price.
    const int x = view ? BoundedInt(view->TimeToX(time, 0)) : X(1);
    const float price = SafePrice(float(PairLinePrice(x, X(1), X(2), m_param.price1, m_param.price2)));
    return text + QStringLiteral("\n") + FormatNumber(price, GetDigits());
}

void CToolFiboE::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    const IChartWindow* chart = view->GetChart();
    const sLineAppearance a = AppearanceOf(view);
    const sAnchorPixels& px = Pixels();

    // Pen, font, colour and text settings changed below are undone by RestoreDC, so a return
    // between the two would leak them into later drawing.
    dc.SaveDC();
    dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(a.penStyle), PenWidth(a.WidthF(), view), a.lineColor));
    // With anchors at x 100, 200 and 150 the lines end at 150 + 1.5 * 100 = 300, or at the plot's
    // right if that is nearer.
    const int end = fiboe::EndX(px.x[0], px.x[1], px.x[2], chart->GetPlotRight());
    const QPoint legs[4] = {{px.x[0], px.y[0]}, {px.x[1], px.y[1]}, {px.x[2], px.y[2]}, {end, px.y[2]}};
    dc.Polyline(legs);
    if (view->IsSelected())
        for (int n = 0; n < 3; ++n)
            view->DrawSquareMarker(dc, px.x[n], px.y[n], a.lineColor);
    dc.SelectFont(m_font);
    dc.SetTextAlign(TaLeft | TaTop);
    dc.SetBkMode(BkTransparent);
    // The labels go over the bars, in the plot: off the value labels of the price scale. A
    // level's ratio sits above its line, its price below it: their ground leaves the line whole.
    const GdiRect plot = GdiRect::FromQRect(view->GetPlotArea());
    const int above = std::max(13, dc.TextHeight());
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine& l = *GetLevel(i);
        if (!UsableRatio(l.value))
            continue;
        // Prices 100, 110 and 105 with ratio 0.618 give 105 + 0.618 * 10 = 111.18.
        const float price = SafePrice(float(fiboe::LevelPrice(m_param.price1, m_param.price2, m_param.price3, l.value)));
        const int y = view->PriceToY(price);
        dc.SelectPen(LevelPen(l));
        dc.Line(px.x[2], y, end, y);
        dc.SetTextColor(l.line.lineColor);
        DrawLabelOverObjects(dc, px.x[2], y - above, FormatNumber(l.value, 3), plot);
        DrawLabelOverObjects(dc, px.x[2], y + 1, FormatNumber(price, GetDigits()), plot);
    }
    dc.RestoreDC();
}

int CToolFiboE::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    return CheckWhole(x, y, view, Pixels().slope);
}

void CToolFiboE::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() == 0 || !view || !view->GetPane() || !chart)
        return;
    const int y = view->PriceToY(value);
    // At stage 1 the line runs straight on to the cursor; at stage 2 it bends through anchor 2
    // first.
    dc.MoveTo(BoundedInt(chart->TimeToBarCentreX(m_param.time1, 0)), view->PriceToY(m_param.price1));
    if (CreationStage() == 2)
        dc.LineTo(BoundedInt(chart->TimeToBarCentreX(m_param.time2, 0)), view->PriceToY(m_param.price2));
    dc.LineTo(x + 1, y);
}

void CToolFiboE::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    switch (HitPart()) {
    case 1:
        dc.Line(x, y, X(2), Y(2));
        break;
    case 2:
        dc.Line(X(1), Y(1), x, y);
        dc.LineTo(X(3), Y(3));
        break;
    case 3:
        dc.Line(X(2), Y(2), x, y);
        break;
    default: {
        const int dx = x - m_dragX, dy = y - m_dragY;
        dc.Line(X(1) + dx, Y(1) + dy, X(2) + dx, Y(2) + dy);
        break;
    }
    }
}

void CToolFiboE::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    if (DropAnchor(part, time, value, snap))
        return;
    // The first move travels; anchor 3 stays where it is.
    const int dx = x - m_dragX, dy = y - m_dragY;
    std::array<FILETIME, 2> t;
    // When no new times are found the anchors keep theirs and just the prices move.
    const bool onBars = MovedTimes(*view, 2, dx, false, t);
    SetAnchor(1, onBars ? t[0] : Time(1), SafePrice(view->YToPrice(view->PriceToY(Price(1)) + dy)));
    SetAnchor(2, onBars ? t[1] : Time(2), SafePrice(view->YToPrice(Y(2) + dy)));
    // An anchor left attached would follow its bar's high or low as data arrive and lose the
    // dropped price.
    DetachAll();
}

bool CToolFiboE::SaveExtras(QIODevice& file) const { return SavePeriods(file) && WriteLevelList(file, *this); }

bool CToolFiboE::LoadExtras(QIODevice& file, int version)
{
    // Reading periods from an older record would consume bytes of the level list.
    if (version > kPeriodsAfterVersion && !LoadPeriods(file))
        return false;
    return LoadToolLevels(file, *this);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolFiboE, kh::CToolFiboE::kTypeId);
