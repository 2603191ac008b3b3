// The footprint style of the main series: its bars come from a footprint history of the intraday
// store (volume per price level, split up and down), not from the bar history. The maths is in
// footprint.h; this file reads the history under its lock, puts the series in place, and draws.

#include <algorithm>
#include <cmath>

#include "chart/model/basedata.h"
#include "chart/model/charthost.h"
#include "chart/model/chartwindow.h"
#include "chart/model/footprint.h"
#include "chart/model/objectview.h"
#include "core/history/history.h"
#include "core/kit/helpers.h"
#include "core/profiles/dayprofile.h"
#include "core/profiles/dhistory.h"
#include "core/symbols/symbol.h"

namespace kh {

namespace {

// Under the history's lock: the record of the bar that starts at `time`, or null. Records are
// kept in time order; the series may hold fewer bars than the history (the chart's bar limit) or
// an older build, so bars are matched by time, never by position.
const sDHistoryBar* RecordAt(const CDHistory& h, FILETIME time) KH_REQUIRES(h.Lock())
{
    // Narrows [lo, hi) down to the first record that does not start before `time`. With records at
    // 10, 20 and 30, a search for 20 ends at index 1 and matches. A search for 25 ends at index 2,
    // whose time is 30, so the result is null.
    int lo = 0, hi = h.GetBarCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const sDHistoryBar* b = h.GetBarAt(mid);
        if (!b)
            return nullptr;
        if (b->time < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    // When every record is older than `time`, lo equals the bar count here, one past the last
    // record. A null from GetBarAt then means the same as a time that differs: no record for this
    // bar.
    const sDHistoryBar* b = h.GetBarAt(lo);
    return b && b->time == time ? b : nullptr;
}

// Pixel positions from floats that may be far off screen.
int Px(double v) { return int(std::clamp(v, -1e8, 1e8)); }

} // namespace

float CBaseData::FootprintBarWidth() const { return footprint::BarWidth(m_footprint); }
float CBaseData::FootprintColumnWidth() const { return footprint::ColumnWidth(m_footprint); }

// The inverse of the way DrawFootprint places levels: level c covers the prices from c * tick up
// to (c + 1) * tick. The 0 returned without a view is also a valid level number, so callers have
// to test the view themselves.
int32_t CBaseData::PriceLevelAtY(int y, const CChartObjectView* view) const
{
    return view ? footprint::PriceLevel(view->YToPrice(y), m_footprint.tickSize) : 0;
}

// Replaces a tick size larger than the whole price, which would put all the volume into a single
// level. It works once per request: m_fitFootprintTick stays set until some price is known, and is
// then cleared.
void CBaseData::FitFootprintTick()
{
    if (!m_fitFootprintTick || m_param.style != kStyleFootprint)
        return;
    double top = 0;
    // -1 stands for unknown. The decimals come from the symbol once its info has arrived,
    // otherwise from the symbol record inside the history, and otherwise from the chart object's
    // own digits.
    int decimals = -1;
    if (const CSymbol* symbol = m_symbol.load()) {
        top = std::max({double(symbol->GetHigh(3)), double(symbol->GetHighest())});
        if (symbol->IsInfoReceived())
            decimals = int(symbol->GetDecimals());
    }
    if (const CHistory* h = m_history.load()) {
        // The newest bar and the symbol record under one lock, without copying the bars.
        sHistoryInfo info;
        h->GetInfoRecord(info);
        if (info.count)
            top = std::max(top, double(info.last.high1));
        if (decimals < 0)
            decimals = int(info.symbol.decimals);
    }
    // No price yet: decided at the next attach.
    if (!(top > 0))
        return;
    // Cleared whether or not the tick is changed, so a tick that fits is not tested again at the
    // next attach. For example, a tick of 25 is kept at a top price of 4000 but replaced at a top
    // price of 1.2.
    m_fitFootprintTick = false;
    if (m_footprint.tickSize > top)
        m_footprint.tickSize = PointOfDigits(decimals >= 0 ? decimals : CChartObject::GetDigits());
}

void CBaseData::ReattachTickProfile()
{
    if (m_param.style != kStyleFootprint)
        return;
    // Has to come first, because the tick size is part of what identifies the series requested
    // from the host. Fitted afterwards, the tick would no longer agree with the levels of the
    // attached series.
    FitFootprintTick();
    m_tickProfile.store(Host().GetRecorderSeries(GetSymbolName(), GetPeriod(), float(m_footprint.tickSize),
                                                 m_footprint.filterVolume));
}

int CBaseData::LoadFootprintBars()
{
    CDHistory* h = m_tickProfile.load();
    // Ready means that a series is attached, not that it has bars: an attached but empty history
    // sets this to true and still returns 0.
    m_dataReady.store(h != nullptr);
    if (!h)
        return 0;
    // Built apart under the history's lock, then put in place in one step (which takes the
    // build lock and the buffer lock, never with the history's lock held).
    sStyledSeries s;
    {
        std::lock_guard lock(h->Lock());
        const int n = h->GetBarCount();
        sDHistoryBar* first = n > 0 ? h->GetBarAt(0) : nullptr;
        sDHistoryBar* last = n > 0 ? h->GetBarAt(n - 1) : nullptr;
        std::span<sDHistoryBar> bars;
        // The span needs all records side by side in memory, so the last one must lie exactly n -
        // 1 places after the first: for n = 3, last == first + 2. Otherwise, and for an empty
        // history, the span stays empty and BuildSeries gets no bars, instead of a range that runs
        // over foreign memory.
        if (first && last == first + (n - 1))
            bars = {first, size_t(n)};
        footprint::BuildSeries(bars, [this](FILETIME t) { return int64_t(TradingDayOfTime(t)); }, s);
        // A last price of 0 counts as no price, so the series is then handed over without one.
        if (!bars.empty() && h->GetLastPrice() != 0) {
            s.lastBuiltPrice = h->GetLastPrice();
            s.hasLastBuiltPrice = true;
        }
    }
    // Read before the move, since s must not be relied on once TakeStyledSeries has been given it.
    const int count = s.count;
    TakeStyledSeries(std::move(s));
    return count;
}

// --- Extent, hit test, cursor text ---

void CBaseData::FootprintMinMax(FILETIME first, FILETIME last, float& min, float& max)
{
    // Only widens the min and max passed in. The caller supplies the starting values and gets them
    // back untouched when there is no series or no bar in the range.
    CDHistory* h = m_tickProfile.load();
    if (!h)
        return;
    const double tick = m_footprint.tickSize;
    // The buffer lock is taken first and the history's lock inside it. Code that holds the
    // history's lock must therefore not ask for the buffer lock, or two threads could wait for
    // each other. LoadFootprintBars keeps to this by releasing the history before it hands over
    // the series.
    std::lock_guard g(BufferLock());
    int f, l;
    ScanRange(f, l, first, last);
    if (f < 0 || l < 0)
        return;
    l = std::min(l, BarCount() - 1);
    std::lock_guard lock(h->Lock());
    for (int i = f; i <= l; ++i) {
        // A bar whose record is gone from the history is passed over and leaves the extent as it
        // is.
        if (const sDHistoryBar* b = RecordAt(*h, m_times[size_t(i)])) {
            const footprint::sExtent e = footprint::BarExtent(*b, tick);
            max = std::max(max, float(e.high));
            min = std::min(min, float(e.low));
        }
    }
}

// Returns 1 for a hit and 0 for a miss. The bar index is taken as already found from x, so only
// the height is tested against the bar's extent.
int CBaseData::FootprintCheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    CDHistory* h = m_tickProfile.load();
    QRect pane;
    if (!h || !view->GetPaneRect(pane))
        return 0;
    // The strip at the right edge, as wide as the footprint column, does not belong to the bars.
    // In a pane from 0 with a width of 1000 and a column of 200, an x above 800 never hits.
    if (x > pane.left() + pane.width() - FootprintColumnWidth())
        return 0;
    FILETIME time = 0;
    {
        // The two locks are taken one after the other here, not nested. The series may be rebuilt
        // in between, so the time is carried across rather than the index, and RecordAt looks for
        // it afresh.
        std::lock_guard g(BufferLock());
        if (bar < 0 || bar >= BarCount())
            return 0;
        time = m_times[size_t(bar)];
    }
    footprint::sExtent e;
    {
        std::lock_guard lock(h->Lock());
        const sDHistoryBar* b = RecordAt(*h, time);
        if (!b)
            return 0;
        e = footprint::BarExtent(*b, m_footprint.tickSize);
    }
    // Pixel rows grow downwards, so the high gives the smaller y. Four pixels are added at both
    // ends to make thin bars easier to hit: a bar from y 100 to 180 answers from 96 to 184.
    return view->PriceToY(float(e.high)) - 4 <= y && y <= view->PriceToY(float(e.low)) + 4 ? 1 : 0;
}

QString CBaseData::FootprintCursorText(FILETIME time, CChartObjectView* view)
{
    CDHistory* h = m_tickProfile.load();
    QPoint cursor;
    if (!h || !view || !view->GetChart() || !view->GetChart()->GetCrossCursor(cursor))
        return {};
    const int32_t c = PriceLevelAtY(cursor.y(), view);
    FILETIME barTime = 0;
    {
        std::lock_guard g(BufferLock());
        const int bar = BarHolding(time);
        if (bar < 0)
            return {};
        // The bar's own start time replaces the time asked for, because RecordAt accepts exact
        // matches only. A time in the middle of a bar would find nothing.
        barTime = m_times[size_t(bar)];
    }
    // The composite is the day profile, kept on the UI thread like this text.
    const CDayProfile* composite = h->DayProfile();
    if (!composite || composite->Levels().empty())
        return {};
    std::lock_guard lock(h->Lock());
    const sDHistoryBar* b = RecordAt(*h, barTime);
    if (!b)
        return {};
    return footprint::CursorText(c, *b, composite->LowestLevel(), composite->Levels(), m_footprint.tickSize,
                                 GetDigits());
}

// --- Drawing ---

void CBaseData::DrawFootprint(Gdi& dc, CChartObjectView* view)
{
    IChartWindow* chart = view ? view->GetChart() : nullptr;
    QRect paneRect;
    if (!chart || !view->GetPaneRect(paneRect))
        return;
    const GdiRect pane = GdiRect::FromQRect(paneRect);
    const sFootprintSettings fs = m_footprint;
    const double tick = fs.tickSize;
    const int type = fs.type;
    const float bw = footprint::BarWidth(fs);
    const int digits = GetDigits();
    auto Y = [view](double price) { return view->PriceToY(float(price)); };

    // Paired with a RestoreDC at both ways out below, the early one without a series and the
    // normal end. Another return added between them needs its own.
    dc.SaveDC();
    view->ClipToPlotArea(dc);
    dc.SelectFont(FontSmall());
    dc.SetTextColor(0);
    dc.SetBkMode(BkTransparent);
    dc.SetTextAlign(TaLeft | TaTop);

    // The cursor's level across the pane.
    QPoint cursor;
    const bool crossOn = chart->GetCrossCursor(cursor);
    const bool cursorInPane = crossOn && pane.Contains(cursor.x(), cursor.y());
    const int32_t c = cursorInPane ? PriceLevelAtY(cursor.y(), view) : 0;
    // The band covers one whole level. With a tick of 0.25 and level 400 it reaches from 100.00 to
    // 100.25, and the upper price gives the top row.
    if (cursorInPane)
        dc.FillSolidRect({pane.left, Y((double(c) + 1) * tick), pane.right, Y(double(c) * tick)},
                         footprint::kColourCursor);

    QString header = QStringLiteral("Tick size: ") + FormatNumber(float(tick), digits);
    if (fs.filterVolume > 0)
        header += QStringLiteral(" [%1]").arg(fs.filterVolume);
    dc.TextOut(pane.left + 50, pane.top + 1, header);

    CDHistory* h = m_tickProfile.load();
    // The cursor band and the header are already drawn at this point, so they show even before a
    // series is attached. Everything below may use h without testing it again.
    if (!h) {
        dc.RestoreDC();
        return;
    }

    // x1 is the right limit of the bars, 40 pixels short of the column, and x2 is the last left
    // edge at which a whole bar still fits. With the pane ending at 1000, a column of 200 and bars
    // of 60, these are 760 and 700.
    const float x1 = float(pane.right) - footprint::ColumnWidth(fs) - 40;
    const float x2 = x1 - bw;
    const FILETIME firstVisible = chart->GetVisibleBarTime(0);
    std::vector<FILETIME> times;
    {
        // The times are copied so that the buffer lock is free again before any drawing and before
        // the history's lock is taken for each bar.
        std::lock_guard g(BufferLock());
        const int n = std::min(BarCount(), int(m_times.size()));
        times.assign(m_times.begin(), m_times.begin() + std::max(n, 0));
    }
    const GdiPen rising = GdiPen::GeometricFlat(PenSolid, 4, footprint::kColourRising);
    const GdiPen falling = GdiPen::GeometricFlat(PenSolid, 4, footprint::kColourFalling);
    const GdiPen black = GdiPen::Solid(0);
    const int bottom = pane.bottom;

    for (const FILETIME t : times) {
        if (t < firstVisible)
            continue;
        const float x = chart->TimeToBarCentreX(t, 0) - bw / 2;
        // Only bars that lie wholly left of 0 are skipped. One that is partly visible is drawn,
        // and the clip cuts it.
        if (x + bw < 0)
            continue;
        // Ends the loop rather than skipping the bar, which relies on the times running from old
        // to new: all later bars lie further right.
        if (x > x2)
            break;
        const int xi = Px(x);
        float open = 0, close = 0;
        {
            // Locked bar by bar, so that whoever fills the history can get in between two bars.
            // The record pointer is valid only inside this block, which is why open and close are
            // copied out for the line drawn after it.
            std::lock_guard lock(h->Lock());
            const sDHistoryBar* b = RecordAt(*h, t);
            if (!b)
                continue;
            open = b->open;
            close = b->close;
            const int yTop = Y((double(b->highest) + 1) * tick);
            const int yBottom = Y(double(b->lowest) * tick);
            const int64_t m = footprint::LargestTotal(*b);
            const int64_t peak = type == footprint::kTypeVolume ? footprint::PeakSide(*b) : 1;
            dc.SelectPen(GdiPen::Null());
            for (size_t k = 0; k < b->levels.size(); ++k) {
                const sPriceLevelVolume& level = b->levels[k];
                // Levels are stored upwards from the lowest without gaps, so the index gives the
                // price. With lowest 400, k = 2 and a tick of 0.25 the cell starts at 100.50 and
                // ends at 100.75.
                const double p = (double(b->lowest) + double(k)) * tick;
                const int top = Y(p + tick), bot = Y(p);
                for (const footprint::sCellSpan& span : footprint::CellSpans(type, x, bw, level, m, peak))
                    dc.FillSolidRect({Px(span.left), top, Px(span.right), bot}, span.colour);
                const QString text = footprint::CellText(type, level, bot - top);
                if (!text.isEmpty()) {
                    dc.SetTextAlign(TaCenter | TaTop);
                    dc.TextOut(Px(x + bw / 2), bot - 14, text);
                }
            }
            // Outline of the bar (two halves for the volume type).
            dc.SelectPen(black);
            // Rectangle fills with the selected brush. Without the hollow one, the outline would
            // cover the cells with the colour left over from the previous bar's bottom row.
            dc.SelectBrush(GdiBrush::Hollow());
            if (type == footprint::kTypeVolume) {
                dc.Rectangle(xi, yTop, Px(x + bw / 2), yBottom + 1);
                dc.Rectangle(Px(x + bw / 2), yTop, Px(x + bw), yBottom + 1);
            } else {
                dc.Rectangle(xi, yTop, Px(x + bw), yBottom + 1);
            }
            // Bottom rows: total volume, delta, cumulative delta.
            const int right = Px(x + bw);
            // Three rows of 14 pixels are stacked on the pane's lower edge. The volume row still
            // has the hollow brush, while the two delta rows below it are filled by the sign of
            // their value.
            dc.Rectangle(xi, bottom - 42, right, bottom - 28);
            const int32_t cumulative = footprint::CumulativeDelta(*b);
            dc.SelectBrush(GdiBrush::Solid(footprint::SignColour(b->delta)));
            dc.Rectangle(xi, bottom - 28, right, bottom - 14);
            dc.SelectBrush(GdiBrush::Solid(footprint::SignColour(cumulative)));
            dc.Rectangle(xi, bottom - 14, right, bottom);
            dc.SetTextAlign(TaRight | TaTop);
            dc.TextOut(right - 2, bottom - 43, footprint::VolumeRowText(b->volume));
            dc.TextOut(right - 2, bottom - 29, footprint::VolumeRowText(b->delta));
            dc.TextOut(right - 2, bottom - 15, footprint::CumulativeDeltaText(cumulative));
        }
        // Open to close, after the history is let go.
        const int markX = type == footprint::kTypeVolume ? Px(x + bw / 2) + 1 : xi + 2;
        // Rising includes an unchanged close. The mark stands right of the middle seam for the
        // volume type and 2 pixels inside the left edge for the others, where the 4-pixel pen
        // stays within the bar.
        dc.SelectPen(close >= open ? rising : falling);
        // The extra pixel leaves something to draw when open and close fall on the same row.
        dc.Line(markX, Y(open), markX, Y(close) + 1);
    }

    // The composite profile of the day on the right.
    if (fs.showComposite) {
        dc.SelectPen(black);
        dc.Line(pane.right - 200, pane.top, pane.right - 200, pane.bottom);
        const CDayProfile* composite = h->DayProfile();
        if (composite && !composite->Levels().empty()) {
            const std::vector<sPriceLevelVolume>& levels = composite->Levels();
            const float largest = composite->LargestLevelVolume();
            // Kept at 1 or more, so that CompositeCell is never given a scale of zero when the
            // profile holds no volume yet.
            const int64_t T = largest >= 1 ? int64_t(largest) : 1;
            const int32_t lowest = composite->LowestLevel();
            dc.SetTextAlign(TaRight | TaTop);
            for (size_t k = 0; k < levels.size(); ++k) {
                const double level = double(lowest) + double(k);
                int top = Y((level + 1) * tick);
                const int bot = Y(level * tick);
                // Zoomed far out, a level may be less than a pixel high. It still gets 2 pixels,
                // so that levels overlap instead of vanishing: top 300 and bottom 300 become 298
                // and 300.
                top = std::min(top, bot - 2);
                const footprint::sCompositeCell cell = footprint::CompositeCell(pane.right, levels[k], T);
                dc.SelectPen(cell.outlined ? black : GdiPen::Null());
                dc.SelectBrush(GdiBrush::Solid(cell.colour));
                if (cell.outlined)
                    dc.Rectangle(cell.left, top, cell.right, bot);
                else
                    dc.FillSolidRect({cell.left, top, cell.right, bot}, cell.colour);
                // A value is written only where the cell is tall enough for it and ends above the
                // three label rows at the bottom, which start at bottom - 43.
                if (fs.showProfileValues && bot - top > footprint::kTextMinCellHeight && bot < bottom - 43)
                    dc.TextOut(pane.right - 81, bot - 15, QString::number(levels[k].Volume()));
            }
            const std::vector<int32_t>& ranking = composite->Ranking();
            // The front of the ranking supplies the POC level. Without a ranking a 0 is passed in
            // its place, and the test below then keeps the labels from being written.
            const footprint::sCompositeLabels labels = footprint::CompositeLabels(
                lowest, ranking.empty() ? 0 : ranking.front(), composite->ValueAreaLow(), composite->ValueAreaHigh(), tick);
            if (!ranking.empty()) {
                dc.TextOut(pane.right - 81, bottom - 43, QStringLiteral("POC: ") + FormatNumber(float(labels.poc), digits));
                dc.TextOut(pane.right - 81, bottom - 29, QStringLiteral("VA: ") + FormatNumber(float(labels.valueLow), digits));
                dc.TextOut(pane.right - 81, bottom - 15, FormatNumber(float(labels.valueHigh), digits));
            }
            dc.SelectPen(GdiPen::GeometricFlat(PenSolid, 6, footprint::kColourValueArea));
            dc.Line(pane.right - 75, Y(labels.valueLow), pane.right - 75, Y(labels.valueHigh));
        }
    }

    // The bar and the level under the cursor.
    if (crossOn) {
        dc.SelectPen(GdiPen::Solid(footprint::kColourCursor));
        const FILETIME under = chart->GetVisibleBarTime(chart->XToBarIndex(cursor.x()) + chart->GetExtraLeftBars());
        if (under) {
            const int x = Px(chart->TimeToBarCentreX(under, 0) - bw / 2);
            dc.Line(x, pane.top, x, pane.bottom);
            dc.Line(x + Px(bw) - 1, pane.top, x + Px(bw) - 1, pane.bottom);
        }
        // Unlike the filled band above, these lines need only the cross cursor to be on, not to be
        // in this pane. The bar's column is thus also marked while the cursor is over another
        // pane.
        const int32_t level = PriceLevelAtY(cursor.y(), view);
        const int top = Y((double(level) + 1) * tick), bot = Y(double(level) * tick);
        const int end = pane.right - chart->GetRightMarginLessBar();
        dc.Line(pane.left, top, pane.left, bot - 1);
        dc.Line(pane.left, top, end, top);
        dc.Line(pane.left, bot, end, bot);
    }

    // The label stands on the price scale, outside the plot area to which the clip has been held
    // so far.
    view->ClipToPane(dc);
    const sBaseDataAppearance a = ViewAppearance(view);
    view->DrawPriceLabel(dc, a.showPriceLabel, a.shadowColour, a.labelTextColour, GetLastBuiltPrice(), digits, 0, 1, 0,
                         m_changePercent.load());
    dc.RestoreDC();
}

} // namespace kh
