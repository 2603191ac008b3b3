#pragma once
// The application core: everything of the program that is not a window. It owns the data feed,
// the server list, the exchange and symbol catalogue, the live symbols and the bar histories,
// joins the feed's messages to them, and answers the chart code's requests for symbols and
// histories. The main frame creates one and forwards to it; tests run it without any window.
//
// A new store (tickers, day profiles, intraday ticks) becomes a member here,
// is made in Start, gets the messages it handles from the IFeedHost overrides below, and is
// written in Shutdown.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QString>

#include "core/app/corehost.h"
#include "core/app/marketlistener.h"
#include "core/catalogue/cataloguehandlers.h"
#include "core/catalogue/exchangebank.h"
#include "core/catalogue/symbolinfo.h"
#include "core/feed/datafeed.h"
#include "core/feed/feedhost.h"
#include "core/feed/serverlist.h"
#include "core/history/historybank.h"
#include "core/history/singlecopy.h"
#include "core/kit/storealerts.h"
#include "core/login/login.h"
#include "core/news/newslist.h"
#include "core/profiles/dhistorystore.h"
#include "core/symbols/symbol.h"
#include "core/synthetic/syntbank.h"
#include "core/synthetic/synthistory.h"
#include "core/update/updater.h"
#include "platform/registry.h"
#include "core/tickers/tickerspool.h"

class QObject;

