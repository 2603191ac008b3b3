#include "core/app/appcore.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include <QFileInfo>
#include <QLocale>

#include "core/history/historysync.h"
#include "core/kit/weeklylog.h"
#include "core/news/newspage.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

namespace kh {

namespace {

// The Windows language id of the system language (primary language, default sublanguage).
uint16_t SystemLanguageId()
{
    switch (QLocale::system().language()) {
    case QLocale::German: return 0x0407;
    case QLocale::Spanish: return 0x0C0A;
    case QLocale::French: return 0x040C;
    case QLocale::Italian: return 0x0410;
    case QLocale::Russian: return 0x0419;
    default: return 0x0409;
    }
}

} // namespace

CAppCore::CAppCore(ICoreHost& host, QString appKey, QObject* context, IFeedRequests* requests)
    : m_host(host)
    , m_appKey(std::move(appKey))
    , m_dataFolder(host.DataFolder())
    , m_alerts(host.MessageBoxOwner(), context, m_dataFolder)
    , m_singleCopy(m_dataFolder)
    , m_servers(m_dataFolder)
    , m_synthetics(m_dataFolder, this)
    , m_syntHistories(m_histories)
    , m_histories(m_dataFolder, &m_syntHistories)
    , m_feed(std::make_shared<CDataFeed>(*this, context))
    , m_requests(requests ? *requests : *m_feed)
    , m_catalogue(m_exchanges, m_symbolInfo, m_symbols, m_requests, this)
    , m_intraday(m_dataFolder, *this, m_requests)
    , m_updater(m_dataFolder, host.ProgramFolder(), m_requests)
    , m_tickers(std::make_shared<CTickersPool>(static_cast<ITickerRequests&>(*this)))
{
    m_exchanges.SetFolder(m_dataFolder);
    m_symbolInfo.SetFolder(m_dataFolder);
    // The quote windows' times are shown in the frame's zone, as the charts' are.
    m_tickers->SetDisplayZone(host.TimeZone());
    m_feed->Subscribe(m_tickers, ev::kPoolOnFeedLo, ev::kPoolOnFeedHi);
}

CAppCore::~CAppCore()
{
    Shutdown();
}

bool CAppCore::TakeDataFolder()
{
    if (!TakeSingleCopyLock(m_singleCopy, m_host.MessageBoxOwner()))
        return false;
    // A run killed during a save left its temporary file; no other copy writes here now. The
    // settings file is shared with copies of other profiles: only what is surely no save under
    // way goes there.
    RemoveLeftTempFiles(m_dataFolder, true);
    const QString settingsFile = reg::Store::Instance().File();
    RemoveLeftTempFilesOf(settingsFile, 60);
    const QString settings = QFileInfo(settingsFile).absolutePath();
    // Said once, here: the stores of a folder that takes nothing say no more until it does.
    m_alerts.CheckFolders({m_dataFolder, settings});
    return true;
}

void CAppCore::Start(const sFeedTiming& timing)
{
    m_levels = {};
    m_servers.Load();
    m_exchanges.Load();
    m_symbolInfo.Load();
    // Symbols made before the catalogue was read (the windows of the start) show its decimals.
    TakeStoredDecimals();
    LoadSynthetics();
    // New bars reach their files from the saver thread, never from the thread of the quote.
    m_histories.StartSaver();

    m_feed->SetTiming(timing);
    m_feed->LoadSettings(m_appKey);
    ReportSettingsProblems();
    m_feed->SetLastNewsId(LastNewsId);
    int index = m_servers.Current();
    SelectServer(index);
    m_servers.SetCurrent(index);
    m_feed->StartReader();
}

void CAppCore::LoadSynthetics()
{
    if (!m_synthetics.Load() || m_synthetics.LoadError().isEmpty())
        return;
    // The user's own definitions: they are told, and the file is left as it is for now.
    MessageBox(m_host.MessageBoxOwner(),
               m_synthetics.LoadError()
                   + QStringLiteral("\n\nThe file stays as it is until the synthetic symbols are saved; its bytes are then "
                                    "kept beside it as %1.bad.")
                         .arg(QString::fromLatin1(CSyntSymbolsBank::kFileName)),
               QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONWARNING);
}

void CAppCore::TakeStoredDecimals()
{
    std::unordered_map<QString, uint32_t> stored;
    for (int i = 0; i < m_symbolInfo.GetCount(); ++i) {
        const CSymbolInfo* info = m_symbolInfo.GetAt(i);
        stored.try_emplace(info->GetSymbolName(), info->GetRecord().decimals);
    }
    m_symbols.ForEach([&stored](CSymbol& s) {
        if (const auto it = stored.find(s.GetName()); it != stored.end())
            s.SetStoredDecimals(it->second);
    });
}

void CAppCore::ReportSettingsProblems()
{
    QStringList problems = reg::Store::Instance().LoadWarnings() + m_feed->Settings().Problems();
    if (problems.isEmpty())
        return;
    constexpr qsizetype kShown = 10;
    if (problems.size() > kShown) {
        const qsizetype more = problems.size() - kShown;
        problems.resize(kShown);
        problems << QStringLiteral("... and %1 more").arg(more);
    }
    MessageBox(m_host.MessageBoxOwner(),
               QStringLiteral("The settings file is damaged; what could not be read was left out:\n") + problems.join(u'\n'),
               QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONWARNING);
}

void CAppCore::Stop()
{
    m_feed->StopReader();
}

void CAppCore::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The reader calls into the stores: it ends before they are written.
    m_feed->StopReader();
    m_feed->JoinReader();
    // Windows may hold tickers past the core: their end asks nothing of it any more.
    m_tickers->Detach();
    // After the reader: no block can change a history once it is saved.
    m_histories.StopSaver();
    m_histories.SaveAll();
    m_intraday.SaveAll();
    reg::Store::Instance().Flush();
}

