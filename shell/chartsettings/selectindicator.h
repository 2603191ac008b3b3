#pragma once
// The indicator picker: the KPaint sheet's "…" buttons choose an object line with it.

#include <QDialog>

class QComboBox;
class QTreeWidget;

namespace kh {

class CChartObject;
class CChartView;
class IChartRegistry;

// "Select Indicator": one object of a chart, registered before `count`, and one of its lines.
class CSelectIndicatorDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialog = 390;

    // In: the current object index and line; the objects offered are those of `chart` at
    // registry positions 0 … count − 1.
    CSelectIndicatorDlg(IChartRegistry& registry, const CChartView* chart, int objectIndex, int line, int count,
                        QWidget* parent = nullptr);

    void OnItemChanged();
    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }

    QTreeWidget* List() const { return m_list; }
    QComboBox* Lines() const { return m_lines; }

    // Out (read on OK): the registry index (-1: no row chosen), the line and the object.
    int objectIndex;
    int line;
    CChartObject* chosen = nullptr;

private:
    IChartRegistry& m_registry;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_lines = nullptr;
};

} // namespace kh
