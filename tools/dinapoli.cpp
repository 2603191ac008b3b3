/*
 * Paints a swing between two anchors, projects its shown levels to the right and joins two of them
 * with arcs and price labels. Paint places the anchors, copies the view's appearance block, draws
 * the swing's own lines and then walks the levels from the highest index down. That direction
 * matters, because the position of one arc level is handed on to the next arc. The colour query
 * reads the same view block, so it agrees with what is painted.
 */
#include "tools/dinapoli.h"

#include <cmath>
#include <cstring>

#include "chart/model/kinds.h"
#include "chart/model/textroom.h"
#include "tools/kit/leveltool.h"

namespace kh {

sDiNapoliAppearance::sDiNapoliAppearance() : main(WholeLine(0x974B00, 1)), base(WholeLine(0x323232, 1))
{
    // The arcs are bound to positions in this table: index 4 (0.618) and index 2 (0.382).
    // Reordering the values would move arcs and labels to other ratios.
    constexpr float kValues[8] = {0, 0.236f, 0.382f, 0.5f, 0.618f, 0.764f, 1.0f, 1.236f};
    constexpr int32_t kShown[8] = {0, 0, 1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 8; ++i) {
        levels[i] = WholeLine(0x974B00, kShown[i]);
        values[i] = kValues[i];
    }
}

// Steps the angle from -90 to 90 degrees in 16 parts, giving 17 points. The absolute radius makes
// the order of ya and yb irrelevant. For x = 300, ya = 100 and yb = 200 the arc starts at (300,
// 100), bulges to (310, 150) and ends at (300, 200).
std::vector<QPoint> dinapoli::HalfArc(int x, int ya, int yb)
{
    constexpr int kSteps = 16;
    constexpr double kPi = 3.14159265358979;
    const double cy = (double(ya) + yb) / 2, ry = std::abs(double(yb) - ya) / 2;
    std::vector<QPoint> points;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = -kPi / 2 + kPi * i / kSteps;
        points.push_back({BoundedInt(x + 10 * std::cos(a)), BoundedInt(cy + ry * std::sin(a))});
    }
    return points;
}

const sToolDescriptor CToolDiNapoliR::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolDiNapoliR",
    .headerName = u"DiNapoli Retracement",
    .nameString = u"DiNapoli Retracement",
    .kindName = u"DiNapoli Retracement",
    .paramDefault = u"DiNapoliRParam",
    .appearanceDefault = u"DiNapoliRAppearance",
    .paramSize = sizeof(sAnchorPair),
    .appearanceSize = sizeof(sDiNapoliAppearance),
    .nameAfterVersion = 16,
    .sheetCaption = u"DiNapoli Retracement Properties",
    .command = 32871,
    .cursor = 291,
    .ui = ToolCommandUi(60, u"DiNapoli Retracement", 110, "tool-dinapoli"),
};

CToolDiNapoliR::CToolDiNapoliR(IChartHost& host)
    : CAnchorPairTool(host, kDescriptor, m_param, &m_param, &m_appearance, {.wholeMoves = false})
{
    Construct();
    m_font = MakeGdiFont(QStringLiteral("Book Antiqua"), 14);
}

void CToolDiNapoliR::FixParams(CParamFix& fix) const
{
    FixAnchorPrices(fix);
}

// The colour belongs to a view's block, so without a current view there is none to give.
COLORREF CToolDiNapoliR::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    if (!view)
        return kNoColor;
    sDiNapoliAppearance a;
    std::memcpy(&a, AppearanceBlockOf(view).data(), sizeof a);
    return a.main.lineColor;
}

QString CToolDiNapoliR::GetCursorValueAsText(const QString&, FILETIME time, CChartObjectView* view)
{
    return QStringLiteral("DiNapoli Retracement\n\n") + BaseLinePriceText(time, view);
}

void CToolDiNapoliR::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    sDiNapoliAppearance a;
    std::memcpy(&a, AppearanceBlockOf(view).data(), sizeof a);
    dc.SaveDC();
    dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(a.base.penStyle), 1, a.base.lineColor));
    dc.Line(X(1), Y(1), X(2), Y(2));
    dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(a.main.penStyle), PenWidth(float(a.main.WidthI()), view), a.main.lineColor));
    dc.Line(X(1), Y(2), X(2), Y(2));
    dc.Line(X(1), Y(1), X(2), Y(1));
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, X(1), Y(1), a.main.lineColor);
        view->DrawSquareMarker(dc, X(2), Y(2), a.main.lineColor);
    }
    // Anchors at x = 100 and 160 give an end of 220, or 200 if the plot stops there.
    const int end = dinapoli::EndX(X(1), X(2), view->GetPlotRight());
    // The labels go over the bars drawn after the tool, in the plot, under their levels so their
    // ground leaves the lines whole.
    const GdiRect plot = GdiRect::FromQRect(view->GetPlotArea());
    dc.SelectFont(m_font);
    dc.SetTextAlign(TaRight | TaTop);
    dc.SetBkMode(BkTransparent);
    // All labels share the colour of row 0, whether or not that level is shown; the properties
    // dialog gives every row the main colour.
    dc.SetTextColor(a.levels[0].lineColor);
    // The inner arc's upper edge is the 0.618 level; while that is hidden, anchor 1's price.
    int y618 = Y(1);
    // Nothing is projected when anchor 2 is at or beyond the plot's end, or when the swing runs
    // leftwards: x = 200 and 150 give an end of 100.
    if (X(2) < end) {
        // Counting down reaches 0.618 before 0.382, so y618 is set by the time the inner arc needs
        // it.
        for (int i = 7; i >= 0; --i) {
            const sLineAppearance& l = a.levels[i];
            // In a level row showMarker is the switch for the whole level: line, arc and label.
            if (!l.showMarker || !UsableRatio(a.values[i]))
                continue;
            dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(l.penStyle), std::max(CLevel::PenWidth(float(l.WidthI())), 1), l.lineColor));
            const float price = SafePrice(float(RetracePrice(Price(1), Price(2), a.values[i])));
            const int y = view->PriceToY(price);
            dc.Line(X(2), y, end, y);
            // Every shown level has its line by now; only the two arc levels go on to an arc and a
            // label.
            if (i != dinapoli::kArcLevel && i != dinapoli::kInnerArcLevel)
                continue;
            dc.Polyline(dinapoli::HalfArc(end, i == dinapoli::kArcLevel ? Y(1) : y618, y + 1));
            if (i == dinapoli::kArcLevel)
                y618 = y;
            DrawLabelOverObjects(dc, end, y + 1, FormatNumber(a.values[i], 3) + QLatin1Char('/') + FormatNumber(price, GetDigits()),
                                 plot);
        }
    }
    dc.RestoreDC();
}

} // namespace kh

KH_TOOL_KIND(kh::CToolDiNapoliR, kh::CToolDiNapoliR::kTypeId);