void CAppCore::OnTimer(FILETIME now)
{
    m_feed->CheckConnection(now);
}

void CAppCore::ShowToast(const QString& title, const QString& text, const QString& imageFile)
{
    m_host.ShowToast(title, text, m_dataFolder + imageFile);
}

// ---------------------------------------------------------------- news

void CAppCore::WriteNewsPage(uint32_t id)
{
    // A page that cannot be written is skipped; the body is asked for all the same.
    news::WritePage(m_dataFolder, id, news::HeadlinePage(m_news.FindAll(id), m_host.TimeZone()));
    m_requests.SendNewsBodyRequest(id);
}

QByteArray CAppCore::NewsPage(uint32_t id) const
{
    const std::vector<const sNewsItem*> items = m_news.FindAll(id);
    if (items.empty())
        return {};
    const auto withBody = std::find_if(items.begin(), items.end(), [](const sNewsItem* i) { return i->BodyLoaded(); });
    return withBody != items.end() ? news::BodyPage(**withBody, m_host.TimeZone())
                                   : news::HeadlinePage(items, m_host.TimeZone());
}

void CAppCore::OnNewsBody(uint32_t id, uint32_t size, const uint8_t* text)
{
    const sNewsItem* item = m_news.SetBody(id, size, text);
    if (!item)
        return;
    news::WritePage(m_dataFolder, id, news::BodyPage(*item, m_host.TimeZone()));
    if (INewsListener* listener = m_news.Listener())
        listener->OnNewsBody(id);
}

// ---------------------------------------------------------------- server list and login

void CAppCore::SelectServer(int& index)
{
    // A copy: the list may be replaced by message 52 while the reader thread uses it.
    if (const std::optional<sServerRecord> r = m_servers.Select(index))
        m_feed->SetServer(cp::FieldToQString(cp::Ansi, r->address, sizeof r->address).left(128), uint16_t(r->port), index);
}

void CAppCore::OnServerList(uint32_t count, uint32_t current, const sServerRecord* records)
{
    m_servers.Replace(std::vector<sServerRecord>(records, records + count), current);
}

