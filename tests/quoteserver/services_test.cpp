// Login prompts (19, 18), news (37, 49), system messages (62) and the update service (44, 7
// on request 37), decoded by the test itself.

#include "wire_helpers.h"

#include "quoteserver/history.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <tuple>

using namespace kh::test;
using namespace kh::test::wire;
using kh::RecordWriter;

namespace {

// Truncate matters because a test writes the same path several times: a shorter text must not keep
// the tail of a longer one. A failed open or a short write gives false. The file is closed on
// return, so the server can read it whole.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// One decoded type 37 message. The time is in FILETIME units, not Unix seconds, and the text keeps
// its raw Windows-1252 bytes.
struct Headline {
    uint32_t id;
    uint64_t time;
    std::string text;
};

// Frames of other types are skipped, so callers can pass whatever UntilPing collected. The layout
// checked is 296 bytes: id at 0, read flag at 4, time at 8, zeros at 16 to 35, text at 36 to 291,
// zeros at 292 to 295.
std::vector<Headline> Headlines(const std::vector<Frame>& frames)
{
    std::vector<Headline> out;
    for (const Frame& f : frames) {
        if (f.type != 37)
            continue;
        const Bytes& p = f.payload;
        EXPECT_EQ(p.size(), 296u);
        EXPECT_EQ(U32(p, 4), 0u) << "read flag";
        EXPECT_EQ(Slice(p, 16, 20), Bytes(20, 0));
        EXPECT_EQ(Slice(p, 292, 4), Bytes(4, 0));
        // The last of the 256 text bytes must be NUL, which leaves 255 for the headline, the same
        // limit the news file is held to.
        EXPECT_EQ(p[36 + 255], 0) << "headline terminated";
        out.push_back({U32(p, 0), U64(p, 8), Text(p, 36, 256)});
    }
    return out;
}

// The longest body within the terminal's limit. Item 8 carries exactly this and item 9 one
// character more.
const QByteArray kLong(16384, 'x');

// Items out of id order, a repeated id, an empty body, CP1252 text and the body size limits.
QByteArray NewsFile()
{
    // The line break before the next header is not part of a body, so the blank line after "line
    // two" leaves that body one trailing newline. The last item ends without a line break, and
    // item 8 has an empty headline after its time.
    return "# news of the local quote server\n"
           "\n"
           "@@ 3 1717416000 Rates unchanged\n"
           "<p>The <b>central bank</b> kept its rate.</p>\r\n"
           "@@ 1 1717200000 Caf\xC3\xA9 prices \xE2\x82\xAC up\n"
           "line one\n"
           "line two\n"
           "\n"
           "@@ 3 1717416060 Rates unchanged (update)\n"
           "second body of id 3\n"
           "@@ 7 1717416120 ** Filtered headline\n"
           "@@ 8 1717416180 \n"
           + kLong + "\n"
           "@@ 9 1717416240 Too long\n"
           + kLong + "y";
}

} // namespace

// The last news id travels in the login request, and only items with a greater id come back. Items
// that share an id keep their file order.
TEST(QuoteServerNews, HeadlinesAboveTheLastNewsIdComeAfterLoginInIdOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("news.txt");
    ASSERT_TRUE(WriteFile(file, NewsFile()));
    struct Case {
        uint32_t lastNewsId;
        std::vector<uint32_t> ids;
    };
    // The bound is exclusive: 2 falls between ids and starts at 3, 8 leaves only 9, and 9 leaves
    // nothing.
    const Case cases[] = {
        {0, {1, 3, 3, 7, 8, 9}},
        {2, {3, 3, 7, 8, 9}},
        {8, {9}},
        {9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastNewsId);
        Client s({"--news", file}, c.lastNewsId);
        ASSERT_TRUE(s.loggedIn);
        // The ping's answer marks the end of what the login caused, so an empty list is a real
        // result and not a timeout.
        const auto headlines = Headlines(UntilPing(s.client, 5));
        std::vector<uint32_t> ids;
        for (const Headline& h : headlines)
            ids.push_back(h.id);
        EXPECT_EQ(ids, c.ids);
        // The indices below fit only the full list, which the login with last id 0 gets.
        if (c.lastNewsId != 0)
            continue;
        // Text in Windows-1252, times from the file.
        EXPECT_EQ(headlines[0].text, "Caf\xE9 prices \x80 up");
        EXPECT_EQ(headlines[0].time, FileTimeOfUnix(1717200000));
        EXPECT_EQ(headlines[1].text, "Rates unchanged");
        EXPECT_EQ(headlines[2].text, "Rates unchanged (update)");
        EXPECT_EQ(headlines[2].time, FileTimeOfUnix(1717416060));
        EXPECT_EQ(headlines[3].text, "** Filtered headline");
        EXPECT_EQ(headlines[4].text, "");
    }
}

