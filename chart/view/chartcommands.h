#pragma once
// The pure rules behind a chart view's commands: the typed symbol, the zoom steps, the
// cross-hair modes and drawing tools of each command, the scroll offsets of "go to date" and
// crop, and the file names of exports. The commands themselves, with the chart style and
// timeframe each gives, are resources/chartcommandlist.h's.

#include <cstdint>
#include <optional>

#include <QString>

#include "resources/chartcommandlist.h"

namespace kh {
class CChartView;
class IChartObjectFactory;
}

namespace kh::chartcmd {

// The chart's commands are the entries of resources/chartcommandlist.inc, by the names
// resources/chartcommandlist.h declares; the "Select Object" menu's items are a range.
inline constexpr uint32_t kSelectItemFirst = 320;
inline constexpr uint32_t kSelectItemLast = 340;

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
// The file an export of `chart` offers: named after its series (each of an overlay chart's,
// joined by " + "), or empty when that cannot be a name.
QString ChartFileName(const CChartView& chart, const QString& extension);

} // namespace kh::chartcmd
