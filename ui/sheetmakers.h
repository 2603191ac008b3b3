#pragma once
// The property sheets of the chart-object kinds, one maker per kind id. A sheet registers itself
// in one line next to its own code, outside any function:
//
//     KH_OBJECT_SHEET(CBaseData::kTypeId, OpenDataSettings);
//     KH_TOOL_SHEET(1, OpenTrendSheet);
//
// Like the kinds (chart/model/kinds.h), the library holding such lines is declared with
// `kh_add_module(name KINDS ...)` so that its registrars are linked. The chart reaches the table
// through its dialogs (IChartDialogs::ObjectProperties); the chart model opens no widgets.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include <QString>

class QWidget;

namespace kh {

class CChartObject;
class CChartObjectView;

// What a sheet may ask of the application once it applied something; every member may be empty.
struct sSheetServices {
    // Every main series of the symbol (empty: all) and period (-10: all) is built again.
    std::function<void(const QString& symbol, int period)> recalc;
    // Every chart of that symbol repaints.
    std::function<void(const QString& symbol)> refreshSymbolCharts;
    // The help file at a context id.
    std::function<void(uint32_t context)> showHelp;
    // The editors' values under "Dialogs" (an advanced-options fold): 0 when none is stored.
    std::function<uint32_t(const QString& name)> readDialogValue;
    std::function<void(const QString& name, uint32_t value)> writeDialogValue;
};

struct sSheetRequest {
    CChartObject& object;
    // The view the sheet was opened from; null: none (the add-indicator dialog's preview).
    CChartObjectView* view = nullptr;
    // The sheet offers the choice of the object's source.
    bool canChooseSource = false;
    // The page the sheet opens at, as the kind numbers its pages.
    int startPage = 0;
    // The window the sheet is modal over; null: the active window.
    QWidget* parent = nullptr;
    sSheetServices services;
};

// Runs the kind's sheet modally; true when it ended with OK (the object changed).
using SheetMaker = bool (*)(const sSheetRequest& request);

class CSheetMakers {
public:
    // Indicators (with the main series and the fiber) and drawing tools number their kinds apart.
    enum Space { kObjects = 0, kTools = 1 };
    // False when the kind has a sheet already (the first registration stays).
    bool Add(Space space, uint32_t kind, SheetMaker maker);
    // Null when the kind has no sheet.
    SheetMaker Find(Space space, uint32_t kind) const;
    // The sheet of the request's object; false, with nothing shown, when its kind has none.
    bool Open(const sSheetRequest& request) const;

private:
    std::unordered_map<uint64_t, SheetMaker> m_makers;
};

// The sheets built into the program, filled by the registration lines before main() runs.
CSheetMakers& BuiltInSheets();

namespace sheets_detail {
bool Register(CSheetMakers::Space space, uint32_t kind, SheetMaker maker);
} // namespace sheets_detail

} // namespace kh

#define KH_SHEETS_CONCAT2(a, b) a##b
#define KH_SHEETS_CONCAT(a, b) KH_SHEETS_CONCAT2(a, b)
#define KH_OBJECT_SHEET(id, maker)                                                                                   \
    namespace {                                                                                                      \
    [[maybe_unused]] const bool KH_SHEETS_CONCAT(kh_sheet_registered_, __COUNTER__) =                                  \
        ::kh::sheets_detail::Register(::kh::CSheetMakers::kObjects, id, maker);                                      \
    }                                                                                                                \
    static_assert(true)
#define KH_TOOL_SHEET(id, maker)                                                                                     \
    namespace {                                                                                                      \
    [[maybe_unused]] const bool KH_SHEETS_CONCAT(kh_sheet_registered_, __COUNTER__) =                                  \
        ::kh::sheets_detail::Register(::kh::CSheetMakers::kTools, id, maker);                                        \
    }                                                                                                                \
    static_assert(true)
