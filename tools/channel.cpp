/*
 * Draws, hit-tests, drags and stores a channel of two parallel lines with a fill and level lines
 * between them. Paint places the three anchors first, and the pixels left by that step feed the
 * hit test, the drag preview, the drop and the price texts, so these describe the channel as last
 * painted. The price at the current time is worked out from the anchors' times in bars instead and
 * needs no paint. The geometry sits in free functions on plain numbers, which the methods call
 * with pixels or bar positions. Saved extras are read back in the order they were written, with
 * version limits for older files.
 */
#include "tools/channel.h"

#include <array>
#include <cmath>
#include <cstring>

#include <QPainter>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "tools/kit/leveltool.h"

namespace kh {

namespace {

// Both limits name the last version without the block: periods are read from version 53 on, levels
// from version 45 on.
constexpr int kPeriodsAfterVersion = 52;
constexpr int kLevelsAfterVersion = 44;

QPoint Pt(double x, double y) { return {BoundedInt(x), BoundedInt(y)}; }

} // namespace

int channel::Hit(const double (&xs)[3], const double (&ys)[3], bool extendLeft, bool extendRight, int plotRight, int x, int y)
{
    if (!extendRight && x > BoundedInt(std::max(xs[0], xs[1])))
        return -1;
    if (x > plotRight)
        return -1;
    const int wx[3] = {BoundedInt(xs[0]), BoundedInt(xs[1]), BoundedInt(xs[2])};
    const int wy[3] = {BoundedInt(ys[0]), BoundedInt(ys[1]), BoundedInt(ys[2])};
    if (const int anchor = AnchorSquareHit<int>(wx, wy, x, y))
        return anchor;
    constexpr int tol = CKitTool::kHitTolerance;
    const double s = Slope(xs[0], ys[0], xs[1], ys[1]);
    if (std::abs((x - xs[0]) * s + ys[0] - y) <= tol)
        return 0;
    if ((extendLeft || x >= xs[2]) && std::abs((x - xs[2]) * s + ys[2] - y) <= tol)
        return 0;
    return -1;
}

sChannelAppearance::sChannelAppearance()
{
    // COLORREF keeps red in the low byte, so 0x0000F0 is a red and 0xDC0000 below a blue.
    line = WholeLine(0x0000F0);
    line.SetWidthI(2);
    constexpr float kValues[16] = {0.236f, 0.382f, 0.5f, 0.618f, 0.764f, 1.0f, 1.236f, 1.382f,
                                   1.5f,   1.618f, 2.0f, 2.618f, 3.0f,   3.618f, 4.0f, 5.0f};
    constexpr int kStyles[4] = {0, 2, 1, 2};
    for (int i = 0; i < 16; ++i) {
        // Rows 1 to 3 (0.382, 0.5, 0.618) get the flag 1. kStyles covers just rows 0 to 3, so the
        // index check below also keeps the later rows from reading past its end.
        table[i] = WholeLine(0xDC0000, i >= 1 && i <= 3 ? 1 : 0);
        table[i].penStyle = i <= 3 ? kStyles[i] : 0;
        values[i] = kValues[i];
    }
}

// Both sizes come from the structs that Paint and the sheet copy as raw bytes, so block and struct
// must keep the same size.
const sToolDescriptor CToolChannel::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolChannel",
    .headerName = u"Channel",
    .nameString = u"Channel",
    .kindName = u"Channel",
    .paramDefault = u"ChannelParam",
    .appearanceDefault = u"ChannelAppearance",
    .paramSize = sizeof(sChannelParam),
    .appearanceSize = sizeof(sChannelAppearance),
    .nameAfterVersion = 16,
    .sheetCaption = u"Channel Settings",
    .command = 32894,
};

// The base class is handed both blocks before they are initialised, since members are built after
// bases. The calls in the body run once the blocks hold their defaults.
CToolChannel::CToolChannel(IChartHost& host) : CAnchorTrioTool(host, kDescriptor, m_param.anchors, &m_param, &m_appearance)
{
    Construct();
    SetLineNames({QStringLiteral("Line 1"), QStringLiteral("Line 2")});
    // The starting level 0.5 lies halfway between the lines. The sheet is opened with the same key
    // constant, so the two must stay together.
    InitLevels(*this, {0.5f}, QString::fromUtf16(kLevelsKey));
}

void CToolChannel::FixParams(CParamFix& fix) const
{
    FixAnchorPrices(fix);
}

bool CToolChannel::AddPoint(FILETIME time, float value, int snap)
{
    if (!CAnchorTrioTool::AddPoint(time, value, snap))
        return false;
    FinishCreation();
    return true;
}

