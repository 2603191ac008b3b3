// The feed against the real local quote server, directly and through real SOCKS proxies
// (microsocks; danted for SOCKS4, SOCKS5 and SOCKS5 with user name and password).

#include "tests/support/feed_fixtures.h"

#include "core/feed/datafeed.h"
#include "core/feed/feedsocket.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kh;
using namespace kh::test;

namespace {

// Counts login notifications, so that a test can wait for the login and reset the count before the
// next one.
class LoginWatch : public CKVObject {
public:
    void OnNotify(CKVObjectPtr, uint32_t lo, uint32_t, uintptr_t, uintptr_t) override
    {
        // lo is a bit mask and may carry other events too, hence the bit test and not a
        // comparison.
        if (lo & ev::evLoggedIn)
            ++loggedIn;
    }
    std::atomic<int> loggedIn{0};
};

// Gives each test its own quote server process and a feed pointed at it, with the reader left for
// the test to start. That leaves room to set a proxy first. Members are destroyed in reverse
// order, so the fixture lets go of the feed before the server and the frame it was made with.
class FeedWithQuoteServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        serverPort = server.StartQuoteServer({}, &why);
        // A port of 0 means the server did not start. The failed assertion skips the test body,
        // but gtest still calls TearDown, which is why that checks feed for null.
        ASSERT_NE(serverPort, 0) << why.toStdString();
        feed = MakeFeed(frame, serverPort);
        ReadyLogin(*feed);
        watch = std::make_shared<LoginWatch>();
        // Subscribed before any test starts the reader, so the login event cannot come too early
        // to be counted.
        feed->Subscribe(watch, ev::kPoolOnFeedLo, ev::kPoolOnFeedHi);
    }
    void TearDown() override
    {
        if (feed) {
            // Stop comes before join: the reader reconnects by itself, so a join without a stop
            // could wait forever.
            feed->StopReader();
            feed->JoinReader();
        }
    }
    // Starts the feed and waits for the server's acceptance of the login.
    void ExpectLogin()
    {
        feed->StartReader();
        // Relies on loggedIn being 0 on entry; a test that logs in more than once must reset it,
        // or this returns at once on the earlier login.
        ASSERT_TRUE(WaitFor([&] { return watch->loggedIn > 0; })) << "proxy failure " << feed->ProxyFailure();
        EXPECT_TRUE(frame.Has("loginaccepted"));
        EXPECT_TRUE(frame.Has("toast Authorized|Server: 127.0.0.1|"));
        // Also shows that a failure code left by an earlier refused attempt is cleared once a
        // connection succeeds.
        EXPECT_EQ(feed->ProxyFailure(), 0);
    }

    RecordingFrame frame;
    ChildProcess server;
    uint16_t serverPort = 0;
    std::shared_ptr<CDataFeed> feed;
    std::shared_ptr<LoginWatch> watch;
};

