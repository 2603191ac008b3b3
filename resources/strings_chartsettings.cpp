// Built-in English texts of the chart dialogs and the data settings sheet.

#include "resources/chartdialogids.h"
#include "resources/resource.h"
#include "resources/strings_internal.h"

namespace kh::res {

// String() searches this table third, after BuiltIn() and FrameStrings(), and only when the
// language module has no text for the id, so an entry here is hidden by one with the same key in
// either of those. The key is the contract with the code that asks: it joins dialog number and
// control id, and the module is asked with that same number first. Changing a key therefore cuts
// the text off from both its callers and its translations, while rewording the English text on the
// right affects neither.
const std::unordered_map<uint32_t, const char16_t*>& ChartDialogStrings()
{
    // The same control id can carry different texts, as the dialog number in the upper half keeps
    // the keys apart: 1562 is "Gradient fill" on the Appearance page but "Use Gradient with
    // Secondary Color" in Chart's Settings. Texts equal in several dialogs, such as 1083 "Save as
    // Default", need an entry for each dialog, since no lookup falls back to another dialog's
    // text. For labels, the n of IDC_LABEL + n is part of the key too: add a new label under the
    // next free n, because renumbering the others would put texts beside the wrong controls.
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        {IDS_COLUMN_INDICATOR, u"Indicator"},
        {IDS_COLUMN_APPLIED_TO, u"Applied to:"},
        {IDS_COLUMN_PARAMS, u"Params"},
        // Parameters page (569)
        {DialogText(IDD_DATA_PARAMETERS, 0), u"  Parameters  "},
        {DialogText(IDD_DATA_PARAMETERS, 1515), u"Three Line Break Charts"},
        {DialogText(IDD_DATA_PARAMETERS, 1519), u"Renko Charts"},
        {DialogText(IDD_DATA_PARAMETERS, 1520), u"Point & Figure Charts"},
        {DialogText(IDD_DATA_PARAMETERS, 1522), u"Kagi"},
        {DialogText(IDD_DATA_PARAMETERS, 1512), u"Miscellaneous"},
        {DialogText(IDD_DATA_PARAMETERS, 1573), u"Number of Breaks"},
        {DialogText(IDD_DATA_PARAMETERS, 1188), u"Renko Size (Pips)"},
        {DialogText(IDD_DATA_PARAMETERS, 1190), u"Max Bars"},
        {DialogText(IDD_DATA_PARAMETERS, 1591), u"Box size (Pips)"},
        {DialogText(IDD_DATA_PARAMETERS, 1597), u"Reverse"},
        {DialogText(IDD_DATA_PARAMETERS, 1585), u"Break (Pips)"},
        {DialogText(IDD_DATA_PARAMETERS, 1112), u"Forex Display Mode:"},
        {DialogText(IDD_DATA_PARAMETERS, 1322), u"Inverted"},
        {DialogText(IDD_DATA_PARAMETERS, 1290), u"Hide session:"},
        {DialogText(IDD_DATA_PARAMETERS, 1464), u"From (GMT):"},
        {DialogText(IDD_DATA_PARAMETERS, 1466), u"To (GMT):"},
        {DialogText(IDD_DATA_PARAMETERS, 1083), u"Save as Default"},
        // Appearance page (568)
        {DialogText(IDD_DATA_APPEARANCE, 0), u"  Appearance  "},
        {DialogText(IDD_DATA_APPEARANCE, 1514), u"Colors"},
        {DialogText(IDD_DATA_APPEARANCE, 1518), u"Color Schema"},
        {DialogText(IDD_DATA_APPEARANCE, 1510), u"Price Line"},
        {DialogText(IDD_DATA_APPEARANCE, IDC_LABEL + 0), u"Up:"},
        {DialogText(IDD_DATA_APPEARANCE, IDC_LABEL + 1), u"Down:"},
        {DialogText(IDD_DATA_APPEARANCE, IDC_LABEL + 2), u"Shadow:"},
        {DialogText(IDD_DATA_APPEARANCE, IDC_LABEL + 3), u"Text color:"},
        {DialogText(IDD_DATA_APPEARANCE, 1484), u"Color:"},
        {DialogText(IDD_DATA_APPEARANCE, IDC_LABEL + 4), u"Delimiter Color"},
        {DialogText(IDD_DATA_APPEARANCE, 1296), u"Show"},
        {DialogText(IDD_DATA_APPEARANCE, 1562), u"Gradient fill"},
        {DialogText(IDD_DATA_APPEARANCE, 1610), u"BiColor"},
        {DialogText(IDD_DATA_APPEARANCE, 1537), u"Auto shadow color"},
        {DialogText(IDD_DATA_APPEARANCE, 1636), u"Show Sessions Delimiter"},
        {DialogText(IDD_DATA_APPEARANCE, 1712), u"Show High/Low"},
        {DialogText(IDD_DATA_APPEARANCE, 1278), u"Display % Change"},
        {DialogText(IDD_DATA_APPEARANCE, 1083), u"Save as Default"},
        // TickData page (604)
        {DialogText(IDD_DATA_TICKS, 0), u"  TickData  "},
        {DialogText(IDD_DATA_TICKS, 1648), u"FootPrint"},
        {DialogText(IDD_DATA_TICKS, IDC_LABEL + 0), u"Tick Size:"},
        {DialogText(IDD_DATA_TICKS, IDC_LABEL + 1), u"Type:"},
        {DialogText(IDD_DATA_TICKS, IDC_LABEL + 2), u"Filter Volume:"},
        {DialogText(IDD_DATA_TICKS, IDC_LABEL + 3), u"Bar's Width:"},
        {DialogText(IDD_DATA_TICKS, IDC_LABEL + 4), u"(0 - Automatic Width)"},
        {DialogText(IDD_DATA_TICKS, 1650), u"Show Composite Profile"},
        {DialogText(IDD_DATA_TICKS, 1538), u"Show Profile Values"},
        {DialogText(IDD_DATA_TICKS, 1083), u"Save as Default"},
        // Chart's Settings (248)
        {DialogText(IDD_CHART_SETTINGS, 0), u"Chart's Settings"},
        {DialogText(IDD_CHART_SETTINGS, 1508), u"Chart's appearance"},
        {DialogText(IDD_CHART_SETTINGS, 1509), u"Grid"},
        {DialogText(IDD_CHART_SETTINGS, 1510), u"Price Scale appearance"},
        {DialogText(IDD_CHART_SETTINGS, 1511), u"Time Scroller"},
        {DialogText(IDD_CHART_SETTINGS, 1512), u"Miscellaneous"},
        {DialogText(IDD_CHART_SETTINGS, IDC_LABEL + 0), u"Background color:"},
        {DialogText(IDD_CHART_SETTINGS, IDC_LABEL + 1), u"CrossHair color"},
        {DialogText(IDD_CHART_SETTINGS, IDC_LABEL + 2), u"text"},
        {DialogText(IDD_CHART_SETTINGS, IDC_LABEL + 3), u"Grid/Text color:"},
        {DialogText(IDD_CHART_SETTINGS, IDC_LABEL + 4), u"Color 1"},
        {DialogText(IDD_CHART_SETTINGS, IDC_LABEL + 5), u"Color2"},
        {DialogText(IDD_CHART_SETTINGS, IDC_LABEL + 6), u"Label:"},
        {DialogText(IDD_CHART_SETTINGS, 1562), u"Use Gradient with Secondary Color"},
        {DialogText(IDD_CHART_SETTINGS, 1713), u"Show 'Paper' as background"},
        {DialogText(IDD_CHART_SETTINGS, 1297), u"Show Grid"},
        {DialogText(IDD_CHART_SETTINGS, 1293), u"Gradient"},
        {DialogText(IDD_CHART_SETTINGS, 1255), u"None"},
        {DialogText(IDD_CHART_SETTINGS, 1256), u"Show on hold"},
        {DialogText(IDD_CHART_SETTINGS, 1258), u"Always"},
        {DialogText(IDD_CHART_SETTINGS, 1259), u"seconds"},
        {DialogText(IDD_CHART_SETTINGS, 1545), u"Disable VShift on mouse drag"},
        {DialogText(IDD_CHART_SETTINGS, 1), u"OK"},
        {DialogText(IDD_CHART_SETTINGS, 2), u"Cancel"},
        // Objects Manager (267)
        {DialogText(IDD_OBJECTS_MANAGER, 0), u"Objects Manager"},
        {DialogText(IDD_OBJECTS_MANAGER, 1), u"Close"},
        {DialogText(IDD_OBJECTS_MANAGER, 1067), u"Add…"},
        {DialogText(IDD_OBJECTS_MANAGER, 1426), u"Properties…"},
        {DialogText(IDD_OBJECTS_MANAGER, 1060), u"Hide/Show"},
        {DialogText(IDD_OBJECTS_MANAGER, 1385), u"Delete"},
        {DialogText(IDD_OBJECTS_MANAGER, 1427), u"Delete All"},
        {DialogText(IDD_OBJECTS_MANAGER, 1365), u"Help"},
        // Rename Chart's Area (269)
        {DialogText(IDD_RENAME_AREA, 0), u"Rename Chart's Area"},
        {DialogText(IDD_RENAME_AREA, IDC_LABEL + 0), u"Area's Name:"},
        {DialogText(IDD_RENAME_AREA, 1), u"OK"},
        {DialogText(IDD_RENAME_AREA, 2), u"Cancel"},
        // Choose data (258)
        {DialogText(IDD_CHOOSE_DATA, 0), u"Choose Data to Change symbol or Timeframe"},
        {DialogText(IDD_CHOOSE_DATA, 1), u"OK"},
        {DialogText(IDD_CHOOSE_DATA, 2), u"Cancel"},
        // KPaint Conditions (283)
        {DialogText(IDD_KPAINT_FIBERS, 0), u"KPaint Conditions"},
        {DialogText(IDD_KPAINT_FIBERS, 1), u"Close"},
        {DialogText(IDD_KPAINT_FIBERS, 1067), u"Add new..."},
        {DialogText(IDD_KPAINT_FIBERS, 1380), u"Modify..."},
        {DialogText(IDD_KPAINT_FIBERS, 1384), u"Remove"},
        // Scroll to a date (391)
        {DialogText(IDD_GO_TO_DATE, 0), u"Scroll Chart to Date/Time"},
        {DialogText(IDD_GO_TO_DATE, IDC_LABEL + 0), u"Scroll to:"},
        {DialogText(IDD_GO_TO_DATE, 1), u"OK"},
        {DialogText(IDD_GO_TO_DATE, 2), u"Cancel"},
        // Link price scale (377)
        {DialogText(IDD_LINK_PRICE_SCALE, 0), u"Link PriceScale to…"},
        {DialogText(IDD_LINK_PRICE_SCALE, 1), u"OK"},
        {DialogText(IDD_LINK_PRICE_SCALE, 2), u"Cancel"},
        {DialogText(IDD_LINK_PRICE_SCALE, 1084), u"Help"},
    };
    // The texts leave here unprocessed. The "&" in "Point & Figure Charts" is a plain character,
    // yet Qt buttons and group boxes read a single "&" as a shortcut mark, so it has to be doubled
    // for them. The "%" in "Display % Change" is literal as well, so that text must not serve as a
    // printf format. The two blanks on each side of the "Parameters", "Appearance" and "TickData"
    // captions are kept, and "…" is one UTF-16 unit, not the three dots of "Add new...", which
    // matters when texts are compared.
    return table;
}

} // namespace kh::res
