/*
 * Computes a pitchfork in pixel space from three anchors and paints, previews, moves and stores
 * it. PitchforkGeometry supplies the four main lines to both Paint and DrawRubberBand, and
 * PitchforkLevel adds a pair of parallels per level from that result. Paint also leaves the
 * median's slope for CheckPoint, so the hit test follows what was last drawn. A drop changes the
 * anchors' times and prices, and the next paint derives the pixels again.
 */
#include "tools/pitchfork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/kit/levellist.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/leveltool.h"

namespace kh {

namespace {

// Anchor periods and attachments are in the record from this version on.
constexpr int kAnchorFieldsAfterVersion = 54;

void DrawSegment(Gdi& dc, const sSegment& s)
{
    // Coordinates become integers only here, so the parallels are computed from unrounded values.
    dc.Line(BoundedInt(s.x1), BoundedInt(s.y1), BoundedInt(s.x2), BoundedInt(s.y2));
}

} // namespace

// The median's slope runs from anchor 1 to the midpoint of the other two, and both tines reuse it.
// Anchors (0,100), (100,60), (100,20) with right = 200 give midpoint (100,40) and slope -0.6, so
// the median ends at y -20 and the tines at 0 and -40.
sPitchforkLines PitchforkGeometry(double x1, double y1, double x2, double y2, double x3, double y3, double right)
{
    sPitchforkLines g;
    g.mx = (x2 + x3) / 2;
    g.my = (y2 + y3) / 2;
    g.slope = Slope(x1, y1, g.mx, g.my);
    g.median = {x1, y1, right, y1 + (right - x1) * g.slope};
    g.base = {x2, y2, x3, y3};
    g.tine2 = {x2, y2, right, y2 + (right - x2) * g.slope};
    g.tine3 = {x3, y3, right, y3 + (right - x3) * g.slope};
    return g;
}

// v scales the distance from the midpoint to each anchor: 0 puts both lines on the median, 1 on
// the tines. With midpoint (100,40) and anchors 2 and 3 at y 60 and 20, v = 0.5 starts them at y
// 30 and 50, anchor 3's side first.
std::pair<sSegment, sSegment> PitchforkLevel(const sPitchforkLines& g, double x2, double y2, double x3, double y3,
                                             double v, double right)
{
    const double p3x = g.mx + v * (x3 - g.mx), p3y = g.my + v * (y3 - g.my);
    const double p2x = g.mx + v * (x2 - g.mx), p2y = g.my + v * (y2 - g.my);
    return {{p3x, p3y, right, p3y + (right - p3x) * g.slope}, {p2x, p2y, right, p2y + (right - p2x) * g.slope}};
}

const sToolDescriptor CToolPitchfork::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolPitchfork",
    .headerName = u"Andrew's Pitchfork",
    .nameString = u"Andrew's Pitchfork",
    .kindName = u"Andrew's Pitchfork",
    .paramDefault = u"PitchforkParam",
    .appearanceDefault = u"PitchforkAppearance",
    .paramSize = sizeof(sPitchforkParam),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = -1,
    .sheetCaption = u"Andrew's Pitchfork Settings",
    .command = 33002,
    .ui = ToolCommandUi(110, u"Andrew's Pitchfork Lines", 120, "tool-pitchfork"),
};

CToolPitchfork::CToolPitchfork(IChartHost& host)
    : CAnchorTrioTool(host, kDescriptor, m_param, &m_param, &m_appearance, /*fromFirstBar=*/false)
{
    Construct();
    // Two dashed parallels: halfway to the tines and outside them.
    for (float v : {0.5f, 2.0f}) {
        auto level = std::make_unique<sLevelLine>();
        level->Init(v);
        level->line.penStyle = PenDash;
        AddLevel(std::move(level));
    }
    // The sheet opens its levels under the same key, so the two strings have to change together.
    LoadDefaultLevels(QStringLiteral("Pitchfork"));
}

// --- Painting ---

