#include "shell/mainframe.h"

#include "core/history/historysync.h"
#include "core/kit/weeklylog.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "platform/filetime.h"
#include "platform/record.h"
#include "platform/registry.h"
#include "platform/toasts.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "shell/logindlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kh {

namespace {

const QString kServersFile = QStringLiteral("SERVERS.DAT");
constexpr uint32_t kServersVersion = 1;

// The built-in server when "SERVERS.DAT" is missing: the local quote server.
sServerRecord BuiltInServer()
{
    sServerRecord r{};
    std::memcpy(r.address, "127.0.0.1", 9);
    r.port = CDataFeed::kDefaultPort;
    return r;
}

// A record from the server is taken only whole: a terminated, non-empty address and a port.
bool WellFormed(const sServerRecord& r)
{
    const void* nul = std::memchr(r.address, 0, sizeof r.address);
    return nul && r.address[0] != 0 && r.port >= 1 && r.port <= 65535;
}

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

enum { kPaneDisconnected, kPaneConnected, kPaneWaiting };

QPixmap ConnectionIcon(const QColor& c)
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(c);
    painter.setPen(c.darker());
    painter.drawEllipse(1, 1, 10, 10);
    return p;
}

QString Clock(const SYSTEMTIME& t, const char* zone)
{
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d %s", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                             t.wSecond, zone);
}

} // namespace

CMainFrame::CMainFrame(const QString& profile)
    : m_registryPath(QString::fromLatin1(kRegistryRoot))
    , m_profile(profile)
    , m_language(QStringLiteral("English"))
    , m_exit([](int code) {
        // Nothing of this copy is open yet; no destructor runs beside the live window.
        std::fflush(nullptr);
        std::_Exit(code);
    })
    , m_catalogue(m_exchanges, m_symbolInfo, m_symbols,
                  CatalogueRequests{
                      [this](int32_t stamp) {
                          if (m_feed)
                              m_feed->SendExchangesRequest(stamp);
                      },
                      [this] {
                          if (m_feed)
                              m_feed->SendSymbolsRequest();
                      },
                      [this](const QString& name) {
                          if (m_feed)
                              m_feed->SendSubscribeSymbol(name);
                      },
                  })
{
    // The interface language decides which resources every later window loads.
    if (auto ui = reg::Key::Open(m_registryPath + QStringLiteral("\\User Interface"))) {
        if (auto lang = ui->QueryString(QStringLiteral("Language"), 256 * 2))
            m_language = *lang;
    }
    res::UseLanguage(m_language, QCoreApplication::applicationDirPath());
}

CMainFrame::~CMainFrame()
{
    OnDestroy();
    if (MainFrame() == this)
        SetMainFrame(nullptr);
}

bool CMainFrame::OnCreate()
{
    m_levels = {};
    m_programFolder = QCoreApplication::applicationDirPath() + u'/';
    m_dataFolder = CreateDataFolder(m_profile);
    // Before any file of the folder is touched: a second copy would write the same histories.
    m_singleCopy = std::make_unique<CSingleCopyLock>(m_dataFolder);
    if (!TakeSingleCopyLock(*m_singleCopy, this)) {
        m_exit(kSecondCopyExitCode);
        return false;
    }

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QString::number(res::ID_MDI_CLIENT));
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdi);
    CreateStatusBar();
    CreateToastsManager();
    LoadServerList();
    LoadBanks();
    StartDataFeed();
    UpdateTitle();

    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start();
    OnTimer();
    return true;
}

void CMainFrame::CreateToastsManager()
{
    // Without a session bus there are no toasts this run.
    m_toasts = toast::Available();
}

// ---------------------------------------------------------------- server list