// Logging in with last id 100, above the ids in the file, keeps headlines away, so the next frame
// read after a request is its answer.
TEST(QuoteServerNews, BodyRequestGetsTheFirstItemOfTheIdAsItStands)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("news.txt");
    ASSERT_TRUE(WriteFile(file, NewsFile()));
    Client s({"--news", file}, 100);
    ASSERT_TRUE(s.loggedIn);
    struct Case {
        uint32_t id;
        QByteArray body;
    };
    // Id 3 occurs twice and the first body wins, without its closing CR LF. Id 7 is followed
    // directly by another header, so its body is empty but is still answered.
    const Case cases[] = {
        {1, "line one\nline two\n"},
        {3, "<p>The <b>central bank</b> kept its rate.</p>"},
        {7, ""},
        {8, kLong},
        {9, kLong + "y"},  // over the terminal's limit: sent, for the terminal to drop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RecordWriter w;
        w.U32(c.id).U32(0);
        ASSERT_TRUE(s.client.Send(39, w.Data()));
        auto f = s.client.Read();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->type, 49);
        const Bytes& p = f->payload;
        // Eight bytes of id and length, the body, then one NUL that the length does not count: 8 +
        // 18 + 1 = 27 bytes for id 1 and 9 bytes for the empty id 7.
        ASSERT_EQ(p.size(), 8u + size_t(c.body.size()) + 1);
        EXPECT_EQ(U32(p, 0), c.id);
        EXPECT_EQ(U32(p, 4), uint32_t(c.body.size())) << "length in characters";
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p.data() + 8), qsizetype(c.body.size())), c.body);
        EXPECT_EQ(p.back(), 0);
    }
    // An unknown id gets nothing.
    RecordWriter w;
    w.U32(5).U32(0);
    ASSERT_TRUE(s.client.Send(39, w.Data()));
    EXPECT_TRUE(UntilPing(s.client, 6).empty());
}

// StartupError gives an empty string when the server starts after all, and that contains no
// reason, so a wrongly accepted file fails here too.
TEST(QuoteServerNews, ABadNewsFileStopsTheServerWithItsReason)
{
    struct Case {
        const char* name;
        QByteArray text;
        const char* reason;
    };
    // The 256 letters are one over the headline limit. The bytes D0 96 are valid UTF-8 for a
    // Cyrillic letter that Windows-1252 lacks, while FF FE is not UTF-8 at all; both report the
    // same reason.
    const Case cases[] = {
        {"text before the first item", "hello\n@@ 1 1717200000 A\n", "before the first"},
        {"header without time", "@@ 1 A headline\n", "@@ ID UNIX-SECONDS HEADLINE"},
        {"headline over 255 bytes", "@@ 1 1717200000 " + QByteArray(256, 'h') + "\n", "longer than 255"},
        {"character outside Windows-1252", "@@ 1 1717200000 \xD0\x96\n", "Windows-1252"},
        {"body not UTF-8", "@@ 1 1717200000 A\n\xFF\xFE\n", "Windows-1252"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath("bad.txt");
        ASSERT_TRUE(WriteFile(file, c.text));
        EXPECT_TRUE(StartupError({"--news", file}).contains(c.reason));
    }
    EXPECT_TRUE(StartupError({"--news", dir.filePath("missing.txt")}).contains("cannot read"));
}

TEST(QuoteServerLogin, PromptMessageAndOneRequestToLogInAgain)
{
    {
        QuoteServerProcess server({"--prompt", "19"});
        FeedClient c(server.Port());
        // Two little-endian 16-bit words, 2 and then the type 19, with no payload after them.
        EXPECT_EQ(c.ReadRaw(), (Bytes{2, 0, 19, 0}));
    }
    // With rate 0 no prices are sent, so the plain Read calls below meet the login messages and
    // not a quote.
    Client s({"--login-again", "--rate", "0"});
    ASSERT_TRUE(s.loggedIn);
    auto again = s.client.Read();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type, 18);
    EXPECT_TRUE(again->payload.empty());
    // The request to log in again is answered with an ordinary login, which must be accepted with
    // 16 and not met by a second 18.
    ASSERT_TRUE(s.client.Send(55, LoginPayload("tester", 0)));
    auto accepted = s.client.Read();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->type, 16);
    EXPECT_TRUE(UntilPing(s.client, 2).empty()) << "only once per connection";
    EXPECT_TRUE(StartupError({"--prompt", "18"}).contains("4 or 19"));
}

