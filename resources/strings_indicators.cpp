// Built-in English texts of the add-indicator dialog.

#include "resources/indicatorstrings.h"
#include "resources/strings_internal.h"

namespace kh::res {

// Each IDS_ entry is keyed by its plain id, while the dialog's own texts are keyed by DialogText
// from the dialog id and an item number. Item 0 is the dialog's title, and IDC_LABEL + n numbers
// its labels from 0.
const std::unordered_map<uint32_t, const char16_t*>& IndicatorStrings()
{
    // Built on the first call and shared by later ones. The blank that opens " Recent/Useful" is
    // part of the text, and trimming it would change its place in a plain character sort.
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        {IDS_BRANCH_TREND, u"Trend Following"},
        {IDS_BRANCH_OSCILLATORS, u"Oscillators"},
        {IDS_BRANCH_GENERAL, u"General"},
        {IDS_BRANCH_PATTERNS, u"Patterns"},
        {IDS_BRANCH_NAMED, u"Named"},
        {IDS_BRANCH_BRISKO, u"Brisko Indicators"},
        {IDS_BRANCH_BW, u"Bill Williams Profitunity"},
        {IDS_BRANCH_PIT, u"Data from PIT"},
        {IDS_BRANCH_ELLIOTT, u"Elliott Wave"},
        {IDS_BRANCH_RECENT, u" Recent/Useful"},
        {IDS_COLUMN_NAME, u"Name"},
        {IDS_COLUMN_PARAMS, u"Params"},
        {IDS_COLUMN_SYMBOL_TF, u"Symbol, TF"},
        // Add Indicator (239)
        {DialogText(IDD_ADD_INDICATOR, 0), u"Add Indicator"},
        {DialogText(IDD_ADD_INDICATOR, 1253), u"Available Indicators"},
        {DialogText(IDD_ADD_INDICATOR, 1036), u"Change Indicator's Settings..."},
        {DialogText(IDD_ADD_INDICATOR, IDC_LABEL + 0), u"Apply to Indicator:"},
        {DialogText(IDD_ADD_INDICATOR, IDC_LABEL + 1), u"Apply to Data Series:"},
        {DialogText(IDD_ADD_INDICATOR, IDC_LABEL + 2), u"Place to Chart's Area:"},
        {DialogText(IDD_ADD_INDICATOR, IDC_LABEL + 3), u"Place to Chart:"},
        {DialogText(IDD_ADD_INDICATOR, 1), u"Add"},
        {DialogText(IDD_ADD_INDICATOR, 2), u"Close"},
        {DialogText(IDD_ADD_INDICATOR, 1084), u"Help"},
    };
    // Callers get a reference to the one table, not a copy.
    return table;
}

} // namespace kh::res
