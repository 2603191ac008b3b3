#pragma once
// The alerts window: every alert the program holds in one list. It owns the price and time
// alerts and keeps them in "KALERTS.DAT"; the alerts of chart objects are only shown. It tests
// the price alerts on each quote and trade, the time alerts and every re-arm once a second.

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include "alerts/alertsstore.h"
#include "alerts/services.h"
#include "core/app/marketlistener.h"

class QTimer;

namespace kh::alerts {

// Commands of the window's menu.
enum : uint32_t {
    kCmdOpenChart = 32899,
    kCmdAddPriceAlert = 32962,
    kCmdAddTimeAlert = 33006,
    kCmdModifyAlert = 32963,
    kCmdDeleteAlert = 32964,
    kCmdToggleAlert = 32965,
};

// Row colours by the alert's state.
inline constexpr uint32_t kEnabledColour = 0xFFFFFF;
inline constexpr uint32_t kDisabledColour = 0x9B9BFF;
// The background of a row of an enabled or a disabled alert.
QColor RowColour(bool enabled);

// One row per alert; the texts are asked when a row is painted.
class CAlertsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct sRow {
        kh::CBaseAlert* base = nullptr;
        CBaseAlert* alert = nullptr;  // null: a kind this layer does not know
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<sRow>& Rows() const { return m_rows; }
    void Append(kh::CBaseAlert* alert);
    void RemoveAt(int row);
    int Find(const kh::CBaseAlert* alert) const;
    // Rows whose texts may have changed are shown again.
    void RefreshRow(int row);
    void RefreshAll();

private:
    std::vector<sRow> m_rows;
};

// The list control: report style, single selection, grid lines.
class CAlertsListView : public QTableView {
    Q_OBJECT
public:
    explicit CAlertsListView(QWidget* parent = nullptr);
};

class CAlertsView : public QWidget, public IMarketListener {
    Q_OBJECT
public:
    // `storePath` empty: nothing is read or written.
    CAlertsView(CAlertServices& services, QString storePath, QWidget* parent = nullptr);
    ~CAlertsView() override;

    // Alerts of any kind join the list; the window owns those handed over with `own`.
    void AddAlert(kh::CBaseAlert* alert);
    void AddOwnedAlert(std::unique_ptr<CBaseAlert> alert);
    // A chart object's alert leaves the list (its owner deletes it).
    void RemoveAlert(kh::CBaseAlert* alert);
    void NewPriceAlert(const QString& symbol);

    // The quote path: every price alert is tested; true when a price or tool alert on `name`
    // is listed. The trade path: the same, only that symbol's rows are shown again.
    bool CheckPriceAlerts(const QString& name);
    bool CheckSymbolAlerts(const QString& name);
    void RefreshAlertRow(kh::CBaseAlert* alert);
    void RefreshPriceAlertsOf(const CSymbol& symbol);
    // The one-second tick: time alerts, then every re-arm.
    void OnTimer();
    void Redraw();

    void OnCommand(uint32_t command);
    // The row selected first; -1 without one.
    int SelectedRow() const;
    void SelectRow(int row);

    bool LoadAlerts();
    // A save the disk refused is tried again every kRetryMs (RetryTimer) until one works.
    bool SaveAlerts();
    // Saves soon, once for a burst of changes.
    void ScheduleSave();
    static constexpr int kRetryMs = 15000;
    QTimer* RetryTimer() const { return m_retry; }

    CAlertsModel& Model() { return m_model; }
    CAlertsListView* List() const { return m_list; }
    QTimer* Timer() const { return m_timer; }

    // IMarketListener
    void OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool newBar) override;
    void OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool lastOfBatch, bool newBar) override;
    void OnSymbolInformed(CSymbol& symbol) override;

    // Tests answer in place of the context menu: the chosen command, 0 for none.
    std::function<uint32_t(const std::vector<std::pair<uint32_t, bool>>& items)> RunMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // Widens a new list's Condition column for the conditions of time alerts.
    void FitConditionColumn();
    bool TestPriceAlerts(const QString& name, bool allRows);
    void FireIfDue(CBaseAlert& alert);
    void DeleteRow(int row);
    std::vector<CBaseAlert*> StoredAlerts() const;

    CAlertServices& m_services;
    const QString m_storePath;
    CAlertsModel m_model;
    CAlertsListView* m_list = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_retry = nullptr;
    // The price and time alerts; the model points at them.
    std::vector<std::unique_ptr<CBaseAlert>> m_owned;
    std::vector<CTimeAlert*> m_timeAlerts;
    bool m_saveScheduled = false;
    bool m_storeKept = false;  // the damaged store could not be set aside: never written over
};

// The main frame's alerts: services, the view in the "Alerts" tool window, the core's quotes.
class CAlertsWindow final : public IAlertsWindow {
public:
    explicit CAlertsWindow(const sAlertsShell& shell);
    ~CAlertsWindow() override;

    void AddAlert(kh::CBaseAlert* alert, bool ask) override;
    void ForgetAlert(kh::CBaseAlert* alert) override;
    std::unique_ptr<kh::CBaseAlert> CreateObjectAlert(CChartObject* owner) override;
    void NewPriceAlert(const QString& symbol) override;
    void UpdateAlertRow(kh::CBaseAlert* alert) override;
    void RedrawAlertsWindow() override;
    void PlaySound(const QString& file) override;
    void Save() override;

    CAlertsView* View() const { return m_view; }
    CAlertServices& Services() { return *m_services; }

private:
    std::unique_ptr<CAlertServices> m_services;
    QPointer<CAlertsView> m_view;
    IMarketListener* m_listener = nullptr;
    CAppCore* m_core = nullptr;
};

} // namespace kh::alerts
