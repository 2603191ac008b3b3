#pragma once
// The "KPaint Condition" sheet: the conditions page (name, four condition rows, the joins between
// them), the appearance page (target, paint, marks, use as indicator), and the Levels and Alerts
// pages every indicator sheet has, of a KPaint fiber. The first two edit the sheet's copy of the
// fiber's condition block; Apply (and OK) hand the edited block to the fiber through the host,
// Cancel leaves it as it was since the last Apply. Levels and alerts change the fiber at once.
// Help opens one topic whatever page shows.
//
// Controls carry their numeric ids as object names (dialog kit), so tests and the command code
// find them by id.

#include <cstdint>
#include <functional>
#include <memory>

#include "chart/model/kpaintconditions.h"
#include "ui/fieldbinding.h"
#include "ui/propertysheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kh {

class CChartObject;
class CLineStyleCombo;

// The Alerts page of the sheet, from the alerts layer (none until it sets a maker).
using KPaintAlertsPageMaker = std::function<CPropertyPage*(CChartObject& fiber)>;
void SetKPaintAlertsPageMaker(KPaintAlertsPageMaker maker);

// The fiber's own line when it is used as an indicator.
struct sKPaintLine {
    float width = 1.0f;
    int32_t style = 0;     // pen style
    uint32_t colour = 0;   // COLORREF
    int32_t showAs = 0;    // 0 line, 1 histogram, 2 dots
    friend bool operator==(const sKPaintLine&, const sKPaintLine&) = default;
};

// What the sheet needs of the fiber, the chart and the main frame.
class IKPaintSheetHost {
public:
    // The fiber: it lets go of the objects it reads, then takes the block with references.
    virtual void ReleaseSourceRefs() = 0;
    virtual bool SetConditionBlock(const sKPaintConditions& block) = 0;
    // The fiber's line appearance, handed to its most recent view.
    virtual void SetLineAppearance(const sKPaintLine& line) = 0;
    // Every chart recalculated; every chart of the fiber's symbol repainted.
    virtual void RecalcAllCharts() = 0;
    virtual void RefreshSymbolCharts() = 0;
    // "Name [line]" of a registered object line; empty when the index names no object.
    virtual QString OperandText(const sKPaintOperand& operand) const = 0;
    // Whether the sheet was opened from a chart (the pickers need one).
    virtual bool HasChartView() const = 0;
    // The indicator picker over the objects registered before `objectCount`: false when
    // cancelled; on true, `operand` is the choice and `chosen` false when no object was chosen.
    virtual bool PickIndicator(sKPaintOperand& operand, bool& chosen, int objectCount, QWidget* parent) = 0;
    // The colour dialog; false when cancelled.
    virtual bool ChooseColour(uint32_t& colour, QWidget* parent) = 0;
    // The fiber whose levels and alerts the sheet's Levels and Alerts pages list; null: no such
    // pages.
    virtual CChartObject* Fiber() const { return nullptr; }
    // The help file at a context id (every page of the sheet asks for the sheet's one).
    virtual void ShowHelp(uint32_t context) = 0;

protected:
    ~IKPaintSheetHost() = default;
};

class CKPaintProp : public CPropertySheet {
    Q_OBJECT
public:
    static constexpr int kConditionsPage = 490;
    static constexpr int kAppearancePage = 491;
    static constexpr uint32_t kHelpContext = 137;

    CKPaintProp(IKPaintSheetHost& host, const sKPaintConditions& block, const sKPaintLine& line, int objectCount,
                QWidget* parent = nullptr);
    ~CKPaintProp() override;

    // The block and line as last applied (the opening ones before any Apply).
    const sKPaintConditions& Applied() const { return *m_applied; }
    const sKPaintLine& AppliedLine() const { return m_appliedLine; }
    // Applies every page opened so far; false (and the sheet on the refusing page) when one refuses.
    bool ApplyPages() { return ApplyAll(); }

private:
    struct sRow {
        QLineEdit* source = nullptr;
        QPushButton* pickSource = nullptr;
        QComboBox* op = nullptr;
        QLineEdit* value = nullptr;
        QPushButton* pickSecond = nullptr;
    };

    CPropertyPage* BuildConditionsPage();
    CPropertyPage* BuildAppearancePage();
    void InitConditions();
    void InitAppearance();
    void OnOperatorChosen(int row);
    void ApplyJoinRule();
    void OnUseAsIndicator();
    void OnPaintWithColor();
    void OnMarkWith();
    void PaintSwatches();
    void PickSource(int row, bool second);
    void PickTarget();
    void PickColour(uint32_t& colour);
    // A name, and a number in every value that can be edited; false after refusing.
    bool ValidateConditions();
    bool ValidateAppearance();
    void ApplyConditions();
    void ApplyAppearance();
    void HandOver();
    void MarkChanged(bool conditions);

    IKPaintSheetHost& m_host;
    const int m_objectCount;
    // The sheet's copy (both pages) and the last applied one.
    std::unique_ptr<sKPaintConditions> m_block;
    std::unique_ptr<sKPaintConditions> m_applied;
    sKPaintLine m_line;
    sKPaintLine m_appliedLine;
    // The line's style and "show as" lists, bound to m_line.
    CFieldBinding m_lineFields;
    bool m_initialising = true;

    CPropertyPage* m_conditionsPage = nullptr;
    CPropertyPage* m_appearancePage = nullptr;
    // Conditions page.
    QLineEdit* m_name = nullptr;
    sRow m_rows[sKPaintConditions::kRows];
    QComboBox* m_joins[sKPaintConditions::kRows - 1] = {};
    // Appearance page.
    QLineEdit* m_target = nullptr;
    QCheckBox* m_paint = nullptr;
    QPushButton* m_paintSwatch = nullptr;
    QCheckBox* m_shadowOnly = nullptr;
    QCheckBox* m_mark = nullptr;
    QComboBox* m_marker = nullptr;
    QWidget* m_markColourLabel = nullptr;
    QPushButton* m_markSwatch = nullptr;
    QWidget* m_placeLabel = nullptr;
    QComboBox* m_place = nullptr;
    QCheckBox* m_useAsIndicator = nullptr;
    QComboBox* m_showAs = nullptr;
    QLineEdit* m_width = nullptr;
    CLineStyleCombo* m_style = nullptr;
    QPushButton* m_lineSwatch = nullptr;
};

// Opens the sheet modally; true when it was closed with OK. `block` and `line` end as the last
// applied state (unchanged when nothing was applied).
bool ShowKPaintSheet(IKPaintSheetHost& host, sKPaintConditions& block, sKPaintLine& line, int objectCount,
                     QWidget* parent = nullptr);

// Fills an operator combo with the 38 operators in order, each with its code as item data.
void FillKPaintOperatorCombo(QComboBox* combo);

} // namespace kh
