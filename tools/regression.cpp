#include "tools/regression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/indicator.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "platform/filetime.h"

namespace kh {

std::optional<sRegressionFit> FitRegression(std::span<const float> values)
{
    // The sums are kept in double: in single precision they lose the slope over a few dozen
    // bars of an index priced in thousands. The results are single precision.
    const size_t count = values.size();
    if (count < 2)
        return std::nullopt;
    const double n = double(count);
    double s1 = 0, s2 = 0, sy = 0, sky = 0;
    for (size_t i = 0; i < count; ++i) {
        const double k = double(i + 1);
        s1 += k;
        s2 += k * k;
        sy += values[i];
        sky += k * values[i];
    }
    const double d = n * s2 - s1 * s1;
    if (!(d > 0))
        return std::nullopt;
    const double a = (n * sky - s1 * sy) / d, b = (s2 * sy - s1 * sky) / d;
    double m = 0;
    for (size_t i = 0; i < count; ++i)
        m = std::max(m, std::abs(values[i] - (double(i + 1) * a + b)));
    const sRegressionFit fit{float(a), float(b), float(m), float(a + b), float(n * a + b)};
    for (float v : {fit.slope, fit.intercept, fit.deviation, fit.start, fit.end})
        if (!std::isfinite(v))
            return std::nullopt;
    return fit;
}

namespace {

// The host's bar at that time, or -1 when the time is not on its bars (FindBar gives 0 for
// "outside" as well as for the first bar).
int BarOf(const CIndicator& host, std::span<const FILETIME> times, int count, FILETIME time)
{
    const int i = host.FindBar(time);
    if (i > 0)
        return i < count ? i : -1;
    if (count <= 0 || time < times[0])
        return -1;
    return count == 1 || time < times[1] ? 0 : -1;
}

} // namespace

const sToolDescriptor CToolRegression::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolRegression",
    .headerName = u"Regression Lines",
    .nameString = u"Regression Lines",
    .kindName = u"Regression Lines",
    .outputName = u"Regression",
    .paramDefault = u"ToolRegressionParam",
    .appearanceDefault = u"ToolRegressionAppearance",
    .paramSize = sizeof(sRegressionParam),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = 16,
    .sheetCaption = u"Regression Lines Settings",
};

CToolRegression::CToolRegression(IChartHost& host) : CKitTool(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
}

void CToolRegression::SanitiseParams(std::span<uint8_t> block) const
{
    sRegressionParam p;
    std::memcpy(&p, block.data(), sizeof p);
    p.price1 = SafePrice(p.price1);
    p.price2 = SafePrice(p.price2);
    if (!std::isfinite(p.channelWidth))
        p.channelWidth = 1.0;
    std::memcpy(block.data(), &p, sizeof p);
}

void CToolRegression::CopyFrom(const CChartObject& other)
{
    // Periods and snap codes stay those of a new tool.
    CKitTool::CopyFrom(other);
}

double CToolRegression::PricePerPixel() const { return kh::PricePerPixel(m_px, m_param.price1, m_param.price2); }

// --- Creation ---

bool CToolRegression::AddPoint(FILETIME time, float value, int snap)
{
    value = SafePrice(value);
    if (CreationStage() == 0) {
        m_param.time1 = time;
        m_param.price1 = value;
        m_attach1 = snap;
        SetStage(1);
        return false;
    }
    PlaceSecondAnchor(m_param, m_attach1, m_attach2, time, value, snap);
    SetStage(0);
    FinishCreation();
    return true;
}

// --- The fit ---

bool CToolRegression::Refit(const CChartObjectView& view, FILETIME from, FILETIME to)
{
    m_fit.reset();
    CIndicator* host = LoadedHostSeries(&view, GetScaleAtom());
    if (!host)
        return false;
    std::lock_guard g(host->BufferLock());
    const std::span<const FILETIME> times = host->GetTimes();
    const int count = std::min(host->GetBarCount(), int(times.size()));
    const float* values = host->GetSeries(kFittedLine);
    const int i1 = BarOf(*host, times, count, from), i2 = BarOf(*host, times, count, to);
    if (!values || i1 < 0 || i2 < 0)
        return false;
    const int lo = std::min(i1, i2), hi = std::max(i1, i2);
    m_fit = FitRegression({values + lo, size_t(hi - lo + 1)});
    // A range of one bar has no fit: the anchors keep their prices and the line no channel.
    if (m_fit) {
        m_param.price1 = SafePrice(i1 <= i2 ? m_fit->start : m_fit->end);
        m_param.price2 = SafePrice(i1 <= i2 ? m_fit->end : m_fit->start);
    }
    return true;
}