// Valid only after PlaceAnchors has run. The x values are the fractional ones, so the slope is not
// bent by rounding to whole pixels.
void CToolChannel::PaintedPixels(double (&x)[3], double (&y)[3]) const
{
    for (size_t k = 0; k < 3; ++k) {
        x[k] = Pixels().fx[k];
        y[k] = Pixels().y[k];
    }
}

double CToolChannel::LinePriceAt(int line, double x) const
{
    double xs[3], ys[3];
    PaintedPixels(xs, ys);
    return channel::LinePrice(line, x, xs, m_param.anchors.price1, m_param.anchors.price2, m_param.anchors.price3);
}

// --- Painting ---

void CToolChannel::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    const IChartWindow* chart = view->GetChart();
    // The look comes from the view's block, not from m_appearance. Copying the bytes into a struct
    // avoids reading it through a cast pointer.
    sChannelAppearance a;
    std::memcpy(&a, AppearanceBlockOf(view).data(), sizeof a);
    double xs[3], ys[3];
    PaintedPixels(xs, ys);
    const channel::sLines lines =
        channel::Place(xs, ys, chart->GetPlotRight(), m_param.extendLeft != 0, m_param.extendRight != 0);
    const channel::sSegment& l1 = lines.line1;
    const channel::sSegment& l2 = lines.line2;

    dc.SaveDC();
    // The fill goes first so that the lines and levels stay visible on top of it.
    if (a.fillType != 0) {
        const QPoint band[4] = {Pt(l1.x1, l1.y1), Pt(l1.x2, l1.y2), Pt(l2.x2, l2.y2), Pt(l2.x1, l2.y1)};
        if (a.fillType == 1) {
            dc.SelectPen(GdiPen::Null());
            dc.SelectBrush(GdiBrush::Solid(a.fillColor));
            dc.Polygon(band);
        } else {
            QPainter& p = dc.Painter();
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(QBrush(ToQColor(a.fillColor), Qt::DiagCrossPattern));
            p.drawPolygon(band, 4);
            p.restore();
        }
    }
    dc.SelectPen(GdiPen::Cosmetic(LineStyle(a.line.penStyle), PenWidth(float(a.line.WidthI()), view), a.line.lineColor));
    dc.Line(BoundedInt(l1.x1), BoundedInt(l1.y1), BoundedInt(l1.x2), BoundedInt(l1.y2));
    dc.Line(BoundedInt(l2.x1), BoundedInt(l2.y1), BoundedInt(l2.x2), BoundedInt(l2.y2));
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine& l = *GetLevel(i);
        if (!UsableRatio(l.value))
            continue;
        const channel::sSegment s = channel::Level(lines, l.value);
        dc.SelectPen(LevelPen(l));
        dc.Line(BoundedInt(s.x1), BoundedInt(s.y1), BoundedInt(s.x2), BoundedInt(s.y2));
    }
    dc.RestoreDC();
    if (view->IsSelected())
        for (int n = 0; n < 3; ++n)
            view->DrawSquareMarker(dc, Pixels().x[size_t(n)], Pixels().y[size_t(n)], a.line.lineColor);
    const double xl = view->TimeToX(chart->GetLastBarTime(), 0);
    for (int line = 1; line <= 2; ++line)
        view->DrawPriceLabel(dc, a.line.showMarker, a.line.lineColor, a.line.markerTextColor,
                             SafePrice(float(LinePriceAt(line, xl))), GetDigits());
}

int CToolChannel::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    if (!Shown() || !view)
        return 0;
    double xs[3], ys[3];
    PaintedPixels(xs, ys);
    return TakeHit(channel::Hit(xs, ys, m_param.extendLeft != 0, m_param.extendRight != 0, view->GetPlotRight(), x, y));
}

void CToolChannel::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() == 0 || !view || !view->GetPane() || !chart)
        return;
    // Positions come from the anchors' times and prices, because the pixels of a last paint need
    // not match a tool still being created.
    const double x1 = chart->TimeToBarCentreX(m_param.anchors.time1, 0), y1 = view->PriceToYf(m_param.anchors.price1);
    const double ym = view->PriceToYf(value);
    if (CreationStage() == 1) {
        dc.Line(BoundedInt(x1), BoundedInt(y1), x + 1, BoundedInt(ym));
        return;
    }
    const double x2 = chart->TimeToBarCentreX(m_param.anchors.time2, 0), y2 = view->PriceToYf(m_param.anchors.price2);
    dc.Line(BoundedInt(x1), BoundedInt(y1), BoundedInt(x2), BoundedInt(y2));
    const int xe = BoundedInt(x2);
    const double f = x1 == x2 ? 0.0 : (y2 - y1) / (x2 - x1);
    dc.Line(x + 1, BoundedInt(ym), xe, BoundedInt((xe - x) * f + ym));
}

