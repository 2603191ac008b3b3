// kh-fuzz-seeds OUTDIR: the seed corpora of the fuzz targets, one folder per target, written by
// the project's own writers. A real session runs against the local quote server (in this
// process) through a relay that records what the server sends: those bytes seed the feed's
// target, and the files the core then saved (catalogue, server list, histories, settings) seed
// the file targets.

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <QBuffer>
#include <QProcess>

#include "chart/model/basedata.h"
#include "chart/model/chartservices.h"
#include "chart/model/kpaintconditions.h"
#include "chart/view/chartview.h"
#include "core/app/appcore.h"
#include "core/app/corehost.h"
#include "core/synthetic/syntbank.h"
#include "core/kit/helpers.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "core/news/newspage.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "quoteserver/updates.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "windows/rates/rateswindows.h"
#include "shell/frame/placement.h"
#include "shell/kpaint/kpaintsheet.h"
#include "shell/mainframe.h"
#include "indicators/kit/kitindicator.h"
#include "chart/model/level.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/workspace.h"
#include "shell/charts/availableindicators.h"
#include "shell/charts/toolbarbuttons.h"
#include "platform/registry.h"
#include "quoteserver/options.h"
#include "quoteserver/server.h"
#include "shell/settings/lcdsettings.h"
#include "alerts/alertsstore.h"
#include "windows/quotes/portfoliostore.h"
#include "alerts/quietservices.h"
#include "windows/metastock/metastock.h"
#include "shell/services/records.h"
#include "windows/news/newswindows.h"
#include "chart/model/basedata.h"
#include "platform/threadsafety.h"

using namespace kh;

namespace {

const QString kAppKey = QStringLiteral("Software\\Kavel Group\\Corvane4");
// The names and periods of every history the feed's target opens, and more.
const char* const kSymbols[] = {"EURUSD", "GBPUSD", "USDJPY", "SBER"};
constexpr int32_t kStreamPeriods[] = {-3, 1, 5, kPeriodDay, kPeriodWeek, kPeriodMonth};
// The history target's period table, in its order.
constexpr int32_t kFilePeriods[] = {-3, 1, 5, 60, kPeriodDay, kPeriodWeek, kPeriodMonth, 120960};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "kh-fuzz-seeds: %s\n", what);
    std::exit(1);
}

int Listener(uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        Fail("cannot listen on loopback");
    *port = ntohs(a.sin_port);
    return fd;
}

bool SendAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Passes one connection through to the server and keeps what the server sends.
class Relay {
public:
    // The relay ends the session `budgetMs` after the client came: a flood of quotes can keep the
    // core's event loop busy for as long as it lasts, past any wait of the caller's.
    Relay(uint16_t target, int budgetMs) : m_target(target), m_budgetMs(budgetMs)
    {
        m_listen = Listener(&m_port);
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            Fail("pipe");
        m_thread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        const char b = 1;
        (void)!::write(m_stop[1], &b, 1);
        m_thread.join();
        ::close(m_listen);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    uint16_t Port() const { return m_port; }
    QByteArray Recorded()
    {
        std::lock_guard g(m_lock);
        return m_recorded;
    }

private:
    void Run()
    {
        pollfd accept[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(accept, 2, -1) <= 0 || accept[1].revents)
            return;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_target);
        if (client < 0 || server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            Fail("the relay cannot reach the quote server");
        uint8_t buf[65536];
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_budgetMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 3, int(left.count())) < 0 && errno != EINTR)
                break;
            if (fds[2].revents)
                break;
            if (fds[0].revents) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0 || !SendAll(server, buf, size_t(n)))
                    break;
            }
            if (fds[1].revents) {
                const ssize_t n = ::recv(server, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                {
                    std::lock_guard g(m_lock);
                    m_recorded.append(reinterpret_cast<const char*>(buf), n);
                }
                if (!SendAll(client, buf, size_t(n)))
                    break;
            }
        }
        ::close(client);
        ::close(server);
    }

    uint16_t m_target;
    int m_budgetMs;
    uint16_t m_port = 0;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    kh::Mutex m_lock;
    QByteArray m_recorded;
};