void CToolRegression::Place(const CChartObjectView& view, float x1, float x2)
{
    m_px.x1 = x1;
    m_px.x2 = x2;
    m_px.y1 = view.PriceToYf(m_param.price1);
    m_px.y2 = view.PriceToYf(m_param.price2);
    m_px.slope = x1 == x2 ? 1.0 : (double(m_px.y2) - m_px.y1) / (double(x2) - x1);
}

// --- Painting ---

void CToolRegression::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // A line not drawn is not hit with the pixels of an earlier paint.
    m_shown = false;
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart)
        return;
    const FILETIME first = chart->GetVisibleBarTime(0);
    if (first == 0 || m_param.time1 < first || m_param.time2 < first)
        return;
    if (!Refit(*view, m_param.time1, m_param.time2))
        return;
    Place(*view, chart->TimeToBarCentreX(m_param.time1, 0), chart->TimeToBarCentreX(m_param.time2, 0));
    m_speed = BarPixels(*chart) * PricePerPixel();

    const double ex = m_param.extendRight ? double(chart->GetPlotRight()) : double(m_px.x2);
    const auto yAt = [this, ex](double y1) { return y1 + (ex - m_px.x1) * m_px.slope; };
    const sLineAppearance a = AppearanceOf(view);
    const int style = a.penStyle >= PenSolid && a.penStyle <= PenNull ? a.penStyle : int(PenSolid);
    const GdiPen old = dc.SelectPen(GdiPen::Geometric(style, PenWidth(a.WidthF(), view), a.lineColor));
    dc.Line(BoundedInt(m_px.x1), BoundedInt(m_px.y1), BoundedInt(ex), BoundedInt(yAt(m_px.y1)));
    if (m_fit) {
        const double offset = double(m_fit->deviation) * m_param.channelWidth;
        for (double sign : {1.0, -1.0}) {
            const double y = view->PriceToYf(SafePrice(float(m_param.price1 + sign * offset)));
            dc.Line(BoundedInt(m_px.x1), BoundedInt(y), BoundedInt(ex), BoundedInt(yAt(y)));
        }
    }
    dc.SelectPen(old);
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, BoundedInt(m_px.x1), BoundedInt(m_px.y1), a.lineColor);
        view->DrawSquareMarker(dc, BoundedInt(m_px.x2), BoundedInt(m_px.y2), a.lineColor);
    }
    m_drawn = m_shown = true;
}

int CToolRegression::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    if (!m_shown || !view)
        return 0;
    const int part = HitAnchoredLine(m_px, float(x), float(y), m_param.extendLeft, m_param.extendRight, view->GetPlotRight());
    if (part < 0)
        return 0;
    SetHitPart(part);
    return 1;
}

void CToolRegression::DrawRubberBand(Gdi& dc, int x, int, float, IChartWindow* chart)
{
    // The fit over anchor 1 and the bar under the pointer; the anchors stay as clicked.
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() != 1 || !view || !view->GetPane() || !chart)
        return;
    const FILETIME t = BarTimeAt(view, x);
    CIndicator* host = LoadedHostSeries(view, GetScaleAtom());
    if (!t || !host)
        return;
    std::optional<sRegressionFit> fit;
    {
        std::lock_guard g(host->BufferLock());
        const std::span<const FILETIME> times = host->GetTimes();
        const int count = std::min(host->GetBarCount(), int(times.size()));
        const float* values = host->GetSeries(kFittedLine);
        const int i1 = BarOf(*host, times, count, m_param.time1), i2 = BarOf(*host, times, count, t);
        if (!values || i1 < 0 || i2 < 0)
            return;
        const int lo = std::min(i1, i2), hi = std::max(i1, i2);
        fit = FitRegression({values + lo, size_t(hi - lo + 1)});
        if (fit && i2 < i1)
            std::swap(fit->start, fit->end);
    }
    if (!fit)
        return;
    const double xa = chart->TimeToBarCentreX(m_param.time1, 0);
    const double offset = double(fit->deviation) * m_param.channelWidth;
    for (double sign : {0.0, 1.0, -1.0})
        dc.Line(BoundedInt(xa), BoundedInt(view->PriceToYf(SafePrice(float(fit->start + sign * offset)))), x,
                BoundedInt(view->PriceToYf(SafePrice(float(fit->end + sign * offset)))));
}