namespace kh {

class CAppCore final : public IFeedHost, private ICatalogueListener, private ISyntSymbolsHost,
                       private IIntradayHost, private ITickerRequests {
public:
    enum class Connection { Disconnected, Connected, WaitingPing };

    // The data folder is the host's. `appKey` is the registry key the settings live under.
    // Feed messages are posted to `context`'s thread (the UI thread; null: the application).
    // Requests go out through the feed, or through `requests` when given (tests record them).
    CAppCore(ICoreHost& host, QString appKey, QObject* context = nullptr, IFeedRequests* requests = nullptr);
    // Shutdown.
    ~CAppCore();
    CAppCore(const CAppCore&) = delete;
    CAppCore& operator=(const CAppCore&) = delete;

    // One running copy per data folder: false, after the box, when another copy holds it.
    // Before any file of the folder is touched; it then removes the temporary files of saves a
    // killed run left.
    bool TakeDataFolder();
    // The start-up road: server list, catalogue and histories from their files, the feed's
    // settings, the current server, the history saver and the feed's reader.
    void Start(const sFeedTiming& timing = {});
    // The window closes: the reader stops without waiting; later messages are freed undispatched.
    void Stop();
    // Ends the reader, then writes every store (histories, settings). Runs once.
    void Shutdown();
    // The 500 ms tick: keep-alive of the connection.
    void OnTimer(FILETIME now);
    Connection ConnectionState() const { return m_connection; }
    // The server accepted the login on this connection (message 16).
    bool LoggedIn() const { return m_loginHandled; }

    // --- Stores ---
    QString DataFolder() const { return m_dataFolder; }
    const CDataFeedPtr& DataFeed() const { return m_feed; }
    CServerList& Servers() { return m_servers; }
    CExchangeBank& Exchanges() { return m_exchanges; }
    CSymbolInfoBank& SymbolInfo() { return m_symbolInfo; }
    CSymbolList& Symbols() { return m_symbols; }
    CCatalogueHandlers& Catalogue() { return m_catalogue; }
    CHistoryBank& Histories() { return m_histories; }
    CSyntSymbolsBank& Synthetics() { return m_synthetics; }
    // Day profiles, tick recorders and footprint histories.
    CDHistoryStore& Intraday() { return m_intraday; }

    CNewsList& News() { return m_news; }
    CUpdater& Updater() { return m_updater; }
    // Tickers and their proxies for the quote windows; subscribed to the feed from the start.
    const CTickersPoolPtr& Tickers() const { return m_tickers; }
    const login::AccountLevels& Levels() const { return m_levels; }
    // Bars asked for per history (request 23 asks for 250 more).
    int ChartMaxBars = 2500;
    uint32_t LastNewsId = 0;

    // --- Market data for the chart code (UI thread) ---
    // The live symbol of that name, else the synthetic symbol of that name, else a new live
    // symbol, subscribed, with the decimals of the stored catalogue until the feed describes
    // it; null when the name cannot be a symbol's.
    CSymbol* FindOrCreateSymbol(const QString& name) override;
    // A name the server offers (its symbol catalogue or a symbol it described this run) or a
    // synthetic symbol's; what a dialog takes as a symbol.
    bool IsKnownSymbol(const QString& name) const;
    // The history of (symbol, period, source), opened from its file or made, and requested
    // from the server when new; null when it cannot be (the reason shown in a box). A synthetic
    // symbol's history is never requested: it is built from its legs' histories, which are
    // found or made with it (source 0).
    CHistory* FindOrCreateHistory(const QString& name, int32_t period, uint32_t source);
    // The footprint history of (symbol, period, price step, volume filter) with its recorder
    // and day profile, made and asked from the server when new; null when it cannot be.
    CDHistory* GetRecorderSeries(const QString& name, int32_t period, float step, int32_t filter)
    {
        return m_intraday.Open(name, period, step, filter);
    }
    // Command 32885, "Reload Exchanges and Symbol's List".
    void ReloadCatalogue();
    // The exchanges tree: refilled when exchanges went or a new symbol list was saved.
    void SetCatalogueObserver(std::function<void()> refill) { m_catalogueObserver = std::move(refill); }

    // --- News (UI thread) ---
    // The user opens a headline: its page with the headline alone, and the request for the
    // body, whose page replaces it when it comes.
    void WriteNewsPage(uint32_t id);
    // The page of a news id as the program holds it (with its body once that came), the bytes
    // its page file is written with; empty when the run has no item of that id.
    QByteArray NewsPage(uint32_t id) const;

    // --- Listeners of market data (UI thread) ---
    // Each listener hears every event, in the order they were added.
    void AddMarketListener(IMarketListener* listener);
    void RemoveMarketListener(IMarketListener* listener);
    // Bars of a symbol changed: its charts are recalculated once, after the run of messages
    // being dispatched (FlushRecalc), however many quotes and trades of it the run held.
    void RequestRecalc(const QString& symbol, int period, bool finishTools = false);
    // The same for a price of `symbol`: its live-bar charts (period -10), found by the symbol's
    // ticket, so a quote hashes no name.
    void RequestLiveRecalc(CSymbol& symbol);
    void FlushRecalc();

    // --- IFeedHost ---
    login::ILoginDialogs* LoginDialogs() override { return m_host.LoginDialogs(); }
    void* MessageBoxOwner() override { return m_host.MessageBoxOwner(); }
    void ShowToast(const QString& title, const QString& text, const QString& imageFile) override;
    void SelectServer(int& index) override;
    void ShowConnected() override { m_connection = Connection::Connected; }
    void ShowDisconnected() override;
    void ShowWaitingPing() override { m_connection = Connection::WaitingPing; }
    void OnLoginAccepted(uint32_t flags) override;
    void OnServerList(uint32_t count, uint32_t current, const sServerRecord* records) override;
    void OnSystemMessage(const uint8_t* record4104) override;
    void ShowUpdateInfo(const QString& text) override { m_host.ShowUpdateInfo(text); }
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
    void OnHistoryBlock(const uint8_t* payload, size_t size, uint32_t source) override;
    void OnHistoryRecords(const uint8_t* payload, size_t size) override;
    void OnHistorySnapshot(const uint8_t* info, const QString& text1, const QString& text2, uint32_t source) override;
    void OnDayProfile(const QString& symbol, float value, const uint8_t* payload, size_t size) override;
    void OnRecorderData(const QString& symbol, uint32_t period, float value, uint32_t filter, const uint8_t* payload,
                        size_t size) override;

    void OnNewsHeadline(const uint8_t* record296) override { m_news.AddHeadline(record296); }
    void OnNewsBody(uint32_t id, uint32_t size, const uint8_t* text) override;
    void OnUpdateManifest(uint32_t count, const sUpdateFileRecord* files) override { m_updater.OnManifest(count, files); }
    void OnUpdateFilePart(const sUpdatePartHead& head, const uint8_t* data) override { m_updater.OnFilePart(head, data); }
    void OnDispatchBegin() override;
    void OnDispatchEnd() override;
    void OnTickerRecord(uint32_t id, const uint8_t* values1440) override;

private:
    // ICatalogueListener: the exchanges tree and the synthetic symbols plug in here.
    void OnExchangesChanged() override
    {
        if (m_catalogueObserver)
            m_catalogueObserver();
    }
    void OnSymbolListComplete() override
    {
        if (m_catalogueObserver)
            m_catalogueObserver();
    }
    CSymbol* FindSynthetic(uint32_t id) override { return m_synthetics.FindById(id); }

    // ISyntSymbolsHost: a synthetic symbol's price goes to its histories as a trade; an edit or
    // a deletion reaches its histories.
    void OnSyntheticTrade(const sTradeRecord& trade) override { OnTrade(trade, true); }
    void OnSyntheticChanged(const CSyntSymbol& symbol) override;
    void OnSyntheticRemoved(uint32_t id) override;
    void AttachSynthetic(CHistory& history, const CSyntSymbol& symbol);

    // "SYNTSYMBOLS.DAT"; a damaged one is told in a box.
    void LoadSynthetics();
    // Live symbols the feed has not described yet take the decimals of the stored catalogue.
    void TakeStoredDecimals();
    // IIntradayHost: a damaged ".DPD" or ".DHD" file is told in a box.
    void ReportDamagedIntradayFile(const QString& text) override;

    // Damaged lines of the settings file and values that could not be taken, in one box.
    void ReportSettingsProblems();
    // ITickerRequests: a ticker's symbol subscription.
    void SubscribeSymbol(const QString& name) override;
    void UnsubscribeSymbol(const QString& name) override;

    // Request 52, after every login; the system messages come with their window.
    void ResetSystemMessages();
    void RerequestHistories();
    void SendHistoryRequest(CHistory& history);

    template <class F>
    void ForListeners(F f);

    struct sRecalcKey {
        QString symbol;
        int period;
        bool operator==(const sRecalcKey&) const = default;
    };
    struct sRecalcKeyHash {
        size_t operator()(const sRecalcKey& k) const
        {
            // FNV-1a over the short name: Qt's seeded string hash costs more than the whole lookup.
            size_t h = 14695981039346656037ull ^ size_t(uint32_t(k.period));
            for (const QChar c : k.symbol)
                h = (h ^ c.unicode()) * 1099511628211ull;
            return h;
        }
    };
    // The entry of each (symbol, period) ever asked for, found by key or by the symbol's ticket:
    // a run touching many symbols costs the same per quote as one touching a few. It is pending
    // when its run is the current one, so a run allocates nothing once warm. A deque: the key a
    // listener is given stays where it is when the listener asks for a new one.
    struct sRecalcEntry {
        sRecalcKey key;
        uint64_t run = 0;
        size_t index = 0;  // in m_recalc while pending
    };
    struct sRecalcRequest {
        uint32_t entry;
        bool finishTools;
    };
    uint32_t RecalcEntry(const QString& symbol, int period);
    void QueueRecalc(uint32_t entry, bool finishTools);

    ICoreHost& m_host;
    std::vector<IMarketListener*> m_listeners;
    std::function<void()> m_catalogueObserver;
    // In the order asked.
    std::vector<sRecalcRequest> m_recalc;
    std::deque<sRecalcEntry> m_recalcEntries;
    std::unordered_map<sRecalcKey, uint32_t, sRecalcKeyHash> m_recalcIndex;
    uint64_t m_recalcRun = 1;
    const QString m_appKey;
    const QString m_dataFolder;
    Connection m_connection = Connection::Disconnected;
    // The login of this connection has been handled here: until then the login handler asks for
    // every history, and a request sent as well would fetch the history twice.
    bool m_loginHandled = false;
    uint32_t m_accountFlags = 0;
    login::AccountLevels m_levels;
    bool m_shutDown = false;

    // Every store tells the user through it; it outlives them (the histories save as they go).
    CStoreAlerts m_alerts;
    // Let go only after the histories have saved (declared first, destroyed last).
    CSingleCopyLock m_singleCopy;
    CServerList m_servers;
    CExchangeBank m_exchanges;
    CSymbolInfoBank m_symbolInfo;
    CSymbolList m_symbols;
    CSyntSymbolsBank m_synthetics;
    // The reader thread rebuilds synthetic histories too: made before the bank, gone after it;
    // they are the bank's and guarded by its HistoryLock.
    CSyntheticHistories m_syntHistories;
    // HistoryLock lives in the bank: it exists before the reader thread that takes it.
    CHistoryBank m_histories;
    // The reader calls into the members above: the feed is declared after them, so it is
    // destroyed (and its reader joined) first.
    CDataFeedPtr m_feed;
    IFeedRequests& m_requests;
    CCatalogueHandlers m_catalogue;
    // Holds symbols of the list and sends through the feed: destroyed before both.
    CDHistoryStore m_intraday;

    CNewsList m_news;
    CUpdater m_updater;
    // Asks the server through the members above; detached from them at shut-down.
    CTickersPoolPtr m_tickers;
};

} // namespace kh
