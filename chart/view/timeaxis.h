#pragma once
// The horizontal axis of one chart: the timeline of the visible bars merged from every main series
// on the greatest common step of their periods, the conversions between times, bars and x that
// panes, indicators and tools use, the zoom drag, the scroll-bar figures and the labels.
//
// UI thread only. Series are read under their buffer locks; between two builds the conversions use
// the last timeline.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QFont>
#include <QString>

#include "chart/model/gdi.h"
#include "platform/filetime.h"

namespace kh {

class CChartObjectView;
class CIndicator;

// What the "TimeScroll" bar is given after a build.
struct sTimeScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;
    bool valid = false;
};

class CChartTimeAxis {
public:
    static constexpr double kDefaultBarWidth = 8.0;
    static constexpr int kDefaultRightMargin = 80;
    static constexpr double kMinBarWidth = 1.0;
    static constexpr double kMaxBarWidth = 50.0;
    // Farther than any series has bars, either way: the offset's sums stay in range.
    static constexpr int kMaxScrollBars = 1 << 20;

    CChartTimeAxis();

    // --- Timelines. `views` in the chart's list order; `zoomDragging`: the drag bar width is used.
    bool BuildTimeline(std::span<CChartObjectView* const> views, bool zoomDragging);
    bool BuildFootprintTimeline(CIndicator* series, float barWidth, float columnWidth);

    // --- Conversions.
    float TimeToX(FILETIME time) const;
    float TimeToBarCentreX(FILETIME time, int period) const;
    // TimeToBarCentreX of each time into `x`, the bars looked up in one walk when the times rise.
    void TimesToBarCentreX(std::span<const FILETIME> times, int period, float* x) const;
    int XToBar(int x) const;
    float BarToXForPeriod(int period, int bar) const;
    FILETIME GetVisibleBarTime(int index) const;
    FILETIME GetLastBarTime() const;
    int GetPlotRight() const { return m_rect.right - m_rightMargin; }
    int GetRightMarginLessBar() const { return m_rightMargin - int(m_period * m_ppm); }

    // --- Accessors.
    int Period() const { return m_period; }
    double PixelsPerMinute() const { return m_ppm; }
    double BarWidth() const { return m_barWidth; }
    // Clamped to [1, 50].
    void SetBarWidth(double w);
    // The bar width and the zoom-drag width together, clamped the same way.
    void SetBarWidths(double w)
    {
        SetBarWidth(w);
        m_dragBarWidth = m_barWidth;
    }
    double DragBarWidth() const { return m_dragBarWidth; }
    int ScrollOffset() const { return m_scrollOffset; }
    // Clamped to ±kMaxScrollBars.
    void SetScrollOffset(int offset) { m_scrollOffset = std::clamp(offset, -kMaxScrollBars, kMaxScrollBars); }
    int ExtraLeftBars() const { return m_extraLeftBars; }
    int VisibleBars() const { return m_visibleBars; }
    int BarTimeCount() const { return int(m_times.size()); }
    std::span<const FILETIME> BarTimes() const { return m_times; }
    int Capacity() const { return m_capacity; }
    int RightMargin() const { return m_rightMargin; }
    bool FootprintMode() const { return m_footprint; }
    CIndicator* ReferenceSeries() const { return m_reference; }
    void SetReferenceSeries(CIndicator* series) { m_reference = series; }
    const sTimeScrollInfo& ScrollInfo() const { return m_scroll; }

    void SetRect(const GdiRect& r) { m_rect = r; }
    const GdiRect& Rect() const { return m_rect; }
    bool Contains(int x, int y) const { return m_rect.Contains(x, y); }
    COLORREF Colour() const { return m_colour; }
    void SetColour(COLORREF c) { m_colour = c; }
    // As high as a lower label needs (3 px above its text), 19 px at least.
    int Height() const { return m_height; }
    // Where the axis draws its texts: its rectangle left of the strip and the 20 px above it,
    // where the day labels go.
    GdiRect TextArea(int stripRight) const { return {m_rect.left, m_rect.top - 20, stripRight, m_rect.bottom}; }

    // --- Zoom drag on the axis.
    void BeginZoomDrag(int x, int y);
    void ZoomDragTo(int x);
    void EndZoomDrag() { m_barWidth = m_dragBarWidth; }

    // --- Drawing. `stripRight`: where the price-scale strip begins; `localTime` turns a UTC bar
    // time into the display time zone; `tradingDay` gives the day key of one main series (null:
    // calendar days).
    void Draw(Gdi& dc, int stripRight, const std::function<FILETIME(FILETIME)>& localTime,
              const std::function<int64_t(FILETIME)>& tradingDay) const;

    // --- Texts.
    static QString FormatDate(const SYSTEMTIME& t, bool withYear, bool shortForm);
    static QString FormatTime(const SYSTEMTIME& t);
    static int TextWidth(const Gdi& dc, const QString& text);

    const QFont& LabelFont() const { return m_labelFont; }

private:
    struct Label {
        QString text;
        int left;
        int right;
    };
    // The tick, and the text where `area` holds it whole and no text is (upper: the day label
    // above the axis line).
    void DrawLabel(Gdi& dc, const Label& l, int y, bool upper, const GdiRect& area) const;
    struct LabelPass;
    void LayoutIntradayLabels(LabelPass& pass, const std::function<int64_t(FILETIME)>& tradingDay) const;
    void LayoutDailyLabels(LabelPass& pass) const;
    void DrawLongPeriodLabels(LabelPass& pass) const;
    bool CollectSeries(std::span<CChartObjectView* const> views, std::vector<CIndicator*>& mains, int& smallest);
    FILETIME EarliestStart(std::span<CChartObjectView* const> views, FILETIME start);
    void MergeMainTimes(std::span<CIndicator* const> mains, FILETIME start);

    GdiRect m_rect;
    QFont m_labelFont;
    QFont m_smallFont;
    int m_height = 19;
    COLORREF m_colour = 0x000000;
    double m_ppm = kDefaultBarWidth;
    double m_dragBarWidth = kDefaultBarWidth;
    double m_barWidth = kDefaultBarWidth;
    int m_dragStartX = 0, m_dragStartY = 0, m_dragDelta = 0;
    bool m_dragDeadZone = false;
    int m_scrollOffset = 0;
    CIndicator* m_reference = nullptr;
    int m_period = 0;
    int m_visibleBars = 0;
    int m_capacity = 0;
    int m_extraLeftBars = 0;
    int m_rightMargin = kDefaultRightMargin;
    std::vector<FILETIME> m_times;
    // The bar the last time lookup found: drawing walks the bars in order, so the next lookup
    // mostly lands on it or the one after.
    mutable std::atomic<int> m_lookupHint{0};
    std::vector<FILETIME> m_merge;
    bool m_footprint = false;
    float m_fpBarWidth = 0, m_fpColumnWidth = 0;
    sTimeScrollInfo m_scroll;
};

} // namespace kh
