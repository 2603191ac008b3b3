/*
 * Draws a rectangle, rounded rectangle or ellipse spanned by two anchors, with a solid or hatched
 * fill, a border and an optional text. The look is read afresh from the view's appearance block by
 * Look, which repairs the font and ends the text before use. Paint and DrawDragPreview share
 * DrawShape, which takes its pen and brush from the context, so the caller selects them
 * beforehand. Hits are tested in pixels by FigureHit; a drag is then previewed according to the
 * part that was hit and committed by Drop. Either anchor may end up left of or above the other, so
 * the code sorts the coordinates where it needs a box.
 */
#include "tools/figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QPainter>
#include <QPainterPath>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "tools/kit/anchorpair.h"

namespace kh {

namespace {

Qt::PenStyle QtStyle(int s)
{
    switch (s) {
    case PenDash: return Qt::DashLine;
    case PenDot: return Qt::DotLine;
    case PenDashDot: return Qt::DashDotLine;
    case PenDashDotDot: return Qt::DashDotDotLine;
    case PenNull: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

} // namespace

// An unlisted type gives SolidPattern, which Paint takes as the sign to fill with a plain brush
// instead of a hatch.
Qt::BrushStyle FigureBrushStyle(uint32_t fillType)
{
    switch (fillType) {
    case 1: return Qt::HorPattern;
    case 2: return Qt::VerPattern;
    case 3: return Qt::FDiagPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::CrossPattern;
    case 6: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Corner texts sit 4 pixels inside the box: with x2 at 200, right-aligned text ends at 196. An
// unlisted placement centres the text, with its baseline at half height.
sTextAnchor FigureTextAnchor(uint32_t placement, int x1, int y1, int x2, int y2)
{
    switch (placement) {
    case kTextTopLeft: return {x1 + 4, y1 + 4, TaLeft | TaTop};
    case kTextTopRight: return {x2 - 4, y1 + 4, TaRight | TaTop};
    case kTextBottomLeft: return {x1 + 4, y2 - 4, TaLeft | TaBottom};
    case kTextBottomRight: return {x2 - 4, y2 - 4, TaRight | TaBottom};
    default: return {(x1 + x2) / 2, (y1 + y2) / 2, TaCenter | TaBaseline};
    }
}

// Returns the anchor number for a hit on an anchor square, 0 for the inside of the box and -1 for
// a miss.
int FigureHit(int x1, int y1, int x2, int y2, bool leftOpen, bool rightOpen, int plotEnd, int x, int y)
{
    // Bounded by the leftmost and rightmost anchor: a drag may leave anchor 2 left of anchor 1.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    if ((!leftOpen && x < left) || (!rightOpen && x > right) || x > plotEnd)
        return -1;
    const int xs[2] = {x1, x2}, ys[2] = {y1, y2};
    // Tested before the inside, so a press on a corner takes the anchor and not the whole figure.
    // Zero from the test means no square was hit.
    if (const int anchor = AnchorSquareHit<int>(xs, ys, x, y))
        return anchor;
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Right and bottom are exclusive: a box from x 100 to 200 takes 100 but not 200. A box without
    // height or width has no inside and can be hit at its anchors alone.
    return x >= left && x < right && y >= top && y < bottom ? 0 : -1;
}

const sToolDescriptor CToolFigure::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolFigure",
    .headerName = u"Figure",
    .nameString = u"Figure",
    .kindName = u"Figure",
    .paramDefault = u"FigureParam",
    .appearanceDefault = u"FigureAppearance",
    .paramSize = sizeof(sFigureParam),
    .appearanceSize = sizeof(sFigureAppearance),
    .nameAfterVersion = -1,
    .sheetCaption = u"Figure Settings",
    .command = 33003,
    .ui = ToolCommandUi(130, u"Draw Figure Tool", 140, "tool-figure"),
};

CToolFigure::CToolFigure(IChartHost& host)
    : CAnchorTool(host, kDescriptor, &m_param, &m_param, &m_appearance, {.count = 2, .ordered = true, .fromFirstBar = false})
{
    Construct();
    // A stored default is outside data too.
    m_appearance.font.Sanitise();
    // Ends the text inside its array even if the stored default fills it to the last element.
    m_appearance.text[std::size(m_appearance.text) - 1] = 0;
}

void CToolFigure::FixParams(CParamFix& fix) const
{
    FixAnchorPrices(fix);
}

// Works on a copy, so the repairs reach the caller but not the view's stored bytes. The block must
// hold at least sizeof a bytes.
sFigureAppearance CToolFigure::Look(const CChartObjectView* view) const
{
    sFigureAppearance a;
    const std::vector<uint8_t> bytes = AppearanceBlockOf(view);
    std::memcpy(&a, bytes.data(), sizeof a);
    a.font.Sanitise();
    a.text[std::size(a.text) - 1] = 0;
    return a;
}

// --- Creation ---

bool CToolFigure::AddPoint(FILETIME time, float value, int snap) { return AddAnchorClick(time, value, snap); }

// --- Painting ---

void CToolFigure::DrawShape(Gdi& dc, uint32_t kind, int left, int top, int right, int bottom)
{
    if (kind == kFigureEllipse) {
        dc.Ellipse(left, top, right, bottom);
    } else if (kind == kFigureRoundRect) {
        // Corners of 20 x 20 ellipses, with the context's pen and brush.
        QPainter& p = dc.Painter();
        p.save();
        const GdiPen& pen = dc.Pen();
        // Qt does not use the context's pen by itself here, so it is rebuilt; the width is kept at
        // 1 or more.
        p.setPen(pen.IsNull() ? QPen(Qt::NoPen) : QPen(ToQColor(pen.colour), std::max(pen.width, 1), QtStyle(pen.style)));
        p.setBrush(dc.Brush().hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(dc.Brush().colour)));
        // Right and bottom are exclusive, and Qt's outline of a rectangle reaches one pixel past
        // its width with a thin pen. For left 10 and right 31 the width is 20 and the outline
        // covers 10 to 30.
        p.drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), 10, 10);
        p.restore();
    } else {
        dc.Rectangle(left, top, right, bottom);
    }
}

void CToolFigure::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    const sFigureAppearance a = Look(view);
    // The added 1 makes the exclusive right and bottom edges take in the pixels of the anchors
    // themselves.
    const int left = std::min(X(1), X(2)), right = std::max(X(1), X(2)) + 1;
    const int top = std::min(Y(1), Y(2)), bottom = std::max(Y(1), Y(2)) + 1;

