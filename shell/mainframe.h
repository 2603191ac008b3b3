#pragma once
// The application's main window: an MDI frame with the status bar.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QMainWindow>

#include "core/catalogue/cataloguehandlers.h"
#include "core/feed/datafeed.h"
#include "core/catalogue/exchangebank.h"
#include "core/history/historybank.h"
#include "core/login/login.h"
#include "core/kit/mainframe.h"
#include "core/history/singlecopy.h"
#include "core/symbols/symbol.h"
#include "core/catalogue/symbolinfo.h"

class QLabel;
class QMdiArea;
class QTimer;

namespace kh {

class CMainFrame : public QMainWindow, public IMainFrame {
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

    // IMainFrame
    QString DataFolder() const override { return m_dataFolder; }
    void* MessageBoxOwner() override { return this; }
    void ShowToast(const QString& title, const QString& text, const QString& imagePath) override;

    // --- Data feed ---
    QObject* FeedContext() override { return this; }
    // Posted messages of `feed`: dispatched only while the frame's feed runs, else freed.
    void OnFeedMessage(IFeedMessages& feed) override;
    void SelectServer(int& index) override;
    void ShowConnected() override;
    void ShowDisconnected() override;
    void ShowWaitingPing() override;
    void OnLoginAccepted(uint32_t flags) override;
    void OnServerList(uint32_t count, uint32_t current, const sServerRecord* records) override;
    void ShowUpdateInfo(const QString& text) override;

    // Catalogue, symbols and live prices.
    void OnExchangeRecords(uint32_t mode, const uint8_t* exchange292, const uint8_t* group36) override;
    void OnExchangesStamp(uint32_t stamp) override;
    void OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes) override;
    void OnSymbolListComplete(uint32_t stampA, uint32_t stampB) override;
    void OnSymbolListStamp(uint32_t stampA, uint32_t stampB) override;
    void SetSymbolInfo(const uint8_t* record1216) override;
    void OnQuote(const sQuoteRecord& quote) override;
    void OnTrade(const sTradeRecord& trade, bool lastOfBatch) override;
    void OnStockBid(uint32_t id, float price) override;
    void OnStockAsk(uint32_t id, float price) override;
    void OnTotalBid(const sTotalRecord& record) override;
    void OnTotalOffer(const sTotalRecord& record) override;
    // Command 32885, "Reload Exchanges and Symbol's List".
    void ReloadCatalogue();

    // Histories.
    void OnHistoryBlock(const uint8_t* payload, size_t size, uint32_t source) override;
    void OnHistoryRecords(const uint8_t* payload, size_t size) override;
    void OnHistorySnapshot(const uint8_t* info, const QString& text1, const QString& text2, uint32_t source) override;
    CSymbol* FindOrCreateSymbol(const QString& name) override;
    CHistory* FindOrCreateHistory(const QString& name, int32_t period, uint32_t source) override;

    const CExchangeBank& Exchanges() const { return m_exchanges; }
    const CSymbolInfoBank& SymbolInfo() const { return m_symbolInfo; }
    const CSymbolList& Symbols() const { return m_symbols; }
    // Null before start-up made it.
    CHistoryBank* Histories() const { return m_histories.get(); }
    const login::AccountLevels& Levels() const { return m_levels; }
    // Bars asked for per history (request 23 asks for 250 more).
    int ChartMaxBars = 2500;

    // "SERVERS.DAT": true when the file was read, false when the built-in server was used.
    bool LoadServerList();
    std::vector<sServerRecord> ServerList() const;
    int CurrentServerIndex() const;
    // Makes the feed, loads its settings, selects the current server and starts its reader.
    void StartDataFeed();
    const CDataFeedPtr& DataFeed() const { return m_feed; }
    // The intervals the feed is started with (tests shorten them before OnCreate).
    void SetFeedTiming(const sFeedTiming& timing) { m_feedTiming = timing; }
    // The 500 ms tick: clocks, keep-alive, connection and traffic panes.
    void OnTimer();
    uint32_t AccountFlags() const { return m_accountFlags; }
    uint32_t LastNewsId = 0;

    void UpdateTitle();
    QString Language() const { return m_language; }
    QString ProgramFolder() const { return m_programFolder; }
    QMdiArea* MdiClient() const { return m_mdi; }
    QLabel* StatusPane(uint32_t id) const;

    bool ShowToasts = true;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateStatusBar();
    void CreateToastsManager();
    void OnClose();
    void OnDestroy();
    void SetConnectionPane(int state);
    bool WriteServerList();
    void LoadBanks();
    // Request 52, after every login; the system messages come with their Part.
    void ResetSystemMessages();
    void RerequestHistories();
    void SendHistoryRequest(const CHistory& history);

    QString m_registryPath;
    QString m_profile;
    QString m_language;
    QString m_dataFolder;
    QString m_programFolder;
    QString m_activeWorkspaceName;
    QMdiArea* m_mdi = nullptr;
    std::vector<std::pair<uint32_t, QLabel*>> m_panes;
    bool m_destroyed = false;

    CDataFeedPtr m_feed;
    sFeedTiming m_feedTiming;
    QTimer* m_timer = nullptr;
    bool m_toasts = false;
    int m_connectionPane = -1;
    uint32_t m_accountFlags = 0;
    login::AccountLevels m_levels;
    ExitHandler m_exit;
    // The server list; the reader thread selects from it after a failed connection.
    mutable std::mutex m_serverLock;
    std::vector<sServerRecord> m_servers;
    int m_currentServer = 0;

    // Declared before the banks: the lock is let go only after the histories have saved.
    std::unique_ptr<CSingleCopyLock> m_singleCopy;
    CExchangeBank m_exchanges;
    CSymbolInfoBank m_symbolInfo;
    CSymbolList m_symbols;
    CCatalogueHandlers m_catalogue;
    std::unique_ptr<CHistoryBank> m_histories;
};

} // namespace kh
