#include "tools/trend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QIODevice>

#include "alerts/legacyalert.h"
#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"

namespace kh {

const sToolDescriptor CToolTrend::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolTrend",
    .headerName = u"TrendLine",
    .nameString = u"TrendLine",
    .kindName = u"Trendline",
    .outputName = u"Trendline",
    .paramDefault = u"TrendParam",
    .appearanceDefault = u"TrendAppearance",
    .paramSize = sizeof(sTrendParam),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = 16,
    .intWidthBefore = 66,
    .sheetCaption = u"Trendline Settings",
};

CToolTrend::CToolTrend(IChartHost& host) : CKitTool(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

CToolTrend::~CToolTrend() = default;

void CToolTrend::SanitiseParams(std::span<uint8_t> block) const
{
    sTrendParam p;
    std::memcpy(&p, block.data(), sizeof p);
    p.price1 = SafePrice(p.price1);
    p.price2 = SafePrice(p.price2);
    std::memcpy(block.data(), &p, sizeof p);
}

void CToolTrend::CopyFrom(const CChartObject& other)
{
    // Periods and snap codes stay those of a new line.
    CKitTool::CopyFrom(other);
}

double CToolTrend::PricePerPixel() const
{
    return m_x1 == m_x2 ? 1.0 : (double(m_param.price2) - m_param.price1) / (double(m_x2) - m_x1);
}

// --- Creation ---

bool CToolTrend::AddPoint(FILETIME time, float value, int snap)
{
    value = SafePrice(value);
    if (CreationStage() == 0) {
        m_param.time1 = time;
        m_param.price1 = value;
        m_attach1 = snap;
        SetStage(1);
        return false;
    }
    if (time > m_param.time1) {
        m_param.time2 = time;
        m_param.price2 = value;
        m_attach2 = snap;
    } else {
        // An earlier second click becomes anchor 1.
        m_param.time2 = m_param.time1;
        m_param.price2 = m_param.price1;
        m_attach2 = m_attach1;
        m_param.time1 = time;
        m_param.price1 = value;
        m_attach1 = snap;
    }
    SetStage(0);
    FinishCreation();
    return true;
}

// --- Painting ---

void CToolTrend::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // A line not drawn is not hit with the pixels of an earlier paint.
    m_shown = false;
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart)
        return;
    const FILETIME first = chart->GetVisibleBarTime(0);
    if (first == 0 || m_param.time1 < first || m_param.time2 < first)
        return;
    const sLineAppearance a = AppearanceOf(view);
    m_x1 = chart->TimeToBarCentreX(m_param.time1, 0);
    m_x2 = chart->TimeToBarCentreX(m_param.time2, 0);
    m_y1 = view->PriceToYf(m_param.price1);
    m_y2 = view->PriceToYf(m_param.price2);
    m_slope = m_x1 == m_x2 ? 1.0 : (double(m_y2) - m_y1) / (double(m_x2) - m_x1);

    double sx = m_x1, sy = m_y1, ex = m_x2, ey = m_y2;
    if (m_param.extendRight) {
        ex = chart->GetPlotRight();
        ey = (ex - m_x1) * m_slope + m_y1;
    }
    if (m_param.extendLeft) {
        sx = 0;
        sy = (0 - m_x1) * m_slope + m_y1;
    }

    const double k = PricePerPixel();
    const float xl = view->TimeToX(chart->GetLastBarTime(), 0);
    m_priceAtLast = SafePrice(float((xl - m_x1) * k + m_param.price1));
    // One bar's width in pixels: the distance between the last two bars.
    const int bars = chart->GetVisibleBarCount();
    double barPixels = chart->GetPixelsPerMinute();
    if (bars >= 2)
        barPixels = double(chart->TimeToBarCentreX(chart->GetVisibleBarTime(bars - 1), 0)) -
                    chart->TimeToBarCentreX(chart->GetVisibleBarTime(bars - 2), 0);
    m_speed = barPixels * k;

    const int style = a.penStyle >= PenSolid && a.penStyle <= PenNull ? a.penStyle : int(PenSolid);
    const GdiPen old = dc.SelectPen(GdiPen::Geometric(style, PenWidth(a.WidthF(), view), a.lineColor));
    dc.Line(BoundedInt(sx), BoundedInt(sy), BoundedInt(ex), BoundedInt(ey));
    dc.SelectPen(old);
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, BoundedInt(m_x1), BoundedInt(m_y1), a.lineColor);
        view->DrawSquareMarker(dc, BoundedInt(m_x2), BoundedInt(m_y2), a.lineColor);
    }
    view->DrawPriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, m_priceAtLast, GetDigits());
    m_painted = m_shown = true;
}

