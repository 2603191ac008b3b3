#pragma once
// The application's main window: an MDI frame with the status bar. It owns the windows and the
// application core (CAppCore), which owns the market data; the market-data methods here forward
// to the core.

#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>

#include "core/app/appcore.h"
#include "core/app/corehost.h"
#include "shell/services/mailsender.h"
#include "shell/services/orderfile.h"

class QLabel;
class QMdiArea;
class QTimer;

namespace kh {

class CMainFrame : public QMainWindow, public ICoreHost {
    Q_OBJECT
public:
    // `profile` is the whole command line: it names the data folder in place of "KavelHalvora".
    explicit CMainFrame(const QString& profile);
    ~CMainFrame() override;

    // The start-up sequence; false when the window cannot be created or another copy holds
    // the data folder (the exit handler has then been called).
    bool OnCreate();
    // How a second copy ends; the default ends the process. Tests record the code instead.
    using ExitHandler = std::function<void(int code)>;
    void SetExitHandler(ExitHandler handler) { m_exit = std::move(handler); }

    // ICoreHost
    QString DataFolder() const override { return m_dataFolder; }
    void* MessageBoxOwner() override { return this; }
    void ShowToast(const QString& title, const QString& text, const QString& imagePath) override;
    login::ILoginDialogs* LoginDialogs() override;
    void ShowUpdateInfo(const QString& text) override;

    // The application core; null before OnCreate made it.
    CAppCore* Core() const { return m_core.get(); }

    // --- Market data, forwarded to the core (which exists after OnCreate) ---
    void SelectServer(int& index) { m_core->SelectServer(index); }
    void OnServerList(uint32_t count, uint32_t current, const sServerRecord* records)
    {
        m_core->OnServerList(count, current, records);
    }
    // Command 32885, "Reload Exchanges and Symbol's List".
    void ReloadCatalogue() { m_core->ReloadCatalogue(); }
    // Null without a core (before OnCreate, or in a copy that was turned away).
    CSymbol* FindOrCreateSymbol(const QString& name) { return m_core ? m_core->FindOrCreateSymbol(name) : nullptr; }
    CHistory* FindOrCreateHistory(const QString& name, int32_t period, uint32_t source)
    {
        return m_core ? m_core->FindOrCreateHistory(name, period, source) : nullptr;
    }
    // The footprint series' recorder: the footprint history with its tick recorder and day
    // profile (null without a core, or when the parameters cannot make one).
    CDHistory* GetRecorderSeries(const QString& name, int32_t period, float step, int32_t filter)
    {
        return m_core ? m_core->GetRecorderSeries(name, period, step, filter) : nullptr;
    }
    CDHistoryStore* Intraday() const { return m_core ? &m_core->Intraday() : nullptr; }
    // Tickers for the quote windows; null without a core.
    CTickerPtr GetTicker(const QString& name) { return m_core ? m_core->Tickers()->SubscribeTicker(name) : nullptr; }
    CTickerProxyPtr GetTickerProxy(const QString& name, const CKVObjectPtr& requester)
    {
        return m_core ? m_core->Tickers()->SubscribeProxy(name, requester) : nullptr;
    }
    CTickerPtr FindTicker(const QString& name, uint32_t id) { return m_core ? m_core->Tickers()->FindTicker(name, id) : nullptr; }
    void PurgeTickers()
    {
        if (m_core)
            m_core->Tickers()->RemoveDeadTickers();
    }
    // Message 63.
    void OnTickerRecord(uint32_t id, const uint8_t* values1440) { m_core->OnTickerRecord(id, values1440); }
    const CExchangeBank& Exchanges() const { return m_core->Exchanges(); }
    const CSymbolInfoBank& SymbolInfo() const { return m_core->SymbolInfo(); }
    const CSymbolList& Symbols() const { return m_core->Symbols(); }
    CHistoryBank* Histories() const { return m_core ? &m_core->Histories() : nullptr; }
    const login::AccountLevels& Levels() const { return m_core->Levels(); }
    uint32_t AccountFlags() const { return m_core->AccountFlags(); }
    // "SERVERS.DAT": true when the file was read, false when the built-in server was used.
    bool LoadServerList() { return m_core->Servers().Load(); }
    std::vector<sServerRecord> ServerList() const { return m_core->Servers().Servers(); }
    int CurrentServerIndex() const { return m_core->Servers().Current(); }
    // Null before OnCreate.
    CDataFeedPtr DataFeed() const { return m_core ? m_core->DataFeed() : nullptr; }
    // The intervals the feed is started with (tests shorten them before OnCreate).
    void SetFeedTiming(const sFeedTiming& timing) { m_feedTiming = timing; }
    // The 500 ms tick: clocks, keep-alive, connection and traffic panes.
    void OnTimer();

    // Command 32855, "Synthetic Symbols Manager": the warning of the run if not yet shown, then
    // the manager, modal.
    void OnSyntheticManager();

    void UpdateTitle();
    QString Language() const { return m_language; }
    QString ProgramFolder() const { return m_programFolder; }
    QMdiArea* MdiClient() const { return m_mdi; }
    QLabel* StatusPane(uint32_t id) const;

    bool ShowToasts = true;

    // --- Orders and mail, for alerts and the settings dialogs ---
    // Trading settings, until the settings store holds them.
    uint32_t EnableTrade = 1;
    uint32_t TradeCompany = 1;
    QString TradeFolder;
    void PlaceOrder(const OrderRecord& order) { kh::PlaceOrder({EnableTrade, TradeCompany, TradeFolder}, order, this); }
    // Runs on any thread; false with the reason in errorText.
    bool SendEMail(const QString& body, QString& errorText, const sMailSettings& settings) const
    {
        return CMailSender().Send(body, errorText, settings);
    }
    QString RegistryPath() const { return m_registryPath; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateStatusBar();
    void CreateToastsManager();
    void OnClose();
    void OnDestroy();
    void SetConnectionPane(CAppCore::Connection state);
    // Once per run: at the first tick with synthetic symbols, or at the manager's first opening.
    void WarnSyntheticOnce();

    QString m_registryPath;
    QString m_profile;
    QString m_language;
    QString m_dataFolder;
    QString m_programFolder;
    QString m_activeWorkspaceName;
    QMdiArea* m_mdi = nullptr;
    std::vector<std::pair<uint32_t, QLabel*>> m_panes;
    bool m_destroyed = false;

    sFeedTiming m_feedTiming;
    QTimer* m_timer = nullptr;
    bool m_toasts = false;
    int m_connectionPane = -1;
    bool m_syntheticWarned = false;
    ExitHandler m_exit;
    std::unique_ptr<CAppCore> m_core;
};

} // namespace kh
