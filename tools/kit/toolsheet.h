#pragma once
// The property sheet of a drawing tool: Parameters, Appearance and Alerts, on the indicators'
// sheet kit (control tables binding controls to block fields, the shared Alerts page). Each
// page works on a copy of its block; a kind adds the controls a table cannot hold (time
// pickers, comment, font) through `extend`, which loads them now and stores them on Apply.
//
// Parameters Apply: the table and the kind's controls into the copy, the tool takes it, every
// chart is calculated again. Appearance Apply: the copy to the view, the charts repaint.
// "Save as Default" (where the page has one): Apply, then the block is stored under the kind's
// default name, exactly its size. Cancel changes nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <QStringList>
#include <span>
#include <vector>

#include "chart/model/chartobject.h"
#include "indicators/sheetkit/controls.h"
#include "platform/filetime.h"
#include "resources/resource.h"
#include "tools/kit/kittool.h"
#include "tools/kit/logfont.h"
#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

class QComboBox;
class QDateTimeEdit;
class QGridLayout;

namespace kh {

class CChartObjectView;
class CFiboLevelsPage;
class CKitTool;
class CToolSheet;

class CToolBlockPage final : public CPropertyPage {
    Q_OBJECT
public:
    CToolBlockPage(CToolSheet& sheet, eBlock block, uint32_t dialog, std::vector<sControl> rows, bool saveAsDefault);

    bool Validate() override;
    void Apply() override;
    void SaveAsDefault();
    std::span<uint8_t> Block() { return m_block; }
    CControlTable& Table() const { return *m_table; }
    QGridLayout* Grid() const { return m_grid; }
    uint32_t Dialog() const { return m_dialog; }
    // The kind's own controls: `store` writes them into the copy before it is applied.
    void OnStore(std::function<void(std::span<uint8_t>)> store) { m_store = std::move(store); }

private:
    CToolSheet& m_sheet;
    eBlock m_which;
    uint32_t m_dialog;
    std::vector<uint8_t> m_block;
    std::vector<sControl> m_rows;
    QGridLayout* m_grid;
    CControlTable* m_table;
    std::function<void(std::span<uint8_t>)> m_store;
};

struct sToolSheetDesign {
    uint32_t paramDialog = 0;
    // Rows made when the sheet opens (a price edit shows the tool's digits).
    std::vector<sControl> (*params)(const CKitTool& tool) = nullptr;
    uint32_t appearanceDialog = 0;
    std::vector<sControl> (*appearance)(const CKitTool& tool) = nullptr;
    // Adds the kind's own controls to the pages.
    void (*extend)(CToolSheet& sheet) = nullptr;
    // Kinds with a level list: the "  Fibo Levels  " page after Appearance, "Save as Default"
    // storing the list under this key.
    const char16_t* levelsKey = nullptr;
    bool alerts = true;
    // "Save as Default" on the Parameters page too.
    bool paramSaveAsDefault = false;
    // Adds the kind's own pages after the Alerts page.
    void (*pages)(CToolSheet& sheet) = nullptr;
};

class CToolSheet final : public CPropertySheet {
    Q_OBJECT
public:
    CToolSheet(const sSheetRequest& request, CKitTool& tool, const sToolSheetDesign& design);

    CKitTool& Tool() const { return m_tool; }
    const sSheetRequest& Request() const { return m_request; }
    // The view the sheet edits: the one it was opened for, else the tool's current one.
    CChartObjectView* View() const;
    CToolBlockPage* Parameters() const { return m_params; }
    CToolBlockPage* Appearance() const { return m_appearance; }
    CPropertyPage* Alerts() const { return m_alerts; }
    CFiboLevelsPage* Levels() const { return m_levels; }

private:
    sSheetRequest m_request;
    CKitTool& m_tool;
    CToolBlockPage* m_params;
    CToolBlockPage* m_appearance;
    CPropertyPage* m_alerts;
    CFiboLevelsPage* m_levels = nullptr;
};

// One anchor's own controls on a Parameters page: its time picker, its "Attach:" combo ("No",
// "High", "Low"; 0: none) and the price edit the combo enables while it shows "No".
struct sAnchorControls {
    int picker = 0;
    int combo = 0;
    int price = 0;
    size_t timeOffset = 0;  // of the anchor's FILETIME in the parameter block
    // The rows' labels in the page's dialog; 0: IDC_LABEL + 1 ("Time:") and IDC_LABEL + 3.
    uint32_t timeLabel = 0, attachLabel = 0;
};
// Adds them below the table's rows; Apply writes the picked times (local time to UTC) into the
// block and each combo through `setAttach` (anchor number from 1, "No" as -1). `attach` gives
// the anchor's stored code.
void AddAnchorRows(CToolBlockPage* page, std::span<const sAnchorControls> anchors, std::function<int(int)> attach,
                   std::function<void(int, int)> setAttach);

// The price of a tool's anchor or line: a price past CKitTool's bound (which the tool would keep
// at the bound) is refused with the range, so what the sheet takes is what the tool keeps.
constexpr sControl ToolPrice(int id, size_t offset, int decimals)
{
    return {.kind = eCtl::Float, .id = id, .offset = int(offset), .label = res::IDC_LABEL + 0, .decimals = decimals,
            .lo = -CKitTool::kMaxPrice, .hi = CKitTool::kMaxPrice, .refuseOutside = true};
}

// The two-anchor kinds' Parameters rows ("Point 1", "Point 2", their prices with the tool's
// digits) and their time pickers.
std::vector<sControl> AnchorPairParams(const CKitTool& tool);
void AddAnchorPairPickers(CToolSheet& sheet);
// The same pickers with each anchor's "Attach:" combo (the trend line, the regression lines).
void AddAnchorPairRows(CToolSheet& sheet, std::function<int(int)> attach, std::function<void(int, int)> setAttach);
// The three-anchor kinds' Parameters rows ("Point 1" to "Point 3" with their prices), and their
// time pickers and "Attach:" combos.
std::vector<sControl> AnchorTrioParams(const CKitTool& tool);
void AddAnchorTrioRows(CToolSheet& sheet);
// One line's width (one decimal), style and colour.
std::vector<sControl> OneLineAppearance(const CKitTool& tool);

// A combo of fixed entries below the page's grid, labelled with the dialog's text `label`; a
// choice marks the page changed.
QComboBox* AddListCombo(CToolBlockPage* page, int id, uint32_t label, const QStringList& items, int current);

// A "Font..." button (1006) at (row, 1) of the page's grid: the font dialog on the page's copy of
// the font, kept on OK; the page is marked changed either way. The copy is what Apply stores.
std::shared_ptr<sLogFont> AddFontButton(CToolBlockPage* page, int row, const sLogFont& font);

// Runs the tool's sheet modally; true when it ended with OK. False, with nothing shown, for an
// object that is not a kit tool.
bool RunToolSheet(const sSheetRequest& request, const sToolSheetDesign& design);

// The single-line appearance rows of the tools: width (one decimal), style, colour, "Show" and,
// when `textColour`, the marker text colour it enables.
std::vector<sControl> ToolLineControls(bool textColour);

} // namespace kh
