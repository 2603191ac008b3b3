/*
 * Fits a straight line by least squares to the host series between two anchor times and draws it
 * with a parallel channel line on either side. FitBetween finds the bars and hands their values to
 * FitRegression; Paint, GetPriceAtCurrentTime and DrawRubberBand all go through it. Paint alone
 * writes the fitted prices back into the anchors, and it must do so before PlaceLine, which
 * derives the line's pixels from them. The other two keep their fit local.
 */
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

// Bars are numbered from 1, so start is a + b and end is n * a + b. Values 1, 3, 2 give sums 6,
// 14, 6 and 13, d = 6, slope 0.5 and intercept 1: the line runs from 1.5 to 2.5, and the deviation
// is 1, from the middle bar.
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
    // The deviation is the largest distance of a value from the line, not a standard deviation, so
    // at width 1 the channel encloses all the values. std::max would pass over a NaN here, but a
    // NaN value has already spoiled the sums, and the finite check below rejects the fit.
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
    // Reached when FindBar gave 0 and the time is not before the first bar. With bars at 10, 20
    // and 30, time 15 belongs to bar 0, while 95 is outside and gives -1. With a single bar, any
    // later time counts as bar 0.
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
    .command = 33054,
};

CToolRegression::CToolRegression(IChartHost& host) : CTwoAnchorLine(host, kDescriptor, kAppearanceDefaults)
{
    // The fit needs anchor 1 the earlier.
    m_ordered = true;
    Construct();
}

void CToolRegression::FixOwn(CParamFix& fix, sRegressionParam& p) const
{
    // Only NaN and infinity are replaced; a zero width draws the channel on the line itself, and a
    // negative one just swaps its two sides.
    if (const double w = p.channelWidth; !std::isfinite(w)) {
        p.channelWidth = 1.0;
        fix.NoteChange("Channel Width", w, 1.0);
    }
}

// False means there is no series or a time is not on its bars. True with an empty fit means the
// bars were found but gave no line, as with a single bar, so callers must check both results.
bool CToolRegression::FitBetween(const CChartObjectView& view, FILETIME from, FILETIME to,
                                 std::optional<sRegressionFit>& fit) const
{
    fit.reset();
    CIndicator* host = AnchorSeries(&view, GetScaleAtom());
    if (!host)
        return false;
    // Held until the return, because the times and values are read straight from the host's
    // buffers.
    std::lock_guard g(host->BufferLock());
    const std::span<const FILETIME> times = host->GetTimes();
    const int count = std::min(host->GetBarCount(), int(times.size()));
    const float* values = host->GetSeries(kFittedLine);
    const int i1 = BarOf(*host, times, count, from), i2 = BarOf(*host, times, count, to);
    if (!values || i1 < 0 || i2 < 0)
        return false;
    const int lo = std::min(i1, i2), hi = std::max(i1, i2);
    fit = FitRegression({values + lo, size_t(hi - lo + 1)});
    // The fit runs in time order, whichever time was passed first. Swapping the ends makes start
    // belong to from and end to to; the slope keeps its time order.
    if (fit && i2 < i1)
        std::swap(fit->start, fit->end);
    return true;
}

void CToolRegression::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    Hide();
    if (!Drawable(view) || !FitBetween(*view, m_param.time1, m_param.time2, m_fit))
        return;
    // The anchors take the fitted prices; a range of one bar has no fit, and the anchors keep
    // theirs and the line no channel.
    if (m_fit) {
        m_param.price1 = SafePrice(m_fit->start);
        m_param.price2 = SafePrice(m_fit->end);
    }
    const IChartWindow* chart = PlaceLine(view);
    const double ex = m_param.extendRight ? double(chart->GetPlotRight()) : double(m_px.x2);
    const sLineAppearance a = AppearanceOf(view);
    const GdiPen old = dc.SelectPen(LinePen(a, view));
    dc.Line(BoundedInt(m_px.x1), BoundedInt(m_px.y1), BoundedInt(ex), BoundedInt(LineY(m_px.y1, ex)));
    if (m_fit) {
        // With a deviation of 1, a width of 1 and price1 at 1.5, the channel starts at 2.5 and
        // 0.5. Both lines then use the main line's pixel slope, which keeps them parallel.
        const double offset = double(m_fit->deviation) * m_param.channelWidth;
        for (double sign : {1.0, -1.0}) {
            const double y = view->PriceToYf(SafePrice(float(m_param.price1 + sign * offset)));
            dc.Line(BoundedInt(m_px.x1), BoundedInt(y), BoundedInt(ex), BoundedInt(LineY(y, ex)));
        }
    }
    dc.SelectPen(old);
    FinishPaint(dc, *view, a.lineColor);
}

float CToolRegression::GetPriceAtCurrentTime(int) const
{
    // Fits afresh instead of using m_fit, so the price does not depend on an earlier paint.
    // Without a fit the stored anchor prices serve.
    const CChartObjectView* view = GetCurrentView();
    std::optional<sRegressionFit> fit;
    if (!view || !FitBetween(*view, m_param.time1, m_param.time2, fit))
        return 0.0f;
    const FILETIME times[2] = {m_param.time1, m_param.time2};
    double at[2], last = 0;
    if (!AnchorBarPositions(view, GetScaleAtom(), times, at, last))
        return 0.0f;
    const float p1 = fit ? SafePrice(fit->start) : m_param.price1, p2 = fit ? SafePrice(fit->end) : m_param.price2;
    return SafePrice(float(PairLinePrice(last, at[0], at[1], p1, p2)));
}

void CToolRegression::DrawRubberBand(Gdi& dc, int x, int, float, IChartWindow* chart)
{
    // The fit over anchor 1 and the bar under the pointer; the anchors stay as clicked.
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() != 1 || !view || !view->GetPane() || !chart)
        return;
    const FILETIME t = BarTimeAt(view, x);
    std::optional<sRegressionFit> fit;
    if (!t || !FitBetween(*view, m_param.time1, t, fit) || !fit)
        return;
    const double xa = chart->TimeToBarCentreX(m_param.time1, 0);
    const double offset = double(fit->deviation) * m_param.channelWidth;
    // Sign 0 is the fitted line, the other two its channel. With the pointer left of anchor 1,
    // FitBetween has already swapped the ends, so end still belongs to the pointer.
    for (double sign : {0.0, 1.0, -1.0})
        dc.Line(BoundedInt(xa), BoundedInt(view->PriceToYf(SafePrice(float(fit->start + sign * offset)))), x,
                BoundedInt(view->PriceToYf(SafePrice(float(fit->end + sign * offset)))));
}

} // namespace kh

KH_TOOL_KIND(kh::CToolRegression, kh::CToolRegression::kTypeId);