bool CMainFrame::LoadServerList()
{
    std::vector<sServerRecord> list;
    int current = 0;
    bool read = false;
    QFile f(m_dataFolder + kServersFile);
    if (f.open(QIODevice::ReadOnly)) {
        read = true;
        uint32_t head[3];
        if (ReadExact(f, head, sizeof head)) {
            const uint32_t count = head[1];
            current = int(head[2]);
            // Stop at the first record not read whole; the count never sizes anything.
            sServerRecord r;
            for (uint32_t i = 0; i < count && ReadExact(f, &r, sizeof r); ++i)
                list.push_back(r);
        }
    }
    if (current < 0 || size_t(current) >= list.size())
        current = 0;
    // An empty list would leave nothing to connect to, ever: the built-in server stands in.
    if (list.empty())
        list.push_back(BuiltInServer());
    std::lock_guard g(m_serverLock);
    m_servers = std::move(list);
    m_currentServer = current;
    return read;
}

std::vector<sServerRecord> CMainFrame::ServerList() const
{
    std::lock_guard g(m_serverLock);
    return m_servers;
}

int CMainFrame::CurrentServerIndex() const
{
    std::lock_guard g(m_serverLock);
    return m_currentServer;
}

void CMainFrame::SelectServer(int& index)
{
    sServerRecord r;
    {
        std::lock_guard g(m_serverLock);
        if (index < 0 || size_t(index) >= m_servers.size())
            index = 0;
        if (m_servers.empty())
            return;
        // A copy: the list may be replaced by message 52 while the reader thread uses it.
        r = m_servers[size_t(index)];
    }
    if (m_feed)
        m_feed->SetServer(cp::FieldToQString(cp::Ansi, r.address, sizeof r.address).left(128), uint16_t(r.port), index);
}

void CMainFrame::OnServerList(uint32_t count, uint32_t current, const sServerRecord* records)
{
    std::vector<sServerRecord> list;
    for (uint32_t i = 0; i < count; ++i) {
        sServerRecord r;
        std::memcpy(&r, &records[i], sizeof r);
        if (!WellFormed(r)) {
            qWarning("server list of %u entries refused: entry %u is malformed", count, i);
            return;
        }
        list.push_back(r);
    }
    if (list.empty()) {
        qWarning("empty server list refused");
        return;
    }
    {
        std::lock_guard g(m_serverLock);
        m_servers = std::move(list);
        m_currentServer = int(current);
    }
    qInfo("server list replaced: %u entries, current %u", count, current);
    WriteServerList();
}

bool CMainFrame::WriteServerList()
{
    RecordWriter w;
    {
        std::lock_guard g(m_serverLock);
        w.U32(kServersVersion).U32(uint32_t(m_servers.size())).U32(uint32_t(m_currentServer));
        for (const auto& r : m_servers)
            w.Raw(r);
    }
    QSaveFile f(m_dataFolder + kServersFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(w.ToByteArray());
    return f.commit();
}

// ---------------------------------------------------------------- data feed

void CMainFrame::StartDataFeed()
{
    m_feed = std::make_shared<CDataFeed>();
    m_feed->SetTiming(m_feedTiming);
    m_feed->LoadSettings(m_registryPath);
    m_feed->SetLastNewsId(LastNewsId);
    int index = CurrentServerIndex();
    SelectServer(index);
    {
        std::lock_guard g(m_serverLock);
        m_currentServer = index;
    }
    m_feed->StartReader();
}

void CMainFrame::OnFeedMessage(IFeedMessages& feed)
{
    if (m_feed && m_feed->IsRunning())
        feed.DispatchPending();
    else
        feed.DropPending();
}

void CMainFrame::OnLoginAccepted(uint32_t flags)
{
    m_accountFlags = flags;
    m_levels = login::AccountLevels::FromFlags(flags);
    m_catalogue.RequestCatalogue();
    ResetSystemMessages();
    m_catalogue.ResubscribeSymbols();
    RerequestHistories();
}

void CMainFrame::ResetSystemMessages()
{
    if (m_feed)
        m_feed->SendServerListRequest(SystemLanguageId());
}

void CMainFrame::ShowUpdateInfo(const QString& text)
{
    ShowUpdateInfoDialog(text);
}

// ---------------------------------------------------------------- catalogue and symbols

void CMainFrame::LoadBanks()
{
    m_exchanges.SetFolder(m_dataFolder);
    m_symbolInfo.SetFolder(m_dataFolder);
    m_exchanges.Load();
    m_symbolInfo.Load();
    // The exchanges tree and the synthetic symbols come with their windows and bank.
    // HistoryLock lives in the bank: it exists before the reader thread that takes it.
    m_histories = std::make_unique<CHistoryBank>(m_dataFolder);
}

void CMainFrame::OnExchangeRecords(uint32_t mode, const uint8_t* exchange292, const uint8_t* group36)
{
    m_catalogue.OnExchangeRecords(mode, exchange292, group36);
}

void CMainFrame::OnExchangesStamp(uint32_t stamp)
{
    m_catalogue.OnExchangesStamp(stamp);
}

void CMainFrame::OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes)
{
    m_catalogue.OnSymbolInfoPage(first, count, entries, codes);
}

