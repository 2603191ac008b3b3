#pragma once
// The layers window: the panes of one chart as groups, one row per object view with icons for
// shown or hidden, the price scale's type and whether it depends on a master or is linked. Its
// context menu runs the chart's object commands on the row's view. UI thread only.

#include <cstdint>
#include <functional>

#include <QPointer>
#include <QWidget>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace kh {

class CChartObjectView;
class CChartView;

// What the layers window asks of the main window.
struct sLayersShell {
    // Runs a chart command with `view` as the chart's selected object view.
    std::function<void(CChartView& chart, CChartObjectView& view, uint32_t command)> command;
    // The help at the window's context.
    std::function<void()> help;
};

class CLayersFrame : public QWidget {
    Q_OBJECT
public:
    // Images of the rows.
    enum { kShown = 0, kHidden = 1, kLinked = 2, kNotLinked = 3, kDependent = 4, kIndependent = 5 };
    // Commands of the context menu.
    enum : uint32_t { kProperties = 32815, kClone = 32979, kToTop = 32834, kToBack = 32833, kHide = 32842,
                      kLink = 32911, kUnlink = 32913, kDelete = 32814, kDeleteAll = 32813, kColours = 33014 };
    static constexpr int kViewRole = 0x0100;   // the row's object view
    static constexpr int kImageRole = 0x0101;  // the image index of a cell

    explicit CLayersFrame(sLayersShell shell, QWidget* parent = nullptr);

    // Shows that chart; null forgets the chart and leaves the rows as they are.
    void FillFromChart(CChartView* chart);
    // The same once the window is shown: a hidden window is not filled for every chart that
    // becomes active (a page of many charts activates each as it opens). Shown, it fills now.
    void FillWhenShown(CChartView* chart);
    // No rows, no groups, no chart.
    void ClearList();
    CChartView* Chart() const;
    QTreeWidget* List() const { return m_list; }

    // The view of the selected row; null when none is selected.
    CChartObjectView* SelectedView() const;
    // The context menu of the selected row; null when no row is selected.
    QMenu* BuildMenu(QWidget* parent);
    // A menu command on the selected row.
    void RunCommand(uint32_t command);
    // The row's info tip.
    static QString InfoTip(const CChartObjectView& view);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowMenu(const QPoint& at);

    sLayersShell m_shell;
    QTreeWidget* m_list;
    QPointer<CChartView> m_chart;
    bool m_fillWhenShown = false;
};

} // namespace kh