    // The old pen, and below the old brush, are kept and put back at the end; a return added in
    // between would leave them selected.
    const GdiPen oldPen = dc.SelectPen(GdiPen::Geometric(PenStyleOf(a.penStyle), PenWidth(a.width, view), a.borderColor));
    const Qt::BrushStyle hatch = FigureBrushStyle(a.fillType);
    GdiBrush oldBrush;
    if (hatch == Qt::SolidPattern) {
        oldBrush = dc.SelectBrush(GdiBrush::Solid(a.fillColor));
    } else {
        // The hatch first, inside the shape; then the border over it.
        QPainter& p = dc.Painter();
        p.save();
        QPainterPath clip;
        if (a.kind == kFigureEllipse)
            clip.addEllipse(QRectF(left, top, right - left, bottom - top));
        else if (a.kind == kFigureRoundRect)
            clip.addRoundedRect(QRectF(left, top, right - left, bottom - top), 10, 10);
        else
            clip.addRect(QRectF(left, top, right - left, bottom - top));
        // Intersecting keeps any clip already set on the painter, and the restore below removes
        // the shape's clip before the border is drawn, which would otherwise lose its outer half.
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillRect(QRect(left, top, right - left, bottom - top), QBrush(ToQColor(a.fillColor), hatch));
        p.restore();
        // A hollow brush lets DrawShape add just the border; a solid one would cover the hatch.
        oldBrush = dc.SelectBrush(GdiBrush::Hollow());
    }
    DrawShape(dc, a.kind, left, top, right, bottom);

    const QString text = FixedText(a.text);
    if (!text.isEmpty()) {
        const QFont oldFont = dc.SelectFont(ToQFont(a.font));
        const COLORREF oldColour = dc.SetTextColor(a.textColor);
        const int oldMode = dc.SetBkMode(BkTransparent);
        // Takes the 1 off again, so the text is placed from the anchor pixels and not from the
        // exclusive edges.
        const sTextAnchor at = FigureTextAnchor(a.placement, left, top, right - 1, bottom - 1);
        const unsigned oldAlign = dc.SetTextAlign(at.align);
        dc.TextOut(at.x, at.y, text);
        dc.SetTextAlign(oldAlign);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColour);
        dc.SelectFont(oldFont);
    }
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, X(1), Y(1), a.borderColor);
        view->DrawSquareMarker(dc, X(2), Y(2), a.borderColor);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