// The option reads TYPE:COUNT with optional payload bytes in hex: "82:3" means three empty frames,
// "17:2:01000000" two frames of four bytes. Copies follow the order of the options.
TEST(QuoteServerLogin, CopiesOfShortMessagesAfterEveryLogin)
{
    Client s({"--after-login", "82:3", "--after-login", "17:2:01000000", "--rate", "0"});
    ASSERT_TRUE(s.loggedIn);
    const std::vector<std::pair<uint16_t, Bytes>> expected = {
        {82, {}}, {82, {}}, {82, {}}, {17, {1, 0, 0, 0}}, {17, {1, 0, 0, 0}}};
    // The first pass reads what followed the login made by Client, the second what followed the
    // login sent at the end of the first. Reading up to 16 there keeps the acceptance out of the
    // next comparison.
    for (int login = 0; login < 2; ++login) {
        SCOPED_TRACE(login);
        std::vector<std::pair<uint16_t, Bytes>> got;
        for (const Frame& f : UntilPing(s.client, 4 + login))
            got.emplace_back(f.type, f.payload);
        EXPECT_EQ(got, expected);
        ASSERT_TRUE(s.client.Send(55, LoginPayload("tester", 0)));
        ASSERT_TRUE(s.client.ReadUntil(16));
    }
    // Refused in turn: no count, type 0, type 256, count 0, half a hex byte, and letters that are
    // not hex.
    for (const char* bad : {"82", "0:1", "256:1", "82:0", "82:1:0", "82:1:zz"})
        EXPECT_TRUE(StartupError({"--after-login", bad}).contains("TYPE:COUNT")) << bad;
}

// Copies go out as the client reads them: 20,000 system messages of 4,104 bytes (more than a
// server keeps for a client that does not read) all arrive, and what the server answers after
// them comes after them.
TEST(QuoteServerLogin, LargeCopiesComeAsTheClientReadsThemAndTheRestAfter)
{
    // Number 7 in little-endian, a zero word and 4,096 letters A: 4 + 4 + 4,096 = 4,104 bytes,
    // about 82 MB over 20,000 copies.
    QString hex = QStringLiteral("07000000") + QStringLiteral("00000000") + QStringLiteral("41").repeated(4096);
    Client s({"--after-login", QStringLiteral("62:20000:") + hex, "--system-message", "9:after", "--rate", "0"});
    ASSERT_TRUE(s.loggedIn);
    const auto frames = UntilPing(s.client, 3);
    // The copies plus the one system message. This must hold before the loop indexes the first
    // 20,000 frames.
    ASSERT_EQ(frames.size(), 20001u);
    size_t copies = 0;
    // Matches are counted so that a failure reports one number instead of thousands of lines. The
    // first and last text bytes are both looked at, so a shifted or cut payload does not count.
    for (size_t i = 0; i < 20000; ++i)
        copies += frames[i].type == 62 && frames[i].payload.size() == 4104 && U32(frames[i].payload, 0) == 7 &&
                          frames[i].payload[8] == 'A' && frames[i].payload[4103] == 'A'
                      ? 1
                      : 0;
    EXPECT_EQ(copies, 20000u);
    EXPECT_EQ(frames.back().type, 62);
    EXPECT_EQ(U32(frames.back().payload, 0), 9u);
}

