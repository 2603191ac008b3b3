#pragma once
// Adding indicators to charts: the modal "Add Indicator" dialog (a tree of the catalogue by
// category with the most used ones on top, the object and line the new indicator is computed
// from, the target chart and pane), and the placing of a made indicator on a chart that the
// dialog and the indicator toolbar share.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kh {

class AvailableIndicators;
class CChartObject;
class CChartObjectView;
class CChartView;

// What adding indicators asks of the main window.
struct sAddIndicatorShell {
    // The catalogue whose uses are counted; null: none counted.
    AvailableIndicators* catalogue = nullptr;
    // The chart windows of the active page, docked first, then floating.
    std::function<std::vector<CChartView*>()> charts;
    // The layers window shows that chart again.
    std::function<void(CChartView*)> setLayersView;
    // The help at the dialog's context.
    std::function<void()> help;
};

// The source line an indicator takes from `source` when it names none of its own: the close of
// a main series, else the first line.
int DefaultLine(const CChartObject* source);
// The line the indicator asks for itself; below 0 when it leaves it to its source.
int PreferredSourceLine(const CChartObject* indicator);

// Puts `object` (made by the factory, with its source set, not yet registered) on `chart`: it is
// registered, gets a view in pane `paneIndex` (at or past the pane count: a new pane of
// height 0.5 named after it) with a copy of `appearance` (empty: its defaults), is recalculated,
// and the chart is handed to the layers window, relinked, laid out and repainted.
CChartObjectView* PlaceIndicator(CChartView& chart, std::shared_ptr<CChartObject> object, int paneIndex,
                                 const std::vector<uint8_t>& appearance, const sAddIndicatorShell& shell);

class CAddIndicatorDlg : public QDialog {
    Q_OBJECT
public:
    enum { kLabel = 1253, kTree = 1035, kSettings = 1036, kApplyTo = 1037, kLine = 1038, kPane = 1042, kChart = 1040,
           kAdd = 1, kClose = 2, kHelp = 1084 };

    CAddIndicatorDlg(CChartView& chart, sAddIndicatorShell shell, QWidget* parent);
    ~CAddIndicatorDlg() override;

    QTreeWidget* Tree() const { return m_tree; }
    // Typing here leaves only the entries whose names hold the text or whose short names
    // ("MA", "BB") start with it (any case). The named settings of a kind ("EMA (Exponential
    // Moving Average)") are listed only while the text finds them; one adds the kind so set.
    QLineEdit* Filter() const { return m_filter; }
    QTreeWidget* ApplyTo() const { return m_applyTo; }
    QComboBox* Lines() const { return m_lines; }
    QComboBox* Panes() const { return m_panes; }
    QComboBox* Charts() const { return m_charts; }
    QPushButton* AddButton() const { return m_add; }
    // Why "Add" is grey while an indicator is chosen (its kind is not built yet); empty otherwise.
    QLabel* AddState() const { return m_addState; }
    QPushButton* SettingsButton() const { return m_settings; }
    QLabel* CountLabel() const { return m_label; }
    // The indicator the tree's selection made, not on any chart yet; null when none.
    CChartObject* Pending() const { return m_pending.get(); }
    CChartObjectView* Preview() const { return m_preview.get(); }

    void OnAdd();

private:
    void FillTree();
    void FitTreeToNames();
    void ApplyFilter(const QString& text);
    void FillApplyTo();
    void AppendRow(CChartObject* object, const QString& title);
    void OnIndicatorChosen();
    void ApplyNamedSetting(const QTreeWidgetItem& item);
    void OnApplyToChanged();
    void OnTargetChartChanged();
    void ChooseTargetPane();
    void ApplySource();
    void UpdateAddButton();
    void DropPending();
    CChartObject* SelectedObject() const;
    CChartView* TargetChart() const;

    CChartView& m_chart;
    sAddIndicatorShell m_shell;
    QLabel* m_label;
    QLineEdit* m_filter;
    QTreeWidget* m_tree;
    QTreeWidgetItem* m_recent = nullptr;
    QPushButton* m_settings;
    QTreeWidget* m_applyTo;
    QComboBox* m_lines;
    QComboBox* m_panes;
    QComboBox* m_charts;
    QPushButton* m_add;
    QLabel* m_addState;
    // Declared in this order: the preview goes before the object it shows.
    std::unique_ptr<CChartObject> m_pending;
    std::unique_ptr<CChartObjectView> m_preview;
};

// The shell's entry: the dialog for that chart, modal over `owner`.
void RunAddIndicatorDialog(CChartView& chart, const sAddIndicatorShell& shell, QWidget* owner);

} // namespace kh
