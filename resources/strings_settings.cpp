// Built-in English texts of the "System Settings" sheet and the order-folder dialog.

#include "resources/resource.h"
#include "resources/strings_internal.h"

namespace kh::res {

// Control ids repeat from dialog to dialog and are told apart by the dialog id in the key. Item 1
// is "OK" both for IDD_SYSTEM_SETTINGS and for IDD_SETUP_IT, and IDC_LABEL + 0 is "Quote Server"
// on the connection page but "Trade via:" on the trading page. Label numbers start again at 0 for
// each dialog.
const std::unordered_map<uint32_t, const char16_t*>& SettingsStrings()
{
    // The text of item 1433 is a format string: its %d stands for one int, so a reworded text has
    // to keep exactly that placeholder, and the text needs formatting before it is shown. The two
    // blanks on either side of page titles such as "  Charts  " are part of the strings. The order
    // of the entries has no effect on lookup, which is why 1123 can follow 1129.
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        // The sheet
        {DialogText(IDD_SYSTEM_SETTINGS, 0), u"System Settings"},
        {DialogText(IDD_SYSTEM_SETTINGS, 1), u"OK"},
        {DialogText(IDD_SYSTEM_SETTINGS, 2), u"Cancel"},
        {DialogText(IDD_SYSTEM_SETTINGS, 9), u"Help"},
        // Connection (260)
        {DialogText(IDD_SYSTEM_CONNECTION, 0), u"  Connection  "},
        {DialogText(IDD_SYSTEM_CONNECTION, IDC_LABEL + 0), u"Quote Server"},
        {DialogText(IDD_SYSTEM_CONNECTION, IDC_LABEL + 1), u"Address:"},
        {DialogText(IDD_SYSTEM_CONNECTION, IDC_LABEL + 2), u"Port:"},
        {DialogText(IDD_SYSTEM_CONNECTION, IDC_LABEL + 3), u"Login:"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1115), u"Manual"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1116), u"Auto"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1121), u"Use Proxy Server"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1124), u"Address"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1126), u"Port"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1128), u"Socks4"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1129), u"Socks5"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1123), u"Save Password"},
        {DialogText(IDD_SYSTEM_CONNECTION, 1716), u"Show Toasts notifications"},
        // Charts (385)
        {DialogText(IDD_SYSTEM_CHART, 0), u"  Charts  "},
        {DialogText(IDD_SYSTEM_CHART, 1431), u"Magnet mouse pointer"},
        {DialogText(IDD_SYSTEM_CHART, 1287), u"Sync CrossHairs by Time"},
        {DialogText(IDD_SYSTEM_CHART, 1433), u"This computer has: %d processors"},
        {DialogText(IDD_SYSTEM_CHART, IDC_LABEL + 0), u"[0 - Max available]:"},
        {DialogText(IDD_SYSTEM_CHART, IDC_LABEL + 1), u"Maximum Bars in Charts:"},
        {DialogText(IDD_SYSTEM_CHART, 1651), u"Export charts to MetaStock"},
        {DialogText(IDD_SYSTEM_CHART, 1652), u"MS Folder:"},
        {DialogText(IDD_SYSTEM_CHART, 1539), u"Export Each Quote (another way it will export once 60 seconds)"},
        // LCD Keyboard (306)
        {DialogText(IDD_SYSTEM_LCD, 0), u"  LCD Keyboard  "},
        {DialogText(IDD_SYSTEM_LCD, IDC_LABEL + 0), u"Display Symbols:"},
        {DialogText(IDD_SYSTEM_LCD, 1326), u"3 lines"},
        {DialogText(IDD_SYSTEM_LCD, 1328), u"4 lines"},
        {DialogText(IDD_SYSTEM_LCD, 1380), u"Change"},
        // Trading (417)
        {DialogText(IDD_SYSTEM_TRADE, 0), u"  Trading  "},
        {DialogText(IDD_SYSTEM_TRADE, 1472), u"Enable Trading"},
        {DialogText(IDD_SYSTEM_TRADE, IDC_LABEL + 0), u"Trade via:"},
        {DialogText(IDD_SYSTEM_TRADE, IDC_LABEL + 1), u"SmartTrade"},
        {DialogText(IDD_SYSTEM_TRADE, 1048), u"Setup…"},
        // IT Invest Settings... (418)
        {DialogText(IDD_SETUP_IT, 0), u"IT Invest Settings..."},
        {DialogText(IDD_SETUP_IT, IDC_LABEL + 0), u"Folder to place orders:"},
        {DialogText(IDD_SETUP_IT, 1023), u"Select…"},
        {DialogText(IDD_SETUP_IT, 1), u"OK"},
        {DialogText(IDD_SETUP_IT, 2), u"Cancel"},
    };
    // The same object comes back on each call, so a caller may keep the reference while the
    // program runs, but cannot add or replace texts through it.
    return table;
}

} // namespace kh::res
