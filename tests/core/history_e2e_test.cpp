// Synchronisation against the real quote server over a plain socket: login, request 23, the
// server's 29/35 stream through the history code (blocks on a reader thread, records on this
// thread), and the next start comparing its saved file with the server by CRC.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include "core/feed/feedproto.h"
#include "core/history/historybank.h"
#include "core/history/historysync.h"
#include "tests/support/quoteserver_launch.h"
#include "tests/core/history_test_util.h"
#include "tests/support/temp_env.h"
#include "platform/threadsafety.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr int32_t kBucketPeriod = 5;
const char* const kFixedTime = "1704448800";  // 2024-01-05 10:00 UTC

class QuoteServer {
public:
    explicit QuoteServer(const QStringList& extra)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_port = LaunchQuoteServer(m_process, QStringList{QStringLiteral("--rate"), QStringLiteral("0"),
                                                          QStringLiteral("--time"), QString::fromLatin1(kFixedTime)} +
                                                  extra);
    }
    ~QuoteServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    uint16_t Port() const { return m_port; }

private:
    QProcess m_process;
    uint16_t m_port = 0;
};

// The client's end of the wire: a reader thread that handles blocks itself and hands every
// record message over to the test's thread, as the feed does.
class Connection {
public:
    Connection(uint16_t port, CHistoryBank& bank) : m_bank(bank)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_reader = std::thread([this] { Read(); });
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);  // wakes the reader
        if (m_reader.joinable())
            m_reader.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }

    void Send(const std::vector<uint8_t>& frame)
    {
        std::lock_guard lock(m_sendLock);
        size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }

    // Waits for the next message of `type` the reader handed over; its payload. None when
    // `enough` turns true first (checked after every message).
    std::optional<std::vector<uint8_t>> Next(uint16_t type, const std::function<bool()>& enough = {}, int ms = 20000)
    {
        std::unique_lock lock(m_lock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
                if (it->first == type) {
                    auto payload = std::move(it->second);
                    m_inbox.erase(it);
                    return payload;
                }
            }
            if (m_closed || (enough && enough()) || m_cv.wait_until(lock, deadline) == std::cv_status::timeout)
                return std::nullopt;
        }
    }

    void LogIn()
    {
        sLoginInfo login{};
        std::memcpy(login.login, "tester", 6);
        login.digestLength = 16;
        Send(feed::EncodeLogin(login, 0));
    }

    std::atomic<int> requests24{0};
    std::atomic<int> blocks{0};

private:
    bool RecvExact(void* out, size_t n)
    {
        auto* p = static_cast<uint8_t*>(out);
        while (n) {
            const ssize_t r = ::recv(m_fd, p, n, 0);
            if (r <= 0)
                return false;
            p += r;
            n -= size_t(r);
        }
        return true;
    }

    void Read()
    {
        for (;;) {
            uint16_t n = 0, type = 0;
            if (!RecvExact(&n, 2) || n < 2 || !RecvExact(&type, 2))
                break;
            std::vector<uint8_t> payload(n - 2u);
            if (!RecvExact(payload.data(), payload.size()))
                break;
            if (type == 29) {
                ++blocks;
                OnHistoryBlockMessage(m_bank, payload.data(), payload.size(), [this](auto head, uint32_t source) {
                    ++requests24;
                    Send(feed::EncodeHistoryNext(head, source));
                });
                std::lock_guard lock(m_lock);
                m_cv.notify_all();
                continue;
            }
            std::lock_guard lock(m_lock);
            m_inbox.emplace_back(type, std::move(payload));
            m_cv.notify_all();
        }
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_cv.notify_all();
    }

    CHistoryBank& m_bank;
    int m_fd = -1;
    std::thread m_reader;
    kh::Mutex m_sendLock;
    kh::Mutex m_lock;
    std::condition_variable_any m_cv;
    std::deque<std::pair<uint16_t, std::vector<uint8_t>>> m_inbox;
    bool m_closed = false;
};

struct SyncOutcome {
    int requests24 = 0;
    int blocks = 0;
    std::vector<sBar> bars;
};

// One run of the program against a server: open the history from the data folder, log in,
// request it, merge records until it is active.
SyncOutcome SyncOnce(const QString& data, uint16_t port)
{
    SyncOutcome out;
    CHistoryBank bank(data);
    CHistory* h = bank.Open(QStringLiteral("EURUSD"), kBucketPeriod, 0);
    EXPECT_TRUE(h);
    if (!h)
        return out;
    Connection c(port, bank);
    EXPECT_TRUE(c.Connected());
    if (!c.Connected())
        return out;
    EXPECT_TRUE(c.Next(4));  // the server asks for the login
    c.LogIn();
    EXPECT_TRUE(c.Next(16));
    bank.RerequestAll([&](CHistory& x) {
        c.Send(feed::EncodeHistoryRequest(uint32_t(x.GetPeriod()), 2750, x.GetName()));
    });
    while (!h->IsActive()) {
        auto records = c.Next(35, [h] { return h->IsActive(); });
        if (!records)
            break;
        EXPECT_EQ(OnHistoryRecordsMessage(bank, records->data(), records->size()), h);
    }
    EXPECT_TRUE(h->IsActive());
    out.requests24 = c.requests24;
    out.blocks = c.blocks;
    out.bars = h->CopyBars();
    return out;
}

TEST(HistoryWithQuoteServer, FirstStartDownloadsNextStartComparesAndFetchesOnlyTheChangedBucket)
{
    TempEnv env;
    const QString data = env.Root() + u'/';
    QuoteServer server({});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";

    const SyncOutcome first = SyncOnce(data, server.Port());
    ASSERT_GT(first.blocks, 2);
    EXPECT_EQ(first.requests24, first.blocks - 1);  // every bucket but the end of the list
    ASSERT_FALSE(first.bars.empty());
    for (size_t i = 1; i < first.bars.size(); ++i)
        ASSERT_LT(first.bars[i - 1].time, first.bars[i].time);
    EXPECT_EQ(ReadFile(data + QStringLiteral("Histories/EURUSD_5_0.KHHM")).size(), qsizetype(392 + 64 * first.bars.size()));

    // The saved file is bit for bit what the server has: nothing is fetched again.
    const SyncOutcome second = SyncOnce(data, server.Port());
    EXPECT_EQ(second.requests24, 0);
    ASSERT_EQ(second.bars.size(), first.bars.size());
    for (size_t i = 0; i < first.bars.size(); ++i)
        ASSERT_TRUE(SameBytes(second.bars[i], first.bars[i])) << i;

    // A server whose bars differ in one bucket: that bucket alone comes again.
    QuoteServer changed({QStringLiteral("--history-variant"), QStringLiteral("1")});
    ASSERT_NE(changed.Port(), 0);
    const SyncOutcome third = SyncOnce(data, changed.Port());
    EXPECT_EQ(third.requests24, 1);
    ASSERT_EQ(third.bars.size(), first.bars.size());
    std::set<uint64_t> changedBuckets;
    for (size_t i = 0; i < first.bars.size(); ++i) {
        EXPECT_EQ(third.bars[i].time, first.bars[i].time);
        if (!SameBytes(third.bars[i], first.bars[i]))
            changedBuckets.insert(*HistoryBucketKey(kBucketPeriod, first.bars[i].time));
    }
    EXPECT_EQ(changedBuckets.size(), 1u);
}

} // namespace
