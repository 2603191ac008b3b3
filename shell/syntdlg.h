#pragma once
// The synthetic-symbol dialogs: the manager (274) lists the bank's symbols and adds, modifies and
// deletes them, saving the bank after each; the details dialog (276) edits one symbol's fields.
// Each control's objectName is its id.

#include <functional>

#include <QDialog>

#include "core/synthetic/syntbank.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kh {

// The shell's symbol picker, preset with `name`; true with the chosen name in `name`.
using SelectSymbolFn = std::function<bool(QString& name)>;

// Works on its own copy of the fields: OK writes them back, Cancel leaves them as they were.
// Without a picker the ">>> Select" buttons stay disabled.
class CSyntSymbolDetailDlg : public QDialog {
    Q_OBJECT
public:
    CSyntSymbolDetailDlg(sSyntFields& fields, SelectSymbolFn select = {}, QWidget* parent = nullptr);

    // OK (1) stores name, description, digits and both use flags, then the fields go back to
    // the caller; Cancel (2) ends alone.
    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }
    void OnUseChanged();
    void OnSelectFirst();
    void OnSelectSecond();
    // The text of the read-only edit 1133, from the edits and the check boxes as they stand.
    QString CalculationText() const;

private:
    void OnInitDialog();
    // Every number field that can be edited reads; false after refusing one.
    bool CheckNumbers();
    void UpdateCalculationText();
    void ApplyEnabling();

    sSyntFields& m_result;
    sSyntFields m_fields;
    SelectSymbolFn m_select;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_digits = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_calculation = nullptr;
    QComboBox* m_between = nullptr;
    QCheckBox* m_useFirst = nullptr;
    QLineEdit* m_value1 = nullptr;
    QComboBox* m_action1 = nullptr;
    QLineEdit* m_first = nullptr;
    QPushButton* m_selectFirst = nullptr;
    QCheckBox* m_useSecond = nullptr;
    QLineEdit* m_value2 = nullptr;
    QComboBox* m_action2 = nullptr;
    QLineEdit* m_second = nullptr;
    QPushButton* m_selectSecond = nullptr;
    QLineEdit* m_constant = nullptr;
};

class CSyntManagerDlg : public QDialog {
    Q_OBJECT
public:
    CSyntManagerDlg(CSyntSymbolsBank& bank, SelectSymbolFn select = {}, QWidget* parent = nullptr);

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnCloseCmd(int id) { done(id); }
    void reject() override { OnCloseCmd(2); }

private:
    void OnInitDialog();
    void AddRow(CSyntSymbol* symbol);
    static void FillRow(QTreeWidgetItem* row, const CSyntSymbol& symbol);
    CSyntSymbol* Selected(QTreeWidgetItem** row = nullptr) const;
    // A save that fails is told; the symbols stay as the user left them.
    void SaveBank();

    CSyntSymbolsBank& m_bank;
    SelectSymbolFn m_select;
    QTreeWidget* m_list = nullptr;
};

} // namespace kh
