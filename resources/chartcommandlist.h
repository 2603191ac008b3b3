#pragma once
// The commands a chart takes, each one entry of resources/chartcommandlist.inc: its name here
// (`chartcmd::<name>`), its id, its text in the chart's menus, its button on the main window's
// chart toolbars, picture and key; a timeframe and a chart type also state what the chart
// becomes. The chart's menus, the main window's chart toolbars, the style and timeframe of each
// command are built from these entries; the chart's handler (chart/view/commandhandler.h) takes
// them by name.

#include <cstdint>
#include <optional>
#include <span>

#include <QString>

#include "resources/commandui.h"

namespace kh::chartcmd {

#define KH_CHART_COMMAND(name, number, ...) inline constexpr uint32_t name = number;
#define KH_TIMEFRAME(name, number, ...) inline constexpr uint32_t name = number;
#define KH_CHART_STYLE(name, number, ...) inline constexpr uint32_t name = number;
#include "resources/chartcommandlist.inc"
#undef KH_CHART_COMMAND
#undef KH_TIMEFRAME
#undef KH_CHART_STYLE

// Every chart command's entry, in the list's order.
std::span<const res::sCommand> Commands();
// How a chart command meets the user; null for another id.
const res::sCommandUi* Ui(uint32_t command);
// Its item's text in the chart's menus ("&" and the accelerator's name kept); empty for none.
QString MenuText(uint32_t command);

// The main series' style code of a chart-type command; nullopt for other commands. "Market
// Profile" gives candles (its warning is the caller's).
std::optional<int> StyleOfCommand(uint32_t command);

struct sTimeframe {
    int period = 0;
    int continuation = 0;
};
// The period (minutes) and continuation of a timeframe command; nullopt for other commands.
std::optional<sTimeframe> TimeframeOfCommand(uint32_t command);

} // namespace kh::chartcmd
