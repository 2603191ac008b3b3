#pragma once
// What a chart view shares with its parts (the chart record, the command handler, the mouse
// controller) beyond its public face. The view owns it and hands it by reference to the parts
// that take it in their constructor; a part without it reaches the view through its public
// functions only.

#include <memory>
#include <vector>

class QScrollBar;

namespace kh {

class CChartObjectView;

struct sChartViewState {
    // The object views of the chart, in drawing order (the last is drawn on top). The record
    // loads them, the commands add, remove and reorder them, the mouse controller hit-tests
    // them and appends a placed tool; the view paints them.
    std::vector<std::unique_ptr<CChartObjectView>> views;
    // The frame's state as the commands see it: floating or docked ("Float"/"Dock" moves the
    // chart into the other kind of frame and sets movedAway: the old frame closes without asking).
    bool floating = false;
    bool movedAway = false;
    // The time scroll bar, a child of the view; the mouse controller shows it in "Show on hold".
    QScrollBar* scrollBar = nullptr;
    bool scrollShown = false;
};

} // namespace kh