// The local quote server, in this process.
class Server {
public:
    explicit Server(qs::Options options) : m_server(std::move(options))
    {
        if (const std::string err = m_server.Listen(); !err.empty())
            Fail(err.c_str());
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            Fail("pipe");
        m_thread = std::thread([this] { m_server.Run(m_stop[0]); });
    }
    ~Server()
    {
        const char b = 1;
        (void)!::write(m_stop[1], &b, 1);
        m_thread.join();
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    uint16_t Port() const { return m_server.Port(); }

private:
    qs::Server m_server;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

void Pump(int ms, const std::function<bool()>& done = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Put(const QString& folder, const QByteArray& bytes)
{
    // Named by content, as libFuzzer names its own.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    fuzz::WriteFile(folder + name, bytes);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Cuts a recorded stream at frame boundaries into pieces of about `size` bytes each, each with
// a leading byte that chooses how the target hands it over.
void PutStream(const QString& folder, const QByteArray& stream, qsizetype size, int maxPieces, uint8_t cut)
{
    qsizetype start = 0, at = 0;
    int pieces = 0;
    while (at + 2 <= stream.size() && pieces < maxPieces) {
        const qsizetype n = qsizetype(uint8_t(stream[at]) | uint8_t(stream[at + 1]) << 8);
        if (at + 2 + n > stream.size())
            break;
        at += 2 + n;
        if (at - start >= size || at == stream.size()) {
            Put(folder, char(cut) + stream.mid(start, at - start));
            start = at;
            ++pieces;
        }
    }
}

// The tickers' target: a byte that picks the event, then the message's payload. A few frames of
// each kind the pool is fed, as the server sent them.
void PutTickerSeeds(const QString& folder, const QByteArray& stream)
{
    struct Kind {
        uint16_t type;
        char pick;
        int skip;  // message 63's id is the target's own
        int left;
    };
    Kind kinds[] = {{5, 0, 0, 3}, {2, 1, 0, 4}, {8, 2, 0, 4}, {100, 3, 0, 2}, {101, 4, 0, 2}, {63, 5, 4, 2}};
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        const qsizetype n = qsizetype(uint8_t(stream[at]) | uint8_t(stream[at + 1]) << 8);
        if (n < 2 || at + 2 + n > stream.size())
            break;
        const uint16_t type = uint16_t(uint8_t(stream[at + 2]) | uint8_t(stream[at + 3]) << 8);
        for (Kind& k : kinds)
            if (k.type == type && k.left > 0 && n - 2 >= k.skip) {
                Put(folder, k.pick + stream.mid(at + 4 + k.skip, n - 2 - k.skip));
                --k.left;
            }
        at += 2 + n;
    }
}

// One session: logs in through the relay, opens the histories, waits for the catalogue and the
// histories (a bounded time), then lets prices come for `liveMs`.
QByteArray RecordSession(const QString& folder, const qs::Options& options, int liveMs)
{
    // In blast mode quotes crowd the rest out: the stream matters there, not the files.
    const int readyMs = options.blast ? 3000 : 20000;
    Server server(options);
    Relay relay(server.Port(), readyMs + liveMs);
    auto key = reg::Key::Create(kAppKey + QStringLiteral("\\DataFeed"));
    key->SetDword(QStringLiteral("PS_Manual"), 1);
    key->SetString(QStringLiteral("PS_Address"), QStringLiteral("127.0.0.1"));
    key->SetDword(QStringLiteral("PS_Port"), relay.Port());
    {
        CQuietCoreHost host(folder);
        CAppCore core(host, kAppKey);
        if (!core.TakeDataFolder())
            Fail("the seed folder is locked");
        sFeedTiming timing;
        timing.reconnectDelayMs = 10;
        core.Start(timing);
        core.DataFeed()->LoginFlow().SetLogin(QStringLiteral("seeds"), QStringLiteral("seeds"));
        core.DataFeed()->LoginFlow().SetPasswordReady(true);
        std::vector<CHistory*> histories;
        for (const char* name : kSymbols)
            for (int32_t period : kStreamPeriods)
                histories.push_back(core.FindOrCreateHistory(QString::fromLatin1(name), period, 0));
        QElapsedTimer ready;
        ready.start();
        Pump(readyMs, [&] {
            if (!core.SymbolInfo().SymbolsLoaded())
                return false;
            for (CHistory* h : histories)
                if (h && h->GetPeriod() > 0 && !h->IsActive())
                    return false;
            return true;
        });
        std::printf("session%s: catalogue and histories in %lld ms\n", options.blast ? " (blast)" : "",
                    (long long)ready.elapsed());
        Pump(liveMs);
        core.Shutdown();
    }
    return relay.Recorded();
}

// Bytes of a plain value.
template <class T>
QByteArray BytesOf(const T& v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), qsizetype(sizeof v));
}

// One record of the updater's target: what to do, and a message's payload after its frame head.
QByteArray UpdateRecord(char pick, const qs::Bytes& frame = {})
{
    QByteArray r(1, pick);
    if (frame.size() >= 4) {
        const uint16_t n = uint16_t(frame.size() - 4);
        r += BytesOf(n) + QByteArray(reinterpret_cast<const char*>(frame.data()) + 4, n);
    }
    return r;
}

// The targets over the main window: a page of charts as the main window saves it, its index,
// a chart's template, the default blocks, the placements and the band layout, all written by
// the window itself.
void PutFrameSeeds(const std::function<QString(const char*)>& corpus)
{
    CMainFrame& f = fuzz::Frame();
    // Pages of one part each: small, so their mutations load fast.
    for (unsigned part : {fuzz::kSeedIndicators, fuzz::kSeedTools, fuzz::kSeedQuotes}) {
        fuzz::OpenSeedPage(part);
        QByteArray bytes;
        if (!f.ActiveWorkspace() || !f.ActiveWorkspace()->Serialize(bytes))
            Fail("a page of one part cannot be written");
        Put(corpus("fuzz_page_file"), '\0' + bytes);
        fuzz::CloseCharts();
    }
    CChartView* first = fuzz::OpenSeedPage();
    // The rates window, saved as the defaults too.
    const std::vector<CRatesFrame*> ratesFrames = f.RatesWindows()->Frames();
    if (ratesFrames.empty() || !ratesFrames.front()->View().SaveAsDefault())
        Fail("the rates defaults cannot be written");
    Put(corpus("fuzz_rates_file"), ReadAll(f.DataFolder() + QStringLiteral("Defaults/Rates.dft")));
    // The alerts of the page's Moving Average, trend line and fiber, as their records hold them
    // (the first byte picks the owner, the second the version: 93).
    for (const auto& [pick, kind, tool] : {std::tuple{0, 2u, false}, std::tuple{1, 1u, true}, std::tuple{2, 1000000u, false}}) {
        CChartRegistries& r = f.Registries();
        const int count = tool ? r.GetToolCount() : r.GetChartObjectCount();
        for (int i = 0; i < count; ++i) {
            CChartObject* o = tool ? r.GetToolAt(i) : r.GetChartObjectAt(i);
            if (!o || o->GetTypeId() != kind || o->GetAlertCount() == 0)
                continue;
            QBuffer alerts;
            alerts.open(QIODevice::WriteOnly);
            if (!o->SaveAlerts(alerts))
                Fail("an object's alerts cannot be written");
            Put(corpus("fuzz_object_alerts"), QByteArray(1, char(pick)) + char(93 - 39) + alerts.data());
            break;
        }
    }
    CWorkspace* page = f.ActiveWorkspace();
    QByteArray bytes;
    if (!page || !page->Serialize(bytes))
        Fail("the page cannot be written");
    Put(corpus("fuzz_page_file"), '\0' + bytes);
    Put(corpus("fuzz_page_file"), '\3' + bytes);
    page->SetName(QStringLiteral("Majors"));
    page->SetDescription(QStringLiteral("Two charts"));
    f.Pages().Workspaces().AddNew();
    if (!f.Pages().Workspaces().Save())
        Fail("the index of pages cannot be written");
    Put(corpus("fuzz_page_file"), '\1' + ReadAll(f.DataFolder() + QStringLiteral("Pages/Pages.idx")));

    QBuffer kct;
    kct.open(QIODevice::WriteOnly);
    if (!first->Record().WriteTemplate(kct, 0))
        Fail("the template cannot be written");
    Put(corpus("fuzz_template_file"), kct.data());

    const QString defaults = corpus("fuzz_default_blocks");
    for (int32_t style : {kStyleCandles, kStyleBars, kStylePointFigure, kStyleKagi, kStyleRenko, kStyleLineBreak,
                          kStyleHeikinAshi, kStyleRangeBars, kStyleFootprint}) {
        sBaseDataParam param;
        param.style = style;
        Put(defaults, BytesOf(param) + BytesOf(sBaseDataAppearance{}));
    }

    // Each indicator kind with its built-in blocks (the first byte picks the kind).
    const QString indicators = corpus("fuzz_indicator_blocks");
    uint8_t pick = 0;
    for (uint32_t id : fuzz::IndicatorKinds()) {
        std::unique_ptr<CChartObject> o = f.Factory().CreateChartObject(id);
        auto* kit = dynamic_cast<CKitIndicator*>(o.get());
        if (!kit)
            Fail("an indicator kind is no kit indicator");
        const auto p = kit->ParamBytes();
        const auto a = kit->AppearanceBytes();
        Put(indicators, char(pick++) + QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(p.size())) +
                            QByteArray(reinterpret_cast<const char*>(a.data()), qsizetype(a.size())));
    }