// A message is 4,104 bytes: its number at 0, a zero word at 4 and the text NUL-padded to 4,096
// bytes at 8. An empty text, as in "8:", is allowed and still sent.
TEST(QuoteServerSystemMessages, SentAfterEveryLoginInOrder)
{
    Client s({"--system-message", "7:Maintenance at 22:00 \xE2\x80\x94 caf\xC3\xA9", "--system-message", "8:"});
    ASSERT_TRUE(s.loggedIn);
    for (int login = 0; login < 2; ++login) {
        SCOPED_TRACE(login);
        const auto frames = UntilPing(s.client, 9);
        ASSERT_EQ(frames.size(), 2u);
        for (const Frame& f : frames) {
            EXPECT_EQ(f.type, 62);
            ASSERT_EQ(f.payload.size(), 4104u);
            EXPECT_EQ(U32(f.payload, 4), 0u);
        }
        EXPECT_EQ(U32(frames[0].payload, 0), 7u);
        // The dash and the accented letter are three and two bytes in the option's UTF-8 but one
        // byte each on the wire, 97 and E9. Comparing the full field checks the padding as well.
        Bytes text = Field("Maintenance at 22:00 \x97 caf\xE9", 4096);
        EXPECT_EQ(Slice(frames[0].payload, 8, 4096), text);
        EXPECT_EQ(U32(frames[1].payload, 0), 8u);
        EXPECT_EQ(Slice(frames[1].payload, 8, 4096), Bytes(4096, 0));
        ASSERT_TRUE(s.client.Send(55, LoginPayload("tester", 0)));
        ASSERT_TRUE(s.client.ReadUntil(16));
    }
    EXPECT_TRUE(StartupError({"--system-message", "5:\xD0\x96"}).contains("Windows-1252"));
    EXPECT_TRUE(StartupError({"--system-message", "x:text"}).contains("NUMBER:TEXT"));
}

// ---------------------------------------------------------------------------------------------
// Updates

namespace {

// The i / 7 term breaks the 256-byte period that i * 131 alone would have. With seed 2, byte 0 is
// 34 and byte 4096 is 107, so data sent from a wrong block offset does not compare equal.
QByteArray Pattern(int size, int seed)
{
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + seed * 17 + i / 7) & 0xFF);
    return b;
}

// Covers the first n bytes only, as a client holding part of a file would compute it; n must not
// exceed the size of b.
uint32_t Crc(const QByteArray& b, int n) { return kh::qs::Crc32(b.constData(), size_t(n)); }

// Request 37 is 44 bytes: the count of bytes already held, their CRC, the name in 32 bytes and a
// zero word.
Bytes UpdateRequest(std::string_view name, uint32_t present, uint32_t crc)
{
    RecordWriter w;
    w.U32(present).U32(crc).Bytes(Field(name, 32).data(), 32).U32(0);
    return w.Data();
}

// A decoded type 7 message: data belongs at offset in the file, and last is 1 on the part that
// reaches the file's end.
struct Part {
    std::string name;
    uint32_t offset, length, last;
    QByteArray data;
};

std::optional<Part> ParsePart(const Frame& f)
{
    const Bytes& p = f.payload;
    // The size is tested against the 48-byte header before the length at 36 is read. The frame
    // must then hold exactly that many data bytes: 1,808 bytes of data make a frame of 1,856.
    if (f.type != 7 || p.size() < 48 || p.size() != 48 + size_t(U32(p, 36)) || U32(p, 44) != 0)
        return std::nullopt;
    return Part{Text(p, 0, 32), U32(p, 32), U32(p, 36), U32(p, 40),
                QByteArray(reinterpret_cast<const char*>(p.data() + 48), qsizetype(U32(p, 36)))};
}

