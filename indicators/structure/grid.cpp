/*
 * Derives a horizontal base price from the previous period, or takes a fixed one, and draws evenly
 * spaced lines around it. Compute() hands the three input series to CalcGrid(), which fills output
 * 0 and returns the base with its first bar; m_base and m_startTime keep these for later calls.
 * The lines above and below have no output of their own: Paint() and CheckPoint() each work them
 * out from m_base, the step and the line count, so the two loops have to stay in step.
 */
#include "indicators/structure/grid.h"

#include <cmath>
#include <cstddef>

#include "chart/model/kinds.h"

namespace kh {

namespace {
// Offset 0 fits because the whole appearance block is a single sLineI.
constexpr sOutputLine kGridOutputs[] = {{u"Grid Base Line", 0, eWidth::I32, CIndicator::kLine, u"Grid: ", nullptr, false}};
} // namespace

const sIndicatorDescriptor CGrid::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CGrid",
    .displayName = u"Grid",
    .key = u"Grid",
    .stem = u"Grid",
    .paramSize = sizeof(sGridParam),
    .appearanceSize = sizeof(sLineI),
    .outputs = kGridOutputs,
    .seriesField = offsetof(sGridParam, first),
    .sheetCaption = u"Grid Settings",
};

std::optional<sGridBase> CalcGrid(std::span<const FILETIME> times, std::span<const float> first,
                                  std::span<const float> second, std::span<const float> third, const sGridParam& p,
                                  std::span<float> out)
{
    // The shortest span sets the limit, so one index is valid in all three series and in the
    // output.
    const size_t n = std::min({first.size(), second.size(), third.size(), out.size()});
    // Mode 0 returns no base even though the output is filled; Compute() then stores 0 in m_base.
    if (p.mode == 0) {
        std::copy_n(first.begin(), n, out.begin());
        return std::nullopt;
    }
    std::fill(out.begin(), out.end(), 0.0f);
    if (p.mode < 1 || p.mode > 3)
        return std::nullopt;
    // The times are cut to n as well, so that the bars found can index the series directly.
    const auto range = PreviousPeriod(times.first(std::min(times.size(), n)), ePeriodKind(p.mode),
                                      {p.startHour, p.startMinute, p.endHour});
    if (!range)
        return std::nullopt;
    // The period's extremes start from its own first bar (any price range, negative sources).
    float h = second[range->start], l = third[range->start];
    // The end bar is inclusive: its own high and low count towards the extremes.
    for (size_t i = range->start; i <= range->end; ++i) {
        h = std::max(h, second[i]);
        l = std::min(l, third[i]);
    }
    const size_t e = range->end;
    // Takes the last bar's range out of the period's and weighs its closing value three times.
    // With extremes 110 and 100 and a last bar of 103 high, 101 low, 102 in the first series: (110
    // + 100 + 306 - 103 - 101) / 3 = 104.
    const float base = p.compute ? (h + l + 3 * first[e] - second[e] - third[e]) / 3 : p.fixedBase;
    // The line runs from the previous period's first bar to the newest bar. Earlier bars keep the
    // 0 from the fill above, which CheckPoint() reads as no line there.
    std::fill(out.begin() + ptrdiff_t(range->start), out.begin() + ptrdiff_t(std::min(times.size(), n)), base);
    return sGridBase{base, range->start};
}

// The base class gets only the addresses of m_param and m_appearance, which are initialised after
// it; Construct() waits for the body, where their defaults are in place.
CGrid::CGrid(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
}

void CGrid::FixParams(CParamFix& fix) const
{
    // The line count bounds the painting loops; the hours place every day boundary.
    sGridParam& p = fix.Block<sGridParam>();
    // A negative count is accepted here and means the base line alone, because Paint() and
    // CheckPoint() clamp it to 0.
    fix.Range(p.lines, "Lines", INT32_MIN, kMaxLines);
    fix.Choice(p.mode, "Mode", 0, 3);
    fix.Range(p.startHour, "Start Hour", 0, 23);
    fix.Range(p.endHour, "End Hour", 0, 23);
    fix.Range(p.startMinute, "Start Minute", 0, 59);
    fix.Finite(p.step, "Step");
    fix.Finite(p.fixedBase, "Fixed Base");
}

void CGrid::Compute()
{
    const std::span<const float> first = Input(m_param.first), second = Input(m_param.second), third = Input(m_param.third);
    if (first.empty() || second.empty() || third.empty())
        return;
    const std::optional<sGridBase> found = CalcGrid(GetTimes(), first, second, third, m_param, Output(0));
    m_base = found ? found->base : 0.0f;
    if (found && found->start < GetTimes().size())
        m_startTime = GetTimes()[found->start];
}

// Leaves the caller's minimum, maximum and digits as they were and only records the visible bars.
void CGrid::GetMinMax(FILETIME first, FILETIME last, float&, float&, int&)
{
    // The grid never widens the scale.
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
}

void CGrid::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sLineI a = LookOf<sLineI>(view);
    const int w = PaintWidth(float(a.width), *view);
    const int lines = std::clamp(m_param.lines, 0, kMaxLines);
    const float base = m_base, step = m_param.step;
    const int period = GetPeriod();
    const FILETIME firstTime = view->GetFirstVisibleTime();
    // A start left of the view, or the initial 0, draws from the left edge.
    const int x0 = m_startTime < firstTime ? 0 : int(view->TimeToX(m_startTime, period));
    const int x1 = int(view->TimeToX(view->GetLastBarTime(), period));
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(GdiPen::Geometric(PenStyleOf(a.penStyle), w, a.lineColor));
    auto across = [&](float price) {
        const int y = view->PriceToY(price);
        dc.Line(x0, y, x1, y);
    };
    across(base);
    // With base 1.25, step 0.005 and 3 lines this gives 1.255, 1.26, 1.265 above and 1.245, 1.24,
    // 1.235 below.
    for (int k = 1; k <= lines; ++k) {
        across(base + float(k) * step);
        across(base - float(k) * step);
    }
    dc.SelectPen(old);
    view->ClipToPane(dc);
    // The labels wait until the clip is back to the pane, since the plot area's clip is meant for
    // the lines.
    for (int k = 1; k <= lines; ++k) {
        view->DrawPriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, base + float(k) * step, GetDigits());
        view->DrawPriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, base - float(k) * step, GetDigits());
    }
    // The base label shows the last bar's output rather than m_base, so in mode 0 it follows the
    // copied series. It needs at least one bar.
    view->DrawPriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, OutputValues(0)[size_t(n - 1)], GetDigits());
}

int CGrid::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    const std::span<const float> out = OutputValues(0);
    if (IsNearLine(bar, out.data(), x, y))
        return 1;
    // The level lines do not react on the last bar, nor on bars whose output is 0, which lie
    // before the line's start.
    if (!view || bar < 0 || bar >= GetBarCount() - 1 || out[size_t(bar)] == 0)
        return 0;
    // Same prices as in Paint(). Only the vertical distance counts, up to and including 6 pixels.
    for (int k = 1; k <= std::clamp(m_param.lines, 0, kMaxLines); ++k)
        for (float price : {m_base + float(k) * m_param.step, m_base - float(k) * m_param.step})
            if (std::fabs(float(y) - view->PriceToYf(price)) <= 6)
                return 1;
    return 0;
}

QString CGrid::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetLabel(QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    return heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\nBase Line: ") + ValueAt(0, bar);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CGrid, kh::CGrid::kTypeId);