void CMainFrame::OnSymbolListComplete(uint32_t stampA, uint32_t stampB)
{
    m_catalogue.OnSymbolListComplete(stampA, stampB);
}

void CMainFrame::OnSymbolListStamp(uint32_t stampA, uint32_t stampB)
{
    m_catalogue.OnSymbolListStamp(stampA, stampB);
}

void CMainFrame::ReloadCatalogue()
{
    m_catalogue.ReloadCatalogue();
}

void CMainFrame::SetSymbolInfo(const uint8_t* record1216)
{
    try {
        CSymbol* s = m_catalogue.SetSymbolInfo(record1216);
        if (!s || !m_histories)
            return;
        // A history learns its symbol's id (and session) here: live prices carry only the id.
        const QString name = s->GetName();
        const sSymbolRecord record = s->GetRecord();
        std::lock_guard lock(m_histories->HistoryLock());
        for (int i = 0; i < m_histories->GetCount(); ++i) {
            CHistory* h = m_histories->GetAt(i);
            if (h->IsSynthetic() || h->GetName() != name)
                continue;
            // The history keeps its own name bytes; an unchanged record leaves the file alone.
            sSymbolRecord current = h->GetSymbolRecord();
            sSymbolRecord wanted = record;
            std::memcpy(wanted.code, current.code, sizeof wanted.code);
            if (std::memcmp(&wanted, &current, sizeof wanted) != 0)
                h->SetSymbolRecord(record);
        }
    } catch (...) {
        WriteWeeklyLog(QStringLiteral("CMainFrame::SetSymbolInfo Exception"));
    }
}

// Live prices: an exception ends the handler; the dispatcher goes on with the next message.
void CMainFrame::OnQuote(const sQuoteRecord& quote)
{
    try {
        if (!m_catalogue.OnQuote(quote) || !m_histories)
            return;
        bool hasHistory = false;
        m_histories->ApplyQuote(quote.id, quote.bid, quote.ask, quote.time, hasHistory);
    } catch (...) {
    }
}

void CMainFrame::OnTrade(const sTradeRecord& trade, bool /*lastOfBatch*/)
{
    try {
        const auto r = m_catalogue.OnTrade(trade);
        if (!r || !m_histories)
            return;
        bool hasHistory = false;
        m_histories->ApplyTrade(r->trade.id, r->trade.price, r->trade.volume, r->trade.time, hasHistory);
    } catch (...) {
    }
}

void CMainFrame::OnStockBid(uint32_t id, float price)
{
    m_catalogue.OnStockBid(id, price);
}

void CMainFrame::OnStockAsk(uint32_t id, float price)
{
    m_catalogue.OnStockAsk(id, price);
}

void CMainFrame::OnTotalBid(const sTotalRecord& record)
{
    if (m_catalogue.OnTotalBid(record) && m_histories)
        m_histories->ApplyMessage100(reinterpret_cast<const uint8_t*>(&record), sizeof record);
}

