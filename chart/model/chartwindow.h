#pragma once
// What an object view uses of the chart window and of the pane it is drawn in. The chart view
// and its panes (the chart-window layer) implement these; the model's tests use small fakes.

#include <cstdint>
#include <span>

#include <QPoint>
#include <QRect>

#include "chart/model/atoms.h"
#include "platform/filetime.h"

namespace kh {

class CChartObjectView;
class CPriceScale;
class Gdi;
class IChartPane;

class IChartWindow {
public:
    virtual ~IChartWindow() = default;

    // x of the centre of the bar at that time for that period in minutes (0: the chart's own).
    virtual float TimeToBarCentreX(FILETIME time, int period) const = 0;
    // TimeToBarCentreX of each time, in one call: into `x` (as many as there are times), or
    // where the window keeps the same x's from an earlier call; the x's are where it returns,
    // good until the next call.
    virtual const float* TimesToBarCentreX(std::span<const FILETIME> times, int period, float* x) const
    {
        for (size_t i = 0; i < times.size(); ++i)
            x[i] = TimeToBarCentreX(times[i], period);
        return x;
    }
    // x of the (n + 1)-th bar of that period to the right of the chart's last bar position.
    virtual float BarToXForPeriod(int period, int n) const = 0;
    virtual float GetPixelsPerMinute() const = 0;
    // Index among the visible bars of the bar under x.
    virtual int XToBarIndex(int x) const = 0;
    // Time of visible bar `index`; 0 outside.
    virtual FILETIME GetVisibleBarTime(int index) const = 0;
    // Time of the last bar of the chart's time axis.
    virtual FILETIME GetLastBarTime() const = 0;
    virtual int GetVisibleBarCount() const = 0;
    virtual int GetBarCapacity() const = 0;
    virtual int GetExtraLeftBars() const = 0;
    virtual int GetScrollOffset() const = 0;
    virtual int GetPlotRight() const = 0;
    // The chart window's client height (KPaint's vertical-line glyph runs over all of it).
    virtual int GetClientHeight() const = 0;
    // The scale another view of that pane uses for that scale key; null when none.
    virtual CPriceScale* FindPriceScaleInArea(const IChartPane* pane, ATOM scaleKey,
                                              const CChartObjectView* asking) const = 0;
    // The chart's lock stamp; nonzero means locked.
    virtual uint32_t GetLockStamp() const = 0;
    // The cursor in the chart window while the cross-hair is on; false otherwise.
    virtual bool GetCrossCursor(QPoint& at) const { return false; }
    // The right margin less one bar slot (the footprint cursor lines stop this far from the right).
    virtual int GetRightMarginLessBar() const { return 0; }
    // The main series drawn against that scale key, else the first indicator with it; null when
    // none (a drawing tool re-fits its anchors to its bars).
    virtual class CChartObject* FindSeriesOfScale(ATOM key) const { return nullptr; }
};

class IChartPane {
public:
    virtual ~IChartPane() = default;

    virtual QRect GetRect() const = 0;
    // x where the plot ends, and the right end of level lines.
    virtual int GetPlotEndX() const = 0;
    virtual int GetRightLimit() const = 0;
    virtual void ClipToArea(Gdi& dc) const = 0;
    virtual void ClipToPlot(Gdi& dc) const = 0;
    // The rectangle ClipToPlot clips to: the pane less its frame and price-scale strip.
    virtual QRect GetPlotRect() const = 0;
    // Sets the pane's scale strip to its standard width and returns it.
    virtual int GetPriceScaleWidth() = 0;
    // The range a root scale settled on: fed minimum and maximum and pixels per unit.
    virtual void SetValueRange(float minimum, float maximum, double pixelsPerUnit) = 0;
    // The pane's own price scale (of its first view); null when none.
    virtual CPriceScale* GetPriceScale() const = 0;
};

} // namespace kh
