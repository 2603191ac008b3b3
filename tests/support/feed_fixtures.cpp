/*
 * Supplies what the feed tests run against: raw frames, a feed host that turns callbacks into
 * lines of text, a scripted TCP peer, port numbers and child server processes. The recorder's
 * lines pass through one locked list, because callbacks may come from the feed's reader thread
 * while the test reads them. The peer has one thread that accepts and one per connection, and a
 * single event descriptor ends their waits. A port is only tested and then released, so starting a
 * server on it is written to be tried again with another.
 */
#include "tests/support/feed_fixtures.h"

#include "tests/support/quoteserver_launch.h"

#include "platform/codepage.h"

#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <charconv>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kh::test {

// The condition is tested before the clock, so it gets at least one try even with a limit of 0.
// Events are processed between tries, because many conditions come true only through queued calls
// to this thread.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

std::vector<uint8_t> Frame(uint16_t type, const std::vector<uint8_t>& payload)
{
    RecordWriter w;
    // The length field counts the two bytes of the type as well: a payload of 10 bytes gives 12.
    // The field has 16 bits, so a payload may have at most 65533 bytes.
    w.U16(uint16_t(payload.size() + 2)).U16(type).Bytes(payload.data(), payload.size());
    return w.Data();
}

std::vector<uint8_t> Frame(uint16_t type, const RecordWriter& payload)
{
    return Frame(type, payload.Data());
}

// ---------------------------------------------------------------- RecordingFrame

namespace {

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format as it does for printf.
std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, f);
    // Text beyond 511 characters is cut off. Lines that can grow longer, such as a manifest, are
    // put together from several calls.
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// Fixed notation as printf's "%.Nf" in the C locale: the recorded texts are the same whatever
// the process locale.
std::string Fixed(double v, int places)
{
    // The largest double has 309 digits before the point, so 400 characters are enough for a sign
    // and the few places used here.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    return std::string(buf, r.ptr);
}

// Copies the bytes because a field inside a record need not be aligned for a 32-bit read. The
// value is taken in the machine's byte order.
uint32_t U32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

void RecordingFrame::Note(std::string line)
{
    std::lock_guard g(m_lock);
    m_calls.push_back(std::move(line));
}

std::vector<std::string> RecordingFrame::Calls() const
{
    std::lock_guard g(m_lock);
    // A copy, so the test can walk through it while the reader thread goes on adding lines.
    return m_calls;
}

void RecordingFrame::Clear()
{
    std::lock_guard g(m_lock);
    m_calls.clear();
}

size_t RecordingFrame::Count(const std::string& prefix) const
{
    std::lock_guard g(m_lock);
    size_t n = 0;
    // rfind from position 0 can match only at the start of the line. A short prefix takes in more
    // than one kind: "total" counts both totalbid and totaloffer.
    for (const auto& c : m_calls)
        n += c.rfind(prefix, 0) == 0;
    return n;
}

void RecordingFrame::ShowToast(const QString& title, const QString& text, const QString& imageFile)
{
    // The "/data/" in front of the image is fixed text, so the recorded line is the same whatever
    // folder the test uses.
    Note("toast " + title.toStdString() + "|" + text.toStdString() + "|/data/" + imageFile.toStdString());
}

void RecordingFrame::SelectServer(int& index)
{
    // Recorded as asked for, before the index is corrected below.
    Note(Fmt("select %d", index));
    if (servers.empty())
        return;
    // An index outside the list becomes 0, and the caller sees this through the reference. With
    // three servers, both -1 and 3 select the first.
    if (index < 0 || size_t(index) >= servers.size())
        index = 0;
    // The host does not keep the feed alive. If the feed is already gone, only the index is
    // corrected.
    if (auto f = feed.lock())
        f->SetServer(servers[size_t(index)].address, servers[size_t(index)].port, index);
}

