#pragma once
// "Customize Indicators Toolbar panel": six pages of check boxes, one per catalogue entry of the
// page's categories; ticking or unticking a box adds or removes that kind's toolbar button at
// once. OK and Cancel both just close the sheet: nothing is undone.

#include <cstdint>
#include <vector>

#include <QDialog>
#include <QFont>

class QCheckBox;
class QTabWidget;

namespace kh {

class AvailableIndicators;
class CIndTBFrame;

// One page: its tab text, dialog id and the category codes whose entries it lists, in order.
struct sTBPageDef {
    const char16_t* title;
    uint32_t dialog;
    std::vector<uint32_t> categories;
};
const std::vector<sTBPageDef>& ToolbarPages();

class CTBPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstId = 5000;
    static constexpr int kRows = 20;
    CTBPage(CIndTBFrame& toolbar, const sTBPageDef& def, QWidget* parent);
    const std::vector<QCheckBox*>& Boxes() const { return m_boxes; }

private:
    // The boxes of one category, after those already on the page.
    void CreateCategoryChecks(uint32_t category, int& nextId, int& row);

    CIndTBFrame& m_toolbar;
    QFont m_font;
    std::vector<QCheckBox*> m_boxes;
};

class CTBSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CTBSettingsDlg(CIndTBFrame& toolbar, QWidget* parent);
    QTabWidget* Tabs() const { return m_tabs; }
    CTBPage* Page(int index) const;

private:
    QTabWidget* m_tabs;
};

} // namespace kh