void CMainFrame::OnTotalOffer(const sTotalRecord& record)
{
    if (m_catalogue.OnTotalOffer(record) && m_histories)
        m_histories->ApplyMessage101(reinterpret_cast<const uint8_t*>(&record), sizeof record);
}

CSymbol* CMainFrame::FindOrCreateSymbol(const QString& name)
{
    if (CSymbol* s = m_symbols.FindByName(name))
        return s;
    // A name the list would cut would never be found again.
    if (name.isEmpty() || name.size() > CSymbol::kMaxNameLength)
        return nullptr;
    auto* symbol = new CSymbol(name);
    if (m_symbols.Add(symbol) == 0)
        return nullptr;  // the list has deleted it
    if (m_feed)
        m_feed->SendSubscribeSymbol(name);
    return symbol;
}

// ---------------------------------------------------------------- histories

CHistory* CMainFrame::FindOrCreateHistory(const QString& name, int32_t period, uint32_t source)
{
    if (!m_histories)
        return nullptr;
    CSymbol* symbol = FindOrCreateSymbol(name);
    if (!symbol)
        return nullptr;
    if (CHistory* h = m_histories->Find(name, period, source))
        return h;
    // The bank reports a name it refuses and a damaged file it sets aside.
    CHistory* h = m_histories->Open(name, period, source);
    if (!h)
        return nullptr;
    // Without the record a new history never matches a quote's id.
    if (symbol->IsInfoReceived())
        h->SetSymbolRecord(symbol->GetRecord());
    bool due = false;
    m_histories->RequestHistory(*h, [&due](CHistory&) { due = true; });
    if (due)
        SendHistoryRequest(*h);
    return h;
}

void CMainFrame::RerequestHistories()
{
    if (!m_histories)
        return;
    // Made ready under HistoryLock, sent after it: the reader thread takes that lock for
    // every block and must not wait on a send. Histories are never removed during a run.
    std::vector<CHistory*> due;
    m_histories->RerequestAll([&due](CHistory& h) { due.push_back(&h); });
    for (CHistory* h : due)
        SendHistoryRequest(*h);
}

void CMainFrame::SendHistoryRequest(const CHistory& history)
{
    if (!m_feed)
        return;
    if (history.GetSource() != 0)
        m_feed->SendHistoryRequestEx(uint32_t(history.GetPeriod()), history.GetName(), history.GetSource());
    else
        m_feed->SendHistoryRequest(uint32_t(history.GetPeriod()), uint32_t(ChartMaxBars + 250), history.GetName());
}

void CMainFrame::OnHistoryBlock(const uint8_t* payload, size_t size, uint32_t /*source*/)
{
    // Reader thread. The bank and the feed exist before the reader starts and outlive it.
    if (!m_histories)
        return;
    CDataFeed* feed = m_feed.get();
    OnHistoryBlockMessage(*m_histories, payload, size, [feed](std::span<const uint8_t, 48> head, uint32_t source) {
        if (feed)
            feed->SendHistoryNext(head, source);
    });
}

void CMainFrame::OnHistoryRecords(const uint8_t* payload, size_t size)
{
    // Charts, synthetics and recalculation follow the records once they exist.
    if (m_histories)
        OnHistoryRecordsMessage(*m_histories, payload, size);
}

void CMainFrame::OnHistorySnapshot(const uint8_t* info, const QString& text1, const QString& text2, uint32_t source)
{
    if (m_histories)
        OnHistorySnapshotMessage(*m_histories, info, text1, text2, source);
}

void CMainFrame::OnTimer()
{
    const FILETIME now = FileTimeNow();
    static const LocalTimeZone zone;
    if (QLabel* utc = StatusPane(res::IDS_PANE_UTC_CLOCK))
        utc->setText(Clock(FileTimeToSystemTime(now), "UTC"));
    if (QLabel* local = StatusPane(res::IDS_PANE_LOCAL_CLOCK))
        local->setText(Clock(FileTimeToSystemTime(zone.UtcToLocal(now)), "Local"));
    if (!m_feed)
        return;
    m_feed->CheckConnection(now);
    if (QLabel* state = StatusPane(res::IDS_PANE_CONNECTION))
        state->setText(m_feed->GetStatusText() + u'/' + m_feed->GetCounterText() + QStringLiteral(" ms"));
    // The traffic pane ends with the recalculation counter, which stays 0.
    if (QLabel* traffic = StatusPane(res::IDS_PANE_TRAFFIC))
        traffic->setText(m_feed->GetTrafficText() + QStringLiteral("/0"));
}

