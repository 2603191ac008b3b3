// Built-in English texts of the indicator sheets and editors.

#include "resources/sheetstrings.h"
#include "resources/strings_internal.h"

namespace kh::res {

// A text is found by the pair of dialog and item, so the same item number means different things
// on different pages. IDC_LABEL + 0 is "Width:" under IDD_SHEET_COMMON, "Level" on the levels
// page, "Value" in Level Settings, "Length:" under 476 and "Width" under 475. The table does no
// fallback of its own: a page that wants a shared text has to be looked up under IDD_SHEET_COMMON.
const std::unordered_map<uint32_t, const char16_t*>& SheetStrings()
{
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        {IDS_INVALID_PARAMETERS, u"Invalid parameters"},
        {IDS_LENGTH_RANGE, u"Length must be between 1 and 1000"},
        {IDS_WIDTH_RANGE, u"Width must be between 1 and 100"},
        {IDS_LEVEL_RANGE, u"Level's value must be in [0..100] range"},
        {IDS_HOUR_RANGE, u"Must be in range [0..23]"},
        {IDS_PARAMS_NOT_USABLE, u"The indicator cannot be calculated with these values; they were not applied."},
        {192, u"Percent"},
        {193, u"Value"},
        {194, u"Simple"},
        {195, u"Exponent"},
        {196, u"Smoothed"},
        {197, u"Weighted"},
        {198, u"Least Square"},
        {199, u"Solid"},
        {200, u"Dash"},
        {201, u"Dot"},
        {202, u"DashDot"},
        {203, u"DashDotDot"},
        {205, u"Invisible"},
        // Shared by every page and editor
        {DialogText(IDD_SHEET_COMMON, 1), u"OK"},
        {DialogText(IDD_SHEET_COMMON, 2), u"Cancel"},
        {DialogText(IDD_SHEET_COMMON, 1083), u"Save as Default"},
        {DialogText(IDD_SHEET_COMMON, 1084), u"Help"},
        {DialogText(IDD_SHEET_COMMON, 1094), u"Show advanced options"},
        {DialogText(IDD_SHEET_COMMON, 1513), u"Apply to"},
        {DialogText(IDD_SHEET_COMMON, 1264), u"Data Series:"},
        {DialogText(IDD_SHEET_COMMON, 1550), u"Show"},
        {DialogText(IDD_SHEET_COMMON, 1560), u"Text color:"},
        {DialogText(IDD_SHEET_COMMON, 1165), u"Show"},
        {DialogText(IDD_SHEET_COMMON, 1166), u"Show"},
        {DialogText(IDD_SHEET_COMMON, 1111), u"Show"},
        {DialogText(IDD_SHEET_COMMON, IDC_LABEL + 0), u"Width:"},
        {DialogText(IDD_SHEET_COMMON, IDC_LABEL + 1), u"Style:"},
        {DialogText(IDD_SHEET_COMMON, IDC_LABEL + 2), u"Color:"},
        {DialogText(IDD_SHEET_COMMON, IDC_LABEL + 3), u"Marker"},
        {DialogText(IDD_SHEET_COMMON, IDC_LABEL + 4), u"Text color:"},
        {DialogText(IDD_SHEET_COMMON, IDC_LABEL + 5), u"Line 1"},
        {DialogText(IDD_SHEET_COMMON, IDC_LABEL + 6), u"Line 2"},
        {DialogText(IDD_SHEET_COMMON, 1107), u"Text color:"},
        {DialogText(IDD_SHEET_COMMON, 1168), u"Text color:"},
        // Alerts page (472)
        {DialogText(IDD_ALERTS_INDICATOR, 0), u"  Alerts  "},
        // Levels page (480)
        {DialogText(IDD_LEVELS_INDICATOR, 0), u"  Levels  "},
        {DialogText(IDD_LEVELS_INDICATOR, 1067), u"Add\u2026"},
        {DialogText(IDD_LEVELS_INDICATOR, 1380), u"Modify\u2026"},
        {DialogText(IDD_LEVELS_INDICATOR, 1385), u"Delete"},
        {DialogText(IDD_LEVELS_INDICATOR, IDC_LABEL + 0), u"Level"},
        {DialogText(IDD_LEVELS_INDICATOR, IDC_LABEL + 1), u"Style"},
        // Level Settings (483)
        {DialogText(IDD_LEVEL_SETTINGS, 0), u"Level Settings"},
        {DialogText(IDD_LEVEL_SETTINGS, IDC_LABEL + 0), u"Value"},
        {DialogText(IDD_LEVEL_SETTINGS, IDC_LABEL + 1), u"Width"},
        {DialogText(IDD_LEVEL_SETTINGS, IDC_LABEL + 2), u"Style"},
        {DialogText(IDD_LEVEL_SETTINGS, IDC_LABEL + 3), u"Color"},
        {DialogText(IDD_LEVEL_SETTINGS, IDC_LABEL + 4), u"Marker"},
        {DialogText(IDD_LEVEL_SETTINGS, IDC_LABEL + 5), u"Text Color"},
        {DialogText(IDD_LEVEL_SETTINGS, 1550), u"Show"},
        {DialogText(IDD_LEVEL_SETTINGS, 1), u"OK"},
        {DialogText(IDD_LEVEL_SETTINGS, 2), u"Cancel"},
        // Moving Average: parameters (476) and appearance (475)
        {DialogText(476, 0), u"  Parameters  "},
        {DialogText(476, 1513), u"Apply to"},
        {DialogText(476, IDC_LABEL + 0), u"Length:"},
        {DialogText(476, IDC_LABEL + 1), u"Shift X:"},
        {DialogText(476, IDC_LABEL + 2), u"Shift Y:"},
        {DialogText(476, IDC_LABEL + 3), u"Type:"},
        {DialogText(476, 1264), u"Data Series:"},
        {DialogText(476, 1083), u"Save as Default"},
        {DialogText(475, 0), u"  Appearance  "},
        {DialogText(475, IDC_LABEL + 0), u"Width"},
        {DialogText(475, IDC_LABEL + 1), u"Style"},
        {DialogText(475, IDC_LABEL + 2), u"Color"},
        {DialogText(475, IDC_LABEL + 3), u"Marker"},
        {DialogText(475, 1560), u"Text color"},
        {DialogText(475, 1550), u"Show"},
        {DialogText(475, 1083), u"Save as Default"},
    };
    // Some texts are stored twice on purpose of the key, not by mistake of the map: "Save as
    // Default" stands under IDD_SHEET_COMMON, 476 and 475 as item 1083. Changing one of them
    // leaves the other two as they were, so a new wording has to be entered at each key.
    return table;
}

} // namespace kh::res
