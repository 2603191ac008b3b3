// The chart's command entries (resources/chartcommandlist.inc) and the tables built from them.

#include "resources/chartcommandlist.h"

#include <algorithm>

namespace kh::chartcmd {

namespace {

using namespace res;
using enum eGroup;

// A chart command is grey without an active chart, which takes it.
#define KH_CHART_UI(...) {__VA_ARGS__ __VA_OPT__(, ) .enable = eEnable::WithChart, .target = eTarget::ActiveChart}

// The number argument goes unused here because the header's pass over the same list already made
// name a constant with that value. A chart style with barOrder 0 gets the toolbar place {None, 0}
// and so has no button; any other barOrder puts its button in ChartTypes at that order.
constexpr sCommand kCommands[] = {
#define KH_CHART_COMMAND(name, number, ...) {name, KH_CHART_UI(__VA_ARGS__)},
#define KH_TIMEFRAME(name, number, period, continuation, order, text, picture)                                        \
    {name, KH_CHART_UI(.menu = {TimeframeMenu, order}, .menuText = text, .toolbar = {Timeframes, order}, .icon = picture)},
#define KH_CHART_STYLE(name, number, style, menuOrder, barOrder, text, picture)                                       \
    {name, KH_CHART_UI(.menu = {ChartTypeMenu, menuOrder}, .menuText = text,                                          \
                       .toolbar = {barOrder ? ChartTypes : None, barOrder}, .icon = picture)},
#include "resources/chartcommandlist.inc"
#undef KH_CHART_COMMAND
#undef KH_TIMEFRAME
#undef KH_CHART_STYLE
};

struct sTimeframeOf {
    uint32_t command;
    sTimeframe frame;
};
// The list is read again with the other two macros expanding to nothing, so rows come from the
// timeframe entries alone. A new kind of macro in the list needs a definition in every pass, here
// and in the header.
constexpr sTimeframeOf kTimeframes[] = {
#define KH_CHART_COMMAND(...)
#define KH_TIMEFRAME(name, number, period, continuation, ...) {name, {period, continuation}},
#define KH_CHART_STYLE(...)
#include "resources/chartcommandlist.inc"
#undef KH_CHART_COMMAND
#undef KH_TIMEFRAME
#undef KH_CHART_STYLE
};

struct sStyleOf {
    uint32_t command;
    int style;
};
constexpr sStyleOf kStyles[] = {
#define KH_CHART_COMMAND(...)
#define KH_TIMEFRAME(...)
#define KH_CHART_STYLE(name, number, style, ...) {name, style},
#include "resources/chartcommandlist.inc"
#undef KH_CHART_COMMAND
#undef KH_TIMEFRAME
#undef KH_CHART_STYLE
};

#undef KH_CHART_UI

} // namespace

std::span<const sCommand> Commands() { return kCommands; }

const sCommandUi* Ui(uint32_t command)
{
    // The result points into the constexpr table, so it stays valid for the whole run and a caller
    // may keep it.
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands), [command](const sCommand& c) { return c.id == command; });
    return it != std::end(kCommands) ? &it->ui : nullptr;
}

QString MenuText(uint32_t command)
{
    const sCommandUi* ui = Ui(command);
    // An unknown id and an entry without menu text both end as a null QString, so the result does
    // not tell them apart.
    return ui && ui->menuText ? QString::fromUtf16(ui->menuText) : QString();
}

std::optional<int> StyleOfCommand(uint32_t command)
{
    for (const sStyleOf& s : kStyles)
        if (s.command == command)
            return s.style;
    return std::nullopt;
}

std::optional<sTimeframe> TimeframeOfCommand(uint32_t command)
{
    for (const sTimeframeOf& t : kTimeframes)
        if (t.command == command)
            return t.frame;
    return std::nullopt;
}

} // namespace kh::chartcmd