int CToolTrend::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    if (!m_shown || !view)
        return 0;
    constexpr int tol = kHitTolerance;
    // Bounded by the leftmost and rightmost anchor: a drag may leave anchor 2 left of anchor 1.
    const float left = std::min(m_x1, m_x2), right = std::max(m_x1, m_x2);
    if (!m_param.extendLeft && x < left - tol)
        return 0;
    if (!m_param.extendRight && x > right)
        return 0;
    if (x > view->GetPlotRight())
        return 0;
    int part = -1;
    if (std::abs(x - m_x1) <= tol && std::abs(y - m_y1) <= tol)
        part = 1;
    else if (std::abs(x - m_x2) <= tol && std::abs(y - m_y2) <= tol)
        part = 2;
    else if (std::abs((x - m_x1) * m_slope + m_y1 - y) <= tol)
        part = 0;
    if (part < 0)
        return 0;
    SetHitPart(part);
    return 1;
}

void CToolTrend::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() != 1 || !view || !view->GetPane() || !chart)
        return;
    const double xa = chart->TimeToBarCentreX(m_param.time1, 0), ya = view->PriceToYf(m_param.price1);
    const double xm = x, ym = view->PriceToYf(value);
    const double xr = chart->GetPlotRight();
    if (xm > xa) {
        dc.Line(BoundedInt(xa), BoundedInt(ya), BoundedInt(xr), BoundedInt((ym - ya) / (xm - xa) * (xr - xa) + ya));
    } else if (xm < xa) {
        dc.Line(BoundedInt(xm), BoundedInt(ym), BoundedInt(xr), BoundedInt((ya - ym) / (xa - xm) * (xr - xm) + ym));
    } else {
        dc.Line(BoundedInt(xm), BoundedInt(ym), BoundedInt(xa), BoundedInt(ya));
    }
}

void CToolTrend::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    CChartObjectView* view = GetCurrentView();
    if (!view)
        return;
    const double xe = view->GetPlotRight();
    switch (HitPart()) {
    case 1: {
        const double f = x == m_x2 ? 1.0 : (m_y2 - y) / (double(m_x2) - x);
        dc.Line(x, y, BoundedInt(xe), BoundedInt((xe - m_x2) * f + m_y2));
        break;
    }
    case 2: {
        const double f = x == m_x1 ? 1.0 : (y - m_y1) / (double(x) - m_x1);
        dc.Line(BoundedInt(m_x1), BoundedInt(m_y1), BoundedInt(xe), BoundedInt((xe - m_x1) * f + m_y1));
        break;
    }
    default: {
        const double sx = m_x1 + double(x - m_dragX), sy = m_y1 + double(y - m_dragY);
        dc.Line(BoundedInt(sx), BoundedInt(sy), BoundedInt(xe), BoundedInt((xe - sx) * m_slope + sy));
        break;
    }
    }
}

// --- Drop ---

void CToolTrend::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    if (part == 1 || part == 2) {
        if (time == 0)
            return;  // off the bars: the anchor stays
        (part == 1 ? m_param.time1 : m_param.time2) = time;
        (part == 1 ? m_param.price1 : m_param.price2) = value;
        (part == 1 ? m_attach1 : m_attach2) = snap;
    } else {
        const int dx = x - m_dragX, dy = y - m_dragY;
        const float e = view->TimeToX(m_param.time1, 0), h = view->TimeToX(m_param.time2, 0);
        const FILETIME t1 = BarTimeAt(view, BoundedInt(e + dx)), t2 = BarTimeAt(view, BoundedInt(h + dx));
        // Moved off the chart's bars, the line keeps its times rather than lose them.
        if (t1 && t2) {
            m_param.time1 = t1;
            m_param.time2 = t2;
        }
        const float height = m_param.price2 - m_param.price1;
        m_param.price1 = SafePrice(view->YToPrice(BoundedInt(RoundHalfUp(view->PriceToYf(m_param.price1) + float(dy)))));
        m_param.price2 = SafePrice(m_param.price1 + height);
        m_attach1 = m_attach2 = -1;
    }
    BindPeriods();
}