// Danted on a free loopback port with `method` ("none" or "username").
bool StartDanted(ChildProcess& p, const QTemporaryDir& dir, const QString& method, uint16_t port, QString* why)
{
    // The caller gets false with a reason in why, and can look for the program again to tell this
    // case from a failed start.
    const QString danted = FindProgram(QStringLiteral("danted"));
    if (danted.isEmpty()) {
        *why = QStringLiteral("danted is not installed");
        return false;
    }
    QFile conf(dir.filePath(QStringLiteral("danted.conf")));
    conf.open(QIODevice::WriteOnly);
    // Both pass rules are confined to loopback, and the second allows just the connect command,
    // which is what the feed asks of a proxy.
    conf.write(QStringLiteral("logoutput: stderr\n"
                              "internal: 127.0.0.1 port = %1\n"
                              "external: 127.0.0.1\n"
                              "clientmethod: none\n"
                              "socksmethod: %2\n"
                              "user.privileged: root\n"
                              "user.unprivileged: nobody\n"
                              "client pass { from: 127.0.0.1/32 to: 0.0.0.0/0 }\n"
                              "socks pass { from: 127.0.0.1/32 to: 127.0.0.1/32 command: connect }\n")
                   .arg(port)
                   .arg(method)
                   .toUtf8());
    // Closing flushes the text to disk before danted reads it.
    conf.close();
    const QStringList args{QStringLiteral("-f"), conf.fileName(), QStringLiteral("-p"),
                           dir.filePath(QStringLiteral("danted.pid")), QStringLiteral("-N"), QStringLiteral("1")};
    // Without a password no accounts are consulted, so danted runs directly and needs neither root
    // nor a namespace.
    if (method == QStringLiteral("none"))
        return p.StartAndWaitForPort(danted, args, port, why);

    // User name and password are checked against the system's accounts. The test gives danted
    // its own account files in a private mount namespace; nothing outside it changes.
    const QString passwd = dir.filePath(QStringLiteral("passwd")), shadow = dir.filePath(QStringLiteral("shadow"));
    QFile pw(passwd), sh(shadow);
    pw.open(QIODevice::WriteOnly);
    // This file hides the system's whole account list from danted, so it must also hold root and
    // nobody, which the configuration names as the users to run as.
    pw.write("root:x:0:0:root:/root:/bin/sh\n"
             "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
             "khproxy:x:60001:65534::/nonexistent:/usr/sbin/nologin\n");
    pw.close();
    sh.open(QIODevice::WriteOnly);
    // The owner-only mode is set before the hash is written.
    sh.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The password is "proxy-pass-1".
    sh.write("root:*:19000:0:99999:7:::\n"
             "nobody:*:19000:0:99999:7:::\n"
             "khproxy:$6$khsalt01$QryTWR0CNOT6sKKEpWQPk3gUHaSJ3A4Hb4MXqBukFgIk/gug1r.73x8l36LOga4Ejly8wBxG.GX8ohd0Y2Qjr1"
             ":19000:0:99999:7:::\n");
    sh.close();
    // The && chain keeps danted from starting against the system's real accounts if a mount fails.
    // exec replaces the shell with danted, so no shell is left between it and the process that the
    // test started.
    const QString script = QStringLiteral("mount --bind '%1' /etc/passwd && mount --bind '%2' /etc/shadow && exec '%3' %4")
                               .arg(passwd, shadow, danted, args.join(u' '));
    return p.StartAndWaitForPort(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script},
                                 port, why);
}

} // namespace

TEST_F(FeedWithQuoteServer, LogsInDirectlyAndKeepsTheConnectionAlive)
{
    ExpectLogin();
    // The keep-alive's ping comes back as message 1.
    feed->CheckConnection(FileTimeNow());
    const FILETIME before = feed->LastReceipt();
    ASSERT_TRUE(WaitFor([&] { return feed->LastReceipt() != before; }));
    EXPECT_GE(feed->Latency(), 0);
    EXPECT_TRUE(feed->SendServerListRequest(0x0409));
    ASSERT_TRUE(WaitFor([&] { return frame.Has("serverlist"); }));
    // The port is chosen at run time, so the expected entry is built from serverPort.
    EXPECT_TRUE(frame.Has("serverlist 1 0 127.0.0.1:" + std::to_string(serverPort)));
    EXPECT_EQ(feed->DroppedMessages(), 0u);
    EXPECT_EQ(feed->GetStatusText(), QStringLiteral("Connected"));
    EXPECT_GT(feed->BytesSent(), 0u);
}

TEST_F(FeedWithQuoteServer, LogsInThroughMicrosocks)
{
    const QString microsocks = FindProgram(QStringLiteral("microsocks"));
    if (microsocks.isEmpty())
        GTEST_SKIP() << "microsocks is not installed";
    ChildProcess proxy;
    QString why;
    // StartOnFreePort passes a candidate port to the lambda and returns the port that worked, or 0
    // if none did. The lambda's own why parameter hides the outer one.
    const uint16_t port = StartOnFreePort(
        [&](uint16_t at, QString* why) {
            return proxy.StartAndWaitForPort(
                microsocks, {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(at)},
                at, why);
        },
        &why);
    ASSERT_NE(port, 0) << why.toStdString();
    // Type 2 selects SOCKS5 and type 1 SOCKS4. The proxy is set before ExpectLogin starts the
    // reader.
    feed->SetProxy(true, QStringLiteral("127.0.0.1"), port, 2);
    ExpectLogin();
}

