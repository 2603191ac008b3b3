#include "tools/channel.h"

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

constexpr int kPeriodsAfterVersion = 52;
constexpr int kLevelsAfterVersion = 44;

QPoint Pt(double x, double y) { return {BoundedInt(x), BoundedInt(y)}; }

} // namespace

sChannelAppearance::sChannelAppearance()
{
    line = WholeLine(0x0000F0);
    line.SetWidthI(2);
    constexpr float kValues[16] = {0.236f, 0.382f, 0.5f, 0.618f, 0.764f, 1.0f, 1.236f, 1.382f,
                                   1.5f,   1.618f, 2.0f, 2.618f, 3.0f,   3.618f, 4.0f, 5.0f};
    constexpr int kStyles[4] = {0, 2, 1, 2};
    for (int i = 0; i < 16; ++i) {
        table[i] = WholeLine(0xDC0000, i >= 1 && i <= 3 ? 1 : 0);
        table[i].penStyle = i <= 3 ? kStyles[i] : 0;
        values[i] = kValues[i];
    }
}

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

CToolChannel::CToolChannel(IChartHost& host) : CAnchorTrioTool(host, kDescriptor, m_param.anchors, &m_param, &m_appearance)
{
    Construct();
    SetLineNames({QStringLiteral("Line 1"), QStringLiteral("Line 2")});
    InitLevels(*this, {0.5f}, QString::fromUtf16(kLevelsKey));
}

void CToolChannel::FixParams(CParamFix& fix) const
{
    FixTrio(fix, fix.Block<sChannelParam>().anchors);
}

bool CToolChannel::AddPoint(FILETIME time, float value, int snap)
{
    if (!CAnchorTrioTool::AddPoint(time, value, snap))
        return false;
    FinishCreation();
    return true;
}

double CToolChannel::LinePriceAt(int line, double x) const
{
    return channel::LinePrice(line, x, m_x, m_param.anchors.price1, m_param.anchors.price2, m_param.anchors.price3);
}

// --- Painting ---

void CToolChannel::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    m_shown = false;
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart || !AnchorsOnChart(chart))
        return;
    sChannelAppearance a;
    std::memcpy(&a, AppearanceBlockOf(view).data(), sizeof a);
    for (int n = 1; n <= 3; ++n) {
        m_x[n - 1] = chart->TimeToBarCentreX(Time(n), 0);
        m_y[n - 1] = view->PriceToYf(Price(n));
    }
    m_slope = channel::Slope(m_x[0], m_y[0], m_x[1], m_y[1]);
    const channel::sLines lines =
        channel::Place(m_x, m_y, chart->GetPlotRight(), m_param.extendLeft != 0, m_param.extendRight != 0);
    const channel::sSegment& l1 = lines.line1;
    const channel::sSegment& l2 = lines.line2;

    dc.SaveDC();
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
            view->DrawSquareMarker(dc, BoundedInt(m_x[n]), BoundedInt(m_y[n]), a.line.lineColor);
    const double xl = view->TimeToX(chart->GetLastBarTime(), 0);
    for (int line = 1; line <= 2; ++line)
        view->DrawPriceLabel(dc, a.line.showMarker, a.line.lineColor, a.line.markerTextColor,
                             SafePrice(float(LinePriceAt(line, xl))), GetDigits());
    m_painted = m_shown = true;
}

int CToolChannel::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    if (!m_shown || !view)
        return 0;
    constexpr int tol = kHitTolerance;
    // Bounded by the rightmost of anchors 1 and 2: a drag may leave anchor 2 left of anchor 1.
    if (!m_param.extendRight && x > BoundedInt(std::max(m_x[0], m_x[1])))
        return 0;
    if (x > view->GetPlotRight())
        return 0;
    int part = -1;
    for (int n = 0; n < 3 && part < 0; ++n)
        if (std::abs(x - BoundedInt(m_x[n])) <= tol && std::abs(y - BoundedInt(m_y[n])) <= tol)
            part = n + 1;
    if (part < 0 && std::abs((x - m_x[0]) * m_slope + m_y[0] - y) <= tol)
        part = 0;
    if (part < 0 && (m_param.extendLeft || x >= m_x[2]) && std::abs((x - m_x[2]) * m_slope + m_y[2] - y) <= tol)
        part = 0;
    if (part < 0)
        return 0;
    SetHitPart(part);
    return 1;
}

