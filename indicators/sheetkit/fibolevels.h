#pragma once
// The Fibonacci level list of an object (its sLevelLine records) as a sheet page, and the
// Fibonacci line dialog that edits one level; the Fibonacci overlays and drawing tools share
// both. The page works on a copy of the list: Apply (OK) hands it to the object, Cancel leaves
// the object's levels as they were. "Save as Default" applies, then stores the list under the
// object's key (its "<key>_FiboLevels" values).

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include <QDialog>
#include <QString>

#include "chart/model/chartobject.h"
#include "indicators/kit/levellist.h"
#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

class QCheckBox;
class QColor;
class QTreeWidget;

namespace kh {

class CControlTable;

// The fields the Fibonacci line dialog edits, as one block for the control table.
struct sFiboLineFields {
    float value = 0;
    int32_t width = 1;  // shown and read whole, kept as a float in the level
    int32_t penStyle = 0;
    COLORREF lineColor = 0;
    int32_t showMarker = 0;
    COLORREF markerTextColor = 0;
};

// No bound on a level's value but a float's (HSI's distances in points, which its records keep
// as large as they come).
inline constexpr float kAnyLevelValue = std::numeric_limits<float>::infinity();

// "Level Settings" (444) on a copy of one level's ratio and line. The value is taken from
// -maxValue to maxValue (by default the ratios a stored level list keeps), else refused naming
// that range.
class CFiboLineDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kDialog = 444;
    CFiboLineDlg(const sLevelLine& level, QWidget* parent, float maxValue = kMaxLevelRatio);
    void accept() override;
    void CopyTo(sLevelLine& level) const;

private:
    sFiboLineFields m_fields;
    CControlTable* m_table;
};

// The level list of a page (1019): two columns, "Line" (150 pixels) and "Style" (70), no header,
// single selection of whole rows, rows grey (0xDCDCDC, row 0) and white by turns, the "Style"
// column a sample of each level's pen (row i: levels[i]; the vector outlives the list).
void SetUpLevelList(QTreeWidget* list, const std::vector<sLevelLine>& levels);
QColor LevelRowColour(int row);

// Runs the dialog on the level; true, with the level changed, when it ended with OK.
bool EditFiboLine(sLevelLine& level, QWidget* parent, float maxValue = kMaxLevelRatio);

class CFiboLevelsPage final : public CPropertyPage {
    Q_OBJECT
public:
    // `dialog` is the page's template ("  Fibo Levels  "), `key` the stored defaults' key.
    CFiboLevelsPage(CChartObject& object, QString key, uint32_t dialog, sSheetServices services);

    // A new level of ratio 0.5 through the dialog, kept only on OK.
    void OnAdd();
    // The selected level through the dialog (also a double click).
    void OnModify();
    void OnDelete();
    // The page's list becomes the object's; the charts repaint.
    void Apply() override;
    // Apply, then the list becomes the key's stored default.
    void SaveAsDefault();
    // The "Same Style/Color for all levels" box (1660): while ticked every level takes the first
    // one's style and colour; Apply hands its state to `store` after the list.
    void BindSameStyle(bool on, std::function<void(bool)> store);
    QTreeWidget* List() const { return m_list; }
    const std::vector<sLevelLine>& Levels() const { return m_levels; }

private:
    int SelectedRow() const;
    // With the box ticked, the copy follows the first level's style.
    void FollowSameStyle();
    CChartObject& m_object;
    QCheckBox* m_sameStyle = nullptr;
    std::function<void(bool)> m_storeSameStyle;
    QString m_key;
    sSheetServices m_services;
    uint32_t m_dialog;
    std::vector<sLevelLine> m_levels;
    QTreeWidget* m_list;
};

} // namespace kh
