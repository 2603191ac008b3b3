#include "tools/pitchfork.h"

#include <algorithm>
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

namespace kh {

namespace {

// Anchor periods and attachments are in the record from this version on.
constexpr int kAnchorFieldsAfterVersion = 54;

int Style(int s) { return s >= PenSolid && s <= PenNull ? s : int(PenSolid); }

void DrawSegment(Gdi& dc, const sSegment& s)
{
    dc.Line(BoundedInt(s.x1), BoundedInt(s.y1), BoundedInt(s.x2), BoundedInt(s.y2));
}

} // namespace

int ThreeAnchorHit(const sThreeAnchorPixels& px, int plotEnd, int x, int y)
{
    constexpr int tol = CKitTool::kHitTolerance;
    if (x > plotEnd)
        return -1;
    for (int k = 0; k < 3; ++k)
        if (std::abs(x - px.x[k]) <= tol && std::abs(y - px.y[k]) <= tol)
            return k + 1;
    const double along = std::trunc(double(x - px.x[0]) * px.slope);
    return std::abs(along + px.y[0] - y) <= tol ? 0 : -1;
}

sPitchforkLines PitchforkGeometry(double x1, double y1, double x2, double y2, double x3, double y3, double right)
{
    sPitchforkLines g;
    g.mx = (x2 + x3) / 2;
    g.my = (y2 + y3) / 2;
    g.slope = x1 == g.mx ? 1.0 : (g.my - y1) / (g.mx - x1);
    g.median = {x1, y1, right, y1 + (right - x1) * g.slope};
    g.base = {x2, y2, x3, y3};
    g.tine2 = {x2, y2, right, y2 + (right - x2) * g.slope};
    g.tine3 = {x3, y3, right, y3 + (right - x3) * g.slope};
    return g;
}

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
};

CToolPitchfork::CToolPitchfork(IChartHost& host) : CKitTool(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    // Two dashed parallels: halfway to the tines and outside them.
    for (float v : {0.5f, 2.0f}) {
        auto level = std::make_unique<sLevelLine>();
        level->Init(v);
        level->line.penStyle = PenDash;
        AddLevel(std::move(level));
    }
    LoadDefaultLevels(QStringLiteral("Pitchfork"));
}

FILETIME CToolPitchfork::Time(int anchor) const
{
    return anchor == 1 ? m_param.time1 : anchor == 2 ? m_param.time2 : m_param.time3;
}

float CToolPitchfork::Price(int anchor) const
{
    return anchor == 1 ? m_param.price1 : anchor == 2 ? m_param.price2 : m_param.price3;
}

void CToolPitchfork::SetAnchor(int anchor, FILETIME time, float price)
{
    (anchor == 1 ? m_param.time1 : anchor == 2 ? m_param.time2 : m_param.time3) = time;
    (anchor == 1 ? m_param.price1 : anchor == 2 ? m_param.price2 : m_param.price3) = SafePrice(price);
}

void CToolPitchfork::FixParams(CParamFix& fix) const
{
    sPitchforkParam& p = fix.Block<sPitchforkParam>();
    p.price1 = FixedPrice(fix, p.price1, "Price 1");
    p.price2 = FixedPrice(fix, p.price2, "Price 2");
    p.price3 = FixedPrice(fix, p.price3, "Price 3");
}

// --- Creation ---

bool CToolPitchfork::AddPoint(FILETIME time, float value, int snap)
{
    const int anchor = CreationStage() + 1;
    SetAnchor(anchor, time, value);
    m_anchors[anchor - 1].attach = snap;
    if (anchor < 3) {
        SetStage(anchor);
        return false;
    }
    SetStage(0);
    FinishCreation();
    return true;
}

// --- Painting ---

void CToolPitchfork::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    m_shown = false;
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart)
        return;
    const sLineAppearance a = AppearanceOf(view);
    const double right = chart->GetPlotRight();
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = view->TimeToX(Time(k + 1), 0);
        y[k] = view->PriceToYf(Price(k + 1));
        m_px.x[k] = BoundedInt(x[k]);
        m_px.y[k] = view->PriceToY(Price(k + 1));
    }
    const sPitchforkLines g = PitchforkGeometry(x[0], y[0], x[1], y[1], x[2], y[2], right);
    m_px.slope = g.slope;

    const GdiPen old = dc.SelectPen(GdiPen::Geometric(Style(a.penStyle), PenWidth(a.WidthF(), view), a.lineColor));
    for (const sSegment& s : {g.median, g.base, g.tine2, g.tine3})
        DrawSegment(dc, s);
    if (view->IsSelected())
        for (int k = 0; k < 3; ++k)
            view->DrawSquareMarker(dc, m_px.x[k], m_px.y[k], a.lineColor);
    // Every level, whatever its visible flag.
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine* level = GetLevel(i);
        if (!level || !std::isfinite(level->value))
            continue;
        dc.SelectPen(GdiPen::Geometric(Style(level->line.penStyle), PenWidth(level->line.WidthF(), view), level->line.lineColor));
        const auto [s3, s2] = PitchforkLevel(g, x[1], y[1], x[2], y[2], level->value, right);
        DrawSegment(dc, s3);
        DrawSegment(dc, s2);
    }
    dc.SelectPen(old);
    m_shown = true;
}