void CMainFrame::SetConnectionPane(int state)
{
    QLabel* pane = StatusPane(res::IDS_PANE_CONNECTION_ICON);
    if (!pane || state == m_connectionPane)
        return;
    m_connectionPane = state;
    switch (state) {
    case kPaneConnected:
        pane->setPixmap(ConnectionIcon(QColor(0x2E, 0xA0, 0x43)));
        pane->setToolTip(QStringLiteral("Connected"));
        break;
    case kPaneWaiting:
        pane->setPixmap(ConnectionIcon(QColor(0xE0, 0xB0, 0x20)));
        pane->setToolTip(QStringLiteral("Waiting Ping"));
        break;
    default:
        pane->setPixmap(ConnectionIcon(QColor(0xC0, 0x30, 0x30)));
        pane->setToolTip(QStringLiteral("Disconnected"));
        break;
    }
}

void CMainFrame::ShowConnected() { SetConnectionPane(kPaneConnected); }
void CMainFrame::ShowDisconnected() { SetConnectionPane(kPaneDisconnected); }
void CMainFrame::ShowWaitingPing() { SetConnectionPane(kPaneWaiting); }

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(res::ID_STATUS_BAR));
    bar->showMessage(res::String(res::IDS_READY));
    // Panes left to right after the default one; each is as wide as its template string.
    const uint32_t panes[] = {res::IDS_PANE_RENDERER,        res::IDS_PANE_MESSAGES,   res::IDS_PANE_TRAFFIC,
                              res::IDS_PANE_CONNECTION_ICON, res::IDS_PANE_CONNECTION, res::IDS_PANE_UTC_CLOCK,
                              res::IDS_PANE_LOCAL_CLOCK};
    QFontMetrics fm(bar->font());
    for (uint32_t id : panes) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::number(id));
        QString templ = res::String(id);
        int width = id == res::IDS_PANE_CONNECTION_ICON ? 23 : fm.horizontalAdvance(templ) + 8;
        label->setFixedWidth(width);
        if (id == res::IDS_PANE_MESSAGES)
            label->setToolTip(QStringLiteral("Click here to read system messages"));
        bar->addPermanentWidget(label);
        m_panes.emplace_back(id, label);
    }
}

QLabel* CMainFrame::StatusPane(uint32_t id) const
{
    for (const auto& [pid, label] : m_panes)
        if (pid == id)
            return label;
    return nullptr;
}

void CMainFrame::UpdateTitle()
{
    QString title = res::String(res::IDS_MAINFRAME_TITLE) + m_activeWorkspaceName;
    // Until a workspace is active the caption is the program's name alone.
    if (m_activeWorkspaceName.isEmpty())
        title = title.trimmed().remove(QRegularExpression(QStringLiteral("\\s*-$")));
    setWindowTitle(title);
}

void CMainFrame::ShowToast(const QString& title, const QString& text, const QString& imagePath)
{
    if (ShowToasts && m_toasts)
        toast::Show(title, text, imagePath);
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    OnClose();
    e->accept();
}

void CMainFrame::OnClose()
{
    // Stops the reader without waiting; messages it still posts are freed undispatched.
    if (m_feed)
        m_feed->StopReader();
}

void CMainFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_timer)
        m_timer->stop();
    // The reader calls into this frame: it ends before the frame does.
    if (m_feed) {
        m_feed->StopReader();
        m_feed->JoinReader();
    }
    // After the reader: no block can change a history once it is saved.
    if (m_histories)
        m_histories->SaveAll();
}

} // namespace kh
