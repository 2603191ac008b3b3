/*
 * Gives every bar of a trading day the high and low of that whole day, so early bars show a range
 * that was reached only later. SyncWithSource sizes the two extra vectors, Compute fills them
 * along with the three regular outputs through CalcCurrentDay, and Paint draws from the regular
 * outputs. The extra lines live in members of their own and are handed out by GetSeries.
 */
#include "indicators/volatility/currentday.h"

#include <cstddef>

#include "chart/model/basedata.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kCurrentDayOutputs[] = {
    {u"High", 0, eWidth::I32, CIndicator::kSteps, u"CD [High]: ", u"High", false},
    {u"Low", 0, eWidth::I32, CIndicator::kSteps, u"CD [Low]: ", u"Low", false},
    {u"HL/2", 0, eWidth::I32, CIndicator::kSteps, u"CD [Mid]: ", u"Middle (HL/2)", false},
};
} // namespace

const sIndicatorDescriptor CCurrentDay::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CCurrentDay",
    .displayName = u"Current Day High/Low",
    .catalogue = {kCatalogueTrend, 6, u"Current Day High/Low"},
    .key = u"Current Day High/Low",
    .stem = u"CurrentDay",
    .paramSize = sizeof(sCurrentDayParam),
    .appearanceSize = sizeof(sCurrentDayAppearance),
    .outputs = kCurrentDayOutputs,
    .seriesField = -1,
    .sheetCaption = u"Current Day Settings",
};

void CalcCurrentDay(const CBaseData& days, std::span<const FILETIME> times, std::span<const float> open,
                    std::span<const float> high, std::span<const float> low, std::span<const float> close,
                    const sCurrentDayLines& out)
{
    // The shortest input or output sets the count for all five lines, so one short vector cuts
    // every line, not just its own.
    const size_t n = std::min({times.size(), open.size(), high.size(), low.size(), close.size(), out.high.size(),
                               out.low.size(), out.middle.size(), out.typical.size(), out.weighted.size()});
    size_t i = 0;
    while (i < n) {
        // A new day starts at bar i: its range is the whole day's, bars after i included.
        const int key = days.TradingDayOfTime(times[i]);
        float h = high[i], l = low[i];
        size_t end = i + 1;
        // Looks ahead to the first bar of another day before anything is written. When a new bar
        // of the same day makes a new high, a recalculation therefore changes that day's earlier
        // bars too.
        for (; end < n && days.TradingDayOfTime(times[end]) == key; ++end) {
            h = std::max(h, high[end]);
            l = std::min(l, low[end]);
        }
        // Highs 10 and 12 with lows 8 and 9 give 12, 8 and a middle of 10 on both bars; typical
        // and weighted still vary with each bar's own close and open. The loop leaves i at end,
        // where the next day begins.
        for (; i < end; ++i) {
            out.high[i] = h;
            out.low[i] = l;
            out.middle[i] = (l + h) * 0.5f;
            out.typical[i] = (l + h + close[i]) / 3.0f;
            out.weighted[i] = (open[i] + h + l + close[i]) * 0.25f;
        }
    }
}

CCurrentDay::CCurrentDay(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("CurrentDay"));
}

void CCurrentDay::SyncWithSource()
{
    CFamilyKind::SyncWithSource();
    // Resizing can move the storage, so it happens under the buffer lock, and a pointer got
    // earlier from GetSeries(3) or GetSeries(4) must not be used afterwards.
    std::lock_guard g(BufferLock());
    // At least one element is kept, so data() has something to point at even with no bars.
    const size_t n = size_t(std::max(GetBarCount(), 1));
    m_typical.resize(n);
    m_weighted.resize(n);
}

const float* CCurrentDay::GetSeries(int line) const
{
    if (line == 3)
        return m_typical.data();
    if (line == 4)
        return m_weighted.data();
    return CFamilyKind::GetSeries(line);
}

void CCurrentDay::Compute()
{
    // Only a main series has trading days.
    const auto* series = m_source && m_source->IsBaseData() ? dynamic_cast<const CBaseData*>(m_source) : nullptr;
    if (!series || series->GetTimes().empty())
        return;
    // Open and close come from fixed inputs 0 and 3; the high and low inputs can be chosen in the
    // parameters.
    CalcCurrentDay(*series, series->GetTimes(), Input(0), Input(m_param.high), Input(m_param.low), Input(3),
                   {Output(0), Output(1), Output(2), m_typical, m_weighted});
}

void CCurrentDay::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sPaintLine line = LineOf(0, AppearanceOf(view));
    const GdiPen pen = GdiPen::Cosmetic(PenStyleOf(line.penStyle), PaintWidth(line.width, *view), line.lineColor);
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(pen);
    for (int l = 0; l < 2; ++l) {
        DrawSeries(dc, OutputValues(l).data(), view, kSteps, pen, pen.width, line.lineColor, 0, l, 0);
        if (view->IsSelected())
            DrawPointMarkers(dc, OutputValues(l).data(), view, line.lineColor);
    }
    // The middle line follows the object's own block, which no page edits.
    if (m_appearance.drawMiddle) {
        // Shares the style and colour of the outer lines but keeps a width of 1, whatever width is
        // set for them.
        const GdiPen middle = GdiPen::Cosmetic(PenStyleOf(line.penStyle), 1, line.lineColor);
        dc.SelectPen(middle);
        DrawSeries(dc, OutputValues(2).data(), view, kSteps, middle, 1, line.lineColor, 0, 2, 0);
    }
    dc.SelectPen(old);
    view->ClipToPane(dc);
    // Labels show the last bar's values, even when the view is scrolled back, and are drawn after
    // the clip is widened from the plot area to the pane.
    for (int l = 0; l < 2; ++l)
        view->DrawPriceLabel(dc, line.showMarker, line.lineColor, line.markerTextColor, OutputValues(l)[size_t(n - 1)],
                             GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CCurrentDay, kh::CCurrentDay::kTypeId);
