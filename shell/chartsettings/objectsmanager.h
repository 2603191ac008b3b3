#pragma once
// "Objects Manager": the chart's objects in view order with their labels, colours and sources;
// add, properties, hide/show, delete and delete all. What the buttons run on the chart are the
// chart window's own commands, reached through IObjectsManagerCommands.

#include <cstdint>

#include <QDialog>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace kh {

class CChartObjectView;
class CChartView;

// The chart commands the manager's buttons run.
class IObjectsManagerCommands {
public:
    // "Add Indicator…" of the chart, with its refusal on a locked chart.
    virtual void AddStudy() = 0;
    // The view becomes the chart's selection and its object's properties open.
    virtual void ObjectProperties(CChartObjectView* view) = 0;
    // The view becomes the chart's selection and the chart's delete command runs.
    virtual void DeleteObject(CChartObjectView* view) = 0;
    // Every object the chart lets go of (a locked chart keeps its series and indicators).
    virtual void RemoveRemovableObjects() = 0;

protected:
    ~IObjectsManagerCommands() = default;
};


class CShowHideIndicatorsDlg final : public QDialog {
    Q_OBJECT
public:
    enum { kColName = 0, kColParams = 1, kColColour = 2, kColSource = 3 };
    // The row's object view (a pointer) and its image (0 shown, 1 hidden).
    static constexpr int kViewRole = Qt::UserRole + 1;
    static constexpr int kImageRole = Qt::UserRole + 2;

    // `locked`: the chart is locked for the user; only drawing tools are listed.
    CShowHideIndicatorsDlg(CChartView& chart, IObjectsManagerCommands& commands, bool locked,
                           QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    CChartObjectView* ViewOfRow(const QTreeWidgetItem* item) const;

    void OnAdd();
    void OnProperties();
    void OnHideShow();
    void OnDelete();
    void OnDeleteAll();

private:
    enum class eFill { Start, AfterAdd };
    void Fill(eFill how);
    void SetImage(QTreeWidgetItem* item, bool visible);
    QTreeWidgetItem* Selected() const;

    CChartView& m_chart;
    IObjectsManagerCommands& m_commands;
    bool m_locked;
    QTreeWidget* m_list;
};

void RunObjectsManager(CChartView& chart, IObjectsManagerCommands& commands, bool locked, QWidget* parent = nullptr);

} // namespace kh
