#pragma once
// The property sheet of an indicator kind, told once: Parameters, Appearance, Levels and Alerts
// in that order (a kind may add pages), captioned from the kind's descriptor, opened on the
// page asked for. A kind's sheet is its two control tables:
//
//     bool OpenMovingSheet(const sSheetRequest& r) { return RunIndicatorSheet(r, kMovingSheet); }
//     KH_OBJECT_SHEET(CMoving::kTypeId, OpenMovingSheet);
//
// Parameters Apply: the table into the page's copy, the kind's corrections, the kind takes the
// block (`CKitIndicator::ApplyParams`), every chart is calculated again. Appearance Apply: the
// copy to the view the sheet was opened for, the charts of the symbol repaint. "Save as
// Default": that page's Apply, then the block is stored as the kind's default. OK applies the
// pages shown; Apply the same without closing; Cancel restores nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "indicators/kit/descriptor.h"
#include "indicators/sheetkit/controls.h"
#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

class QBoxLayout;
class QPushButton;

namespace kh {

class CChartObjectView;
class CIndicatorSheet;
class CKitIndicator;
class CLevelsIndicator;

// A page a kind adds (a "  Fibo Levels  " page): made by the kind, placed at `position` among
// the tabs, captioned by its dialog's caption text.
struct sExtraPage {
    CPropertyPage* (*make)(CIndicatorSheet& sheet) = nullptr;
    uint32_t dialog = 0;
    int position = 4;
};

struct sIndicatorSheetDesign {
    uint32_t paramDialog = 0;
    std::span<const sControl> params;
    uint32_t appearanceDialog = 0;
    std::span<const sControl> appearance;
    // The kind's corrections of a typed parameter block before it is applied (may be null).
    void (*correct)(std::span<uint8_t> param) = nullptr;
    std::span<const sExtraPage> extraPages;
    // Likewise for a typed appearance block (one control feeding two records).
    void (*correctAppearance)(std::span<uint8_t> appearance) = nullptr;
};

// The shared appearance families as control rows over a line record at `offset` of the
// appearance block. Widths typed outside 0..100 are brought inside.
// Single line: width 1547 (f32 with one decimal, or a whole number), style 1548, colour 1549,
// "Show" 1550 enabling the text colour 1012 and its caption 1560.
std::vector<sControl> SingleLineControls(eWidth width, int offset = 0);
// Two lines of whole-number widths: 1171/1175/1009/1165/1169 and 1172/1174/1173/1166/1170.
std::vector<sControl> TwoLineControls(int offset1 = 0, int offset2 = 20);
// One line record at `offset` on controls of the kind's own ids (width, style, colour, "Show",
// text colour), the text colour's caption `textLabel`; widths as `width` says.
std::vector<sControl> LineRecordControls(eWidth width, int offset, const int (&ids)[5], uint32_t textLabel);

// The Alerts page of a sheet. Until alerts are edited here it is an empty page; the alerts
// layer installs its maker once. Returns the previous maker.
using AlertsPageMaker = CPropertyPage* (*)(CChartObject& object, const sSheetServices& services);
AlertsPageMaker SetAlertsPageMaker(AlertsPageMaker maker);
// The "Save as Default" button of a page, right-aligned in a row of its own at the end of `layout`.
QPushButton* AddSaveAsDefaultRow(QWidget* page, QBoxLayout* layout, uint32_t dialog);
// An Alerts page from the installed maker (the drawing tools' sheets share it).
CPropertyPage* MakeAlertsPage(CChartObject& object, const sSheetServices& services);

// The Parameters or Appearance page: a control table over the page's copy of the block.
class CBlockPage final : public CPropertyPage {
    Q_OBJECT
public:
    CBlockPage(CIndicatorSheet& sheet, eBlock block, uint32_t dialog, std::span<const sControl> rows);

    bool Validate() override;
    void Apply() override;
    bool HasHelp() const override;
    void Help() override;
    // Apply, then the copy becomes the kind's stored default.
    void SaveAsDefault();
    std::span<const uint8_t> Block() const { return m_block; }
    CControlTable& Table() const { return *m_table; }

private:
    // The controls into the copy, with the kind's corrections.
    void Read();
    CIndicatorSheet& m_sheet;
    eBlock m_which;
    std::vector<uint8_t> m_block;
    CControlTable* m_table;
};

class CIndicatorSheet final : public CPropertySheet {
    Q_OBJECT
public:
    enum Page { kParameters = 0, kAppearance = 1, kLevels = 2, kAlerts = 3 };

    CIndicatorSheet(const sSheetRequest& request, CKitIndicator& object, const sIndicatorSheetDesign& design);

    CKitIndicator& Object() const { return m_object; }
    const sSheetRequest& Request() const { return m_request; }
    const sIndicatorSheetDesign& Design() const { return m_design; }
    // The view the sheet edits: the one it was opened for, else the object's current one.
    CChartObjectView* View() const;

    CBlockPage* Parameters() const { return m_params; }
    CBlockPage* Appearance() const { return m_appearance; }
    CLevelsIndicator* Levels() const { return m_levels; }
    CPropertyPage* Alerts() const { return m_alerts; }

private:
    sSheetRequest m_request;
    CKitIndicator& m_object;
    sIndicatorSheetDesign m_design;
    CBlockPage* m_params;
    CBlockPage* m_appearance;
    CLevelsIndicator* m_levels;
    CPropertyPage* m_alerts;
    bool m_appearanceOpened = false;
};

// Runs the kind's sheet modally; true when it ended with OK. False, with nothing shown, when the
// request's object is not a kit indicator.
bool RunIndicatorSheet(const sSheetRequest& request, const sIndicatorSheetDesign& design);

// Tells the user that `object` refused the typed parameter block (its own check failed), and
// which values it refused with the nearest it takes.
void ShowParamsNotUsable(QWidget* owner, const CKitIndicator& object, std::span<const uint8_t> block);

} // namespace kh