// Runs one feed against one proxy three times: without credentials, with a wrong password and with
// the right one. The reader is stopped and joined before each change of credentials, so the next
// run starts with the new ones.
TEST_F(FeedWithQuoteServer, LogsInThroughMicrosocksWithUserNameAndPassword)
{
    const QString microsocks = FindProgram(QStringLiteral("microsocks"));
    if (microsocks.isEmpty())
        GTEST_SKIP() << "microsocks is not installed";
    ChildProcess proxy;
    QString why;
    const uint16_t port = StartOnFreePort(
        [&](uint16_t at, QString* why) {
            return proxy.StartAndWaitForPort(microsocks,
                                             {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                              QString::number(at), QStringLiteral("-u"), QStringLiteral("kh"),
                                              QStringLiteral("-P"), QStringLiteral("s3cret")},
                                             at, why);
        },
        &why);
    ASSERT_NE(port, 0) << why.toStdString();
    // Without the flag no method the proxy accepts is offered.
    feed->SetProxy(true, QStringLiteral("127.0.0.1"), port, 2);
    feed->StartReader();
    ASSERT_TRUE(WaitFor([&] { return feed->ProxyFailure() == net::kSocksNoMethod; }));
    feed->StopReader();
    feed->JoinReader();

    feed->SetProxyAuth(true, QStringLiteral("kh"), QStringLiteral("wrong"));
    feed->StartReader();
    // The code differs from the one above: here the proxy accepted the password method and then
    // refused the password itself.
    ASSERT_TRUE(WaitFor([&] { return feed->ProxyFailure() == net::kSocksAuthRejected; }));
    feed->StopReader();
    feed->JoinReader();

    feed->SetProxyAuth(true, QStringLiteral("kh"), QStringLiteral("s3cret"));
    ExpectLogin();
}

TEST_F(FeedWithQuoteServer, LogsInThroughDantedWithSocks4AndSocks5)
{
    for (uint32_t type : {1u, 2u}) {
        // dir is declared before proxy, so the proxy object is destroyed first and the
        // configuration outlives it.
        QTemporaryDir dir;
        ChildProcess proxy;
        QString why;
        const uint16_t port = StartOnFreePort(
            [&](uint16_t at, QString* why) { return StartDanted(proxy, dir, QStringLiteral("none"), at, why); }, &why);
        // A missing danted skips the test, but an installed one that will not start is a failure.
        if (port == 0) {
            if (FindProgram(QStringLiteral("danted")).isEmpty())
                GTEST_SKIP() << why.toStdString();
            FAIL() << why.toStdString();
        }
        // On the second pass the reader still runs with the first pass's proxy, which is gone by
        // now. On the first pass the test has not started it yet.
        feed->StopReader();
        feed->JoinReader();
        // Without clearing the recorded calls and the count, ExpectLogin would pass on what the
        // SOCKS4 login left behind.
        frame.Clear();
        watch->loggedIn = 0;
        feed->SetProxy(true, QStringLiteral("127.0.0.1"), port, type);
        ExpectLogin();
    }
}

TEST_F(FeedWithQuoteServer, LogsInThroughDantedRequiringUserNameAndPassword)
{
    if (FindProgram(QStringLiteral("danted")).isEmpty())
        GTEST_SKIP() << "danted is not installed";
    // Bind mounts over the account files need root, and unshare supplies the private namespace
    // that keeps them from the rest of the system.
    if (::geteuid() != 0 || FindProgram(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "danted checks system accounts; giving it private ones needs root and unshare";
    QTemporaryDir dir;
    ChildProcess proxy;
    QString why;
    const uint16_t port = StartOnFreePort(
        [&](uint16_t at, QString* why) { return StartDanted(proxy, dir, QStringLiteral("username"), at, why); }, &why);
    // Unlike the test above, a failed start is a skip here, because some environments refuse the
    // mounts even to root.
    if (port == 0)
        GTEST_SKIP() << "no private mount namespace here: " << why.toStdString();
    feed->SetProxy(true, QStringLiteral("127.0.0.1"), port, 2);
    feed->SetProxyAuth(true, QStringLiteral("khproxy"), QStringLiteral("wrong"));
    feed->StartReader();
    // The wrong password goes first, which proves that danted really checks it; otherwise the
    // login below would say nothing about the credentials.
    ASSERT_TRUE(WaitFor([&] { return feed->ProxyFailure() == net::kSocksAuthRejected; }));
    feed->StopReader();
    feed->JoinReader();

    feed->SetProxyAuth(true, QStringLiteral("khproxy"), QStringLiteral("proxy-pass-1"));
    ExpectLogin();
}