void CToolChannel::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    CChartObjectView* view = GetCurrentView();
    if (!view)
        return;
    double xs[3], ys[3];
    PaintedPixels(xs, ys);
    const double s0 = channel::Slope(xs[0], ys[0], xs[1], ys[1]);
    const double xe = view->GetPlotRight();
    const auto along = [&](double sx, double sy, double s) {
        dc.Line(BoundedInt(sx), BoundedInt(sy), BoundedInt(xe), BoundedInt((xe - sx) * s + sy));
    };
    const auto slope = [](double ax, double ay, double bx, double by) { return ax == bx ? 1.0 : (by - ay) / (bx - ax); };
    switch (HitPart()) {
    case 1: {
        const double e = slope(x, y, xs[1], ys[1]);
        along(x, y, e);
        along(xs[2], ys[2], e);
        break;
    }
    case 2: {
        const double e = slope(xs[0], ys[0], x, y);
        along(xs[0], ys[0], e);
        along(xs[2], ys[2], e);
        break;
    }
    case 3:
        along(x, y, s0);
        break;
    default: {
        const double dx = x - m_dragX, dy = y - m_dragY;
        along(xs[0] + dx, ys[0] + dy, s0);
        along(xs[2] + dx, ys[2] + dy, s0);
        break;
    }
    }
}

// --- Drop ---

void CToolChannel::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    // A false result means that no single anchor was dropped, so the whole channel moves.
    if (!DropAnchor(part, time, value, snap)) {
        const int dx = x - m_dragX, dy = y - m_dragY;
        std::array<FILETIME, 3> t;
        const bool onBars = MovedTimes(*view, 3, dx, false, t);
        // Taken before any anchor is set. Anchor 2 gets the new price 1 plus this difference
        // rather than a price from its own pixel, so rounding cannot change the rise: 10 and 12
        // moved to 11.03 give 13.03.
        const float height = Price(2) - Price(1);
        const float p1 = SafePrice(view->YToPrice(BoundedInt(view->PriceToYf(Price(1))) + dy));
        const float p3 = SafePrice(view->YToPrice(Y(3) + dy));
        // Without moved bar times the anchors keep their old times and only the prices shift.
        SetAnchor(1, onBars ? t[0] : Time(1), p1);
        SetAnchor(2, onBars ? t[1] : Time(2), SafePrice(p1 + height));
        SetAnchor(3, onBars ? t[2] : Time(3), p3);
        // An attached anchor follows its bar's high or low, which would undo the move.
        DetachAll();
    }
    BindPeriods();
}

// --- Texts, times, prices ---

QString CToolChannel::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    const double x = view ? view->TimeToX(time, 0) : Pixels().fx[0];
    return text + QStringLiteral("\n\nLine 1: ") + FormatNumber(SafePrice(float(LinePriceAt(1, x))), GetDigits()) +
           QStringLiteral("\nLine 2: ") + FormatNumber(SafePrice(float(LinePriceAt(2, x))), GetDigits());
}

FILETIME CToolChannel::GetEndTime() const { return FileTimeNow(); }

float CToolChannel::GetPriceAtCurrentTime(int line) const
{
    // From the anchors' times and prices, counted in bars: painted or not, just dropped or not.
    const FILETIME times[3] = {Time(1), Time(2), Time(3)};
    double at[3], last = 0;
    if (!AnchorBarPositions(GetCurrentView(), GetScaleAtom(), times, at, last))
        return 0.0f;
    return SafePrice(float(channel::LinePrice(line == 0 ? 1 : 2, last, at, m_param.anchors.price1,
                                              m_param.anchors.price2, m_param.anchors.price3)));
}

// --- Class record extras ---

bool CToolChannel::SaveExtras(QIODevice& file) const { return SavePeriods(file) && WriteLevelList(file, *this); }

// Periods come before levels, as SaveExtras writes them; another order would misread the stream. A
// version 50 file has levels but no periods, and version 44 has neither, which still counts as
// success.
bool CToolChannel::LoadExtras(QIODevice& file, int version)
{
    if (version > kPeriodsAfterVersion && !LoadPeriods(file))
        return false;
    return version <= kLevelsAfterVersion || LoadToolLevels(file, *this);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolChannel, kh::CToolChannel::kTypeId);