void CToolRegression::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    if (CChartObjectView* view = GetCurrentView())
        DrawAnchoredLinePreview(dc, m_px, HitPart(), x, y, m_dragX, m_dragY, view->GetPlotRight());
}

// --- Drop ---

void CToolRegression::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    if (part == 1 || part == 2) {
        if (time == 0)
            return;  // off the bars: the anchor stays
        (part == 1 ? m_param.time1 : m_param.time2) = time;
        (part == 1 ? m_param.price1 : m_param.price2) = value;
        (part == 1 ? m_attach1 : m_attach2) = snap;
        // Anchor 1 stays the earlier, so the range is never empty or reversed.
        if (m_param.time2 < m_param.time1) {
            std::swap(m_attach1, m_attach2);
            std::swap(m_period1, m_period2);
            const FILETIME t = m_param.time1;
            const float p = m_param.price1;
            m_param.time1 = m_param.time2;
            m_param.price1 = m_param.price2;
            m_param.time2 = t;
            m_param.price2 = p;
        }
    } else {
        const sAnchorPair a = MoveWholeLine(*view, {m_param.time1, m_param.time2, m_param.price1, m_param.price2},
                                            x - m_dragX, y - m_dragY);
        m_param.time1 = a.t1;
        m_param.time2 = a.t2;
        m_param.price1 = a.p1;
        m_param.price2 = a.p2;
        m_attach1 = m_attach2 = -1;
    }
    BindPeriods();
}

// --- Anchors on the data ---

void CToolRegression::BindPeriods()
{
    if (const CIndicator* series = LoadedHostSeries(GetCurrentView(), GetScaleAtom()))
        m_period1 = m_period2 = uint32_t(std::max(series->GetPeriod(), 0));
}

void CToolRegression::FinishCreation()
{
    RefitTwoAnchors(GetCurrentView(), GetScaleAtom(), m_param, m_period1, m_period2, m_attach1, m_attach2);
}

// --- Texts and times ---

QString CToolRegression::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    const float x = view ? view->TimeToX(time, 0) : m_px.x1;
    const float price = SafePrice(float(m_param.price1 + (x - m_px.x1) * PricePerPixel()));
    return LineCursorText(text, price, m_speed, GetDigits());
}

FILETIME CToolRegression::GetLastTime()
{
    const FILETIME t1 = m_param.time1, t2 = m_param.time2;
    return std::min(t1, t2);
}

FILETIME CToolRegression::GetEndTime() const
{
    const FILETIME t1 = m_param.time1, t2 = m_param.time2;
    return m_param.extendRight ? FileTimeNow() : std::max(t1, t2);
}

float CToolRegression::GetPriceAtCurrentTime(int) const
{
    CChartObjectView* view = GetCurrentView();
    if (!view || !m_drawn || !view->GetChart())
        return 0.0f;
    const float xl = view->TimeToX(view->GetChart()->GetLastBarTime(), 0);
    return SafePrice(float((xl - m_px.x1) * PricePerPixel() + m_param.price1));
}

// --- Class record extras ---

bool CToolRegression::SaveExtras(QIODevice& file) const
{
    return SaveAnchorPeriods(file, m_period1, m_period2, m_attach1, m_attach2);
}

bool CToolRegression::LoadExtras(QIODevice& file, int version)
{
    return LoadAnchorPeriods(file, version, m_period1, m_period2, m_attach1, m_attach2);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolRegression, kh::CToolRegression::kTypeId);