int CToolFigure::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    if (!Shown() || !view)
        return 0;
    return TakeHit(FigureHit(X(1), Y(1), X(2), Y(2), m_param.leftOpen != 0, m_param.rightOpen != 0, view->GetPlotRight(), x, y));
}

void CToolFigure::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    // Stage 1 means one anchor is set and the second is still following the cursor.
    if (CreationStage() != 1 || !view || !view->GetPane() || !chart)
        return;
    const GdiBrush old = dc.SelectBrush(GdiBrush::Hollow());
    const int xa = BoundedInt(chart->TimeToBarCentreX(m_param.time1, 0)), ya = BoundedInt(view->PriceToYf(m_param.price1));
    const int ym = BoundedInt(view->PriceToYf(value));
    // The band is a plain rectangle whatever the figure's shape, sorted so that the cursor may be
    // on either side of anchor 1.
    dc.Rectangle(std::min(xa, x + 1), std::min(ya, ym), std::max(xa, x + 1), std::max(ya, ym));
    dc.SelectBrush(old);
}

void CToolFigure::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    int x1 = X(1), y1 = Y(1), x2 = X(2), y2 = Y(2);
    if (HitPart() == 1) {
        x1 = x, y1 = y;
    } else if (HitPart() == 2) {
        x2 = x, y2 = y;
    } else {
        // Any other part moves the whole figure: both anchors shift by the cursor's distance from
        // the start of the drag.
        x1 += x - m_dragX, x2 += x - m_dragX;
        y1 += y - m_dragY, y2 += y - m_dragY;
    }
    const GdiBrush old = dc.SelectBrush(GdiBrush::Hollow());
    // Uses the shape of the current view, so an ellipse is previewed as an ellipse, hollow so that
    // the chart shows through.
    DrawShape(dc, Look(GetCurrentView()).kind, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    dc.SelectBrush(old);
}

// --- Drop ---

void CToolFigure::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    // A dropped single anchor is dealt with by DropAnchor; the rest of the method handles a move
    // of the whole figure.
    if (!view || !view->GetChart() || DropAnchor(part, time, value, snap))
        return;
    const int dx = x - m_dragX, dy = y - m_dragY;
    std::array<FILETIME, 2> t;
    // Without new times the figure keeps its place in time and moves in price alone.
    if (MovedTimes(*view, 2, dx, true, t)) {
        m_param.time1 = t[0];
        m_param.time2 = t[1];
    }
    // The box keeps its height, also when both anchors lie on one bar.
    const float height = m_param.price2 - m_param.price1;
    m_param.price1 = SafePrice(view->YToPrice(Y(1) + dy));
    m_param.price2 = SafePrice(m_param.price1 + height);
}

// --- Texts and times ---

QString CToolFigure::GetDisplayName() const
{
    const CChartObjectView* view = GetCurrentView();
    if (!view)
        return QStringLiteral("Figure");
    switch (Look(view).kind) {
    case kFigureRectangle: return QStringLiteral("Rectangle");
    case kFigureRoundRect: return QStringLiteral("Round Rectangle");
    case kFigureEllipse: return QStringLiteral("Ellipse");
    default: return QStringLiteral("Figure");
    }
}

QString CToolFigure::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    // Without a view the line is read at anchor 1's x.
    const double x = view ? view->TimeToX(time, 0) : X(1);
    const float price = SafePrice(float(PairLinePrice(x, X(1), X(2), m_param.price1, m_param.price2)));
    return QStringLiteral("Figure\n\n") + text + QLatin1String("\n\nPrice: ") + FormatNumber(price, GetDigits());
}

// The block is packed: its times are compared as copies.
FILETIME CToolFigure::GetLastTime()
{
    const FILETIME t1 = m_param.time1, t2 = m_param.time2;
    return std::min(t1, t2);
}

// A figure open to the right ends at the current time, so the result changes from call to call;
// otherwise it is the later of the two anchors, whichever that is after a drag.
FILETIME CToolFigure::GetEndTime() const
{
    const FILETIME t1 = m_param.time1, t2 = m_param.time2;
    return m_param.rightOpen ? FileTimeNow() : std::max(t1, t2);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolFigure, kh::CToolFigure::kTypeId);
