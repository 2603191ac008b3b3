// Built-in English texts of the quote windows: market watch, time and sales, portfolios and the
// traffic light.

#include "resources/quotewindows.h"
#include "resources/resource.h"
#include "resources/strings_internal.h"

namespace kh::res {

// Three of the resource ids here, IDR_TIME_SALES, IDR_PORTFOLIOS and IDR_TRAFFIC_LIGHT, go through
// both key makers: MenuText takes a position in the menu, DialogText takes IDC_LABEL plus a
// constant for a label or column title of the window. The two kinds of entry stay apart as long as
// the helpers give different keys for the same resource. The market watch has no window labels of
// that sort, just its menu and the title under IDS_MARKET_WATCH. The settings and property dialogs
// use DialogText with 0 for the title, a control id, or a label number.
const std::unordered_map<uint32_t, const char16_t*>& QuoteWindowStrings()
{
    // Menu positions have gaps where separators stand. In the portfolios menu 0 to 2 are followed
    // by 4 to 6 and 8 to 10, so 3 and 7 have no text; adding an item or a separator to a menu
    // means renumbering the entries after it. The portfolio columns take the eleven numbers from
    // kPfColumns + 0 (Ticker) to kPfColumns + 10 (Notes), so the other kPf constants have to lie
    // outside that range. If two entries came out with the same key, the map would keep one and
    // drop the other without any error. The blanks that end "Last: " and "Vol: " belong to the
    // texts.
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        {IDS_MARKET_WATCH, u"Market Watch"},
        // Market watch menu (406); separators count as positions
        {MenuText(IDR_MARKET_WATCH, 0), u"Open Chart"},
        {MenuText(IDR_MARKET_WATCH, 2), u"Hide or Show Caption"},
        {MenuText(IDR_MARKET_WATCH, 4), u"Change Symbol"},
        {MenuText(IDR_MARKET_WATCH, 5), u"Add Symbol To This Row"},
        {MenuText(IDR_MARKET_WATCH, 6), u"Add Symbol"},
        {MenuText(IDR_MARKET_WATCH, 7), u"Delete Symbol"},
        // Time and sales (451): menu and the window's labels
        {MenuText(IDR_TIME_SALES, 0), u"Open Chart"},
        {MenuText(IDR_TIME_SALES, 1), u"Hide or Show Caption"},
        {MenuText(IDR_TIME_SALES, 3), u"Change Symbol..."},
        {MenuText(IDR_TIME_SALES, 4), u"Settings..."},
        {DialogText(IDR_TIME_SALES, IDC_LABEL + kTsTime), u"Time"},
        {DialogText(IDR_TIME_SALES, IDC_LABEL + kTsLast), u"Last"},
        {DialogText(IDR_TIME_SALES, IDC_LABEL + kTsVolume), u"Volume"},
        {DialogText(IDR_TIME_SALES, IDC_LABEL + kTsNoSymbol), u"No Symbol"},
        {DialogText(IDR_TIME_SALES, IDC_LABEL + kTsLastLabel), u"Last: "},
        {DialogText(IDR_TIME_SALES, IDC_LABEL + kTsVolLabel), u"Vol: "},
        {DialogText(IDR_TIME_SALES, IDC_LABEL + kTsTitle), u"Time & Sales"},
        // Time & Sales Settings (452): the swatches' labels, then the numbers' labels
        {DialogText(IDD_TIME_SALES_SETTINGS, 0), u"Time & Sales Settings"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 0), u"Odd minutes"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 1), u"Even minutes"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 2), u"Buy"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 3), u"Sell"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 4), u"New High"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 5), u"New Low"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 6), u"Filter Volume"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 7), u"Max Rows"},
        {DialogText(IDD_TIME_SALES_SETTINGS, IDC_LABEL + 8), u"Wave Sound Files"},
        {DialogText(IDD_TIME_SALES_SETTINGS, 1587), u"Play Sound if Volume is above"},
        {DialogText(IDD_TIME_SALES_SETTINGS, 1047), u"Change"},
        // Portfolios (372): menu and the window's labels
        {MenuText(IDR_PORTFOLIOS, 0), u"Open Chart"},
        {MenuText(IDR_PORTFOLIOS, 1), u"Show Positions On Charts"},
        {MenuText(IDR_PORTFOLIOS, 2), u"Show Equity in Chart…"},
        {MenuText(IDR_PORTFOLIOS, 4), u"Add Position"},
        {MenuText(IDR_PORTFOLIOS, 5), u"Modify Position"},
        {MenuText(IDR_PORTFOLIOS, 6), u"Delete Position"},
        {MenuText(IDR_PORTFOLIOS, 8), u"Add New Portfolio"},
        {MenuText(IDR_PORTFOLIOS, 9), u"Modify Portfolio"},
        {MenuText(IDR_PORTFOLIOS, 10), u"Delete Portfolio"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 0), u"Ticker"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 1), u"Volume"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 2), u"Action"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 3), u"Entry Price"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 4), u"Last Price"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 5), u"Entry Time"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 6), u"Equity"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 7), u"P/L"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 8), u"P/L %"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 9), u"Yield (% years)"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfColumns + 10), u"Notes"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfCash), u"Cash:"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfTotal), u"Total:"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfBuy), u"Buy"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfSellShort), u"Sell/Short"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfSellShortOnly), u"Sell Short"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfCannotDelete), u"Cannot delete Last Portfolio"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfDeletingCaption), u"Potfolio Deleting"},
        {DialogText(IDR_PORTFOLIOS, IDC_LABEL + kPfEmpty), u"Empty Portfolio"},
        // Portfolio: Add/Modify Position (373)
        {DialogText(IDD_POSITION, 0), u"Portfolio: Add/Modify Position"},
        {DialogText(IDD_POSITION, 1023), u"Select >>>"},
        {DialogText(IDD_POSITION, IDC_LABEL + 0), u"Symbol:"},
        {DialogText(IDD_POSITION, IDC_LABEL + 1), u"Entry time:"},
        {DialogText(IDD_POSITION, IDC_LABEL + 2), u"Action:"},
        {DialogText(IDD_POSITION, IDC_LABEL + 3), u"Entry price:"},
        {DialogText(IDD_POSITION, IDC_LABEL + 4), u"Volume:"},
        {DialogText(IDD_POSITION, IDC_LABEL + 5), u"Comission:"},
        {DialogText(IDD_POSITION, IDC_LABEL + 6), u"Buy"},
        {DialogText(IDD_POSITION, IDC_LABEL + 7), u"Sell/Short sell"},
        // Traffic light (572): menu and the window's column titles
        {MenuText(IDR_TRAFFIC_LIGHT, 0), u"Settings…"},
        {MenuText(IDR_TRAFFIC_LIGHT, 1), u"Object's Properties…"},
        {MenuText(IDR_TRAFFIC_LIGHT, 2), u"Object's Colors…"},
        {MenuText(IDR_TRAFFIC_LIGHT, 3), u"Add Alert to Object…"},
        {MenuText(IDR_TRAFFIC_LIGHT, 4), u"Remove from Traffic Light"},
        {DialogText(IDR_TRAFFIC_LIGHT, IDC_LABEL + kTlAlias), u"Alias"},
        {DialogText(IDR_TRAFFIC_LIGHT, IDC_LABEL + kTlValue), u"Value"},
        {DialogText(IDR_TRAFFIC_LIGHT, IDC_LABEL + kTlChart), u"Chart"},
        // Traffic Light Object Properties (583): labels, then the alert list's column titles
        {DialogText(IDD_TLIGHT_OBJECT, 0), u"Traffic Light Object Properties"},
        {DialogText(IDD_TLIGHT_OBJECT, IDC_LABEL + 0), u"Alias:"},
        {DialogText(IDD_TLIGHT_OBJECT, IDC_LABEL + 1), u"Display value:"},
        {DialogText(IDD_TLIGHT_OBJECT, IDC_LABEL + 2), u"Data Series:"},
        {DialogText(IDD_TLIGHT_OBJECT, IDC_LABEL + 3), u"Available alerts:"},
        {DialogText(IDD_TLIGHT_OBJECT, IDC_LABEL + 4), u"Name"},
        {DialogText(IDD_TLIGHT_OBJECT, IDC_LABEL + 5), u"Condition"},
        {DialogText(IDD_TLIGHT_OBJECT, IDC_LABEL + 6), u"Mark"},
        {DialogText(IDD_TLIGHT_OBJECT, 1426), u"Properties…"},
        {DialogText(IDD_TLIGHT_OBJECT, 1593), u"Mark…"},
        // TLight Color (586)
        {DialogText(IDD_TLIGHT_COLOR, 0), u"TLight Color"},
        {DialogText(IDD_TLIGHT_COLOR, 1637), u"None"},
        {DialogText(IDD_TLIGHT_COLOR, 1638), u"Red"},
        {DialogText(IDD_TLIGHT_COLOR, 1639), u"Yellow"},
        {DialogText(IDD_TLIGHT_COLOR, 1640), u"Green"},
    };
    // The map is const, so a caller looks a key up with find or at, since operator[] does not
    // compile on it. A key with no entry, such as MenuText(IDR_PORTFOLIOS, 3), makes find return
    // end() and at throw, and the caller has to handle that. The pointers found refer to string
    // literals: they stay valid for the whole run, must not be freed, and end with a zero
    // char16_t. The map itself is destroyed at program exit, so destructors of other static
    // objects should not count on this reference.
    return table;
}

} // namespace kh::res