void RecordingFrame::OnQuote(const sQuoteRecord& q)
{
    Note(Fmt("quote %u %s %s %llu", q.id, Fixed(q.bid, 5).c_str(), Fixed(q.ask, 5).c_str(),
             (unsigned long long)q.time));
}

void RecordingFrame::OnTrade(const sTradeRecord& t, bool last)
{
    Note(Fmt("trade %u %s %u %llu last=%d", t.id, Fixed(t.price, 5).c_str(), t.volume, (unsigned long long)t.time,
             int(last)));
}

void RecordingFrame::OnStockBid(uint32_t id, float price) { Note(Fmt("stockbid %u %s", id, Fixed(price, 5).c_str())); }
void RecordingFrame::OnStockAsk(uint32_t id, float price) { Note(Fmt("stockask %u %s", id, Fixed(price, 5).c_str())); }

void RecordingFrame::OnTotalBid(const sTotalRecord& r)
{
    Note(Fmt("totalbid %u %s %u %d", r.id, Fixed(r.price, 5).c_str(), r.size, r.lastSize));
}

void RecordingFrame::OnTotalOffer(const sTotalRecord& r)
{
    Note(Fmt("totaloffer %u %s %u %d", r.id, Fixed(r.price, 5).c_str(), r.size, r.lastSize));
}

void RecordingFrame::SetSymbolInfo(const uint8_t* record)
{
    // The record begins with a 32-bit id, followed by a text field of 32 bytes at offset 4.
    Note(Fmt("symbolinfo %u %s", U32(record), cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(record) + 4, 32).toStdString().c_str()));
}

void RecordingFrame::ShowUpdateInfo(const QString& text) { Note("updateinfo " + text.toStdString()); }
void RecordingFrame::OnUpdateFilePart(const sUpdatePartHead& head, const uint8_t* data)
{
    // Neither the name nor the data has to end in a zero, so both are printed with a length limit.
    // The data is treated as text and stops at a zero byte.
    Note(Fmt("filepart %.*s %u %u %u %.*s", 32, head.name, head.offset, head.length, head.last, int(head.length),
             reinterpret_cast<const char*>(data)));
}
void RecordingFrame::OnExchangesStamp(uint32_t stamp) { Note(Fmt("exchangesstamp %u", stamp)); }
void RecordingFrame::OnSymbolListComplete(uint32_t a, uint32_t b) { Note(Fmt("symbolscomplete %u %u", a, b)); }
void RecordingFrame::OnSymbolListStamp(uint32_t a, uint32_t b) { Note(Fmt("symbolsstamp %u %u", a, b)); }
void RecordingFrame::OnLoginAccepted(uint32_t flags) { Note(Fmt("loginaccepted %u", flags)); }

void RecordingFrame::OnHistorySnapshot(const uint8_t* info, const QString& t1, const QString& t2, uint32_t source)
{
    Note(Fmt("snapshot %u %s %s %u", U32(info), t1.toStdString().c_str(), t2.toStdString().c_str(), source));
}

void RecordingFrame::OnHistoryBlock(const uint8_t* p, size_t size, uint32_t source)
{
    // True when the call comes from a thread other than the application's. It is set before Note
    // takes its lock, so a test that finds the line in Calls() also sees the flag.
    historyBlockOnReader = QThread::currentThread() != QCoreApplication::instance()->thread();
    Note(Fmt("historyblock %s %zu %u", cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(p), 32).toStdString().c_str(),
            size, source));
}

void RecordingFrame::OnHistoryRecords(const uint8_t*, size_t size) { Note(Fmt("historyrecords %zu", size)); }
void RecordingFrame::OnNewsHeadline(const uint8_t* record) { Note(Fmt("headline %u", U32(record))); }

void RecordingFrame::OnExchangeRecords(uint32_t mode, const uint8_t* exchange, const uint8_t* group)
{
    Note(Fmt("exchange %u %u %u", mode, U32(exchange), U32(group)));
}

