/*
 * Maps bar times to pixels and back, and draws the time labels under the chart. BuildTimeline or
 * BuildFootprintTimeline has to run first: each fills m_times up to the newest bar and sets the
 * widths that the conversions and Draw read. Positions count back from the right margin, shifted
 * by m_scrollOffset, so bars newer than a scrolled view stay in the list with an x beyond the
 * edge. A zoom drag works on a width of its own, which BuildTimeline takes when told to. Draw lays
 * its labels out in lists before painting them, except for weekly and longer bars.
 */
#include "chart/view/timeaxis.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <numeric>

#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QTime>

#include "chart/model/chartobject.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/textroom.h"
#include "core/kit/helpers.h"

namespace kh {
namespace {

// Stands for "no series found": the search for the smallest period starts from it, and
// BuildTimeline gives up when it is still there afterwards.
constexpr int kNoPeriod = 1'000'000;

CIndicator* IndicatorOf(const CChartObjectView* v)
{
    CChartObject* o = v ? v->GetObject() : nullptr;
    return o && o->IsIndicator() ? static_cast<CIndicator*>(o) : nullptr;
}

// Converting a double outside int's range is undefined in C++, so the result is held to a billion
// either way, which also leaves room for the small sums made with it. The negated test catches NaN
// too, which gives 0.
int SafeTrunc(double v)
{
    if (!(v > -1e9))
        return v != v ? 0 : -1'000'000'000;
    return v < 1e9 ? int(v) : 1'000'000'000;
}

} // namespace

CChartTimeAxis::CChartTimeAxis()
    : m_labelFont(MakeGdiFont(QStringLiteral("Segoe UI"), -18)), m_smallFont(MakeGdiFont(QStringLiteral("Segoe UI"), -14))
{
    m_merge.reserve(10);
    m_height = std::max(19, QFontMetrics(m_labelFont).height() + 3);
}

void CChartTimeAxis::SetBarWidth(double w) { m_barWidth = std::clamp(w, kMinBarWidth, kMaxBarWidth); }

bool CChartTimeAxis::BuildTimeline(std::span<CChartObjectView* const> views, bool zoomDragging)
{
    // Reset before the first return, so a failed build leaves an empty timeline and an invalid
    // scroll state, not those of the build before.
    m_footprint = false;
    m_reference = nullptr;
    m_period = kNoPeriod;
    m_times.clear();
    m_scroll.valid = false;
    std::vector<CIndicator*> mains;
    int smallest = kNoPeriod;
    if (!CollectSeries(views, mains, smallest))
        return false;
    if (smallest <= 0 || smallest == kNoPeriod || !m_reference)
        return false;
    const double w = zoomDragging ? m_dragBarWidth : m_barWidth;
    // Pixels for one minute of period. The bar width belongs to the smallest period: 10 px at 5
    // minutes gives 2, and an hour bar then spans 120 px.
    m_ppm = w / smallest;
    if (m_ppm == 0)
        return false;

    const int R = m_rect.right, L = m_rect.left, M = m_rightMargin, s = m_scrollOffset;
    // With 1000 px, a margin of 100 and bars of 10 px this gives 90 + 3 bars.
    m_visibleBars = SafeTrunc((R - L - M) / m_ppm / smallest) + 3;

    // Held until the function returns. MergeMainTimes counts on that: it locks the other main
    // series itself but not this one.
    std::lock_guard refLock(m_reference->BufferLock());
    const std::span<const FILETIME> ref = m_reference->GetTimes();
    // The bar count and the length of the time buffer are separate values; the smaller one keeps
    // the indexes below inside the buffer.
    const int refCount = std::min(m_reference->GetBarCount(), int(ref.size()));
    if (refCount <= 0)
        return false;
    // Within the bars: a chart whose bars all fit starts at its first bar.
    int t = std::clamp(refCount + s - m_visibleBars, 0, refCount - 1);
    const FILETIME start = EarliestStart(views, ref[size_t(t)]);
    m_extraLeftBars = 0;
    // Each step back also widens the window by one bar, because MergeMainTimes counts its first
    // index from m_visibleBars. With the window at bar 407 and an object starting at bar 400,
    // seven bars are added.
    while (t > 0 && ref[size_t(t)] > start) {
        --t;
        ++m_visibleBars;
        ++m_extraLeftBars;
    }
    MergeMainTimes(mains, start);
    m_times = m_merge;

    // TimeToX reads m_times, m_period and m_ppm, so all three have to be set by now. The capacity
    // is measured from where the first bar lands, not from the left edge of the strip.
    const float firstX = m_times.empty() ? 0.f : TimeToX(m_times.front());
    m_capacity = SafeTrunc((float(R) - firstX - M) / m_ppm / smallest) + 3;
    m_scroll = {0, refCount, m_capacity, refCount + s - m_capacity, true};
    return true;
}

// The series with bars, the main ones among them, the reference (the smallest period) and the
// axis period (the periods' greatest common divisor); false while a series has bars but no times.
bool CChartTimeAxis::CollectSeries(std::span<CChartObjectView* const> views, std::vector<CIndicator*>& mains,
                                   int& smallest)
{
    std::vector<int> periods;
    for (CChartObjectView* v : views) {
        CIndicator* ind = IndicatorOf(v);
        if (!ind)
            continue;
        // Released at the end of each turn, so this loop holds one series' lock at a time.
        std::lock_guard lock(ind->BufferLock());
        if (ind->GetBarCount() <= 0)
            continue;
        if (ind->GetTimes().empty())
            return false;
        if (ind->IsBaseData())
            mains.push_back(ind);
        const int p = ind->GetPeriod();
        if (std::find(periods.begin(), periods.end(), p) == periods.end())
            periods.push_back(p);
        // Strictly less, so among series that share the smallest period the first one stays the
        // reference.
        if (p < m_period) {
            m_reference = ind;
            m_period = smallest = p;
        }
    }
    // Bars of 10 and 15 minutes need slots of 5. `smallest` stays 10, since the bar width is
    // scaled by it and not by the divisor.
    if (periods.size() > 1) {
        int g = periods.front();
        for (size_t i = 1; i < periods.size(); ++i)
            g = std::gcd(g, periods[i]);
        m_period = g;
    }
    return true;
}

// Objects that start earlier pull the timeline's start left so their beginnings show.
FILETIME CChartTimeAxis::EarliestStart(std::span<CChartObjectView* const> views, FILETIME start)
{
    // `start` moves back as the loop goes, so a later tool is tested against the start as pulled
    // so far.
    for (CChartObjectView* v : views) {
        CChartObject* o = v ? v->GetObject() : nullptr;
        if (!o)
            continue;
        // A drawing tool that reaches into the shown bars pulls the start back to its beginning.
        if (o->IsTool()) {
            const auto* tool = dynamic_cast<const IDrawingTool*>(o);
            if (!tool || tool->GetEndTime() < start)
                continue;
        } else if (o->GetBarCount() <= 0) {
            continue;
        }
        const FILETIME last = o->GetLastTime();
        // Zero means no time here. Taken as a date it would lie before the bars and walk the
        // timeline back to the first one.
        if (last != 0 && last < start)
            start = last;
    }
    return start;
}

// The shown bar times of every main series from `start` on, merged in order. The reference
// series' lock is the caller's.
void CChartTimeAxis::MergeMainTimes(std::span<CIndicator* const> mains, FILETIME start)
{
    m_merge.clear();
    bool first = true;
    for (CIndicator* series : mains) {
        // Deferred, so the reference series can be left unlocked here; the destructor releases the
        // lock only if it was taken.
        std::unique_lock lock(series->BufferLock(), std::defer_lock);
        if (series != m_reference)
            lock.lock();
        const std::span<const FILETIME> times = series->GetTimes();
        const int count = std::min(series->GetBarCount(), int(times.size()));
        // Runs to the newest bar even when the view is scrolled back. Bars past the right edge
        // have to be in the list, because TimeToX counts positions back from its end.
        for (int i = std::max(0, count + m_scrollOffset - m_visibleBars); i < count; ++i) {
            const FILETIME bt = times[size_t(i)];
            if (bt < start)
                continue;
            // The first series is appended as it stands, so its times must already ascend; the
            // binary search for the later series depends on that order.
            if (first) {
                m_merge.push_back(bt);
                continue;
            }
            // A time already in the list is not added twice: 10:00, 10:10 merged with 10:05, 10:10
            // gives 10:00, 10:05, 10:10.
            auto it = std::lower_bound(m_merge.begin(), m_merge.end(), bt);
            if (it == m_merge.end() || *it != bt)
                m_merge.insert(it, bt);
        }
        first = false;
    }
}

// Builds the timeline from one series with fixed bar and column widths instead of a scale by
// period. On failure m_times is empty but the footprint mode stays on, until BuildTimeline turns
// it off.
bool CChartTimeAxis::BuildFootprintTimeline(CIndicator* series, float barWidth, float columnWidth)
{
    m_footprint = true;
    m_period = 5;
    m_times.clear();
    m_reference = series;
    if (!series || barWidth <= 0)
        return false;
    m_fpBarWidth = barWidth;
    m_fpColumnWidth = columnWidth;
    std::lock_guard lock(series->BufferLock());
    m_period = series->GetPeriod();
    const std::span<const FILETIME> times = series->GetTimes();
    const int count = std::min(series->GetBarCount(), int(times.size()));
    if (count <= 0)
        return false;
    const int R = m_rect.right, L = m_rect.left, M = m_rightMargin;
    // Scrolling back makes the offset negative and so adds bars: 900 px at 90 px a bar with an
    // offset of -20 gives 10 + 20 + 1 = 31, enough to reach from the view's left to the newest
    // bar. The clamp keeps the start index of the copy below from going negative.
    m_visibleBars = std::clamp(SafeTrunc((R - M - L) / barWidth) - m_scrollOffset + 1, 1, count);
    m_times.assign(times.begin() + (count - m_visibleBars), times.begin() + count);
    m_extraLeftBars = 0;
    m_capacity = SafeTrunc((float(R) - TimeToX(m_times.front()) - float(M) - columnWidth) / barWidth) + 3;
    return true;
}

// Gives the left edge of the bar's slot. With the margin's edge at 900, a pitch of 10 and no
// scroll, the newest bar is at 895 and the one before it at 885; an offset of -3 moves the newest
// to 925. A time after the last bar gets that bar's x.
float CChartTimeAxis::TimeToX(FILETIME time) const
{
    const int n = int(m_times.size());
    if (n == 0)
        return 0.f;
    // The last bar at or before the time; the first bar for an earlier time.
    int k = -1;
    // Just a guess from the last lookup, tried together with the bar after it, which suits walks
    // forward in time. Both are checked against the times, so a value left by another thread or an
    // older timeline costs a search and not a wrong bar; relaxed order is enough for that.
    const int hint = m_lookupHint.load(std::memory_order_relaxed);
    for (int h = hint; h <= hint + 1 && h < n; ++h)
        if (h >= 0 && m_times[size_t(h)] <= time && (h + 1 == n || time < m_times[size_t(h + 1)])) {
            k = h;
            break;
        }
    if (k < 0) {
        auto it = std::upper_bound(m_times.begin(), m_times.end(), time);
        k = it == m_times.begin() ? 0 : int(it - m_times.begin()) - 1;
    }
    m_lookupHint.store(k, std::memory_order_relaxed);
    const double right = double(m_rect.right - m_rightMargin);
    if (m_footprint && m_reference)
        return float(right - double(n - 1 + m_scrollOffset - k) * m_fpBarWidth - m_fpBarWidth * 0.5 - m_fpColumnWidth);
    const double pitch = m_period * m_ppm;
    return float(right - double(n - 1 + m_scrollOffset - k) * pitch - pitch * 0.5);
}

// Does the work of TimeToBarCentreX for a run of times with one read and one write of the shared
// hint. `x` must have room for one float per time. Ascending times mostly step to the next bar and
// skip the search.
void CChartTimeAxis::TimesToBarCentreX(std::span<const FILETIME> times, int period, float* x) const
{
    const int n = int(m_times.size());
    if (n == 0 || times.empty()) {
        for (size_t i = 0; i < times.size(); ++i)
            x[i] = TimeToBarCentreX(times[i], period);
        return;
    }
    // The same sums as TimeToX and TimeToBarCentreX, bar by bar.
    const double d = (m_footprint && m_reference) ? m_fpBarWidth : (period ? period : m_period) * m_ppm;
    const double right = double(m_rect.right - m_rightMargin);
    const double pitch = m_period * m_ppm;
    int k = m_lookupHint.load(std::memory_order_relaxed);
    for (size_t i = 0; i < times.size(); ++i) {
        const FILETIME t = times[i];
        // The last bar at or before the time (the first bar for an earlier one): from the bar
        // before on, most often the next one, else searched.
        if (!(k >= 0 && k < n && m_times[size_t(k)] <= t && (k + 1 == n || t < m_times[size_t(k + 1)]))) {
            if (k + 1 < n && k >= 0 && m_times[size_t(k + 1)] <= t && (k + 2 == n || t < m_times[size_t(k + 2)])) {
                ++k;
            } else {
                auto it = std::upper_bound(m_times.begin(), m_times.end(), t);
                k = it == m_times.begin() ? 0 : int(it - m_times.begin()) - 1;
            }
        }
        float at;
        if (m_footprint && m_reference)
            at = float(right - double(n - 1 + m_scrollOffset - k) * m_fpBarWidth - m_fpBarWidth * 0.5 - m_fpColumnWidth);
        else
            at = float(right - double(n - 1 + m_scrollOffset - k) * pitch - pitch * 0.5);
        // `at` was narrowed to float just as TimeToX narrows its result. Keeping the whole sum in
        // double could round differently from TimeToBarCentreX.
        x[i] = float(at + d / 2);
    }
    m_lookupHint.store(k, std::memory_order_relaxed);
}

// The period sets the half width: at 2 px a minute an hour bar has its centre 60 px right of its
// left edge. Zero stands for the axis period, and the footprint mode uses its own bar width
// instead.
float CChartTimeAxis::TimeToBarCentreX(FILETIME time, int period) const
{
    const double d = (m_footprint && m_reference) ? m_fpBarWidth : (period ? period : m_period) * m_ppm;
    return float(TimeToX(time) + d / 2);
}

// Reverses the centre positions: with 50 bars, the margin's edge at 900, a pitch of 10 and no
// scroll, x 900 gives bar 49 and 890 gives 48. The index is not held to the list, so it can be
// negative or past the end; GetVisibleBarTime accepts both.
int CChartTimeAxis::XToBar(int x) const
{
    double b;
    if (m_footprint && m_reference)
        b = m_fpBarWidth ? (m_rect.right - x - m_rightMargin - m_fpColumnWidth) / m_fpBarWidth : 0;
    else
        b = (m_ppm && m_period) ? (m_rect.right - x - m_rightMargin) / m_ppm / m_period : 0;
    const float r = RoundHalfUp(float(b));
    return int(m_times.size()) + m_scrollOffset - SafeTrunc(r) - 1 + (b < 0 ? 1 : 0);
}

// Counts on from the newest bar: -1 gives that bar's centre and each higher number lies one
// `period` further right. With the margin's edge at 900, 2 px a minute, 5 minutes for both periods
// and no scroll, bar 0 is at 910.
float CChartTimeAxis::BarToXForPeriod(int period, int bar) const
{
    const double P = m_period, ppm = m_ppm;
    return float(m_rect.right - m_rightMargin - m_scrollOffset * ppm * P - P * ppm * 0.5 + period * ppm * 0.5) +
           float(period * ppm * (bar + 1));
}

FILETIME CChartTimeAxis::GetVisibleBarTime(int index) const
{
    // 0 means no bar, while an index past the end falls back to the newest time.
    if (index < 0 || m_times.empty())
        return 0;
    return index >= int(m_times.size()) ? m_times.back() : m_times[size_t(index)];
}

FILETIME CChartTimeAxis::GetLastBarTime() const { return m_times.empty() ? 0 : m_times.back(); }

// The drag starts from the current width. m_barWidth itself stays as it was, since ZoomDragTo
// measures each move from it.
void CChartTimeAxis::BeginZoomDrag(int x, int y)
{
    m_dragBarWidth = m_barWidth;
    m_dragStartX = x;
    m_dragStartY = y;
    m_dragDelta = 0;
    m_dragDeadZone = true;
}

void CChartTimeAxis::ZoomDragTo(int x)
{
    m_dragDelta = m_dragStartX - x;
    if (m_dragDeadZone) {
        m_dragBarWidth = m_barWidth;
        if (m_dragDelta > -10 && m_dragDelta < 10)
            return;
        // Takes the dead zone out of the distance so the width does not jump on leaving it. From
        // 500 to 485 the 15 px become 5 and the start moves to 490, so the next move goes on from
        // there.
        m_dragDelta += m_dragDelta > 0 ? -10 : 10;
        m_dragStartX = x + m_dragDelta;
        m_dragDeadZone = false;
    }
    // Dragging left widens the bars, by one pixel for each 20 dragged. The sum starts from
    // m_barWidth and not from the last drag width, so repeated moves do not add up.
    m_dragBarWidth = std::clamp(m_dragDelta / 20.0 + m_barWidth, kMinBarWidth, kMaxBarWidth);
}

QString CChartTimeAxis::FormatDate(const SYSTEMTIME& t, bool withYear, bool shortForm)
{
    // Chart texts are the program's own, whatever the process locale.
    const QDate d(t.wYear, t.wMonth, t.wDay);
    const QLocale locale = QLocale::c();
    // The short form wins over the year: "Mar 05" with it, otherwise "Mar 05, 2024" or just "05".
    if (shortForm)
        return locale.toString(d, QStringLiteral("MMM dd"));
    if (withYear)
        return locale.toString(d, QStringLiteral("MMM dd, yyyy"));
    return locale.toString(d, QStringLiteral("dd"));
}

QString CChartTimeAxis::FormatTime(const SYSTEMTIME& t)
{
    return QLocale::c().toString(QTime(t.wHour, t.wMinute), QStringLiteral("HH:mm"));
}

// DrawLabel starts the text 2 px right of its tick; the 4 px cover that gap and as much after the
// text.
int CChartTimeAxis::TextWidth(const Gdi& dc, const QString& text) { return dc.GetTextExtent(text).width() + 4; }

void CChartTimeAxis::DrawLabel(Gdi& dc, const Label& l, int y, bool upper, const GdiRect& area) const
{
    // The tick is drawn even when the text turns out not to fit.
    dc.Line(l.left, y, l.left, m_rect.bottom);
    // An upper label gets a y 2 px below the strip's top, so its text starts 13 px above the
    // strip, inside the plot.
    const int top = upper ? y - 18 + 3 : y + 3;
    // Not a text the strip would cut, nor a day label over a text of the lowest pane.
    CTextRoom* room = dc.TextRoom();
    if (upper && room) {
        // The lowest pane's value labels are placed once its objects are painted, and one wider
        // than the strip reaches into the plot: the day label waits for them and stays out of
        // their way.
        room->Queue([x = l.left + 2, top, text = l.text, area, font = dc.Font(), colour = dc.TextColor()](Gdi& d) {
            // The label lists and the DC state set by Draw may be gone when this runs, so text,
            // font and colour are captured by value and the state is set again.
            d.SelectFont(font);
            d.SetTextColor(colour);
            d.SetTextAlign(TaLeft | TaTop);
            d.SetBkMode(BkTransparent);
            const GdiRect cell = d.TextOutRect(x, top, text);
            const CTextRoom* r = d.TextRoom();
            if (RectInside(cell, area) && (!r || r->IsFree(cell)))
                d.TextOut(x, top, text);
        });
        return;
    }
    const GdiRect cell = dc.TextOutRect(l.left + 2, top, l.text);
    if (RectInside(cell, area) && (!room || room->IsFree(cell)))
        dc.TextOut(l.left + 2, top, l.text);
}

// One drawing of the axis labels: the bars' pixel walk and the three label rows (A: small dates
// above, B: dates or times, C: finer times), each keeping its labels apart.
struct CChartTimeAxis::LabelPass {
    LabelPass(Gdi& d, const std::function<FILETIME(FILETIME)>& local, const std::vector<FILETIME>& t)
        : dc(d), localTime(local), times(t)
    {
    }
    // These are references, so a pass must not outlive the Draw call whose arguments it holds.
    Gdi& dc;
    const std::function<FILETIME(FILETIME)>& localTime;
    const std::vector<FILETIME>& times;
    double x0 = 0, pitch = 0, limit = 0;
    int firstBar = 0;
    GdiRect area;  // where texts go
    std::vector<Label> listA, listB, listC;

