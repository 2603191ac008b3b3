#pragma once
// What the main window's command router drives of a window: the commands it takes, and what a
// chart reports for the chart buttons. The chart view implements them; the shell's router
// (shell/frame/commandrouter.h) routes to them.

#include <cstdint>

namespace kh {

// A window that takes commands the frame does not handle itself (a chart, the MDI client).
class ICommandTarget {
public:
    virtual bool OnCommand(uint32_t id) = 0;

protected:
    ~ICommandTarget() = default;
};

// What the frame's idle pass reads of the active chart to set the chart buttons.
struct sChartUiState {
    bool digitalZoom = false;
    bool cropping = false;
    bool toolsShown = true;
    bool pipsMeter = false;
    uint32_t toolCommand = 0;  // the button of the current drawing-tool mode, 0 for none
};

class IChartCommandTarget : public ICommandTarget {
public:
    virtual sChartUiState ChartUiState() const = 0;

protected:
    ~IChartCommandTarget() = default;
};

} // namespace kh