void CAppCore::ShowDisconnected()
{
    m_connection = Connection::Disconnected;
    // Once per connection lost: what was asked on it is answered by nobody, and the charts
    // stop saying they load until the next login asks again.
    if (std::exchange(m_loginHandled, false))
        m_histories.ForgetRequests();
}

void CAppCore::OnLoginAccepted(uint32_t flags)
{
    m_accountFlags = flags;
    m_levels = login::AccountLevels::FromFlags(flags);
    m_loginHandled = true;
    m_catalogue.RequestCatalogue();
    ResetSystemMessages();
    m_catalogue.ResubscribeSymbols();
    RerequestHistories();
    m_intraday.ResendRequests();
}

void CAppCore::OnSystemMessage(const uint8_t* record4104)
{
    // u32 number, u32 reserved, then the text in the ANSI code page, NUL-padded.
    uint32_t number = 0;
    std::memcpy(&number, record4104, 4);
    m_host.OnSystemMessage(number, cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(record4104) + 8,
                                                  kSystemMessageSize - 8));
}

void CAppCore::ResetSystemMessages()
{
    m_host.ClearSystemMessages();
    m_requests.SendServerListRequest(SystemLanguageId());
}

// ---------------------------------------------------------------- catalogue and symbols

void CAppCore::OnExchangeRecords(uint32_t mode, const uint8_t* exchange292, const uint8_t* group36)
{
    m_catalogue.OnExchangeRecords(mode, exchange292, group36);
}

void CAppCore::OnExchangesStamp(uint32_t stamp)
{
    m_catalogue.OnExchangesStamp(stamp);
}

void CAppCore::OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes)
{
    m_catalogue.OnSymbolInfoPage(first, count, entries, codes);
}

void CAppCore::OnSymbolListComplete(uint32_t stampA, uint32_t stampB)
{
    m_catalogue.OnSymbolListComplete(stampA, stampB);
}

void CAppCore::OnSymbolListStamp(uint32_t stampA, uint32_t stampB)
{
    m_catalogue.OnSymbolListStamp(stampA, stampB);
}

void CAppCore::ReloadCatalogue()
{
    m_catalogue.ReloadCatalogue();
}

void CAppCore::SetSymbolInfo(const uint8_t* record1216)
{
    try {
        CSymbol* s = m_catalogue.SetSymbolInfo(record1216);
        if (!s)
            return;
        // A history learns its symbol's id (and session) here: live prices carry only the id.
        const std::vector<CHistory*> changed = m_histories.ApplySymbolRecord(s->GetName(), s->GetRecord());
        m_intraday.SetSymbolId(s->GetName(), s->GetId());
        ForListeners([s](IMarketListener& l) { l.OnSymbolInformed(*s); });
        // The charts of those histories take the decimals, kind and session now, not at the next
        // price: a closed market sends none.
        for (CHistory* h : changed) {
            ForListeners([h](IMarketListener& l) { l.OnHistorySnapshot(*h); });
            RequestRecalc(h->GetName(), h->GetPeriod());
        }
    } catch (...) {
        WriteWeeklyLog(m_dataFolder, QStringLiteral("CMainFrame::SetSymbolInfo Exception"));
    }
}

// Live prices: an exception ends the handler; the dispatcher goes on with the next message.
void CAppCore::OnQuote(const sQuoteRecord& quote)
{
    try {
        CSymbol* symbol = m_catalogue.OnQuote(quote);
        if (!symbol)
            return;
        m_synthetics.RecalculateFor(*symbol, quote.time);
        bool hasHistory = false;
        const bool newBar = m_histories.ApplyQuote(quote.id, quote.bid, quote.ask, quote.time, hasHistory);
        m_intraday.OnQuote(quote.id, quote.bid, quote.ask, 1, quote.time);
        if (hasHistory)
            RequestLiveRecalc(*symbol);
        ForListeners([&](IMarketListener& l) { l.OnSymbolQuote(*symbol, quote, newBar); });
    } catch (...) {
    }
}