void RecordingFrame::OnSymbolInfoPage(uint32_t first, uint32_t count, const uint8_t* entries, const uint8_t* codes)
{
    // Only the last entry is recorded, which shows that the whole page is laid out as expected.
    // Entries are 384 bytes apart and codes 24, so for a count of 2 the reads are at 384 and 24. A
    // count of 0 reads neither array.
    Note(Fmt("symbolpage %u %u %u %c", first, count, count ? U32(entries + (count - 1) * 384) : 0, count ? char(codes[(count - 1) * 24]) : '-'));
}

void RecordingFrame::OnUpdateManifest(uint32_t count, const sUpdateFileRecord* files)
{
    std::string line = Fmt("manifest %u", count);
    for (uint32_t i = 0; i < count; ++i)
        line += Fmt(" %.*s:%u:%08x", 32, files[i].name, files[i].size, files[i].crc);
    Note(line);
}

void RecordingFrame::OnNewsBody(uint32_t id, uint32_t size, const uint8_t* text)
{
    Note(Fmt("newsbody %u %u %.*s", id, size, int(size), reinterpret_cast<const char*>(text)));
}

void RecordingFrame::OnServerList(uint32_t count, uint32_t current, const sServerRecord* records)
{
    std::string line = Fmt("serverlist %u %u", count, current);
    for (uint32_t i = 0; i < count; ++i)
        line += Fmt(" %.*s:%u", 24, records[i].address, records[i].port);
    Note(line);
}

void RecordingFrame::OnSystemMessage(const uint8_t* record) { Note(Fmt("systemmessage %u", U32(record))); }
void RecordingFrame::OnTickerRecord(uint32_t id, const uint8_t* values)
{
    float last;
    // Takes the last of 1440 floats, at byte 5756, so `values` must hold at least 5760 bytes.
    std::memcpy(&last, values + 1439 * 4, 4);
    Note(Fmt("tickerrecord %u %s", id, Fixed(last, 2).c_str()));
}

void RecordingFrame::OnDayProfile(const QString& symbol, float value, const uint8_t*, size_t size)
{
    Note(Fmt("dayprofile %s %s %zu", symbol.toStdString().c_str(), Fixed(value, 3).c_str(), size));
}

void RecordingFrame::OnRecorderData(const QString& symbol, uint32_t period, float value, uint32_t filter,
                                    const uint8_t*, size_t size)
{
    Note(Fmt("recorder %s %u %s %u %zu", symbol.toStdString().c_str(), period, Fixed(value, 3).c_str(), filter, size));
}

// ---------------------------------------------------------------- StubPeer

StubPeer::StubPeer(Script script) : m_script(std::move(script))
{
    // This descriptor is part of every poll below. Writing to it is how Stop reaches threads that
    // wait without a time limit.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, which lets the system choose one. getsockname reads the choice back after
    // the bind.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(m_listen, 16);
    socklen_t len = sizeof sa;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    // Started only after listen, so a client can connect as soon as the constructor has returned.
    m_acceptor = std::thread([this] {
        for (;;) {
            pollfd p[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno == EINTR)
                continue;
            // Looked at before the accept, so once Stop has been called a waiting connection is no
            // longer taken.
            if (p[1].revents)
                return;
            int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Connections are numbered in the order they are accepted, so a script can treat a
            // reconnection differently from the first attempt.
            int n = ++m_accepted;
            std::lock_guard g(m_lock);
            // The descriptor is closed here when the script returns, so a script must not close it
            // itself. Returning is how it ends the connection.
            m_connections.emplace_back([this, fd, n] {
                m_script(fd, n);
                ::close(fd);
            });
        }
    });
}

