#pragma once
// Small dialogs of chart commands: choosing one of the chart's main series, scrolling to a date
// and choosing the price scale to link to; and the combo-box helper of the dialogs.

#include <cstdint>
#include <functional>
#include <span>

#include <QDialog>

#include "platform/filetime.h"

class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QTreeWidget;

namespace kh {

class CChartObject;
class CChartObjectView;
class CChartView;
class CPriceScale;

// "Choose Data to Change symbol or Timeframe": one row per main series among `views`.
class CChooseDataDlg final : public QDialog {
    Q_OBJECT
public:
    CChooseDataDlg(std::span<CChartObjectView* const> views, QWidget* parent = nullptr);
    // The chosen main series; null when none.
    CChartObject* Result() const { return m_result; }
    QTreeWidget* List() const { return m_list; }
    void accept() override;

private:
    QTreeWidget* m_list;
    CChartObject* m_result = nullptr;
};
CChartObject* RunChooseDataDialog(std::span<CChartObjectView* const> views, QWidget* parent = nullptr);

// "Scroll Chart to Date/Time": shows `time` as it is (the caller passes a local time); on OK the
// picked time, taken as a local time, goes back converted to UTC.
class CGoToDlg final : public QDialog {
    Q_OBJECT
public:
    // `toLocal`: UTC to the charts' display time zone.
    CGoToDlg(FILETIME& time, std::function<FILETIME(FILETIME)> toLocal, QWidget* parent = nullptr);
    QDateTimeEdit* Picker() const { return m_picker; }
    void accept() override;

private:
    FILETIME& m_time;
    std::function<FILETIME(FILETIME)> m_toLocal;
    QDateTimeEdit* m_picker;
};
// A local time of the display time zone back in UTC.
FILETIME LocalToUtc(FILETIME local, const std::function<FILETIME(FILETIME)>& toLocal);

// What the KPaint conditions dialog asks of the chart window: the fibers themselves and their
// sheet come with the KPaint layer.
class IFiberCommands {
public:
    virtual QString ConditionName(const CChartObject* fiber) const = 0;
    // A new fiber edited in the KPaint sheet: on OK it is in the chart and returned; on Cancel
    // nothing of it is left and the result is null.
    virtual CChartObject* AddFiber() = 0;
    // Edits the fiber in the KPaint sheet; true on OK.
    virtual bool EditFiber(CChartObject* fiber) = 0;
    // The view becomes the chart's selection and the chart's delete command runs.
    virtual void DeleteObject(CChartObjectView* view) = 0;
    // The layers window shows the chart again.
    virtual void RefreshLayers() = 0;

protected:
    ~IFiberCommands() = default;
};

// "KPaint Conditions": the chart's KPaint fibers by condition name; add, modify (refused on a
// chart locked for the user), remove.
class CFibersDlg final : public QDialog {
    Q_OBJECT
public:
    CFibersDlg(CChartView& chart, IFiberCommands& commands, QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }

    void OnAdd();
    void OnModify();
    void OnRemove();

private:
    CChartView& m_chart;
    IFiberCommands& m_commands;
    QTreeWidget* m_list;
};
void RunFibersDialog(CChartView& chart, IFiberCommands& commands, QWidget* parent = nullptr);

// "Link PriceScale to…": the other views of `view`'s pane whose scale is free to link and does
// not lead back to `leaveOut`.
class CLinkPriceScaleDlg final : public QDialog {
    Q_OBJECT
public:
    CLinkPriceScaleDlg(CChartView& chart, CChartObjectView* view, const CPriceScale* leaveOut,
                       QWidget* parent = nullptr);
    CChartObjectView* Result() const { return m_result; }
    QTreeWidget* List() const { return m_list; }
    void accept() override;

private:
    QTreeWidget* m_list;
    QPushButton* m_ok;
    CChartObjectView* m_result = nullptr;
};
CChartObjectView* RunLinkPriceScaleDialog(CChartView& chart, CChartObjectView* view, const CPriceScale* leaveOut,
                                          QWidget* parent = nullptr);

} // namespace kh
