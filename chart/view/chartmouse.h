#pragma once
// The mouse state of a chart view and the small sums its handlers make, apart so that they can
// be checked without a window.

#include <cstdint>
#include <memory>
#include <vector>

#include "chart/model/gdi.h"
#include "platform/filetime.h"
#include "resources/chartcommandlist.h"

class QTimer;

namespace kh {

class CChartArea;
class CChartObject;
class CChartObjectView;
class IDrawingTool;

// Cursors the chart shows (their resource numbers).
enum eChartCursor : int {
    kCursorArrow = 0,
    kCursorDrag = 252,      // an object or pane is held
    kCursorDrop = 253,      // it may be dropped here
    kCursorSplitter = 278,  // over a splitter, or moving one
    kCursorPlace = 454,     // an object is moved within its pane
    kCursorSizeWE = 1,
    kCursorSizeNS = 2,
    kCursorSizeAll = 3,
    kCursorTool = 4,        // the pending tool's own cursor
};

// "Show on hold" states of the time scroll bar.
enum eHoldState : int { kHoldHidden = 0, kHoldShown = 1, kHoldWaiting = 3 };

struct sChartMouse {
    static constexpr int kMoveThreshold2 = 36;  // squared pixels before a press becomes a drag
    static constexpr int kHoverStrip = 16;      // bottom strip that shows the scroll bar on hold
    static constexpr int kMaxMenuHits = 20;
    static constexpr uint32_t kFirstHitCommand = 320;
    // Interaction modes while a button is held.
    enum eInteraction {
        kDragNone = 0,
        kDragTimeAxis = 1,
        kDragObject = 2,
        kDragPan = 3,
        kDragSplitter = 4,
        kDragScale = 5,
        kDragPaneMove = 6,
        kDragLink = 7
    };

    // The left press and the interaction it started (eInteraction).
    bool buttonDown = false;
    int interaction = kDragNone;
    // Where the drag preview, the tool's rubber band or the splitter line is drawn.
    int lastDragX = 0, lastDragY = 0;
    // The cursor as the cross-hair shows it (-1: none).
    int cursorX = -1, cursorY = -1;
    bool shiftHeld = false;
    // "Crop the Chart": 1 armed, 2 its first click given at cropStartX.
    int cropPhase = 0;
    int cropStartX = 0;
    // The selected view, and the pane of the last press or right click (the pane commands'
    // pane).
    CChartObjectView* selected = nullptr;
    CChartArea* dragPane = nullptr;
    // The pips meter's anchors and the count between them.
    CChartArea* pipsPane = nullptr;
    FILETIME pipsTime1 = 0, pipsTime2 = 0;
    float pipsValue1 = 0, pipsValue2 = 0;
    int pipsCount = 0;
    // The drawing tool being placed: the command that chose it, the tool and its view (null:
    // none pending), its cursor resource and its key.
    uint32_t toolCommand = chartcmd::kDeselectTool;
    std::shared_ptr<CChartObject> pendingTool;
    std::unique_ptr<CChartObjectView> pendingView;
    int toolCursor = 0;
    uint16_t toolKey = 0;
    bool rightDown = false;
    int pressX = -1, pressY = -1;
    bool moved = false;
    std::vector<CChartObjectView*> hits;
    bool selectMenuShown = false;
    float previewValue = 0;
    bool dragPreview = false;
    bool axisClickPending = false;
    bool scaleClickPending = false;
    int footprintBar = -1, footprintLevel = -1;
    const CChartObjectView* tipView = nullptr;
    int tipBar = -1;
    int holdState = kHoldHidden;
    FILETIME holdStart = 0;
    uint64_t holdDuration = 0;
    int cursor = kCursorArrow;

    QTimer* timer = nullptr;  // child of the view

    sChartMouse();
    ~sChartMouse();
    sChartMouse(const sChartMouse&) = delete;
    sChartMouse& operator=(const sChartMouse&) = delete;
};

// |moving - anchor| in units of the last decimal digit, rounded up from 0.4444; 0 for more
// than 6 digits.
int PipsCount(float anchor, float moving, int digits);
// Bars scrolled by a wheel turn of `angleDelta` eighths of a degree: 6 a notch.
int WheelBars(int angleDelta);
// The scroll offset after a crop at visible bar `bar`: the bar becomes the right end, limited
// like every scroll offset by max(3, capacity - extra left bars - 10).
int CropOffset(int bar, int capacity, int extraLeftBars);

// The corner buttons of a chart of that size whose price strip is that wide: help, "shift to
// 0", the symbol box and the quotes-window link.
struct sCornerButtons {
    GdiRect help, zero, symbol, link;
};
sCornerButtons CornerButtons(int right, int bottom, int strip);

// Actions of the time scroll bar.
enum eScrollCode : int { kLineLeft, kLineRight, kPageLeft, kPageRight, kThumbTrack, kOtherCode };
// The offset a scroll-bar action asks for, before the view's limit.
int ScrollBarOffset(int code, int offset, int position, int page, int barCount);

} // namespace kh
