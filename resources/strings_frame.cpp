// Built-in English texts of the main window's dialogs.

#include "resources/resource.h"
#include "resources/strings_internal.h"

namespace kh::res {

// Searched second by String(), after BuiltIn(), whose dialogs are different ones, so neither table
// hides the other's texts. A new dialog's texts may go into any of the tables, but the same key in
// both would be answered from BuiltIn() alone.
const std::unordered_map<uint32_t, const char16_t*>& FrameStrings()
{
    // Control ids 1 and 2 are usually OK and Cancel, but the text belongs to the dialog: 1 is
    // "Replace" in Replace Tickers and "Close" in Message Center. That dialog's two "Select >>>"
    // buttons need an entry each, as their keys differ: 587 * 65536 + 1071 = 38470703 and 587 *
    // 65536 + 1079 = 38470711. Leaving one out would give that button a null text.
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        // Drag Symbol to Chart (366)
        {DialogText(IDD_DRAG_TO_CHART, 0), u"Drag Symbol to Chart"},
        {DialogText(IDD_DRAG_TO_CHART, 1036), u"Change current symbol on chart"},
        {DialogText(IDD_DRAG_TO_CHART, 1392), u"Overlay symbol to this chart"},
        {DialogText(IDD_DRAG_TO_CHART, 1), u"OK"},
        {DialogText(IDD_DRAG_TO_CHART, 2), u"Cancel"},
        // Choose Symbol and Timeframe (233)
        {DialogText(IDD_OPEN_CHART, 0), u"Choose Symbol and Timeframe"},
        {DialogText(IDD_OPEN_CHART, 1607), u"Symbol"},
        {DialogText(IDD_OPEN_CHART, 1609), u"TimeFrame"},
        {DialogText(IDD_OPEN_CHART, 1608), u"Template"},
        {DialogText(IDD_OPEN_CHART, 1023), u"Select >>>"},
        {DialogText(IDD_OPEN_CHART, 1024), u"Intraday"},
        {DialogText(IDD_OPEN_CHART, 1032), u"min"},
        {DialogText(IDD_OPEN_CHART, 1025), u"Daily"},
        {DialogText(IDD_OPEN_CHART, 1026), u"Weekly"},
        {DialogText(IDD_OPEN_CHART, 1027), u"Monthly"},
        {DialogText(IDD_OPEN_CHART, 1028), u"Quarterly"},
        {DialogText(IDD_OPEN_CHART, 1029), u"Yearly"},
        {DialogText(IDD_OPEN_CHART, 1623), u"Futures Continuation"},
        {DialogText(IDD_OPEN_CHART, 1622), u"None"},
        {DialogText(IDD_OPEN_CHART, 1619), u"Simple"},
        {DialogText(IDD_OPEN_CHART, 1620), u"Adjusted"},
        {DialogText(IDD_OPEN_CHART, 1646), u"Active"},
        {DialogText(IDD_OPEN_CHART, 1647), u"Adjusted Active"},
        {DialogText(IDD_OPEN_CHART, 1043), u"Use this template as default for all new charts"},
        {DialogText(IDD_OPEN_CHART, 1041), u"…"},
        {DialogText(IDD_OPEN_CHART, 1), u"OK"},
        {DialogText(IDD_OPEN_CHART, 2), u"Cancel"},
        // Select Symbol (255)
        {DialogText(IDD_SELECT_SYMBOL, 0), u"Select Symbol"},
        {DialogText(IDD_SELECT_SYMBOL, IDC_LABEL + 0), u"Search:"},
        {DialogText(IDD_SELECT_SYMBOL, IDC_LABEL + 1), u"Total:"},
        {DialogText(IDD_SELECT_SYMBOL, 1), u"OK"},
        {DialogText(IDD_SELECT_SYMBOL, 2), u"Cancel"},
        // Replace Tickers (587)
        {DialogText(IDD_REPLACE, 0), u"Replace Tickers"},
        {DialogText(IDD_REPLACE, IDC_LABEL + 0), u"Find Ticker:"},
        {DialogText(IDD_REPLACE, IDC_LABEL + 1), u"Change to Ticker:"},
        {DialogText(IDD_REPLACE, 1071), u"Select >>>"},
        {DialogText(IDD_REPLACE, 1079), u"Select >>>"},
        {DialogText(IDD_REPLACE, 1), u"Replace"},
        {DialogText(IDD_REPLACE, 2), u"Cancel"},
        // Choose Ticker (254)
        {DialogText(IDD_RATE_ADD_SYMBOL, 0), u"Choose Ticker"},
        {DialogText(IDD_RATE_ADD_SYMBOL, 1631), u"Ticker"},
        {DialogText(IDD_RATE_ADD_SYMBOL, 1632), u"Place to Group"},
        {DialogText(IDD_RATE_ADD_SYMBOL, 1023), u"Select >>>"},
        {DialogText(IDD_RATE_ADD_SYMBOL, IDC_LABEL + 0),
         u"Enter the Ticker or select it from the list\nThen enter the group's name to place this Ticker"},
        {DialogText(IDD_RATE_ADD_SYMBOL, 1), u"OK"},
        {DialogText(IDD_RATE_ADD_SYMBOL, 2), u"Cancel"},
        // About (101)
        {DialogText(IDD_ABOUT, 0), u"About"},
        {DialogText(IDD_ABOUT, 1393), u"www.kavel.example"},
        {DialogText(IDD_ABOUT, 1394), u"Support forum"},
        {DialogText(IDD_ABOUT, 1424), u"Russian Support forum"},
        {DialogText(IDD_ABOUT, 1430), u"Number of Processors: %d"},
        {DialogText(IDD_ABOUT, 1), u"OK"},
        // Message Center (430)
        {DialogText(IDD_MESSAGES, 0), u"Message Center"},
        {DialogText(IDD_MESSAGES, 1050), u"< Previous"},
        {DialogText(IDD_MESSAGES, 1059), u"Next >"},
        {DialogText(IDD_MESSAGES, 1), u"Close"},
    };
    // Returned by reference, so a lookup copies no table, and the const keeps callers from
    // changing what other threads may be reading. "Number of Processors: %d" still holds its
    // placeholder, and the hint of Choose Ticker holds a real line break, so its label must have
    // room for two lines.
    return table;
}

} // namespace kh::res
