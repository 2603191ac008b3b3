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

#include <cstdint>
#include <functional>
#include <memory>

#include <QStringList>
#include <span>
#include <vector>

#include "indicators/sheetkit/controls.h"
#include "platform/filetime.h"
#include "tools/kit/logfont.h"
#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

class QComboBox;
class QDateTimeEdit;
class QGridLayout;

namespace kh {

class CChartObjectView;
class CKitTool;
class CToolSheet;

class CToolBlockPage final : public CPropertyPage {
    Q_OBJECT
public:
    CToolBlockPage(CToolSheet& sheet, eBlock block, uint32_t dialog, std::vector<sControl> rows, bool saveAsDefault);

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
    // A page after Appearance (a levels page), and whether the Alerts page is there.
    CPropertyPage* (*extraPage)(CToolSheet& sheet) = nullptr;
    uint32_t extraDialog = 0;
    bool alerts = true;
    // "Save as Default" on the Parameters page too.
    bool paramSaveAsDefault = false;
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

private:
    sSheetRequest m_request;
    CKitTool& m_tool;
    CToolBlockPage* m_params;
    CToolBlockPage* m_appearance;
    CPropertyPage* m_alerts;
};

// An anchor's time picker and, when `combo` is not 0, its "Attach" combo ("No", "High", "Low";
// "No" enables the price edit `price`). Rows go below the page's grid, labelled with the page
// dialog's texts `timeLabel` and `attachLabel`.
struct sAnchorControls {
    int picker = 0, combo = 0, price = 0;
    uint32_t timeLabel = 0, attachLabel = 0;
    FILETIME time = 0;
    int attach = -1;
};
struct sAnchorEdits {
    std::vector<QDateTimeEdit*> pickers;
    std::vector<QComboBox*> combos;  // null where the anchor has none
    FILETIME Time(size_t anchor) const;
    // -1 for "No", else 1 high, 2 low.
    int Attach(size_t anchor) const;
};
sAnchorEdits AddAnchorControls(CToolBlockPage* page, std::span<const sAnchorControls> anchors);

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