// --- Anchors on the data ---

// The anchors with their periods and snap codes, as the shared fit takes them.
void CToolTrend::BindPeriods()
{
    sAnchorFit a[2] = {{0, 0, m_period1, m_attach1}, {0, 0, m_period2, m_attach2}};
    BindAnchorPeriods(GetCurrentView(), GetScaleAtom(), a);
    m_period1 = a[0].period;
    m_period2 = a[1].period;
}

void CToolTrend::FinishCreation()
{
    sAnchorFit a[2] = {{m_param.time1, m_param.price1, m_period1, m_attach1}, {m_param.time2, m_param.price2, m_period2, m_attach2}};
    RefitAnchors(GetCurrentView(), GetScaleAtom(), a);
    m_param.time1 = a[0].time;
    m_param.price1 = SafePrice(a[0].price);
    m_period1 = a[0].period;
    m_param.time2 = a[1].time;
    m_param.price2 = SafePrice(a[1].price);
    m_period2 = a[1].period;
}

// --- Texts and times ---

QString CToolTrend::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    const float x = view ? view->TimeToX(time, 0) : m_x1;
    const float price = SafePrice(float(m_param.price1 + (x - m_x1) * PricePerPixel()));
    return text + QLatin1String("\n\nPrice: ") + FormatNumber(price, GetDigits()) + QLatin1String("\nSpeed: ") +
           FormatNumber(float(m_speed), GetDigits() + 1) + QLatin1String("/bar");
}

FILETIME CToolTrend::GetLastTime() { return m_param.time1 < m_param.time2 ? m_param.time1 : m_param.time2; }

FILETIME CToolTrend::GetEndTime() const
{
    if (m_param.extendRight)
        return FileTimeNow();
    return m_param.time1 > m_param.time2 ? m_param.time1 : m_param.time2;
}

float CToolTrend::GetPriceAtCurrentTime(int) const
{
    CChartObjectView* view = GetCurrentView();
    if (!view || !m_painted || !view->GetChart())
        return 0.0f;
    const float xl = view->TimeToX(view->GetChart()->GetLastBarTime(), 0);
    return SafePrice(float((xl - m_x1) * PricePerPixel() + m_param.price1));
}

// --- Class record extras ---

bool CToolTrend::SaveExtras(QIODevice& file) const
{
    using chartio::Put;
    if (!Put(file, m_period1) || !Put(file, m_period2) || !Put(file, int32_t(m_attach1)) || !Put(file, int32_t(m_attach2)) ||
        !Put(file, uint32_t(m_legacyAlert ? 1 : 0)))
        return false;
    return !m_legacyAlert || m_legacyAlert->Save(file);
}

bool CToolTrend::LoadExtras(QIODevice& file, int version)
{
    using chartio::Get;
    if (version >= 50 && !Get(file, m_period1))
        return false;
    if (version > 50 && !Get(file, m_period2))
        return false;
    int32_t a1 = -1, a2 = -1;
    if (version >= 50 && (!Get(file, a1) || !Get(file, a2)))
        return false;
    m_attach1 = a1;
    m_attach2 = a2;
    if (version <= 25)
        return true;
    uint32_t hasAlert = 0;
    if (!Get(file, hasAlert))
        return false;
    m_legacyAlert.reset();
    if (!hasAlert)
        return true;
    // The alert's reader takes a short record as read; a record cut short fails this tool
    // instead, or every later tool would be read from the wrong place.
    const qint64 size = alerts::LegacyRecordSize(version);
    if (chartio::Remaining(file) < size)
        return false;
    // No symbol is made or subscribed for the placeholder: the record names its own.
    auto alert = std::make_unique<alerts::CTrendAlert>(QStringLiteral("EURUSD"), this, nullptr, nullptr);
    const qint64 start = file.pos();
    alert->Load(file, version);
    if (file.pos() - start != size)
        return false;
    m_legacyAlert = std::move(alert);
    return true;
}

} // namespace kh

KH_TOOL_KIND(kh::CToolTrend, kh::CToolTrend::kTypeId);