void CAppCore::OnTrade(const sTradeRecord& trade, bool lastOfBatch)
{
    try {
        const auto r = m_catalogue.OnTrade(trade);
        if (!r)
            return;
        // A synthetic symbol's own trade is never a component's.
        if (!r->synthetic)
            m_synthetics.RecalculateFor(*r->symbol, r->trade.time);
        bool hasHistory = false;
        const bool newBar = m_histories.ApplyTrade(r->trade.id, r->trade.price, r->trade.volume, r->trade.time, hasHistory);
        // The side flag is bit 31 of the volume word: clear is up.
        const bool up = (r->trade.volume & kTradeSideFlag) == 0;
        m_intraday.OnTrade(r->trade.id, r->trade.price, int32_t(r->trade.volume & ~kTradeSideFlag), up ? 1 : 0,
                           r->trade.time);
        if (hasHistory && lastOfBatch)
            RequestLiveRecalc(*r->symbol);
        ForListeners([&](IMarketListener& l) { l.OnSymbolTrade(*r->symbol, r->trade, lastOfBatch, newBar); });
    } catch (...) {
    }
}

void CAppCore::OnStockBid(uint32_t id, float price)
{
    m_catalogue.OnStockBid(id, price);
}

void CAppCore::OnStockAsk(uint32_t id, float price)
{
    m_catalogue.OnStockAsk(id, price);
}

void CAppCore::OnTotalBid(const sTotalRecord& record)
{
    if (CSymbol* s = m_catalogue.OnTotalBid(record)) {
        m_histories.ApplyTotal(record, false);
        ForListeners([s](IMarketListener& l) { l.OnSymbolTotals(*s, false); });
    }
}

void CAppCore::OnTotalOffer(const sTotalRecord& record)
{
    if (CSymbol* s = m_catalogue.OnTotalOffer(record)) {
        m_histories.ApplyTotal(record, true);
        ForListeners([s](IMarketListener& l) { l.OnSymbolTotals(*s, true); });
    }
}

CSymbol* CAppCore::FindOrCreateSymbol(const QString& name)
{
    if (CSymbol* s = m_symbols.FindByName(name))
        return s;
    if (CSymbol* s = m_synthetics.FindByName(name))
        return s;
    // A name the list would cut would never be found again.
    if (name.isEmpty() || name.size() > CSymbol::kMaxNameLength)
        return nullptr;
    CSymbol* symbol = m_symbols.Add(std::make_unique<CSymbol>(name));
    if (!symbol)
        return nullptr;
    for (int i = 0; i < m_symbolInfo.GetCount(); ++i)
        if (const CSymbolInfo* info = m_symbolInfo.GetAt(i); info->GetSymbolName() == name) {
            symbol->SetStoredDecimals(info->GetRecord().decimals);
            break;
        }
    m_requests.SendSubscribeSymbol(name);
    return symbol;
}

bool CAppCore::IsKnownSymbol(const QString& name) const
{
    if (name.isEmpty())
        return false;
    if (const CSymbol* s = m_symbols.FindByName(name); s && s->IsInfoReceived())
        return true;
    if (m_synthetics.FindByName(name))
        return true;
    for (int i = 0; i < m_symbolInfo.GetCount(); ++i)
        if (m_symbolInfo.GetAt(i)->GetSymbolName() == name)
            return true;
    return false;
}

// ---------------------------------------------------------------- histories