// The folder is removed with this object, so tests declare it before the server that reads from
// it. A constructor cannot use ASSERT macros, hence the ok flag, which tests check first.
class UpdateFolder {
public:
    UpdateFolder()
    {
        // data.bin is 10,000 bytes, two blocks of 4,096 and a rest of 1,808, so it has a first, a
        // middle and a last part.
        files = {{"KavelUpdater.exe", Pattern(700, 1)}, {"data.bin", Pattern(10000, 2)}, {"empty.txt", {}},
                 {"notes.txt", "release notes\n"}};
        for (const auto& [name, bytes] : files)
            ok = ok && WriteFile(dir.filePath(QString::fromStdString(name)), bytes);
        ok = ok && QDir(dir.path()).mkdir("sub");  // folders are not offered
    }
    QStringList Args(const QStringList& more = {}) const { return QStringList{"--updates", dir.path()} + more; }

    QTemporaryDir dir;
    std::map<std::string, QByteArray> files;
    bool ok = true;
};

} // namespace

TEST(QuoteServerUpdates, ManifestListsTheFolderOncePerConnection)
{
    UpdateFolder folder;
    ASSERT_TRUE(folder.ok);
    Client s(folder.Args({"--update-name", "notes.txt=../notes.txt"}));
    ASSERT_TRUE(s.loggedIn);
    auto frames = UntilPing(s.client, 3);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].type, 44);
    const Bytes& p = frames[0].payload;
    // A count, then 40 bytes per file: name in 32, CRC, size. Four files make 164 bytes, and the
    // subfolder adds no entry.
    ASSERT_EQ(p.size(), 4u + 4u * 40u);
    ASSERT_EQ(U32(p, 0), 4u);
    // In byte order of the file names; a renamed file keeps its place under its new name.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"KavelUpdater.exe", "KavelUpdater.exe"}, {"data.bin", "data.bin"}, {"empty.txt", "empty.txt"},
        {"notes.txt", "../notes.txt"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        const size_t at = 4 + 40 * i;
        EXPECT_EQ(Slice(p, at, 32), Field(expected[i].second, 32));
        // The folder keeps its files under their names on disk, so the renamed one is looked up by
        // its old name.
        const QByteArray& bytes = folder.files[expected[i].first];
        EXPECT_EQ(U32(p, at + 32), Crc(bytes, int(bytes.size())));
        EXPECT_EQ(U32(p, at + 36), uint32_t(bytes.size()));
    }
    // Not again on a second login of the connection.
    ASSERT_TRUE(s.client.Send(55, LoginPayload("tester", 0)));
    ASSERT_TRUE(s.client.ReadUntil(16));
    EXPECT_TRUE(UntilPing(s.client, 4).empty());
}

TEST(QuoteServerUpdates, PartsResumeWhereTheClientsBytesAgree)
{
    UpdateFolder folder;
    ASSERT_TRUE(folder.ok);
    Client s(folder.Args({"--update-part-size", "4096", "--update-name", "notes.txt=../notes.txt"}));
    ASSERT_TRUE(s.loggedIn);
    // Takes the manifest off the connection, so that the frames collected below are only answers
    // to requests.
    ASSERT_TRUE(s.client.ReadUntil(44));
    const QByteArray& data = folder.files["data.bin"];
    struct Case {
        const char* name;
        const char* file;
        uint32_t present, crc;
        std::optional<std::tuple<uint32_t, uint32_t, uint32_t>> part;  // offset, length, last
    };
    // A request resumes only if the CRC of the bytes it claims matches the file. At 8,192 the rest
    // is 10,000 - 8,192 = 1,808 bytes and last is 1; one flipped CRC bit, or a claim of 12,288
    // bytes, goes back to offset 0. An empty file still gets one part, of length 0 with last set.
    const Case cases[] = {
        {"from the start", "data.bin", 0, 0, {{0, 4096, 0}}},
        {"resumed", "data.bin", 4096, Crc(data, 4096), {{4096, 4096, 0}}},
        {"last part", "data.bin", 8192, Crc(data, 8192), {{8192, 1808, 1}}},
        {"bytes that differ start again", "data.bin", 8192, Crc(data, 8192) ^ 1, {{0, 4096, 0}}},
        {"more than the file", "data.bin", 12288, Crc(data, 8192), {{0, 4096, 0}}},
        {"empty file", "empty.txt", 0, 0, {{0, 0, 1}}},
        {"small file", "KavelUpdater.exe", 0, 0, {{0, 700, 1}}},
        {"renamed file under its new name", "../notes.txt", 0, 0, {{0, 14, 1}}},
        {"renamed file under its own name", "notes.txt", 0, 0, std::nullopt},
        {"unknown file", "missing.bin", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s.client.Send(37, UpdateRequest(c.file, c.present, c.crc)));
        const auto frames = UntilPing(s.client, 11);
        // No expected part means the server stays silent, as for a renamed file asked for by its
        // old name.
        if (!c.part) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        const auto part = ParsePart(frames[0]);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->name, c.file);
        const auto [offset, length, last] = *c.part;
        EXPECT_EQ(part->offset, offset);
        EXPECT_EQ(part->length, length);
        EXPECT_EQ(part->last, last);
        const std::string source = std::string(c.file) == "../notes.txt" ? "notes.txt" : c.file;
        EXPECT_EQ(part->data, folder.files[source].mid(int(offset), int(length)));
    }
}