    WindowPlacement placement;
    placement.Capture(&f);
    Put(corpus("fuzz_placement_files"), '\0' + placement.Bytes());
    ReBarLayout layout;
    layout.Capture(*f.Ui().Bands());
    Put(corpus("fuzz_placement_files"), '\1' + layout.Bytes());
    fuzz::CloseCharts();
}

// The KPaint block as the sheet starts it and with every row in use, the line and a count.
void PutKPaintSeeds(const QString& folder)
{
    auto block = std::make_unique<sKPaintConditions>();
    const sKPaintLine line;
    Put(folder, BytesOf(*block) + BytesOf(line) + char(5));
    block->SetName(QStringLiteral("Crossing"));
    for (int r = 0; r < sKPaintConditions::kRows; ++r) {
        block->First(r) = {r + 1, 0};
        block->Second(r) = {r + 2, 1};
        block->operators[r] = uint32_t(1 + r);
        block->constants[r] = 1.5f * float(r);
    }
    for (uint32_t& join : block->joins)
        join = 1;
    block->target = {1, 3};
    block->flags = kKPaintPaint | kKPaintMark;
    block->marker = 3;
    Put(folder, BytesOf(*block) + BytesOf(line) + char(8));
}

// News bodies as the server sends them, and the pages the terminal writes from them.
void PutNewsSeeds(const QString& folder)
{
    const char* const bodies[] = {
        "<P align=\"center\"><B>Rates</B> &amp; <i>bonds</i><br>1 &lt; 2</P>",
        "<table border=\"1\"><tr><td colspan=\"2\" nowrap>x</td></tr></table><br/>",
        "<a href=\"https://example.com/?a=1&amp;b=2\">web</a> <a href='mailto:desk@example.com'>mail</a>",
        "<img src=\"http://example.com/chart.png\" alt=\"chart\" onerror=\"alert(1)\"><script>x()</script>",
        "<!-- c --><div style=\"x\" title='t'>text</div><a href=\"jav&#x61;script:x\">y</a>",
    };
    sNewsItem item;
    for (const char* body : bodies) {
        Put(folder, QByteArray(body));
        item.body = QString::fromLatin1(body);
        const QByteArray page = news::BodyPage(item, LocalTimeZone{});
        // The page's text without its byte-order mark, as Latin-1 where it can be.
        Put(folder, QString::fromUtf16(reinterpret_cast<const char16_t*>(page.constData() + 2), (page.size() - 2) / 2).toLatin1());
    }
}

