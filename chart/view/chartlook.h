#pragma once
// The appearance and display aids of a chart, as its view hands them out.

#include <cstdint>

#include <QString>

class QWidget;

namespace kh {

using COLORREF = uint32_t;

// How a chart looks and which of its display aids are on: the chart settings dialog, the chart
// record and the display commands change these. After changing the background, the label or
// the scroll-bar mode, call the view's LookChanged(); after the rest, its update().
struct sChartLook {
    enum eScrollBarMode { kScrollBarNone = 0, kScrollBarAlways = 1, kScrollBarOnHold = 2 };
    enum eCrossMode { kCrossNone = 0, kCrossMarkers = 1, kCrossMarkersOnly = 2, kCrossOnly = 3, kCrossVertical = 4 };

    COLORREF background = 0xFCFCFC;
    COLORREF secondary = 0xEBEFEF;  // the gradient's second colour
    bool gradient = false;
    bool paper = false;              // the host's paper texture instead of the background
    QString label;                   // drawn at the top left; at most 255 characters
    COLORREF labelColour = 0xB4B4B4;
    bool captionShown = true;        // the frame's caption bar
    int crossMode = kCrossNone;      // eCrossMode
    COLORREF crossColour = 0xDCDCDC;
    COLORREF crossTextColour = 0x000000;
    int scrollBarMode = kScrollBarNone;  // eScrollBarMode
    uint32_t scrollBarDelay = 4;     // seconds before "Show on hold" shows the bar
    bool vshiftOff = false;          // a pan leaves the price scale where it is
    bool indicatorsInfo = false;
    bool digitalZoom = false;
    bool pipsMeter = false;
    bool toolsShown = true;
    bool pictureMode = false;        // drawn for a picture file: "Created with Kavel", no buttons
};

// The frame's title bar follows the chart's caption flag (captionShown); position and size are
// kept.
void ApplyCaption(QWidget& frame, bool shown);

} // namespace kh