StubPeer::~StubPeer()
{
    Stop();
    // The accepting thread has to end first: after that no connection thread can be added, and the
    // list taken below is complete.
    m_acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard g(m_lock);
        threads.swap(m_connections);
    }
    // Joined outside the lock, and before the descriptors are closed, since these threads may
    // still be polling the wake descriptor.
    for (auto& t : threads)
        t.join();
    ::close(m_listen);
    ::close(m_wake);
}

void StubPeer::Stop()
{
    // Nothing reads the value back, so the descriptor stays readable: one write ends the waits in
    // progress and any that begin later.
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

bool StubPeer::Recv(int fd, void* data, size_t size, int timeoutMs)
{
    auto* p = static_cast<uint8_t*>(data);
    size_t got = 0;
    while (got < size) {
        pollfd w[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // The limit applies to each wait and not to the whole read, so data that trickles in can
        // take longer in total. A timeout, an error or a Stop gives false, and the bytes read so
        // far do not count.
        int r = ::poll(w, 2, timeoutMs);
        if (r <= 0 || w[1].revents)
            return false;
        ssize_t n = ::recv(fd, p + got, size - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

bool StubPeer::Send(int fd, const std::vector<uint8_t>& bytes)
{
    // MSG_NOSIGNAL turns a connection closed by the other side into a false result, where SIGPIPE
    // would end the test program. A partial write also counts as a failure.
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Keeps a connection open without answering. Incoming bytes are read and dropped so that the other
// side can go on sending, until it closes or Stop is called.
void StubPeer::HoldOpen(int fd)
{
    uint8_t b[4096];
    for (;;) {
        pollfd w[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(w, 2, -1) < 0 && errno == EINTR)
            continue;
        if (w[1].revents)
            return;
        if (::recv(fd, b, sizeof b, 0) <= 0)
            return;
    }
}

bool StubPeer::RecvFrame(int fd, uint16_t* type, std::vector<uint8_t>* payload, int timeoutMs)
{
    uint8_t head[4];
    if (!Recv(fd, head, 4, timeoutMs))
        return false;
    // The counterpart of Frame: the low byte comes first, and the length includes the type. Bytes
    // 12 and 0 mean 10 bytes of payload, and a length below 2 is taken as an empty payload.
    const size_t n = size_t(head[0] | (head[1] << 8));
    *type = uint16_t(head[2] | (head[3] << 8));
    payload->assign(n >= 2 ? n - 2 : 0, 0);
    return payload->empty() || Recv(fd, payload->data(), payload->size(), timeoutMs);
}

namespace {

// A TCP socket bound to a loopback port the system picks, not listening; -1 on failure.
int BoundLoopbackSocket(uint16_t& port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // The port is handed over only when each step has worked, so a caller that starts with 0 still
    // has 0 after a failure.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    port = ntohs(sa.sin_port);
    return s;
}

} // namespace

uint16_t FreePort()
{
    // The first ephemeral port; ports below it are handed out only to whoever binds them by number.
    int firstEphemeral = 32768;
    if (std::FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%d", &firstEphemeral) != 1)
            firstEphemeral = 32768;
        std::fclose(f);
    }
    constexpr int kLowest = 10000;
    // At least a hundred or so ports must lie below the ephemeral range for the random search to
    // be worthwhile. Otherwise the system picks one further down.
    if (firstEphemeral > kLowest + 100) {
        // Seeded differently in each process, so that test programs running side by side seldom
        // try the same ports in the same order.
        static std::mt19937 pick{std::random_device{}()};
        for (int attempt = 0; attempt < 200; ++attempt) {
            // With the first ephemeral port at 32768 there are 22768 candidates, 10000 to 32767.
            const uint16_t port = uint16_t(kLowest + int(pick() % uint32_t(firstEphemeral - kLowest)));
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(port);
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // A successful bind shows that the port is free at this moment. The socket is closed
            // at once, so another process may still take the port before the caller does.
            const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
            if (s >= 0)
                ::close(s);
            if (bound)
                return port;
        }
    }
    uint16_t port = 0;
    if (const int s = BoundLoopbackSocket(port); s >= 0)
        ::close(s);
    return port;
}

// Tries up to five ports, because one can be taken between the check and the start. It returns the
// port that worked, or 0, and then `why` holds what the last failed start put there.
uint16_t StartOnFreePort(const std::function<bool(uint16_t port, QString* why)>& start, QString* why)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const uint16_t port = FreePort();
        if (port != 0 && start(port, why))
            return port;
    }
    return 0;
}

uint16_t RefusedPort()
{
    // The socket is left open on purpose: the port is the process's until it ends.
    uint16_t port = 0;
    // Bound but never listening, so a connection to it is refused. On failure the port stays 0.
    BoundLoopbackSocket(port);
    return port;
}

// ---------------------------------------------------------------- child processes

namespace {

// Makes a real connection and drops it at once, so the server under test sees one client that
// sends nothing.
bool PortAccepts(uint16_t port)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(s);
    return ok;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The process is asked to end first and is killed only after three seconds. The second
        // wait lets it be gone before the next test begins.
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

bool ChildProcess::StartAndWaitForPort(const QString& program, const QStringList& args, uint16_t port, QString* why)
{
    m_process = std::make_unique<QProcess>();
    // Error output is merged into the normal output, so the message for a process that ended early
    // includes what it complained about.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, args);
    if (!m_process->waitForStarted(5000)) {
        *why = program + QStringLiteral(" did not start");
        return false;
    }
    QElapsedTimer t;
    t.start();
    // A slow machine may take long to start it; one that ended (its port taken) says so at once.
    while (t.elapsed() < 120000) {
        if (PortAccepts(port))
            return true;
        if (m_process->state() == QProcess::NotRunning) {
            *why = program + QStringLiteral(" ended: ") + QString::fromLocal8Bit(m_process->readAll());
            return false;
        }
        QThread::msleep(20);
    }
    *why = program + QStringLiteral(" never listened on its port");
    return false;
}

uint16_t ChildProcess::StartQuoteServer(const QStringList& extra, QString* why, bool keepLog)
{
    m_process = std::make_unique<QProcess>();
    m_log.clear();
    // With `keepLog` the error output is held for Log(). Otherwise it goes straight to the test's
    // own error output and Log() has nothing to collect.
    m_process->setProcessChannelMode(keepLog ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    return LaunchQuoteServer(*m_process, extra, why);
}

// Each read empties the process's buffer, so the bytes are added to m_log and the whole text so
// far is returned. Converting only at the end keeps a character intact when it was split between
// two reads.
QString ChildProcess::Log()
{
    if (m_process)
        m_log += m_process->readAllStandardError();
    return QString::fromLocal8Bit(m_log);
}

// Searches the PATH first, then the caller's folders and the sbin folders, where servers are often
// installed outside a normal user's PATH. The result is empty when nothing is found.
QString FindProgram(const QString& name, const QStringList& extraDirs)
{
    QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(name, extraDirs + QStringList{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return p;
}

// The feed is returned set up but not started, so a test can still change it or prepare its login.
// The host is passed by reference and must outlive the feed.
std::shared_ptr<CDataFeed> MakeFeed(IFeedHost& host, uint16_t port, int reconnectDelayMs)
{
    auto feed = std::make_shared<CDataFeed>(host);
    sFeedTiming t;
    t.reconnectDelayMs = reconnectDelayMs;
    t.connectTimeoutMs = 5000;
    t.handshakeTimeoutMs = 5000;
    feed->SetTiming(t);
    feed->SetServer(QStringLiteral("127.0.0.1"), port, 0);
    return feed;
}

void ReadyLogin(CDataFeed& feed, const QString& login, const QString& password)
{
    CLoginFlow& flow = feed.LoginFlow();
    flow.SetLogin(login, password);
    flow.SetPasswordReady(true);
}

} // namespace kh::test
