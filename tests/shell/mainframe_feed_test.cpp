// The main frame's side of the data feed: "SERVERS.DAT", server selection and message 52,
// the status panes, toasts, and a whole start against the local quote server.

#include "tests/support/feed_fixtures.h"

#include "platform/datafolder.h"
#include "platform/record.h"
#include "platform/registry.h"
#include "platform/toasts.h"
#include "resources/resource.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

#include <cstring>
#include <optional>

using namespace kh;
using namespace kh::test;

namespace {

// Builds one entry of the list. Addresses given here are shorter than the field, so strncpy
// zero-fills the rest of it, and entries can be compared byte for byte with what the program
// writes.
sServerRecord Server(const char* address, uint32_t port)
{
    sServerRecord r{};
    std::strncpy(r.address, address, sizeof r.address);
    r.port = port;
    return r;
}

// Lays out a list file as three 32-bit words followed by the raw records. The count is written as
// given, not taken from the records, so a test can make the two disagree; cut then drops that many
// bytes from the end.
QByteArray ServersFile(uint32_t count, uint32_t current, const std::vector<sServerRecord>& records, size_t cut = 0)
{
    RecordWriter w;
    w.U32(1).U32(count).U32(current);
    for (const auto& r : records)
        w.Raw(r);
    QByteArray b = w.ToByteArray();
    b.chop(qsizetype(cut));
    return b;
}

// ASSERT_TRUE only leaves this helper, so a test goes on after a failed open. The file is closed
// on return, and whoever reads it next sees all the bytes.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A frame whose feed never reaches a server: the manual server is a port nobody listens on.
struct OfflineFrame {
    explicit OfflineFrame(const QString& profile = QStringLiteral("Feed"))
    {
        // The manual-server values go into the store before the frame is built. A TempEnv must
        // already exist, or they would land outside the test's own settings.
        auto key = reg::Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\DataFeed"));
        key->SetDword(QStringLiteral("PS_Manual"), 1);
        key->SetDword(QStringLiteral("PS_Port"), RefusedPort());
        folder = DataFolderPath(profile);
        // The folder has to exist before a test puts its own list file there.
        QDir().mkpath(folder);
        frame = std::make_unique<CMainFrame>(profile);
    }
    QString folder;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST(MainFrameServers, LoadingTheServerList)
{
    TempEnv env;
    const auto a = Server("10.0.0.1", 4003), b = Server("quotes.example", 4004), c = Server("127.0.0.1", 4005);
    struct Case {
        const char* what;
        std::optional<QByteArray> file;
        // What Load() returns: true once there was a file to read, even if it held no usable entry
        // and the built-in server had to stand in.
        bool read;
        std::vector<std::pair<std::string, uint32_t>> list;
        int current;
    };
    // The number of entries follows from the bytes present, not from the count. Three records less
    // 5 bytes leave 12 + 79 bytes, so the third has 23 of its 28 and is dropped; a count of
    // 0xFFFFFFFF over one record gives one entry.
    const Case cases[] = {
        {"no file: the built-in server", std::nullopt, false, {{"127.0.0.1", 4003}}, 0},
        {"current index past the end", ServersFile(3, 7, {a, b, c}), true,
         {{"10.0.0.1", 4003}, {"quotes.example", 4004}, {"127.0.0.1", 4005}}, 0},
        {"current index kept", ServersFile(3, 2, {a, b, c}), true,
         {{"10.0.0.1", 4003}, {"quotes.example", 4004}, {"127.0.0.1", 4005}}, 2},
        {"a record cut short is not kept", ServersFile(3, 1, {a, b, c}, 5), true,
         {{"10.0.0.1", 4003}, {"quotes.example", 4004}}, 1},
        {"a count beyond the file", ServersFile(0xFFFFFFFF, 0, {b}), true, {{"quotes.example", 4004}}, 0},
        {"no records: the built-in server stands in", ServersFile(0, 0, {}), true, {{"127.0.0.1", 4003}}, 0},
        {"header cut short", ServersFile(1, 0, {}, 5), true, {{"127.0.0.1", 4003}}, 0},
    };
    for (const Case& k : cases) {
        OfflineFrame f;
        ASSERT_TRUE(f.frame->OnCreate());
        // All cases share one data folder, so the file of the case before must go, or "no file"
        // would find it.
        QFile::remove(f.folder + QStringLiteral("SERVERS.DAT"));
        if (k.file)
            WriteFile(f.folder + QStringLiteral("SERVERS.DAT"), *k.file);
        EXPECT_EQ(f.frame->Core()->Servers().Load(), k.read) << k.what;
        std::vector<std::pair<std::string, uint32_t>> list;
        // The length is bounded by the 24-byte field, so an address that fills it without a NUL is
        // not read past its end.
        for (const auto& r : f.frame->Core()->Servers().Servers())
            list.emplace_back(std::string(r.address, strnlen(r.address, 24)), r.port);
        EXPECT_EQ(list, k.list) << k.what;
        EXPECT_EQ(f.frame->Core()->Servers().Current(), k.current) << k.what;
    }
}

TEST(MainFrameServers, MessageFiftyTwoReplacesTheListAndTheFile)
{
    TempEnv env;
    OfflineFrame f;
    ASSERT_TRUE(f.frame->OnCreate());
    const QString file = f.folder + QStringLiteral("SERVERS.DAT");

    const sServerRecord two[] = {Server("127.0.0.1", 4010), Server("127.0.0.2", 4011)};
    f.frame->Core()->OnServerList(2, 1, two);
    const QByteArray written = ReadFile(file);
    // 12 bytes of header and two records of 28 bytes: 12 + 2 * 28 = 68.
    EXPECT_EQ(written.size(), 68);
    EXPECT_EQ(written, ServersFile(2, 1, {two[0], two[1]}));

    // Malformed lists change nothing: an address without its NUL, a port out of range, none.
    sServerRecord unterminated = Server("x", 4012);
    // Fills the whole field and leaves the port valid, so the missing NUL is the only reason to
    // refuse this record.
    std::memset(unterminated.address, 'a', sizeof unterminated.address);
    const sServerRecord badPort[] = {Server("127.0.0.1", 0)}, bigPort[] = {Server("127.0.0.1", 70000)};
    f.frame->Core()->OnServerList(1, 0, &unterminated);
    f.frame->Core()->OnServerList(1, 0, badPort);
    f.frame->Core()->OnServerList(1, 0, bigPort);
    // The records passed are good ones; the count of 0 alone makes the list malformed.
    f.frame->Core()->OnServerList(0, 0, two);
    EXPECT_EQ(ReadFile(file), written);
    EXPECT_EQ(f.frame->Core()->Servers().Servers().size(), 2u);

    // A current index past the end is stored as sent; selecting wraps it to the first entry.
    const sServerRecord three[] = {Server("127.0.0.1", 4020), Server("127.0.0.1", 4021), Server("127.0.0.1", 4022)};
    f.frame->Core()->OnServerList(3, 5, three);
    EXPECT_EQ(f.frame->Core()->Servers().Current(), 5);
    // SelectServer takes the index by reference and writes back the entry it really chose, so it
    // needs a variable. Here 5 in a list of three comes back as 0, which selects port 4020.
    int index = f.frame->Core()->Servers().Current();
    f.frame->Core()->SelectServer(index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(f.frame->Core()->DataFeed()->ServerPort(), 4020);
    index = 3;  // after the last entry failed
    f.frame->Core()->SelectServer(index);
    EXPECT_EQ(index, 0);
    index = 2;
    f.frame->Core()->SelectServer(index);
    EXPECT_EQ(f.frame->Core()->DataFeed()->ServerPort(), 4022);
    EXPECT_EQ(f.frame->Core()->DataFeed()->ServerIndex(), 2);
}

TEST(MainFrameServers, DisconnectedPanesAndTheStop)
{
    TempEnv env;
    OfflineFrame f;
    ASSERT_TRUE(f.frame->OnCreate());
    // Called directly, so the panes are filled without waiting for a timer tick.
    f.frame->OnTimer();
    EXPECT_EQ(f.frame->StatusPane(res::IDS_PANE_CONNECTION)->text(), QStringLiteral("Disconnected/0 ms"));
    EXPECT_EQ(f.frame->StatusPane(res::IDS_PANE_CONNECTION_ICON)->toolTip(), QStringLiteral("Disconnected"));
    EXPECT_EQ(f.frame->StatusPane(res::IDS_PANE_TRAFFIC)->text(), QStringLiteral("In: 0 Kb/Out: 0 Kb/0"));
    EXPECT_TRUE(f.frame->StatusPane(res::IDS_PANE_UTC_CLOCK)->text().endsWith(QStringLiteral(" UTC")));
    // Running does not mean connected: the feed is still at work while the pane says
    // "Disconnected", and closing the frame is what stops it.
    EXPECT_TRUE(f.frame->Core()->DataFeed()->IsRunning());
    f.frame->close();
    EXPECT_FALSE(f.frame->Core()->DataFeed()->IsRunning());
}

TEST(MainFrameServers, StartsWalksTheListLogsInAndTakesTheServersList)
{
    TempEnv env;
    toast::ToastRecorder toasts;
    ChildProcess server;
    QString why;
    // A port of 0 means the server did not start; why then holds the reason.
    const uint16_t port = server.StartQuoteServer({}, &why);
    ASSERT_NE(port, 0) << why.toStdString();

    const QString folder = DataFolderPath(QStringLiteral("Live"));
    QDir().mkpath(folder);
    // No manual server is set here, so the feed takes its servers from this file. The current
    // index 0 makes it begin with the port that refuses.
    WriteFile(folder + QStringLiteral("SERVERS.DAT"),
              ServersFile(2, 0, {Server("127.0.0.1", RefusedPort()), Server("127.0.0.1", port)}));
    CMainFrame frame(QStringLiteral("Live"));
    sFeedTiming timing;
    // A short delay keeps the step from the refused server to the next one quick. It is set before
    // OnCreate, which starts the feed.
    timing.reconnectDelayMs = 20;
    frame.SetFeedTiming(timing);
    ASSERT_TRUE(frame.OnCreate());
    ReadyLogin(*frame.Core()->DataFeed());  // before any message is dispatched: they wait for the event loop

    // The first server fails, the second takes the login; after it the server's own list
    // replaces the file.
    ASSERT_TRUE(WaitFor([&] { return frame.Core()->DataFeed()->IsConnected() && frame.Core()->Servers().Servers().size() == 1; }));
    // Still the position in the two-entry list the feed walked, although the list now has a single
    // entry.
    EXPECT_EQ(frame.Core()->DataFeed()->ServerIndex(), 1);
    EXPECT_EQ(frame.Core()->Servers().Servers()[0].port, port);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("SERVERS.DAT")).size(), 12 + 28);
    ASSERT_TRUE(WaitFor([&] { return !toasts.Calls().empty(); }));
    EXPECT_EQ(toasts.Calls()[0].title, QStringLiteral("Authorized"));
    EXPECT_EQ(toasts.Calls()[0].text, QStringLiteral("Server: 127.0.0.1"));
    EXPECT_EQ(toasts.Calls()[0].imagePath, folder + QStringLiteral("Toasts/toast_connect1.png"));

    frame.OnTimer();
    // Only the start is compared, since the delay shown after the slash differs from run to run.
    EXPECT_TRUE(frame.StatusPane(res::IDS_PANE_CONNECTION)->text().startsWith(QStringLiteral("Connected/")));
    EXPECT_EQ(frame.StatusPane(res::IDS_PANE_CONNECTION_ICON)->toolTip(), QStringLiteral("Connected"));

    frame.close();
    EXPECT_FALSE(frame.Core()->DataFeed()->IsRunning());
}
