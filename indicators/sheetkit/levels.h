#pragma once
// The Levels page of every indicator sheet and the Level Settings dialog: the page edits the
// object's level list live (add, modify, delete repaint the charts at once; neither OK nor
// Cancel of the sheet undoes them), and lists each level with its value and a sample of its pen.

#include <cstdint>
#include <memory>

#include <QDialog>

#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

class QTreeWidget;

namespace kh {

class CChartObject;
class CControlTable;
class CLevel;

// The fields the Level Settings dialog edits, as one block for the control table.
struct sLevelFields {
    double value = 0;
    uint32_t showMarker = 0;
    uint32_t markerTextColor = 0;
    uint32_t penStyle = 0;
    float width = 0;
    uint32_t lineColor = 0;
};

// "Level Settings" (483) on a copy of a level's fields.
class CLevelSettingsDlg final : public QDialog {
    Q_OBJECT
public:
    CLevelSettingsDlg(const CLevel& level, QWidget* parent);
    // OK: the controls into the copy, then ends the dialog.
    void accept() override;
    // The level takes the copy's fields.
    void CopyTo(CLevel& level) const;

private:
    sLevelFields m_fields;
    CControlTable* m_table;
};

// Runs the dialog on the level; true, with the level changed, when it ended with OK.
bool EditLevelSettings(CLevel& level, QWidget* parent);

class CLevelsIndicator final : public CPropertyPage {
    Q_OBJECT
public:
    CLevelsIndicator(CChartObject& object, sSheetServices services);

    // A new level through the dialog, kept only on OK.
    void OnAdd();
    // The selected level through the dialog (also a double click).
    void OnModify();
    // The selected level goes, without asking.
    void OnDelete();
    // Nothing to write (the list changed live); the charts repaint.
    void Apply() override;
    QTreeWidget* List() const { return m_list; }

private:
    // The level of the selected row (null when none), and the row.
    std::shared_ptr<CLevel> Selected(int& row) const;
    void Refresh(const QString& symbol = QString());
    CChartObject& m_object;
    sSheetServices m_services;
    QTreeWidget* m_list;
};

} // namespace kh
