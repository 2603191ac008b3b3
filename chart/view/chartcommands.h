#pragma once
// The command ids a chart view handles and the pure rules behind its commands: the typed
// symbol, the zoom steps, the chart styles, timeframes, cross-hair modes and drawing tools of
// each command, the scroll offsets of "go to date" and crop, and the file names of exports.

#include <cstdint>
#include <optional>

#include <QString>

namespace kh {
class IChartObjectFactory;
}

namespace kh::chartcmd {

enum : uint32_t {
    kDeleteKey = 102,
    kEscape = 103,
    kSelectItemFirst = 320,
    kSelectItemLast = 340,
    kSymbolTyped = 32778,
    kAddStudy = 32798,
    kDigitalZoom = 32800,
    kChartSettings = 32803,
    kOverlay = 32804,
    kDelete = 32814,
    kProperties = 32815,
    kChangeSymbolPeriod = 32828,
    kBringToBack = 32833,
    kBringToTop = 32834,
    kDeselectTool = 32839,
    kHideObject = 32842,
    kObjectsManager = 32844,
    kRenameArea = 32846,
    kShiftBack = 32847,
    kShiftForward = 32848,
    kApplyTemplate = 32863,
    kSaveTemplate = 32864,
    kKPaintStrategies = 32865,
    kCrossNone = 32867,
    kCrossMarkers = 32868,
    kCrossMarkersOnly = 32869,
    kCrop = 32880,
    kPipsMeter = 32881,
    kZoomIn = 32882,
    kZoomOut = 32883,
    kCrossOnly = 32886,
    kSavePicture = 32893,
    kAutoScale = 32896,
    kLogScale = 32897,
    kLinkScale = 32911,
    kUnlinkScale = 32913,
    kGoToDate = 32919,
    kMakeFloat = 32925,
    kCrossVertical = 32927,
    kReplicate = 32934,
    kApplyKPaint = 32936,
    kToggleTools = 32941,
    kSetAlert = 32957,
    kMakeClone = 32979,
    kToggleCaption = 32980,
    kUnlinkWindow = 32983,
    kIndicatorsInfo = 33011,
    kObjectColors = 33014,
    kTrafficLight = 33028,
    kMarketProfile = 33044,
    kPlacePendingTool = 33053,
    kSaveText = 33070,
};

// Menus of the chart: the chart menu, the object menu; the string a floating chart shows for
// "Make Float".
inline constexpr uint32_t kChartMenu = 247;
inline constexpr uint32_t kObjectMenu = 256;
inline constexpr uint32_t kMakeNonFloatString = 185;

// A symbol and period typed into the chart's corner box: "SYMBOL", "SYMBOL,PERIOD" or ",PERIOD".
// Empty symbol and period 0 mean "keep".
struct sTypedSymbol {
    QString symbol;
    int period = 0;
    // False when the period is neither a letter nor a whole number of minutes up to the limit.
    bool valid = true;
};
inline constexpr int kMaxTypedMinutes = 100000000;
sTypedSymbol ParseTypedSymbol(const QString& text);

// The bar widths of "Zoom in" and "Zoom out" from the current width.
double ZoomInWidth(double width);
double ZoomOutWidth(double width);

// The chart style code of a style command; nullopt for other commands. "Market Profile" gives
// candles (its warning is the caller's).
std::optional<int> StyleOfCommand(uint32_t command);

struct sTimeframe {
    int period = 0;
    int continuation = 0;
};
std::optional<sTimeframe> TimeframeOfCommand(uint32_t command);

// Cross-hair mode 0-4 of a command, and back.
std::optional<int> CrossModeOfCommand(uint32_t command);
uint32_t CommandOfCrossMode(int mode);

// A drawing-tool command: its tool kind (0 for "Deselect tool") and its cursor resource (0: the
// arrow), as the factory's tool kinds state them. Nullopt for commands that choose no tool.
struct sToolChoice {
    uint32_t kind = 0;
    int cursor = 0;
};
std::optional<sToolChoice> ToolOfCommand(const IChartObjectFactory& factory, uint32_t command);

// The scroll offset "go to date" asks for: bar `index` of `count` bars (0 when not found) with
// `capacity` bars on screen. Nullopt: the chart goes to its right end.
std::optional<int> GoToOffset(int index, int count, int capacity);
// The scroll offset a crop at bar `index` asks for.
int CropOffset(int index, int capacity);

// A file name made of a series name for the exports, or empty when the name cannot be one:
// path separators, NUL and control characters become '_', and "." and ".." are refused, so the
// file stays in the folder it is written to.
QString ExportFileName(const QString& seriesName, const QString& extension);

} // namespace kh::chartcmd
