#pragma once
// The "  Alerts  " page of indicator, tool and KPaint sheets: the chart object's alerts by name
// and condition, with Add (the object makes the kind it holds), Modify, Delete and On / Off.
// Every action works on the object's alert list at once; neither OK nor Cancel undoes it.

#include <QAbstractTableModel>

#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

namespace kh {
class CBaseAlert;
class CChartObject;
}

namespace kh::alerts {

class CAlertsListView;

// Rows of the object's alerts in their order: name and condition, the row colour by state.
class CObjectAlertsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CObjectAlertsModel(CChartObject& object) : m_object(object) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The list is read again.
    void Reload();
    void RefreshRow(int row);

private:
    CChartObject& m_object;
};

class CAlertsIndicator : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kDialog = 472;
    static constexpr int kToolDialog = 489;
    static constexpr int kHelpContext = 136;

    CAlertsIndicator(CChartObject& object, sSheetServices services, int dialog = kDialog, QWidget* parent = nullptr);

    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnToggle();
    void Apply() override;
    bool HasHelp() const override { return true; }
    void Help() override;

    CAlertsListView* List() const { return m_list; }
    CObjectAlertsModel& Model() { return m_model; }

private:
    // The selected alert; null without a selection or past the list.
    kh::CBaseAlert* Selected(int* row = nullptr) const;

    CChartObject& m_object;
    sSheetServices m_services;
    CObjectAlertsModel m_model;
    CAlertsListView* m_list = nullptr;
};

// The page for a sheet's object (indicator and tool sheets, the KPaint sheet).
CPropertyPage* MakeObjectAlertsPage(CChartObject& object, const sSheetServices& services);

} // namespace kh::alerts