    SYSTEMTIME Local(FILETIME t) const { return FileTimeToSystemTime(localTime ? localTime(t) : t); }
    template <class F>
    void ForBars(F&& f) const
    {
        // The position adds up in double and is cut to int for each call, so a fractional pitch
        // such as 7.4 does not drift over many bars.
        double x = x0;
        const int n = int(times.size());
        for (int i = firstBar; i < n && x <= limit; ++i, x += pitch)
            f(int(x), times[size_t(i)]);
    }
    // Looking at the last label is enough, because the bars are walked from left to right.
    static bool Fits(const std::vector<Label>& list, int left) { return list.empty() || list.back().right < left; }
    // Compares with the whole list, since the other row's labels can lie on either side. Edges
    // that touch count as an overlap.
    static bool OverlapsAny(const std::vector<Label>& list, int left, int right)
    {
        return std::any_of(list.begin(), list.end(), [&](const Label& l) { return l.left <= right && left <= l.right; });
    }
};

void CChartTimeAxis::Draw(Gdi& dc, int stripRight, const std::function<FILETIME(FILETIME)>& localTime,
                          const std::function<int64_t(FILETIME)>& tradingDay) const
{
    const GdiPen oldPen = dc.SelectPen(GdiPen::Solid(m_colour));
    dc.Line(0, m_rect.top, stripRight, m_rect.top);
    const COLORREF oldText = dc.SetTextColor(m_colour);
    const int n = int(m_times.size());
    if (n == 0 || m_period <= 0) {
        dc.SetTextColor(oldText);
        dc.SelectPen(oldPen);
        return;
    }
    // The pen and text colour were changed before this, so RestoreDC brings back the axis colour;
    // the caller's own are put back separately after it.
    dc.SaveDC();
    LabelPass pass(dc, localTime, m_times);
    pass.pitch = m_footprint ? m_fpBarWidth : m_period * m_ppm;
    if (pass.pitch <= 0) {
        dc.RestoreDC();
        dc.SelectPen(oldPen);
        return;
    }
    // One pitch past the margin's edge: 1000 - (100 - 10) = 910.
    pass.limit = m_rect.right - (m_rightMargin - int(pass.pitch));
    pass.x0 = TimeToX(m_times.front());
    // Bars left of the window get no labels. An x0 of -25 with a pitch of 10 skips three bars and
    // starts at 5.
    while (pass.x0 < 0 && pass.firstBar < n) {
        pass.x0 += pass.pitch;
        ++pass.firstBar;
    }
    dc.SelectFont(m_labelFont);
    pass.area = TextArea(stripRight);
    dc.IntersectClipRect(pass.area);
    dc.SetBkMode(BkTransparent);
    dc.SetTextAlign(TaLeft | TaTop);

    // With mixed periods m_period is their common divisor, so daily bars beside hourly ones are
    // labelled as intraday. A period that matches no branch gets the axis line without labels.
    if (m_period <= 240)
        LayoutIntradayLabels(pass, tradingDay);
    else if (m_period == 1440)
        LayoutDailyLabels(pass);
    else if (m_period == 10080 || m_period == 40320)
        DrawLongPeriodLabels(pass);

    // The footprint mode paints no upper dates, yet the row is still laid out, because its widths
    // also space the times below.
    if (!m_footprint) {
        dc.SelectFont(m_smallFont);
        for (const Label& l : pass.listA)
            DrawLabel(dc, l, m_rect.top + 2, true, pass.area);
    }
    dc.SelectFont(m_labelFont);
    for (const Label& l : pass.listB)
        DrawLabel(dc, l, m_rect.top, false, pass.area);
    for (const Label& l : pass.listC)
        DrawLabel(dc, l, m_rect.top, false, pass.area);
    dc.RestoreDC();
    dc.SetTextColor(oldText);
    dc.SelectPen(oldPen);
}

// Up to four hours a bar: each trading day's date and first time, then finer times between.
void CChartTimeAxis::LayoutIntradayLabels(LabelPass& pass, const std::function<int64_t(FILETIME)>& tradingDay) const
{
    Gdi& dc = pass.dc;
    int64_t lastDay = INT64_MIN;
    pass.ForBars([&](int x, FILETIME t) {
        const SYSTEMTIME st = pass.Local(t);
        // Without a trading-day function the day changes at local midnight.
        const int64_t key = tradingDay ? tradingDay(t) : int64_t(QDate(st.wYear, st.wMonth, st.wDay).toJulianDay());
        if (key == lastDay)
            return;
        // Set before the room is checked, so a day whose label does not fit is passed over and not
        // labelled at a later bar.
        lastDay = key;
        // TextWidth measures with the selected font, so each text needs its own font selected
        // first: small for the date, the label font for the times.
        dc.SelectFont(m_smallFont);
        Label a{FormatDate(st, false, true), x, 0};
        a.right = x + TextWidth(dc, a.text);
        dc.SelectFont(m_labelFont);
        if (LabelPass::Fits(pass.listA, x)) {
            pass.listA.push_back(a);
            Label b{FormatTime(st), x, 0};
            b.right = x + TextWidth(dc, b.text);
            // The time reserves the width of the date above it as well, which keeps the finer
            // times clear of both.
            b.right = std::max(b.right, a.right);
            pass.listB.push_back(b);
        }
    });
    const int P = m_period;
    int64_t lastKey = INT64_MIN;
    pass.ForBars([&](int x, FILETIME t) {
        const SYSTEMTIME st = pass.Local(t);
        // A label is due when the key changes. Two-minute bars change it every ten minutes (10:08
        // gives 60, 10:10 gives 61), five-minute bars every half hour, and hourly bars at noon and
        // midnight. Periods of 16 to 59 minutes and above 120 change it once a day.
        int64_t key;
        if (m_footprint)
            key = int64_t(t / (60 * kFileTimePerSecond));
        else if (P < 3)
            key = int64_t(st.wHour) * 6 + st.wMinute / 10;
        else if (P < 8)
            key = int64_t(st.wHour) * 2 + st.wMinute / 30;
        else if (P < 16)
            key = st.wHour;
        else if (P >= 60 && P <= 120)
            key = st.wHour / 12;
        else
            key = st.wDay;
        if (key == lastKey)
            return;
        lastKey = key;
        Label c{FormatTime(st), x, 0};
        c.right = x + TextWidth(dc, c.text);
        // The second row gives way to the day labels. That needs all of them placed already, hence
        // two walks over the bars.
        if (LabelPass::Fits(pass.listC, x) && !LabelPass::OverlapsAny(pass.listB, c.left, c.right))
            pass.listC.push_back(c);
    });
}

// Daily bars: each month's date, then each week's between.
void CChartTimeAxis::LayoutDailyLabels(LabelPass& pass) const
{
    Gdi& dc = pass.dc;
    int lastMonth = -1, lastWeek = -1;
    pass.ForBars([&](int x, FILETIME t) {
        const SYSTEMTIME st = pass.Local(t);
        // Months are numbered through the years, so December 2023 gives 24288 and January 2024
        // gives 24289.
        const int month = st.wYear * 12 + st.wMonth;
        if (month != lastMonth) {
            lastMonth = month;
            Label b{FormatDate(st, false, true), x, 0};
            b.right = x + TextWidth(dc, b.text);
            if (LabelPass::Fits(pass.listB, x))
                pass.listB.push_back(b);
        }
    });
    pass.ForBars([&](int x, FILETIME t) {
        const SYSTEMTIME st = pass.Local(t);
        // 60 is more than the weeks of a year, so weeks of different years never share a key.
        const int week = st.wYear * 60 + GetWeekOfYear(st);
        if (week == lastWeek)
            return;
        lastWeek = week;
        Label c{FormatDate(st, false, false), x, 0};
        c.right = x + TextWidth(dc, c.text);
        // A week's label yields to the month labels, which the first walk has already placed.
        if (LabelPass::Fits(pass.listC, x) && !LabelPass::OverlapsAny(pass.listB, c.left, c.right))
            pass.listC.push_back(c);
    });
}

// Weekly and monthly bars: one label a month or a year, drawn as they come.
void CChartTimeAxis::DrawLongPeriodLabels(LabelPass& pass) const
{
    Gdi& dc = pass.dc;
    const int P = m_period;
    int lastKey = -1, prevRight = INT32_MIN;
    SYSTEMTIME prev{};
    bool havePrev = false;
    pass.ForBars([&](int x, FILETIME t) {
        const SYSTEMTIME st = pass.Local(t);
        const int key = P == 10080 ? st.wYear * 12 + st.wMonth : st.wYear;
        if (key == lastKey)
            return;
        // Set before the overlap test, so a month or year without room is skipped whole and not
        // labelled at its next bar.
        lastKey = key;
        if (x <= prevRight)
            return;
        QString text;
        if (P == 10080) {
            if (!havePrev || prev.wDay != st.wDay)
                text = (!havePrev || prev.wMonth != st.wMonth) ? FormatDate(st, false, true) : FormatDate(st, false, false);
        } else if (!havePrev || prev.wYear != st.wYear) {
            text = FormatDate(st, true, false);
        }
        const Label l{text, x, x + TextWidth(dc, text)};
        // Painted at once with the font Draw selected; the lists stay empty, so the loops in Draw
        // add nothing.
        DrawLabel(dc, l, m_rect.top, false, pass.area);
        prevRight = l.right;
        prev = st;
        havePrev = true;
    });
}

} // namespace kh
