#pragma once
// A price-scale marker per output line at the bar of a time, in the line's colour of the view's
// appearance: the kinds of this family that mark every line.

#include <mutex>
#include <vector>

#include "chart/model/objectview.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

inline void AddLineMarkers(const CKitIndicator& k, FILETIME time, std::vector<sPriceMarker>& markers)
{
    CChartObjectView* view = k.GetCurrentView();
    if (!view)
        return;
    std::lock_guard g(k.BufferLock());
    const int bar = k.FindBar(time);
    if (bar < 0 || bar >= k.GetBarCount())
        return;
    const std::span<const uint8_t> look = k.AppearanceOf(view);
    for (int l = 0; l < k.OutputCount(); ++l) {
        sPriceMarker m;
        m.kind = 0;
        m.yHigh = view->PriceToY(k.GetSeries(l)[bar]);
        m.colour = k.LineOf(l, look).lineColor;
        markers.push_back(m);
    }
}

} // namespace kh
