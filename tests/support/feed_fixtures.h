#pragma once
// Shared pieces of the data-feed tests: a feed host that records what the feed hands it, a
// scripted loopback peer for failures a real server or proxy cannot be made to produce, the
// real quote server and proxies started on free loopback ports, and frame builders.

#include "core/feed/datafeed.h"
#include "core/feed/feedhost.h"
#include "platform/record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "platform/threadsafety.h"

namespace kh::test {

// Pumps the UI thread's events until `done` or `ms` pass (a hang guard, not a timing).
bool WaitFor(const std::function<bool()>& done, int ms = 10000);

// A frame of the wire: u16 N, u16 type, payload.
std::vector<uint8_t> Frame(uint16_t type, const std::vector<uint8_t>& payload = {});
std::vector<uint8_t> Frame(uint16_t type, const RecordWriter& payload);

// Records every call the feed makes on its host, as text lines, plus the few values tests look
// into. Thread-safe: history blocks arrive on the reader thread. Toast images are named as in
// a data folder "/data/".
class RecordingFrame : public IFeedHost {
public:
    RecordingFrame() = default;
    virtual ~RecordingFrame() = default;

    login::ILoginDialogs* LoginDialogs() override { return dialogs; }
    void* MessageBoxOwner() override { return this; }
    void ShowToast(const QString& title, const QString& text, const QString& imageFile) override;

    void SelectServer(int& index) override;
    void ShowConnected() override { Note("pane connected"); }
    void ShowDisconnected() override { Note("pane disconnected"); }
    void ShowWaitingPing() override { Note("pane waiting"); }
    void OnQuote(const sQuoteRecord& q) override;
    void OnTrade(const sTradeRecord& t, bool last) override;
    void OnStockBid(uint32_t id, float price) override;
    void OnStockAsk(uint32_t id, float price) override;
    void OnTotalBid(const sTotalRecord& r) override;
    void OnTotalOffer(const sTotalRecord& r) override;
    void SetSymbolInfo(const uint8_t* record) override;
    void ShowUpdateInfo(const QString& text) override;
    void OnUpdateFilePart(const sUpdatePartHead& head, const uint8_t* data) override;
    void OnExchangesStamp(uint32_t stamp) override;
    void OnSymbolListComplete(uint32_t a, uint32_t b) override;
    void OnSymbolListStamp(uint32_t a, uint32_t b) override;
    void OnLoginAccepted(uint32_t flags) override;
    void OnHistorySnapshot(const uint8_t* info, const QString& t1, const QString& t2, uint32_t source) override;
    void OnHistoryBlock(const uint8_t* p, size_t size, uint32_t source) override;
    void OnHistoryRecords(const uint8_t* p, size_t size) override;
    void OnNewsHeadline(const uint8_t* record) override;
    void OnExchangeRecords(uint32_t mode, const uint8_t* exchange, const uint8_t* group) override;
    void OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes) override;
    void OnUpdateManifest(uint32_t count, const sUpdateFileRecord* files) override;
    void OnNewsBody(uint32_t id, uint32_t size, const uint8_t* text) override;
    void OnServerList(uint32_t count, uint32_t current, const sServerRecord* records) override;
    void OnSystemMessage(const uint8_t* record) override;
    void OnTickerRecord(uint32_t id, const uint8_t* values) override;
    void OnDayProfile(const QString& symbol, float value, const uint8_t* p, size_t size) override;
    void OnRecorderData(const QString& symbol, uint32_t period, float value, uint32_t filter, const uint8_t* p,
                        size_t size) override;

    std::vector<std::string> Calls() const;
    void Clear();
    size_t Count(const std::string& prefix) const;
    bool Has(const std::string& prefix) const { return Count(prefix) > 0; }

    // The server list SelectServer walks; empty: it does nothing.
    struct Server {
        QString address;
        uint16_t port;
    };
    std::vector<Server> servers;
    std::weak_ptr<CDataFeed> feed;
    std::atomic<bool> historyBlockOnReader{false};
    // The login dialogs the feed's login flow uses; none by default.
    login::ILoginDialogs* dialogs = nullptr;

    void Note(std::string line);

private:
    mutable kh::Mutex m_lock;
    std::vector<std::string> m_calls;
};

// A loopback listener that runs `script` on every accepted connection, on its own thread.
class StubPeer {
public:
    using Script = std::function<void(int fd, int connection)>;
    explicit StubPeer(Script script);
    ~StubPeer();
    uint16_t Port() const { return m_port; }
    int Accepted() const { return m_accepted; }
    // Ends every connection's script waits.
    void Stop();

    // Helpers for scripts: exact receive (false on close or after the stub stops).
    bool Recv(int fd, void* data, size_t size, int timeoutMs = 10000);
    bool Send(int fd, const std::vector<uint8_t>& bytes);
    // Waits until the peer closes or the stub stops.
    void HoldOpen(int fd);
    // One request frame from the client: type and payload. False when none came.
    bool RecvFrame(int fd, uint16_t* type, std::vector<uint8_t>* payload, int timeoutMs = 10000);

private:
    Script m_script;
    int m_listen = -1;
    int m_wake = -1;
    uint16_t m_port = 0;
    std::atomic<int> m_accepted{0};
    std::thread m_acceptor;
    kh::Mutex m_lock;
    std::vector<std::thread> m_connections;
};

// A loopback port nothing listens on (bound, then released): for a program the test starts on
// it. It lies below the system's ephemeral ports, so no connection made meanwhile is given it;
// another test picking ports the same way may still take it first: start through
// StartOnFreePort, which tries another port then.
uint16_t FreePort();
// Runs `start` with a free port until it succeeds (at most five ports; a start that fails for
// another reason than its port fails the same again, which ends it too). Returns the port, or 0
// with `why` from the last try.
uint16_t StartOnFreePort(const std::function<bool(uint16_t port, QString* why)>& start, QString* why);
// A loopback port that refuses every connection for the rest of the process: it stays bound
// and never listens, so no server started beside can take it.
uint16_t RefusedPort();

// A child process started for a test and killed at the end of it.
class ChildProcess {
public:
    ~ChildProcess();
    // Starts `program`; waits until `port` accepts (or the line of `listenLine` names the port).
    bool StartAndWaitForPort(const QString& program, const QStringList& args, uint16_t port, QString* why);
    // Starts the quote server on a free port and returns that port (0 on failure). With
    // `keepLog` its standard error is kept for Log() instead of going to the test's.
    uint16_t StartQuoteServer(const QStringList& extra, QString* why, bool keepLog = false);
    // The server's standard error so far (StartQuoteServer with keepLog).
    QString Log();

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_log;
};

// The program, or empty when it is not installed.
QString FindProgram(const QString& name, const QStringList& extraDirs = {});

// A feed of `host` that connects to 127.0.0.1:port once its reader starts.
std::shared_ptr<CDataFeed> MakeFeed(IFeedHost& host, uint16_t port, int reconnectDelayMs = 10);

// Leaves the feed's login as a confirmed login dialog does (digest made, password ready), so
// the server's prompt is answered without a dialog. Saves nothing.
void ReadyLogin(CDataFeed& feed, const QString& login = QStringLiteral("tester"),
                const QString& password = QStringLiteral("secret"));

} // namespace kh::test
