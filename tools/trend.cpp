/*
 * Paints a line through two anchors, previews it while the second anchor is being chosen, and
 * reads and writes an optional alert record. Painting works in pixels: PlaceLine fills m_px, the
 * ends are moved out along the line as the extend flags ask, and the price label is read from the
 * same line. SaveExtras and LoadExtras must agree on one layout: the base class's extras, a flag,
 * then the record if the flag is set.
 */
#include "tools/trend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QIODevice>

#include "alerts/legacyalert.h"
#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/indicator.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "tools/kit/anchorline.h"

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
    .command = 32838,
    .ui = ToolCommandUi(20, u"Draw Trendline", 40, "tool-trendline", u"Trendline"),
};

CToolTrend::CToolTrend(IChartHost& host) : CTwoAnchorLine(host, kDescriptor, kAppearanceDefaults) { Construct(); }

// Defined here because the header only forward-declares CTrendAlert, and unique_ptr needs the full
// type to delete it.
CToolTrend::~CToolTrend() = default;

// --- Painting ---

void CToolTrend::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    const IChartWindow* chart = PlaceLine(view);
    if (!chart)
        return;
    const sLineAppearance a = AppearanceOf(view);
    // Kept as doubles until the draw call, so the extended ends are not computed from rounded
    // values.
    double sx = m_px.x1, sy = m_px.y1, ex = m_px.x2, ey = m_px.y2;
    if (m_param.extendRight) {
        ex = chart->GetPlotRight();
        ey = LineY(m_px.y1, ex);
    }
    if (m_param.extendLeft) {
        sx = 0;
        sy = LineY(m_px.y1, 0);
    }
    const GdiPen old = dc.SelectPen(LinePen(a, view));
    dc.Line(BoundedInt(sx), BoundedInt(sy), BoundedInt(ex), BoundedInt(ey));
    dc.SelectPen(old);
    FinishPaint(dc, *view, a.lineColor);
    // Read at the x of the chart's last bar, whether or not that bar lies between the anchors.
    const float atLast = PriceAtX(view->TimeToX(chart->GetLastBarTime(), 0));
    view->DrawPriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, atLast, GetDigits());
}

void CToolTrend::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    // Only with the first anchor set and the second still open is there a line to preview.
    if (CreationStage() != 1 || !view || !view->GetPane() || !chart)
        return;
    const double xa = chart->TimeToBarCentreX(m_param.time1, 0), ya = view->PriceToYf(m_param.price1);
    const double xm = x, ym = view->PriceToYf(value);
    const double xr = chart->GetPlotRight();
    // The preview runs from the left point through the other to the plot's right edge. Anchor
    // (100, 200), mouse at (150, 180) and edge 300 give -20 / 50 * 200 + 200 = 120, so it ends at
    // (300, 120).
    if (xm > xa) {
        dc.Line(BoundedInt(xa), BoundedInt(ya), BoundedInt(xr), BoundedInt((ym - ya) / (xm - xa) * (xr - xa) + ya));
    } else if (xm < xa) {
        dc.Line(BoundedInt(xm), BoundedInt(ym), BoundedInt(xr), BoundedInt((ya - ym) / (xa - xm) * (xr - xm) + ym));
    } else {
        // Both points share one x, so a slope would divide by zero; only the piece between them is
        // drawn.
        dc.Line(BoundedInt(xm), BoundedInt(ym), BoundedInt(xa), BoundedInt(ya));
    }
}

// --- Class record extras ---

bool CToolTrend::SaveExtras(QIODevice& file) const
{
    // The flag is written even when there is no alert, because LoadExtras expects it in every
    // version above 25.
    if (!CTwoAnchorLine::SaveExtras(file) || !chartio::Put(file, uint32_t(m_legacyAlert ? 1 : 0)))
        return false;
    return !m_legacyAlert || m_legacyAlert->Save(file);
}

bool CToolTrend::LoadExtras(QIODevice& file, int version)
{
    using chartio::Get;
    if (!CTwoAnchorLine::LoadExtras(file, version))
        return false;
    // These versions have no flag; reading one would swallow bytes of whatever follows.
    if (version <= 25)
        return true;
    uint32_t hasAlert = 0;
    if (!Get(file, hasAlert))
        return false;
    // Dropped once the flag is read, so an alert from an earlier load can't outlive a record that
    // has none.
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
    // Load's own result isn't consulted; the bytes it consumed are the test. Any count other than
    // size fails the tool.
    const qint64 start = file.pos();
    alert->Load(file, version);
    if (file.pos() - start != size)
        return false;
    // Taken over only after the size check, so a failed load leaves no half-read alert behind.
    m_legacyAlert = std::move(alert);
    return true;
}

} // namespace kh

KH_TOOL_KIND(kh::CToolTrend, kh::CToolTrend::kTypeId);