// The updater: the quote server's manifest and every part of its files, in the order a
// download takes, and a run cancelled half-way.
void PutUpdateSeeds(const QString& folder)
{
    std::vector<qs::UpdateFile> files(2);
    files[0].name = "Charts.dat";
    files[1].name = "Help.txt";
    for (size_t i = 0; i < 3000; ++i)
        files[0].data.push_back(uint8_t(i * 7));
    files[1].data.assign(100, 'h');
    for (qs::UpdateFile& f : files)
        f.crc = ComputeCrc32(f.data.data(), f.data.size());
    QByteArray run;
    for (const qs::Bytes& m : qs::ManifestMessages(files))
        run += UpdateRecord(0, m);
    run += UpdateRecord(2);
    for (const qs::UpdateFile& f : files)
        for (uint32_t at = 0; at < f.data.size(); at += 1024)
            run += UpdateRecord(1, qs::FilePartMessage(f, at, ComputeCrc32(f.data.data(), at), 1024));
    Put(folder, run);
    Put(folder, run.left(run.size() / 2) + UpdateRecord(3));
}

} // namespace

int main(int argc, char** argv)
{
    // "--windows OUTDIR": the main window's seeds, in a process of their own (the sessions below
    // run without widgets, whose event loop a blasting server would keep busy).
    const bool windows = argc == 3 && std::strcmp(argv[1], "--windows") == 0;
    if (argc != 2 && !windows) {
        std::fprintf(stderr, "usage: kh-fuzz-seeds OUTDIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[argc - 1])).absolutePath() + u'/';
    auto corpus = [&](const char* target) {
        const QString dir = out + QLatin1String(target) + u'/';
        QDir().mkpath(dir);
        return dir;
    };
    if (windows) {
        fuzz::InitWithWidgets(&argc, &argv);
        PutFrameSeeds(corpus);
        return 0;
    }
    fuzz::Init(&argc, &argv);
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--windows"), out}) != 0)
        Fail("the main window's seeds were not written");
    PutKPaintSeeds(corpus("fuzz_kpaint_block"));
    PutNewsSeeds(corpus("fuzz_news_html"));
    PutUpdateSeeds(corpus("fuzz_update"));

    // A session with every kind of message the server sends on its own, and one in blast mode.
    qs::Options normal;
    normal.port = 0;
    normal.seed = 7;
    normal.rate = 40;
    normal.historySnapshot = true;
    normal.tickerRecords = true;
    normal.message6 = true;
    normal.tickSpacing = 60;
    normal.servers = {{"127.0.0.1", 4003}, {"localhost", 4004}};
    normal.systemMessages = {{1, "Seeds of the fuzz targets"}};
    const QString folder = fuzz::FreshFolder();
    const QByteArray stream = RecordSession(folder, normal, 2500);
    qs::Options blast = normal;
    blast.blast = true;
    const QByteArray blasted = RecordSession(folder + QStringLiteral("blast/"), blast, 500);
    if (stream.size() < 4096 || blasted.size() < 4096)
        Fail("the sessions brought too little to seed from");

    const QString feed = corpus("fuzz_feed_stream");
    PutStream(feed, stream, 2048, 40, 0);
    PutStream(feed, stream, 16384, 8, 0);
    PutStream(feed, stream, 60000, 2, 3);
    PutStream(feed, blasted, 8192, 6, 0);
    PutStream(feed, blasted, 30000, 1, 17);
    PutTickerSeeds(corpus("fuzz_tickers"), stream);
    PutTickerSeeds(corpus("fuzz_tickers"), blasted);

    // The files that session left, as the stores wrote them.
    Put(corpus("fuzz_exchanges_file"), ReadAll(folder + QStringLiteral("XCHNG.DAT")));
    const QByteArray symbols = ReadAll(folder + QStringLiteral("SYMBOLS.DAT"));
    Put(corpus("fuzz_symbols_file"), symbols.left(8 + 360 * 12));
    Put(corpus("fuzz_symbols_file"), symbols);
    Put(corpus("fuzz_servers_file"), ReadAll(folder + QStringLiteral("SERVERS.DAT")));
    {
        AvailableIndicators cat;
        cat.Build(folder + QStringLiteral("indicators"));
        QDir().mkpath(folder + QStringLiteral("indicators"));
        for (uint32_t kind : {2u, 2u, 3u, 16u, 6u, 11u, 2u, 85u, 72u, 15u, 40u, 3u})
            cat.CountUse(kind, 0x01DA000000000000ull + kind);
        cat.SaveUsage();
        Put(corpus("fuzz_indicators_file"), ReadAll(cat.FilePath()));
        Put(corpus("fuzz_tbbuttons_file"),
            toolbarbuttons::Write({{0, 90, 2, QStringLiteral("Moving Average")}, {0, 117, 3, QStringLiteral("RSI")},
                                   {0, 144, 2, QStringLiteral("Moving Average")}}));
    }
    // The display's lines as the settings sheet saves them: the defaults, and four full names.
    sLcdSettings lcd;
    LoadLcdSettings(folder + QStringLiteral("lcd/"), lcd);
    SaveLcdSettings(folder, lcd);
    Put(corpus("fuzz_lcd_file"), ReadAll(folder + QLatin1String(sLcdSettings::kFileName)));
    lcd.lineMode = 4;
    lcd.symbols = {QString(32, u'A'), QStringLiteral("EURUSD"), QString(), QStringLiteral("USDJPY")};
    SaveLcdSettings(folder, lcd);
    Put(corpus("fuzz_lcd_file"), ReadAll(folder + QLatin1String(sLcdSettings::kFileName)));
    // A portfolio file of two positions, and an index of two portfolios.
    {
        sPortfolioHeader header;
        header.positions = 2;
        std::vector<CPortfolioRecord> positions(2);
        positions[0].SetSymbol(QStringLiteral("LKOH"));
        positions[0].entryPrice = 7000;
        positions[0].volume = 10;
        positions[1].SetSymbol(QStringLiteral("SBER"));
        positions[1].action = kActionSell;
        positions[1].entryPrice = 250;
        Put(corpus("fuzz_portfolio_file"), PortfolioFileBytes(header, positions, 100));
        Put(corpus("fuzz_portfolio_file"),
            PortfolioIndexBytes({{QStringLiteral("20240105_101112013.kpf"), header}, {PortfolioFileName(0), {}}}));
    }
    // The alerts window's store: a price alert and a repeating time alert.
    {
        alerts::CQuietAlertServices services;
        alerts::CPriceAlert price(services);
        price.SetSymbol(QStringLiteral("EURUSD"));
        price.value = 1.0925f;
        price.SetComment(QStringLiteral("Breakout"));
        price.Actions().SetFlags(price.Actions().Flags() | alerts::kActionEMail | alerts::kActionAuto);
        alerts::CTimeAlert time(services);
        time.repeat = alerts::CTimeAlert::kWorkDays;
        Put(corpus("fuzz_alerts_file"), alerts::AlertsStoreBytes(alerts::kDefaultWidths, {&price, &time}));
        Put(corpus("fuzz_alerts_file"), alerts::AlertsStoreBytes({100, 60, 240}, {}));
    }
    // A MetaStock folder of a daily and an intraday series: the input is MASTER, then EMASTER.
    {
        CMsManager ms;
        ms.SetFolder(folder + QStringLiteral("metastock"), folder);
        ms.SetEnabled(true);
        metastock::sSeriesExport daily{QStringLiteral("EURUSD"), 'D', 0, {}};
        for (float v : {1240301.f, 1.5f, 2.f, 1.f, 1.75f, 300.f})
            daily.words.push_back(ToMbfSingle(v));
        metastock::sSeriesExport intraday{QStringLiteral("EURUSD_15"), 'I', 15, {}};
        for (float v : {1240301.f, 1000.f, 1.5f, 2.f, 1.f, 1.75f, 300.f})
            intraday.words.push_back(ToMbfSingle(v));
        ms.ExportSeries(daily);
        ms.ExportSeries(intraday);
        const QByteArray master = ReadAll(ms.Folder() + QStringLiteral("/MASTER"));
        const QByteArray emaster = ReadAll(ms.Folder() + QStringLiteral("/EMASTER"));
        const uint16_t split = uint16_t(master.size());
        Put(corpus("fuzz_metastock_files"), QByteArray(reinterpret_cast<const char*>(&split), 2) + master + emaster);
    }
    // The export: folder settings of each form, and a daily and an intraday series in one run.
    {
        const QString exports = corpus("fuzz_metastock_export");
        for (const char* setting : {"C:\\KAVEL\\MS", "ms", "/srv/metastock", " ./a//b/ "})
            Put(exports, '\0' + QByteArray(setting));
        QByteArray run = "\1";
        for (const auto& [name, letter, interval] : {std::tuple{"EURUSD", 1, 0}, std::tuple{"EURUSD_15", 0, 14}}) {
            run += char(std::strlen(name)) + QByteArray(name) + char(letter) + char(interval) + char(2);
            for (int bar = 0; bar < 2; ++bar) {
                run += BytesOf(ToMbfSingle(1240301.f + float(bar)));
                if (letter == 0)  // intraday bars carry their time
                    run += BytesOf(ToMbfSingle(1000.f));
                for (float v : {1.5f, 2.f, 1.f, 1.75f, 300.f})
                    run += BytesOf(ToMbfSingle(v));
            }
        }
        Put(exports, run);
    }
    // An alert's e-mail and order: the settings and body, the order record.
    {
        sMailSettings mail{};
        SetFieldText(mail.server, QStringLiteral("smtp.example.com"));
        SetFieldText(mail.from, QStringLiteral("alerts@example.com"));
        SetFieldText(mail.to, QStringLiteral("trader@example.com"));
        SetFieldText(mail.subject, QStringLiteral("EURUSD above 1.0925"));
        mail.port = 587;
        const QString body = QStringLiteral("Price alert: EURUSD\r\nBid 1.0926 = above 1.0925\r\n");
        Put(corpus("fuzz_mail_order"), '\0' + BytesOf(mail) +
                                          QByteArray(reinterpret_cast<const char*>(body.utf16()), body.size() * 2));
        OrderRecord order{};
        SetFieldText(order.portfolio, QStringLiteral("MAIN"));
        SetFieldText(order.security, QStringLiteral("EURUSD"));
        order.action = 1;
        order.type = 1;
        order.price = 1.0925f;
        order.amount = 3;
        order.tradeVia = 1;
        Put(corpus("fuzz_mail_order"), '\1' + BytesOf(order));
    }
    reg::Store::Instance().Flush();
    Put(corpus("fuzz_registry_file"), ReadAll(reg::Store::Instance().File()));
    const QString histories = corpus("fuzz_history_file");
    for (const QString& file : QDir(folder + QStringLiteral("Histories")).entryList({QStringLiteral("*.KHHM")})) {
        const QByteArray bytes = ReadAll(folder + QStringLiteral("Histories/") + file);
        if (bytes.size() < 392)
            continue;
        // The target opens its file as EURUSD of the period its first byte chooses.
        sHistoryHeader header;
        std::memcpy(&header, bytes.constData(), sizeof header);
        for (size_t i = 0; i < std::size(kFilePeriods); ++i) {
            if (int32_t(header.period) != kFilePeriods[i])
                continue;
            std::memset(header.symbol.code, 0, sizeof header.symbol.code);
            std::memcpy(header.symbol.code, "EURUSD", 6);
            QByteArray renamed = bytes;
            std::memcpy(renamed.data(), &header, sizeof header);
            // Cut to a few hundred bars: the target's inputs stay small.
            const qsizetype bars = std::min<qsizetype>(header.count, 300);
            header.count = uint32_t(bars);
            std::memcpy(renamed.data(), &header, sizeof header);
            Put(histories, char(i) + renamed.left(392 + 64 * bars));
        }
    }
    // Synthetic symbols as the bank saves them, and the same records in the shorter older
    // versions (each an early part of the current record).
    const QString synt = folder + QStringLiteral("synt/");
    QDir().mkpath(synt);
    CSyntSymbolsBank bank(synt);
    for (const auto& [name, first, second, between] :
         {std::tuple{"EURJPY.S", "EURUSD", "USDJPY", kSyntMultiply}, std::tuple{"SPREAD.S", "EURUSD", "GBPUSD", kSyntMinus}}) {
        auto s = std::make_unique<CSyntSymbol>();
        sSyntFields f;
        f.name = QLatin1String(name);
        f.first = QLatin1String(first);
        f.second = QLatin1String(second);
        f.between = between;
        s->SetFields(f);
        bank.Add(std::move(s));
    }
    if (!bank.Save())
        Fail("the synthetic symbols could not be saved");
    const QByteArray syntFile = ReadAll(bank.FilePath());
    const QString syntCorpus = corpus("fuzz_syntsymbols_file");
    Put(syntCorpus, syntFile);
    for (uint32_t version : {0u, 1u}) {
        QByteArray older(reinterpret_cast<const char*>(&version), sizeof version);
        const qsizetype size = qsizetype(SyntRecordSize(version)), full = qsizetype(SyntRecordSize(kSyntFileVersion));
        for (qsizetype at = 4; at + full <= syntFile.size(); at += full)
            older += syntFile.mid(at, size);
        Put(syntCorpus, older);
    }
    std::printf("seed corpora written to %s\n", qPrintable(out));
    return 0;
}