CHistory* CAppCore::FindOrCreateHistory(const QString& name, int32_t period, uint32_t source)
{
    CSymbol* symbol = FindOrCreateSymbol(name);
    if (!symbol)
        return nullptr;
    const auto* synthetic = dynamic_cast<const CSyntSymbol*>(symbol);
    if (CHistory* h = m_histories.Find(name, period, source)) {
        // A synthetic symbol made again under the name of a deleted one takes over its history.
        if (synthetic && !m_syntHistories.IsAttached(*h))
            AttachSynthetic(*h, *synthetic);
        // The charts of an open history take its bars again.
        ForListeners([h](IMarketListener& l) { l.OnHistorySnapshot(*h); });
        return h;
    }
    QString why;
    CHistory* h = m_histories.Open(name, period, source, &why);
    if (!h) {
        // The program goes on without this history; the user learns why.
        MessageBox(m_host.MessageBoxOwner(), why, QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONERROR);
        return nullptr;
    }
    if (synthetic) {
        AttachSynthetic(*h, *synthetic);
        m_histories.RequestHistory(*h, {});  // nothing pending; never sent
        const sSyntFormula formula = synthetic->Formula();
        if (formula.useFirst && !formula.first.isEmpty())
            FindOrCreateHistory(formula.first, period, 0);
        if (formula.useSecond && !formula.second.isEmpty())
            FindOrCreateHistory(formula.second, period, 0);
        // Legs that already hold bars give the history its bars now, not at their next quote.
        auto hasData = [&](bool used, const QString& leg) {
            const CHistory* l = used ? m_histories.Find(leg, period, 0) : nullptr;
            return !used || (l && l->HasData());
        };
        if (hasData(formula.useFirst, formula.first) && hasData(formula.useSecond, formula.second))
            m_syntHistories.Rebuild(*h);
        return h;
    }
    // Without the record a new history never matches a quote's id.
    if (symbol->IsInfoReceived())
        h->SetSymbolRecord(symbol->GetRecord());
    bool due = false;
    m_histories.RequestHistory(*h, [&due](CHistory&) { due = true; });
    if (due && m_loginHandled)
        SendHistoryRequest(*h);
    return h;
}

void CAppCore::AttachSynthetic(CHistory& history, const CSyntSymbol& symbol)
{
    m_syntHistories.Attach(history, symbol.Formula(), symbol.GetId(), symbol.GetDescription());
}

void CAppCore::OnSyntheticChanged(const CSyntSymbol& symbol)
{
    m_syntHistories.Redefine(symbol.GetId(), symbol.GetName(), symbol.Formula(), symbol.GetDescription());
}

void CAppCore::OnSyntheticRemoved(uint32_t id)
{
    m_syntHistories.Detach(id);
}

void CAppCore::RerequestHistories()
{
    // Made ready under HistoryLock, sent after it: the reader thread takes that lock for
    // every block and must not wait on a send. Histories are never removed during a run.
    std::vector<CHistory*> due;
    m_histories.RerequestAll([&due](CHistory& h) { due.push_back(&h); });
    for (CHistory* h : due)
        SendHistoryRequest(*h);
}

void CAppCore::SendHistoryRequest(CHistory& history)
{
    history.SetRequested(true);
    if (history.GetSource() != 0)
        m_requests.SendHistoryRequestEx(uint32_t(history.GetPeriod()), history.GetName(), history.GetSource());
    else
        m_requests.SendHistoryRequest(uint32_t(history.GetPeriod()), uint32_t(ChartMaxBars + 250), history.GetName());
}

void CAppCore::OnHistoryBlock(const uint8_t* payload, size_t size, uint32_t /*source*/)
{
    // Reader thread. The bank and the feed exist before the reader starts and outlive it.
    IFeedRequests* requests = &m_requests;
    OnHistoryBlockMessage(m_histories, payload, size, [requests](std::span<const uint8_t, 48> head, uint32_t source) {
        requests->SendHistoryNext(head, source);
    });
}

void CAppCore::OnHistoryRecords(const uint8_t* payload, size_t size)
{
    CHistory* h = OnHistoryRecordsMessage(m_histories, payload, size);
    if (!h)
        return;
    ForListeners([h](IMarketListener& l) { l.OnHistoryUpdated(*h); });
    // Synthetic histories follow with their legs once the synthetic symbols exist.
    if (h->PendingCount() == 0)
        RequestRecalc(h->GetName(), h->GetPeriod(), true);
}

// ---------------------------------------------------------------- intraday store

void CAppCore::OnDayProfile(const QString& symbol, float value, const uint8_t* payload, size_t size)
{
    // The footprint charts of the symbol show the new composite.
    if (m_intraday.OnDayProfile(symbol, value, {payload, size}))
        RequestRecalc(symbol, -10);
}