TEST(QuoteServerUpdates, DownloadInterruptedAndResumedOnANewConnectionGivesTheFile)
{
    UpdateFolder folder;
    ASSERT_TRUE(folder.ok);
    // The server outlives both connections; what is resumed rests on the bytes and CRC the client
    // names in its request.
    QuoteServerProcess server(folder.Args({"--update-part-size", "5000"}));
    ASSERT_NE(server.Port(), 0);
    // The client's side: the file grows part by part; each request names the whole 4096-byte
    // blocks it holds and their CRC.
    QByteArray local;
    auto request = [&local] {
        // Clearing the low 12 bits rounds down to a whole block: 5,000 bytes held are named as
        // 4,096, and 9,096 as 8,192.
        const int present = int(local.size()) & ~0xFFF;
        return UpdateRequest("data.bin", uint32_t(present), Crc(local, present));
    };
    for (int connection = 0; connection < 2; ++connection) {
        FeedClient c(server.Port());
        // The login prompt comes first and is taken off before the login is sent.
        ASSERT_TRUE(c.Read());
        ASSERT_TRUE(c.Send(55, LoginPayload("tester", 0)));
        ASSERT_TRUE(c.ReadUntil(44));
        // Two parts leave the first connection at 9,096 of 10,000 bytes. The bound of 20 only
        // keeps the second from looping forever if last never comes.
        for (int parts = 0; parts < (connection == 0 ? 2 : 20); ++parts) {
            ASSERT_TRUE(c.Send(37, request()));
            auto f = c.ReadUntil(7);
            ASSERT_TRUE(f);
            const auto part = ParsePart(*f);
            ASSERT_TRUE(part);
            if (connection == 1 && parts == 0) {
                EXPECT_EQ(part->offset, 8192u) << "resumed at the last whole block";
            }
            // Parts overlap what is held, because requests name whole blocks only. With 5,000
            // bytes held, the next part starts at 4,096, so the 904 bytes past it are cut off
            // before appending.
            local = local.left(int(part->offset)) + part->data;
            if (part->last)
                break;
        }
    }
    EXPECT_EQ(local, folder.files["data.bin"]);
}

TEST(QuoteServerUpdates, UnservableFoldersStopTheServer)
{
    QTemporaryDir dir;
    // A name has to fit a 32-byte field with its closing NUL, so 40 letters are too many.
    ASSERT_TRUE(WriteFile(dir.filePath(QString(40, 'n')), "x"));
    EXPECT_TRUE(StartupError({"--updates", dir.path()}).contains("31 bytes"));
    EXPECT_TRUE(StartupError({"--updates", dir.filePath("missing")}).contains("cannot list"));
    EXPECT_TRUE(StartupError({"--update-name", "a=b"}).contains("needs --updates"));
    // A fresh folder is needed, as the long name in dir would stop the server before the renaming
    // is what fails.
    UpdateFolder folder;
    EXPECT_TRUE(StartupError(folder.Args({"--update-name", "nosuch=x"})).contains("no file nosuch"));
    // Renaming onto a file that is also offered would put one name in the manifest twice, and a
    // request could not tell them apart.
    EXPECT_TRUE(StartupError(folder.Args({"--update-name", "notes.txt=data.bin"})).contains("two update files"));
}