void CToolChannel::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() == 0 || !view || !view->GetPane() || !chart)
        return;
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
    const double xe = view->GetPlotRight();
    const auto along = [&](double sx, double sy, double s) {
        dc.Line(BoundedInt(sx), BoundedInt(sy), BoundedInt(xe), BoundedInt((xe - sx) * s + sy));
    };
    const auto slope = [](double ax, double ay, double bx, double by) { return ax == bx ? 1.0 : (by - ay) / (bx - ax); };
    switch (HitPart()) {
    case 1: {
        const double e = slope(x, y, m_x[1], m_y[1]);
        along(x, y, e);
        along(m_x[2], m_y[2], e);
        break;
    }
    case 2: {
        const double e = slope(m_x[0], m_y[0], x, y);
        along(m_x[0], m_y[0], e);
        along(m_x[2], m_y[2], e);
        break;
    }
    case 3:
        along(x, y, m_slope);
        break;
    default: {
        const double dx = x - m_dragX, dy = y - m_dragY;
        along(m_x[0] + dx, m_y[0] + dy, m_slope);
        along(m_x[2] + dx, m_y[2] + dy, m_slope);
        break;
    }
    }
}

// --- Drop ---

void CToolChannel::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    if (!DropAnchor(part, time, value, snap)) {
        const int dx = x - m_dragX, dy = y - m_dragY;
        FILETIME t[3];
        for (int n = 1; n <= 3; ++n)
            t[n - 1] = BarTimeAt(view, BoundedInt(view->TimeToX(Time(n), 0) + dx));
        const float height = Price(2) - Price(1);
        const float p1 = SafePrice(view->YToPrice(BoundedInt(view->PriceToYf(Price(1))) + dy));
        const float p3 = SafePrice(view->YToPrice(BoundedInt(m_y[2]) + dy));
        // Moved off the chart's bars, the channel keeps its times rather than lose them.
        const bool onBars = t[0] && t[1] && t[2];
        SetAnchor(1, onBars ? t[0] : Time(1), p1);
        SetAnchor(2, onBars ? t[1] : Time(2), SafePrice(p1 + height));
        SetAnchor(3, onBars ? t[2] : Time(3), p3);
        m_attach = {-1, -1, -1};
    }
    BindPeriods();
}

// --- Texts, times, prices ---

QString CToolChannel::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    const double x = view ? view->TimeToX(time, 0) : m_x[0];
    return text + QStringLiteral("\n\nLine 1: ") + FormatNumber(SafePrice(float(LinePriceAt(1, x))), GetDigits()) +
           QStringLiteral("\nLine 2: ") + FormatNumber(SafePrice(float(LinePriceAt(2, x))), GetDigits());
}

FILETIME CToolChannel::GetEndTime() const { return FileTimeNow(); }

float CToolChannel::GetPriceAtCurrentTime(int line) const
{
    CChartObjectView* view = GetCurrentView();
    if (!view || !m_painted || !view->GetChart())
        return 0.0f;
    // The anchors' x afresh: a channel just dropped gives its new price before its next paint.
    const double xs[3] = {view->TimeToX(Time(1), 0), view->TimeToX(Time(2), 0), view->TimeToX(Time(3), 0)};
    const double xl = view->TimeToX(view->GetChart()->GetLastBarTime(), 0);
    return SafePrice(float(channel::LinePrice(line == 0 ? 1 : 2, xl, xs, m_param.anchors.price1,
                                              m_param.anchors.price2, m_param.anchors.price3)));
}

// --- Class record extras ---

bool CToolChannel::SaveExtras(QIODevice& file) const { return SavePeriods(file) && WriteLevelList(file, *this); }

bool CToolChannel::LoadExtras(QIODevice& file, int version)
{
    if (version > kPeriodsAfterVersion && !LoadPeriods(file))
        return false;
    return version <= kLevelsAfterVersion || LoadToolLevels(file, *this);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolChannel, kh::CToolChannel::kTypeId);