void CAppCore::OnRecorderData(const QString& symbol, uint32_t period, float value, uint32_t filter,
                              const uint8_t* payload, size_t size)
{
    // The footprint charts of the symbol take the new bars.
    if (m_intraday.OnRecorderData(symbol, period, value, filter, {payload, size}))
        RequestRecalc(symbol, -10);
}

void CAppCore::ReportDamagedIntradayFile(const QString& text)
{
    MessageBox(m_host.MessageBoxOwner(), text, QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONWARNING);
}

void CAppCore::OnHistorySnapshot(const uint8_t* info, const QString& text1, const QString& text2, uint32_t source)
{
    if (CHistory* h = OnHistorySnapshotMessage(m_histories, info, text1, text2, source))
        ForListeners([h](IMarketListener& l) { l.OnHistorySnapshot(*h); });
}

// ---------------------------------------------------------------- listeners

template <class F>
void CAppCore::ForListeners(F f)
{
    // By index: a listener may add or remove listeners while it is told.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        f(*m_listeners[i]);
}

void CAppCore::AddMarketListener(IMarketListener* listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CAppCore::RemoveMarketListener(IMarketListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

uint32_t CAppCore::RecalcEntry(const QString& symbol, int period)
{
    const auto [it, added] = m_recalcIndex.try_emplace(sRecalcKey{symbol, period}, uint32_t(m_recalcEntries.size()));
    if (added)
        m_recalcEntries.push_back({it->first});
    return it->second;
}

void CAppCore::QueueRecalc(uint32_t entry, bool finishTools)
{
    sRecalcEntry& e = m_recalcEntries[entry];
    if (e.run == m_recalcRun) {
        m_recalc[e.index].finishTools |= finishTools;
        return;
    }
    e.run = m_recalcRun;
    e.index = m_recalc.size();
    m_recalc.push_back({entry, finishTools});
}

void CAppCore::RequestRecalc(const QString& symbol, int period, bool finishTools)
{
    QueueRecalc(RecalcEntry(symbol, period), finishTools);
}

void CAppCore::RequestLiveRecalc(CSymbol& symbol)
{
    uint32_t ticket = symbol.RecalcTicket();
    if (ticket == 0) {
        ticket = RecalcEntry(symbol.GetName(), -10) + 1;
        symbol.SetRecalcTicket(ticket);
    }
    QueueRecalc(ticket - 1, false);
}

void CAppCore::OnDispatchBegin()
{
    m_tickers->BeginTurn();
}

void CAppCore::OnDispatchEnd()
{
    // The windows learn the turn's prices before the charts recalculate.
    m_tickers->EndTurn();
    FlushRecalc();
}

void CAppCore::FlushRecalc()
{
    // Taken first: a recalculation may run a nested dispatch that asks for more.
    std::vector<sRecalcRequest> due;
    due.swap(m_recalc);
    ++m_recalcRun;
    for (const sRecalcRequest& r : due) {
        const sRecalcKey& key = m_recalcEntries[r.entry].key;
        ForListeners([&key](IMarketListener& l) { l.RecalcSymbol(key.symbol, key.period); });
        if (r.finishTools)
            ForListeners([](IMarketListener& l) { l.FinishAllTools(); });
    }
    // The storage serves the next run unless a nested dispatch began one meanwhile.
    if (m_recalc.empty()) {
        due.clear();
        m_recalc.swap(due);
    }
}

// ---------------------------------------------------------------- tickers

void CAppCore::OnTickerRecord(uint32_t id, const uint8_t* values1440)
{
    m_tickers->OnMessage63(id, values1440);
}

void CAppCore::SubscribeSymbol(const QString& name)
{
    m_requests.SendSubscribeSymbol(name);
}

void CAppCore::UnsubscribeSymbol(const QString& name)
{
    // A live symbol (a chart's, a history's) keeps its prices coming: those symbols stay
    // subscribed for the whole run and are subscribed again at every login.
    if (m_symbols.FindByName(name))
        return;
    m_requests.SendUnsubscribeSymbol(name);
}

} // namespace kh