void CToolPitchfork::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    const sLineAppearance a = AppearanceOf(view);
    const double right = view->GetChart()->GetPlotRight();
    const sAnchorPixels& px = Pixels();
    double x[3], y[3];
    for (size_t k = 0; k < 3; ++k) {
        x[k] = px.fx[k];
        y[k] = px.y[k];
    }
    const sPitchforkLines g = PitchforkGeometry(x[0], y[0], x[1], y[1], x[2], y[2], right);
    // Kept for CheckPoint, which has no geometry of its own; a paint that returns early leaves the
    // previous slope in place.
    m_medianSlope = g.slope;

    const GdiPen old = dc.SelectPen(GdiPen::Geometric(PenStyleOf(a.penStyle), PenWidth(a.WidthF(), view), a.lineColor));
    for (const sSegment& s : {g.median, g.base, g.tine2, g.tine3})
        DrawSegment(dc, s);
    if (view->IsSelected())
        for (int k = 0; k < 3; ++k)
            view->DrawSquareMarker(dc, px.x[size_t(k)], px.y[size_t(k)], a.lineColor);
    // Every level, whatever its visible flag.
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine* level = GetLevel(i);
        // A level that is not finite would turn every coordinate of its two lines into NaN or
        // infinity.
        if (!level || !std::isfinite(level->value))
            continue;
        dc.SelectPen(GdiPen::Geometric(PenStyleOf(level->line.penStyle), PenWidth(level->line.WidthF(), view), level->line.lineColor));
        const auto [s3, s2] = PitchforkLevel(g, x[1], y[1], x[2], y[2], level->value, right);
        DrawSegment(dc, s3);
        DrawSegment(dc, s2);
    }
    dc.SelectPen(old);
}

int CToolPitchfork::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    return CheckWhole(x, y, view, m_medianSlope);
}

void CToolPitchfork::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() == 0 || !view || !view->GetPane() || !chart)
        return;
    // Pixels are worked out from the stored times and prices here, not taken from the last paint.
    // The pointer's height comes from its price, so the y argument is unused.
    const double x1 = chart->TimeToBarCentreX(m_param.time1, 0), y1 = view->PriceToYf(m_param.price1);
    const double ym = view->PriceToYf(value);
    if (CreationStage() == 1) {
        dc.Line(BoundedInt(x1), BoundedInt(y1), x + 1, BoundedInt(ym));
        return;
    }
    // The mouse stands in for anchor 3.
    const double x2 = chart->TimeToBarCentreX(m_param.time2, 0), y2 = view->PriceToYf(m_param.price2);
    const double right = chart->GetPlotRight();
    const sPitchforkLines g = PitchforkGeometry(x1, y1, x2, y2, x, ym, right);
    for (const sSegment& s : {g.median, g.base, g.tine2, g.tine3})
        DrawSegment(dc, s);
}

void CToolPitchfork::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    // Only the line between anchors 1 and 2 is previewed. Part 0 shifts both ends by the pointer's
    // travel since the grab: from (100,50) to (110,45) is +10 and -5. Part 1 moves the first end,
    // and any other part the second.
    switch (HitPart()) {
    case 0: dc.Line(X(1) + x - m_dragX, Y(1) + y - m_dragY, X(2) + x - m_dragX, Y(2) + y - m_dragY); break;
    case 1: dc.Line(x, y, X(2), Y(2)); break;
    default: dc.Line(X(1), Y(1), x, y); break;
    }
}

// --- Drop ---

void CToolPitchfork::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    if (DropAnchor(part, time, value, snap)) {
        if (time == 0)
            return;  // off the bars: the anchor stays
    } else {
        // Anchors 1 and 2 move by the offset, by whole bars; anchor 3 stays.
        const int dx = x - m_dragX, dy = y - m_dragY;
        std::array<FILETIME, 2> t;
        const bool onBars = MovedTimes(*view, 2, dx, true, t);
        // When the times cannot be moved by whole bars, the anchors keep theirs and only the
        // prices follow the pointer.
        SetAnchor(1, onBars ? t[0] : Time(1), SafePrice(view->YToPrice(Y(1) + dy)));
        SetAnchor(2, onBars ? t[1] : Time(2), SafePrice(view->YToPrice(Y(2) + dy)));
        // After a free move the prices no longer come from a bar's high or low, so an attachment
        // left in place could pull them back at a later re-fit.
        DetachAll();
    }
    BindPeriods();
}

// --- Texts and times ---

QString CToolPitchfork::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    // The price on the line through anchors 1 and 2.
    const double x = view ? view->TimeToX(time, 0) : X(1);
    // Without a view x is anchor 1's own pixel, so the text shows the price there.
    const float price = SafePrice(float(PairLinePrice(x, X(1), X(2), m_param.price1, m_param.price2)));
    return QStringLiteral("Andrew's Pitchfork\n\n") + text + QLatin1String("\n\n") + FormatNumber(price, GetDigits());
}

// --- Class record extras ---

bool CToolPitchfork::SaveExtras(QIODevice& file) const { return SavePeriods(file) && WriteLevelList(file, *this); }

bool CToolPitchfork::LoadExtras(QIODevice& file, int version)
{
    // The order must mirror SaveExtras: periods first, then levels. Records up to version 54 have
    // no periods, so their levels start at once; reading periods from them would consume level
    // data.
    if (version > kAnchorFieldsAfterVersion && !LoadPeriods(file))
        return false;
    return LoadToolLevels(file, *this);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolPitchfork, kh::CToolPitchfork::kTypeId);
