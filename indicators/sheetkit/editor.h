#pragma once
// The single-dialog editor of the older kinds: one modal dialog over copies of the parameter and
// appearance blocks, built from the same control table as the sheets. OK runs the kind's
// ordered input checks and keeps the dialog open with the message of the failing one; "Set as
// Default" stores both blocks unchecked; "Show advanced options" folds the rows marked advanced
// and is kept in the kind's "Dialogs" value; Help opens the kind's help context or does nothing.
// Only OK changes the object (the caller calculates it again).
//
//     bool OpenZigZagEditor(const sSheetRequest& r) { return RunIndicatorEditor(r, kZigZagEditor); }
//     KH_OBJECT_SHEET(CZigZag::kTypeId, OpenZigZagEditor);

#include <cstdint>
#include <span>
#include <vector>

#include <QDialog>

#include "indicators/sheetkit/controls.h"
#include "ui/sheetmakers.h"

class QCheckBox;
class QKeyEvent;
class QPushButton;

namespace kh {

class CKitIndicator;

enum class eField : uint8_t { I32, F32, F64 };

// One input check: the field at `offset` of `block` must lie in [lo, hi] (or `test` must pass,
// when given); otherwise the string `message` is shown.
struct sRule {
    eBlock block = eBlock::Param;
    int offset = 0;
    eField type = eField::I32;
    double lo = 0, hi = 0;
    uint32_t message = 0;
    bool (*test)(std::span<const uint8_t> param, std::span<const uint8_t> appearance) = nullptr;
};

// Which failing check speaks when several fail: the first in the list, or the last.
enum class eRulePolicy : uint8_t { FirstFailing, LastFailing };

// A check box over a flag the object keeps outside both blocks (Pivot's "Show current day
// only"): shown from the object, handed back to it on OK only.
struct sEditorFlag {
    int id = 0;
    bool (*get)(const CKitIndicator& object) = nullptr;
    void (*set)(CKitIndicator& object, bool on) = nullptr;
};

// How the "Show advanced options" box of a kind with a "Dialogs" value starts: from the stored
// value, ticked every time (the dialog opens whole), or absent (always whole; 1 is stored).
enum class eFold : uint8_t { Stored, Open, None };

struct sEditorDesign {
    uint32_t dialog = 0;
    std::span<const sControl> controls;
    std::span<const sRule> rules;
    eRulePolicy policy = eRulePolicy::FirstFailing;
    const sEditorFlag* flag = nullptr;
    eFold fold = eFold::Stored;
    // The kind's corrections of the typed appearance before it is checked and kept (one edit
    // feeding several records); may be null.
    void (*correctAppearance)(std::span<uint8_t> appearance) = nullptr;
};

// The message of the check that speaks; 0 when all pass.
uint32_t FailingRule(std::span<const sRule> rules, eRulePolicy policy, std::span<const uint8_t> param,
                     std::span<const uint8_t> appearance);

class CIndicatorEditor final : public QDialog {
    Q_OBJECT
public:
    enum : int { kHelp = 1084, kSetAsDefault = 1083, kAdvanced = 1094 };

    CIndicatorEditor(const sSheetRequest& request, CKitIndicator& object, const sEditorDesign& design);

    // OK: the controls into the copies; a failing check shows its message and keeps the dialog.
    void accept() override;
    void reject() override;
    // The controls into the copies, both stored as the kind's defaults without a check.
    void SetAsDefault();

    std::span<const uint8_t> Param() const { return m_param; }
    std::span<const uint8_t> Appearance() const { return m_appearance; }
    CControlTable& Table() const { return *m_table; }
    // The state of the editor's flag box (false without one).
    bool FlagChecked() const;

protected:
    // F1, wherever the focus is, does what Help does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The fold's state goes to the kind's "Dialogs" value when the dialog ends.
    void KeepFold();
    // The controls into the copies, with the kind's corrections.
    bool Store();
    sSheetRequest m_request;
    CKitIndicator& m_object;
    sEditorDesign m_design;
    std::vector<uint8_t> m_param;
    std::vector<uint8_t> m_appearance;
    CControlTable* m_table;
    QCheckBox* m_fold = nullptr;
    QCheckBox* m_flag = nullptr;
    QPushButton* m_help = nullptr;
};

// Runs the kind's editor modally; on OK the object takes the parameters and the view the
// appearance, and true is returned. False, with nothing shown, for an object of another kit.
bool RunIndicatorEditor(const sSheetRequest& request, const sEditorDesign& design);

} // namespace kh