int CToolPitchfork::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    if (!m_shown || !view)
        return 0;
    const int part = ThreeAnchorHit(m_px, view->GetPlotRight(), x, y);
    if (part < 0)
        return 0;
    SetHitPart(part);
    return 1;
}

void CToolPitchfork::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() == 0 || !view || !view->GetPane() || !chart)
        return;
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
    switch (HitPart()) {
    case 0:
        dc.Line(m_px.x[0] + x - m_dragX, m_px.y[0] + y - m_dragY, m_px.x[1] + x - m_dragX, m_px.y[1] + y - m_dragY);
        break;
    case 1: dc.Line(x, y, m_px.x[1], m_px.y[1]); break;
    default: dc.Line(m_px.x[0], m_px.y[0], x, y); break;
    }
}

// --- Drop ---

void CToolPitchfork::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    if (part >= 1 && part <= 3) {
        if (time == 0)
            return;  // off the bars: the anchor stays
        SetAnchor(part, time, value);
        m_anchors[part - 1].attach = snap;
    } else {
        // Anchors 1 and 2 move by the offset, by whole bars; anchor 3 stays.
        const int dx = x - m_dragX, dy = y - m_dragY;
        const FILETIME t1 = BarTimeAt(view, m_px.x[0] + dx), t2 = BarTimeAt(view, m_px.x[1] + dx);
        if (t1 && t2) {
            m_param.time1 = t1;
            m_param.time2 = t2;
        }
        m_param.price1 = SafePrice(view->YToPrice(m_px.y[0] + dy));
        m_param.price2 = SafePrice(view->YToPrice(m_px.y[1] + dy));
        for (sAnchorFit& a : m_anchors)
            a.attach = -1;
    }
    BindPeriods();
}

// --- Anchors on the data ---

void CToolPitchfork::PullAnchors()
{
    for (int k = 0; k < 3; ++k) {
        m_anchors[k].time = Time(k + 1);
        m_anchors[k].price = Price(k + 1);
    }
}

void CToolPitchfork::PushAnchors()
{
    for (int k = 0; k < 3; ++k)
        SetAnchor(k + 1, m_anchors[k].time, m_anchors[k].price);
}

void CToolPitchfork::BindPeriods() { BindAnchorPeriods(GetCurrentView(), GetScaleAtom(), m_anchors); }

void CToolPitchfork::FinishCreation()
{
    PullAnchors();
    RefitAnchors(GetCurrentView(), GetScaleAtom(), m_anchors);
    PushAnchors();
}

// --- Texts and times ---

QString CToolPitchfork::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    // The price on the line through anchors 1 and 2.
    const double x = view ? view->TimeToX(time, 0) : m_px.x[0];
    const double k = m_px.x[0] == m_px.x[1] ? 1.0 : (double(m_param.price2) - m_param.price1) / (m_px.x[1] - m_px.x[0]);
    const float price = SafePrice(float(m_param.price1 + (x - m_px.x[0]) * k));
    return QStringLiteral("Andrew's Pitchfork\n\n") + text + QLatin1String("\n\n") + FormatNumber(price, GetDigits());
}

FILETIME CToolPitchfork::GetEndTime() const
{
    // 2 t2 - t1, held within the FILETIME range.
    const FILETIME t1 = m_param.time1, t2 = m_param.time2;
    if (t2 <= t1)
        return t2 > t1 - t2 ? t2 - (t1 - t2) : 0;
    return t2 - t1 > ~FILETIME(0) - t2 ? ~FILETIME(0) : t2 + (t2 - t1);
}

// --- Class record extras ---

bool CToolPitchfork::SaveExtras(QIODevice& file) const
{
    using chartio::Put;
    for (const sAnchorFit& a : m_anchors)
        if (!Put(file, a.period))
            return false;
    for (const sAnchorFit& a : m_anchors)
        if (!Put(file, int32_t(a.attach)))
            return false;
    return WriteLevelList(file, *this);
}

bool CToolPitchfork::LoadExtras(QIODevice& file, int version)
{
    using chartio::Get;
    if (version > kAnchorFieldsAfterVersion) {
        uint32_t periods[3];
        int32_t attach[3];
        for (uint32_t& p : periods)
            if (!Get(file, p))
                return false;
        for (int32_t& a : attach)
            if (!Get(file, a))
                return false;
        for (int k = 0; k < 3; ++k) {
            m_anchors[k].period = periods[k];
            m_anchors[k].attach = attach[k];
        }
    }
    // A damaged list (cut short, or a count no list has) fails the tool.
    std::vector<sLevelLine> levels;
    if (!ReadLevelList(file, levels))
        return false;
    ReplaceLevels(*this, levels);
    return true;
}

} // namespace kh

KH_TOOL_KIND(kh::CToolPitchfork, kh::CToolPitchfork::kTypeId);
