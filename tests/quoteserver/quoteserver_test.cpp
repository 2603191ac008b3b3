// The local quote server as a client sees it: the real binary on a loopback port.

#include "server_fixture.h"

#include "platform/record.h"
#include "quoteserver/history.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <set>

using kh::RecordReader;
using kh::RecordWriter;
using kh::test::FeedClient;
using kh::test::Frame;
using kh::test::QuoteServerProcess;
using Bytes = std::vector<uint8_t>;

namespace {

// Turns hex digit pairs into bytes, so "0200 0400" gives 02 00 04 00. Spaces may stand only
// between pairs; an odd digit left at the end is dropped, and std::stoi throws on a pair that does
// not start with a hex digit.
Bytes Hex(std::string_view hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (hex[i] == ' ') {
            // Together with the loop's step of two this moves on by one character, just past the
            // space.
            --i;
            continue;
        }
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Fixed-width text field: short text is padded with zero bytes, longer text is cut at the width.
// Text that fills the width has no terminator.
Bytes Text(std::string_view s, size_t width)
{
    Bytes out(width, 0);
    std::memcpy(out.data(), s.data(), std::min(s.size(), width));
    return out;
}

// Request 55: u32 0, LoginInfo {char[16] login, u32 16, digest, 16 zero bytes}, news id, 0.
Bytes LoginPayload(std::string_view login, const Bytes& digest)
{
    // The payload comes to 64 bytes. The digest must hold at least 16 bytes, since exactly that
    // many are read from it.
    RecordWriter w;
    w.U32(0);
    const Bytes name = Text(login, 16);
    w.Bytes(name.data(), 16).U32(16).Bytes(digest.data(), 16).Zeros(16);
    w.U32(0).U32(0);
    return w.Data();
}

// MD5 of the password blank-padded to 16 characters.
const Bytes kSecretDigest = Hex("f10cb44466b0aa899e1e7c548271dfc1");  // "secret"
// This password already fills the 16 characters, so no blanks are added before hashing.
const Bytes kLongDigest = Hex("1d64dce239c4437b7736041db089e1b9");    // "abcdefghijklmnop"

// A 32-byte code field followed by four zero bytes, 36 bytes in all, as request 2 carries it.
Bytes SymbolPayload(std::string_view code)
{
    Bytes p = Text(code, 32);
    p.resize(36, 0);
    return p;
}

// Copies the bytes in host order, which matches the little-endian frames on a little-endian
// machine. There is no bounds check: at + 4 must lie within b, so check the payload size first.
uint32_t U32At(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

uint64_t U64At(const Bytes& b, size_t at)
{
    uint64_t v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

// Undoes the zero-run coding: a nonzero byte stands for itself, a zero byte is followed by the
// length of its run. 7 0 2 9 decodes to 7 0 0 9 with *used = 4. Decoding stops once outSize bytes
// are out or the input ends.
Bytes ZeroRunDecode(const uint8_t* in, size_t inSize, size_t outSize, size_t* used)
{
    Bytes out;
    size_t i = 0;
    while (out.size() < outSize && i < inSize) {
        if (in[i] != 0) {
            out.push_back(in[i++]);
        } else if (i + 1 < inSize) {
            // A run is inserted whole, so the last one can carry the result past outSize. The
            // caller compares the decoded size with the expected one to notice this.
            out.insert(out.end(), in[i + 1], 0);
            i += 2;
        } else {
            // A zero byte without its run length ends the decoding and is not counted in *used.
            break;
        }
    }
    *used = i;
    return out;
}

// A server started with the given options and one client logged in to it.
class LoggedIn {
public:
    // Waits for the prompt (type 4), logs in and reads up to the acceptance (type 16), so the next
    // Read() returns whatever the server sends after it. No exception reports a failure; loggedIn
    // just stays false.
    explicit LoggedIn(const QStringList& args) : server(args), client(server.Port())
    {
        auto prompt = client.Read();
        loggedIn = prompt && prompt->type == 4 && client.Send(55, LoginPayload("tester", kSecretDigest))
            && client.ReadUntil(16).has_value();
    }
    // The order of these two members matters: the client's constructor needs the port of a started
    // server, and on destruction the client closes its socket before the server is stopped.
    QuoteServerProcess server;
    FeedClient client;
    bool loggedIn = false;
};

} // namespace

TEST(QuoteServer, PrintsItsPortAndPromptsForLoginOnAccept)
{
    QuoteServerProcess server({});
    ASSERT_NE(server.Port(), 0);
    FeedClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    // The length prefix counts the two type bytes but not itself, so a bare prompt is length 2,
    // type 4 and no payload.
    EXPECT_EQ(client.ReadRaw(), Hex("0200 0400"));
}

TEST(QuoteServer, LoginIsAcceptedOrRefusedByTheDigest)
{
    struct Case {
        const char* name;
        QStringList args;
        const char* login;
        Bytes digest;
        const char* reply;  // the whole frame
    };
    // In each reply the length is 6: two bytes of type and four of flags. Type 0x10 (16) accepts
    // and 0x11 (17) refuses. The flags are little-endian, so 0x2023 appears as 23 20 00 00.
    const Case cases[] = {
        {"right password", {"--account", "alice:secret"}, "alice", kSecretDigest, "0600 1000 00000000"},
        {"flags of the account", {"--account", "alice:secret", "--flags", "0x2023"}, "alice", kSecretDigest,
         "0600 1000 23200000"},
        {"wrong password", {"--account", "alice:wrong"}, "alice", kSecretDigest, "0600 1100 00000000"},
        {"unknown login", {"--account", "alice:secret"}, "bob", kSecretDigest, "0600 1100 00000000"},
        {"login is case-sensitive", {"--account", "alice:secret"}, "Alice", kSecretDigest, "0600 1100 00000000"},
        {"only 16 characters count", {"--account", "bob:abcdefghijklmnopqrstu"}, "bob", kLongDigest,
         "0600 1000 00000000"},
        {"no accounts: any login", {}, "anyone", Bytes(16, 0), "0600 1000 00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Accounts and flags are start options, so each case needs a server of its own.
        QuoteServerProcess server(c.args);
        ASSERT_NE(server.Port(), 0);
        FeedClient client(server.Port());
        ASSERT_TRUE(client.Read().has_value());
        ASSERT_TRUE(client.Send(55, LoginPayload(c.login, c.digest)));
        EXPECT_EQ(client.ReadRaw(), Hex(c.reply));
    }
}

TEST(QuoteServer, RefusedClientMayLogInAgainOnTheSameConnection)
{
    QuoteServerProcess server({"--account", "alice:secret"});
    FeedClient client(server.Port());
    ASSERT_TRUE(client.Read().has_value());
    // Sixteen bytes of 7 do not match the digest of "secret", so the first attempt is refused with
    // type 17 while the connection stays open for the second.
    ASSERT_TRUE(client.Send(55, LoginPayload("alice", Bytes(16, 7))));
    ASSERT_EQ(client.Read()->type, 17);
    ASSERT_TRUE(client.Send(55, LoginPayload("alice", kSecretDigest)));
    EXPECT_EQ(client.Read()->type, 16);
}

TEST(QuoteServer, DemoAccountCanLogInAndIsAppendedToTheAccountsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("accounts.txt");
    {
        // The inner scope closes the file, which flushes its line to disk before the server is
        // started on it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alice:secret\n");
    }
    QuoteServerProcess server({"--accounts", file});
    FeedClient client(server.Port());
    ASSERT_TRUE(client.Read().has_value());
    ASSERT_TRUE(client.Send(26, Bytes(908, 0)));
    auto reply = client.Read();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->type, 33);
    // The 52-byte reply holds the new login at offset 0 and its password at offset 20, both read
    // up to their terminating zero byte.
    ASSERT_EQ(reply->payload.size(), 52u);
    const std::string login(reinterpret_cast<const char*>(reply->payload.data()));
    const std::string password(reinterpret_cast<const char*>(reply->payload.data() + 20));
    ASSERT_FALSE(login.empty());
    ASSERT_FALSE(password.empty());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared, so this checks both that the existing line is untouched and that
    // the new account is added as one login:password line.
    EXPECT_EQ(f.readAll().toStdString(), "alice:secret\n" + login + ":" + password + "\n");

    // The digest the client makes: MD5 of the password padded to 16 characters.
    QByteArray padded = QByteArray::fromStdString(password).leftJustified(16, ' ', true);
    // The last argument of leftJustified also cuts a password longer than 16 characters, so
    // exactly 16 bytes are hashed whatever length the server chose.
    const QByteArray md5 = QCryptographicHash::hash(padded, QCryptographicHash::Md5);
    ASSERT_TRUE(client.Send(55, LoginPayload(login, Bytes(md5.begin(), md5.end()))));
    EXPECT_EQ(client.Read()->type, 16);
}

TEST(QuoteServer, UpdateInformationComesOncePerConnection)
{
    LoggedIn s({"--message6"});
    ASSERT_TRUE(s.loggedIn);
    auto f = s.client.Read();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->type, 6);
    // NUL-terminated UTF-16.
    ASSERT_GE(f->payload.size(), 4u);
    // Two bytes per UTF-16 unit make the size even, and the last unit must be zero. The first byte
    // must not be, which rules out an empty text.
    ASSERT_EQ(f->payload.size() % 2, 0u);
    EXPECT_EQ(f->payload[f->payload.size() - 2], 0);
    EXPECT_EQ(f->payload[f->payload.size() - 1], 0);
    EXPECT_NE(f->payload[0], 0);
    // Logging in a second time on the same connection must not bring message 6 again. The ping
    // shows it: its answer has to be the very next frame after the acceptance.
    ASSERT_TRUE(s.client.Send(55, LoginPayload("tester", kSecretDigest)));
    EXPECT_EQ(s.client.Read()->type, 16);
    ASSERT_TRUE(s.client.Send(1, Hex("0600000000000000 00000000 00000000 00000000")));
    EXPECT_EQ(s.client.Read()->type, 1);
}

TEST(QuoteServer, PingIsEchoedAtOnceBeforeAndAfterLogin)
{
    LoggedIn s({});
    // A second server and a client that has read only the prompt cover the state before login; s
    // covers the state after it.
    QuoteServerProcess fresh({});
    FeedClient early(fresh.Port());
    ASSERT_TRUE(early.Read().has_value());
    for (FeedClient* c : {&early, &s.client}) {
        // The request has 20 bytes of payload but only the first 8 come back, hence the reply
        // length 0x0a: 2 bytes of type plus 8.
        ASSERT_TRUE(c->Send(1, Hex("efcdab8967452301 00000000 28000000 00000000")));
        EXPECT_EQ(c->ReadRaw(), Hex("0a00 0100 efcdab8967452301"));
    }
}

TEST(QuoteServer, ServerListNamesItselfOrTheConfiguredServers)
{
    {
        LoggedIn s({});
        ASSERT_TRUE(s.client.Send(52, Hex("0904 0000 00000000")));
        auto f = s.client.Read();
        ASSERT_TRUE(f && f->type == 52);
        // The list is a u32 count, a u32 zero and then 28 bytes per server: a 24-byte host field
        // and a u32 port. With one entry the host is at 8 and the port at 8 + 24 = 32.
        ASSERT_EQ(f->payload.size(), 8u + 28u);
        EXPECT_EQ(U32At(f->payload, 0), 1u);
        EXPECT_EQ(U32At(f->payload, 4), 0u);
        EXPECT_EQ(Bytes(f->payload.begin() + 8, f->payload.begin() + 32), Text("127.0.0.1", 24));
        EXPECT_EQ(U32At(f->payload, 32), s.server.Port());
    }
    LoggedIn s({"--servers", "127.0.0.1:4003,localhost:4010"});
    ASSERT_TRUE(s.client.Send(52, Hex("0904 0000 00000000")));
    auto f = s.client.Read();
    ASSERT_TRUE(f && f->type == 52);
    ASSERT_EQ(f->payload.size(), 8u + 2 * 28u);
    EXPECT_EQ(U32At(f->payload, 0), 2u);
    // The second entry starts at 8 + 28 = 36, which puts its port at 36 + 24 = 60.
    EXPECT_EQ(Bytes(f->payload.begin() + 36, f->payload.begin() + 60), Text("localhost", 24));
    EXPECT_EQ(U32At(f->payload, 60), 4010u);
}

TEST(QuoteServer, BadFrameDropsOnlyThatClient)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Lengths 0 and 1 leave no room for the two-byte type. The other frames are complete but too
    // short for their type: 0x37 is request 55 with 4 bytes instead of 64, the ping has 8 instead
    // of 20, and 0x17 is request 23 with only 4.
    const Case cases[] = {
        {"length 0", Hex("0000")},
        {"length 1", Hex("0100 00")},
        {"login of the wrong length", Hex("0600 3700 00000000")},
        {"ping of the wrong length", Hex("0a00 0100 0000000000000000")},
        {"history request cut short", Hex("0600 1700 3c000000")},
    };
    QuoteServerProcess server({});
    FeedClient bystander(server.Port());
    ASSERT_TRUE(bystander.Read().has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedClient bad(server.Port());
        ASSERT_TRUE(bad.Read().has_value());
        // Each bad client logs in first, so the closed connection can be put down to the bad frame
        // and not to a missing login.
        ASSERT_TRUE(bad.Send(55, LoginPayload("x", kSecretDigest)));
        ASSERT_EQ(bad.Read()->type, 16);
        ASSERT_TRUE(bad.SendRaw(c.bytes));
        EXPECT_TRUE(bad.WaitClosed());
        // The bystander stays connected through all cases and never logs in, which a ping does not
        // need. Its echo after every dropped client shows that the server and the other connection
        // live on.
        ASSERT_TRUE(bystander.Send(1, Hex("0100000000000000 00000000 00000000 00000000")));
        EXPECT_EQ(bystander.ReadRaw(), Hex("0a00 0100 0100000000000000"));
    }
}

TEST(QuoteServer, ExchangeListComesInBatchesOfTenAndTheSecondRequestGetsNothing)
{
    LoggedIn s({});
    ASSERT_TRUE(s.loggedIn);
    // The first words are -2 and -5 as signed 32-bit numbers. Both requests go out before anything
    // is read, so an answer to the second would turn up in the frames read below.
    ASSERT_TRUE(s.client.Send(10, Hex("feffffff 00000000")));
    ASSERT_TRUE(s.client.Send(10, Hex("fbffffff 00000000")));
    std::vector<uint32_t> counts, firstFlags;
    std::set<std::string> shortNames;
    uint32_t stamp = 0;
    for (;;) {
        auto f = s.client.Read();
        ASSERT_TRUE(f);
        if (f->type == 11) {
            ASSERT_EQ(f->payload.size(), 4u);
            stamp = U32At(f->payload, 0);
            // The closing stamp is later sent back as the first word of request 10, so it must not
            // equal one of the two special values used there.
            EXPECT_NE(int32_t(U32At(f->payload, 0)), -2);
            EXPECT_NE(int32_t(U32At(f->payload, 0)), -5);
            break;
        }
        ASSERT_EQ(f->type, 42);
        const uint32_t count = U32At(f->payload, 4);
        ASSERT_LE(count, 10u);
        // The first part always has room for ten records of 292 bytes: 8 + 10 * 292 = 2928. Only
        // the parent entries after it, 36 bytes each, vary with the count.
        ASSERT_EQ(f->payload.size(), 2928u + 36u * count);
        firstFlags.push_back(U32At(f->payload, 0));
        counts.push_back(count);
        for (uint32_t i = 0; i < count; ++i)
            shortNames.insert(reinterpret_cast<const char*>(f->payload.data() + 8 + 292 * i + 4));
        // A child names a parent that is in the list, by its short name.
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* parent = f->payload.data() + 2928 + 36 * i;
            // A nonzero first word marks an entry that has a parent. Its name is looked up among
            // the batches read so far, so a parent must come in the same batch as its child or an
            // earlier one.
            if (U32At(f->payload, 2928 + 36 * i) != 0) {
                EXPECT_TRUE(shortNames.count(reinterpret_cast<const char*>(parent + 4))) << (parent + 4);
            }
        }
    }
    // Thirteen exchanges make a batch of ten and one of three, and only the first batch carries
    // the flag 1.
    EXPECT_EQ(firstFlags, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(counts, (std::vector<uint32_t>{10, 3}));
    // Nothing answers the -5: the next frame is the answer to a ping.
    ASSERT_TRUE(s.client.Send(1, Hex("0200000000000000 00000000 00000000 00000000")));
    EXPECT_EQ(s.client.Read()->type, 1);

    // A client whose exchanges are current gets the symbol stamps to compare.
    ASSERT_TRUE(s.client.Send(34, Hex("00000000")));
    auto end = s.client.ReadUntil(14);
    ASSERT_TRUE(end);
    RecordWriter current;
    current.U32(stamp).U32(0);
    // Sending back the stamp from message 11 says that the exchanges are current. The answer is
    // then type 15 instead of a new list, with the same payload that closed the symbol list in
    // message 14.
    ASSERT_TRUE(s.client.Send(10, current.Data()));
    auto stamps = s.client.Read();
    ASSERT_TRUE(stamps);
    EXPECT_EQ(stamps->type, 15);
    EXPECT_EQ(stamps->payload, end->payload);
}

TEST(QuoteServer, SymbolPagesAreFullSizeAndEndWithAShortPage)
{
    struct Case {
        const char* symbols;  // --symbols; "" for the demo set
        std::vector<uint32_t> counts;
    };
    // A page holds up to 100 symbols and one with fewer ends the list. 250 symbols thus take pages
    // of 100, 100 and 50, while 200 need a third, empty page because the second was full.
    const Case cases[] = {
        {"", {40}},
        {"250", {100, 100, 50}},
        {"200", {100, 100, 0}},
        {"0", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbols);
        LoggedIn s(*c.symbols ? QStringList{"--symbols", c.symbols} : QStringList{});
        ASSERT_TRUE(s.loggedIn);
        std::vector<uint32_t> counts;
        std::set<uint32_t> ids;
        for (size_t page = 0; page < c.counts.size(); ++page) {
            // Each request 34 brings one page; the client has to ask again for the next.
            ASSERT_TRUE(s.client.Send(34, Hex("00000000")));
            auto f = s.client.Read();
            ASSERT_TRUE(f && f->type == 43);
            // The size does not depend on the count: 8 bytes of header, 100 records of 384 bytes
            // up to offset 38408, then 2400 bytes more.
            ASSERT_EQ(f->payload.size(), 40808u);
            // The first word is nonzero on the first page only, which marks the start of a new
            // list.
            EXPECT_EQ(U32At(f->payload, 0) != 0, page == 0);
            const uint32_t count = U32At(f->payload, 4);
            counts.push_back(count);
            for (uint32_t i = 0; i < count; ++i)
                ids.insert(U32At(f->payload, 8 + 384 * i));
        }
        EXPECT_EQ(counts, c.counts);
        const uint32_t total = std::accumulate(c.counts.begin(), c.counts.end(), 0u);
        // A set drops duplicates, so this fails if a symbol id repeats within a page or across
        // pages.
        EXPECT_EQ(ids.size(), total);
        // Message 14 follows the short page without a further request.
        auto end = s.client.Read();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->type, 14);
        EXPECT_EQ(end->payload.size(), 8u);
    }
}

TEST(QuoteServer, SymbolRecordsCarryBothQuoteKindsAndCyrillicDescriptions)
{
    LoggedIn s({});
    ASSERT_TRUE(s.client.Send(34, Hex("00000000")));
    auto f = s.client.Read();
    ASSERT_TRUE(f && f->type == 43);
    std::set<uint32_t> kinds;
    bool cyrillic = false;
    for (uint32_t i = 0; i < U32At(f->payload, 4); ++i) {
        const uint8_t* rec = f->payload.data() + 8 + 384 * i;
        kinds.insert(U32At(f->payload, 8 + 384 * i + 76));
        EXPECT_LE(U32At(f->payload, 8 + 384 * i + 36), 9u);
        // The code field is 32 bytes from offset 4. Its last byte must be zero because the code is
        // read elsewhere as a C string.
        EXPECT_EQ(rec[4 + 31], 0) << "code field terminated";
        for (int k = 80; k < 336 && rec[k]; ++k)
            cyrillic |= rec[k] >= 0xC0;  // А..я in code page 1251
    }
    EXPECT_TRUE(kinds.count(1));
    // Besides kind 1 the demo set must hold at least one symbol of kind 2, 3 or 4; which of them
    // does not matter.
    EXPECT_TRUE(kinds.count(2) || kinds.count(3) || kinds.count(4));
    EXPECT_TRUE(cyrillic);
    // The first entry's ISIN slot: EURUSD has none.
    EXPECT_EQ(f->payload[38408], 0);
}

namespace {

float F32At(const Bytes& b, size_t at)
{
    float v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A price on the symbol's grid: a whole number of its last decimal.
bool OnGrid(float price, uint32_t decimals)
{
    // A float keeps about seven digits, so the scaled price is rarely whole and the tolerance
    // grows with it. 1.08765 with 5 decimals scales to about 108765 and may be off by 0.109;
    // 1.087655 lands half a step away and fails. Zero and negative prices fail too.
    const double scaled = double(price) * std::pow(10.0, double(decimals));
    return std::abs(scaled - std::round(scaled)) < std::max(1e-3, std::abs(scaled) * 1e-6) && price > 0;
}

} // namespace

TEST(QuoteServer, SubscriptionSendsTheSymbolRecordBeforeAnyPrice)
{
    // Clock and seed are fixed so that every run sees the same prices, and the rate is high so
    // that 200 frames come quickly.
    LoggedIn s({"--rate", "500", "--time", "1717200000", "--seed", "7"});
    ASSERT_TRUE(s.loggedIn);
    // An unknown symbol must bring no message 5. The code check in the loop and the count of two
    // symbols at the end both depend on that.
    ASSERT_TRUE(s.client.Send(2, SymbolPayload("NOSUCH")));
    ASSERT_TRUE(s.client.Send(2, SymbolPayload("EURUSD")));
    ASSERT_TRUE(s.client.Send(2, SymbolPayload("SBER")));
    std::map<uint32_t, uint32_t> decimals;  // of the symbols introduced by message 5
    std::set<uint16_t> types;
    for (int i = 0; i < 200; ++i) {
        auto f = s.client.Read();
        ASSERT_TRUE(f);
        ASSERT_GE(f->payload.size(), 4u);
        // Message 5 and the price messages alike start with the symbol id, which ties each price
        // to the record that introduced it.
        const uint32_t id = U32At(f->payload, 0);
        if (f->type == 5) {
            ASSERT_EQ(f->payload.size(), 1216u);
            const std::string code(reinterpret_cast<const char*>(f->payload.data() + 4));
            EXPECT_TRUE(code == "EURUSD" || code == "SBER") << code;
            const Bytes& p = f->payload;
            decimals[id] = U32At(p, 36);
            // Day state: open and last within the day's low and high.
            EXPECT_LE(F32At(p, 376), F32At(p, 368));
            EXPECT_LE(F32At(p, 368), F32At(p, 372));
            EXPECT_LE(F32At(p, 376), F32At(p, 380));
            EXPECT_LE(F32At(p, 380), F32At(p, 372));
            // The time counts 100 ns units from 1601, which is 11644473600 seconds before the Unix
            // epoch: (1717200000 + 11644473600) * 10000000 = 133616736000000000.
            EXPECT_LE(U64At(p, 360), 133'616'736'000'000'000ull) << "the trading day started by --time";
            EXPECT_EQ(U32At(p, 420), 1u);
            for (size_t at : {352, 368, 372, 376, 380})
                EXPECT_TRUE(OnGrid(F32At(p, at), decimals[id])) << at;
            continue;
        }
        ASSERT_TRUE(decimals.count(id)) << "price before message 5, type " << f->type;
        const uint32_t d = decimals[id];
        if (f->type == 2) {
            EXPECT_TRUE(OnGrid(F32At(f->payload, 4), d));
            EXPECT_TRUE(OnGrid(F32At(f->payload, 8), d));
            // The second price of a quote must be strictly above the first; equal prices fail.
            EXPECT_GT(F32At(f->payload, 8), F32At(f->payload, 4));
        } else if (f->type == 8 || f->type == 64 || f->type == 65 || f->type == 100 || f->type == 101) {
            EXPECT_TRUE(OnGrid(F32At(f->payload, 4), d)) << "type " << f->type;
        } else if (f->type == 60) {
            // Type 60 packs the number of decimals into the last decimal digit of its second word,
            // so for a symbol with 5 decimals that word ends in 5.
            EXPECT_EQ(U32At(f->payload, 4) % 10, d);
        }
        types.insert(f->type);
        // Types 71 to 78 grow by 8 bytes each, from 20 for type 71 to 76 for type 78. A type not
        // listed expects 0, which always fails because at least 4 bytes of payload were required
        // above.
        const size_t expected = f->type == 2 || f->type == 8 || f->type == 100 || f->type == 101 ? 20
            : f->type == 60                                                                   ? 12
            : f->type == 64 || f->type == 65                                                  ? 8
            : f->type >= 71 && f->type <= 78                                                  ? 12 + 8 * (f->type - 70)
                                                                                              : 0;
        EXPECT_EQ(f->payload.size(), expected) << "type " << f->type;
    }
    EXPECT_EQ(decimals.size(), 2u);
    EXPECT_TRUE(types.count(2) || types.count(60));
    EXPECT_TRUE(types.count(8));
}

TEST(QuoteServer, SameSeedAndClockGiveTheSameBytes)
{
    // Each call starts a new server with the same clock and seed. Raw frames are collected, so
    // length prefixes and types are compared along with the payloads.
    auto run = [] {
        LoggedIn s({"--rate", "100", "--time", "1717200000", "--seed", "42"});
        std::vector<Bytes> frames;
        if (!s.loggedIn)
            return frames;
        s.client.Send(2, SymbolPayload("USDJPY"));
        s.client.Send(2, SymbolPayload("GAZP"));
        for (int i = 0; i < 60; ++i) {
            auto raw = s.client.ReadRaw();
            if (!raw)
                break;
            frames.push_back(*raw);
        }
        return frames;
    };
    const auto first = run();
    // Without this check two runs that both failed to log in would return empty lists and compare
    // as equal.
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(first, run());
}

TEST(QuoteServer, UnsubscribeStopsThePrices)
{
    LoggedIn s({"--rate", "100"});
    ASSERT_TRUE(s.client.Send(2, SymbolPayload("EURUSD")));
    // Waiting for the symbol record makes sure that the subscription is in effect before it is
    // cancelled.
    ASSERT_TRUE(s.client.ReadUntil(5));
    // Request 225 names the symbol in UTF-16.
    RecordWriter w;
    w.WideField(u"EURUSD", 32).U32(0);
    ASSERT_TRUE(s.client.Send(225, w.Data()));
    ASSERT_TRUE(s.client.Send(1, Hex("0300000000000000 00000000 00000000 00000000")));
    // The first ping works as a barrier: prices sent before the server handled the unsubscription
    // arrive ahead of the answer and are skipped here.
    ASSERT_TRUE(s.client.ReadUntil(1));
    // After the ping's answer no price of the symbol follows; a second ping answers next.
    ASSERT_TRUE(s.client.Send(1, Hex("0400000000000000 00000000 00000000 00000000")));
    // Read() and not ReadUntil(), so that a late price would be the next frame and fail the type
    // check.
    auto f = s.client.Read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, 1);
}

namespace {

// One history block as message 29 announces it. The raw head starts with the 32-byte symbol and
// the 4-byte period; time (offset 36) and crc (44) are copies out of it, while source follows it
// at 48.
struct Head {
    Bytes raw;  // the 48-byte head
    uint64_t time;
    uint32_t crc;
    uint32_t source;
};

// Asks for the list of history blocks, with request 23 for source 0 and request 58 for any other,
// and collects the heads until one with time 0 closes the list. The result is also empty when a
// read fails or a frame has the wrong size, so a caller that expects blocks must check for that.
std::vector<Head> RequestBlocks(FeedClient& c, int32_t period, std::string_view symbol, uint32_t source)
{
    RecordWriter w;
    if (source == 0) {
        w.I32(period).U32(2750);
        w.Bytes(Text(symbol, 32).data(), 32).U32(0);
        c.Send(23, w.Data());
    } else {
        w.I32(period).U32(0);
        w.Bytes(Text(symbol, 32).data(), 32).U32(source).U32(0);
        c.Send(58, w.Data());
    }
    std::vector<Head> heads;
    for (;;) {
        auto f = c.ReadUntil(29);
        if (!f || f->payload.size() != 52)
            return {};
        Head h{Bytes(f->payload.begin(), f->payload.begin() + 48), U64At(f->payload, 36), U32At(f->payload, 44),
               U32At(f->payload, 48)};
        if (h.time == 0)
            return heads;
        heads.push_back(h);
    }
}

} // namespace

TEST(QuoteServer, HistoryBlocksMatchTheBarsThatMessage35Brings)
{
    struct Case {
        int32_t period;
        const char* symbol;
        uint32_t source;
    };
    // The last case is the only one with a nonzero source and so the only one to go through
    // request 58.
    const Case cases[] = {
        {1, "EURUSD", 0}, {60, "SBER", 0}, {1440, "ESM5", 0}, {10080, "BTCUSD", 0},
        {40320, "AAPL", 0}, {-100, "USDJPY", 0}, {483840, "GAZP", 0}, {5, "F.BRNM25", 2},
    };
    LoggedIn s({"--time", "1717200000", "--rate", "0"});
    ASSERT_TRUE(s.loggedIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " " + c.symbol);
        const auto heads = RequestBlocks(s.client, c.period, c.symbol, c.source);
        ASSERT_FALSE(heads.empty());
        // Kept across blocks, so the first bar of a block must be later than the last bar of the
        // block before it.
        uint64_t previousLast = 0;
        for (const Head& h : heads) {
            EXPECT_EQ(Bytes(h.raw.begin(), h.raw.begin() + 32), Text(c.symbol, 32));
            EXPECT_EQ(h.source, c.source);
            RecordWriter w;
            // The head goes back unchanged, followed by the source and a zero, to ask for the bars
            // of that block.
            w.Bytes(h.raw.data(), 48).U32(c.source).U32(0);
            ASSERT_TRUE(s.client.Send(24, w.Data()));
            auto f = s.client.ReadUntil(35);
            ASSERT_TRUE(f);
            const Bytes& p = f->payload;
            ASSERT_GE(p.size(), 56u);
            EXPECT_EQ(Bytes(p.begin(), p.begin() + 36), Bytes(h.raw.begin(), h.raw.begin() + 36));
            const uint32_t count = U32At(p, 44);
            ASSERT_GT(count, 0u);
            size_t used = 0;
            // The coded bars start at offset 48 and a decoded bar takes 64 bytes. The input range
            // includes the 8 closing bytes, but decoding stops at count * 64 bytes, and used then
            // tells where the coded part ended.
            const Bytes bars = ZeroRunDecode(p.data() + 48, p.size() - 48, count * 64, &used);
            ASSERT_EQ(bars.size(), count * 64u);
            // The source sits eight bytes before the end, right after the coded bars.
            EXPECT_EQ(48 + used + 8, p.size());
            EXPECT_EQ(U32At(p, p.size() - 8), c.source);
            // The checksum in the head covers the decoded bars, so it has to be computed after
            // decoding.
            EXPECT_EQ(kh::qs::Crc32(bars.data(), bars.size()), h.crc);
            for (uint32_t i = 0; i < count; ++i) {
                const uint64_t t = U64At(bars, 64 * i);
                EXPECT_GT(t, previousLast) << "bars in time order, buckets without overlap";
                previousLast = t;
                EXPECT_EQ(U32At(bars, 64 * i + 60), 1u) << "flags";
            }
            // The first and the last bar of a block must fall into the same bucket of the period.
            EXPECT_EQ(kh::qs::BucketKey(c.period, U64At(bars, 0)),
                      kh::qs::BucketKey(c.period, U64At(bars, 64 * (count - 1))));
        }
    }
}

TEST(QuoteServer, HistoryVariantChangesExactlyTheBucketBeforeTheNewest)
{
    // Runs a new server per variant with all other options equal, and reduces each block to its
    // time and checksum.
    auto crcs = [](const char* variant) {
        LoggedIn s({"--time", "1717200000", "--rate", "0", "--history-variant", variant});
        std::vector<std::pair<uint64_t, uint32_t>> out;
        for (const Head& h : RequestBlocks(s.client, 60, "EURUSD", 0))
            out.emplace_back(h.time, h.crc);
        return out;
    };
    const auto base = crcs("0");
    const auto changed = crcs("2");
    // With three buckets or more there is at least one on each side of the changed one to show
    // that its neighbours stay as they were.
    ASSERT_GE(base.size(), 3u);
    ASSERT_EQ(base.size(), changed.size());
    for (size_t i = 0; i < base.size(); ++i) {
        EXPECT_EQ(base[i].first, changed[i].first);
        // Compares two truth values: the checksums must differ at index size - 2 and be equal
        // everywhere else.
        EXPECT_EQ(base[i].second != changed[i].second, i == base.size() - 2) << "bucket " << i;
    }
}

TEST(QuoteServer, UnknownHistoryGetsOnlyTheClosingBlockAndAnEmptyContinuation)
{
    LoggedIn s({"--rate", "0"});
    EXPECT_TRUE(RequestBlocks(s.client, 60, "NOSUCH", 0).empty());
    RecordWriter w;
    // No head arrives for an unknown symbol, so one is built by hand in the same layout: symbol,
    // period, time and checksum, then the source and a zero.
    w.Bytes(Text("NOSUCH", 32).data(), 32).I32(60).U64(130'000'000'000'000'000ull).U32(1).U32(0).U32(0);
    ASSERT_TRUE(s.client.Send(24, w.Data()));
    auto f = s.client.ReadUntil(35);
    ASSERT_TRUE(f);
    EXPECT_EQ(U32At(f->payload, 44), 0u);
    // 48 bytes before the bars, no bars, and the 8 closing bytes.
    EXPECT_EQ(f->payload.size(), 56u);
}

TEST(QuoteServer, BlastStreamsQuotesOfTheIntroducedSymbols)
{
    LoggedIn s({"--blast", "--rate", "0"});
    ASSERT_TRUE(s.loggedIn);
    std::set<uint32_t> introduced;
    size_t quotes = 0;
    // Only quotes count towards the limit; the symbol records in between do not. The client never
    // subscribes, yet each quote must belong to a symbol already introduced by message 5.
    while (quotes < 20000) {
        auto f = s.client.Read();
        ASSERT_TRUE(f);
        if (f->type == 5) {
            introduced.insert(U32At(f->payload, 0));
            continue;
        }
        ASSERT_TRUE(f->type == 2 || f->type == 60) << f->type;
        EXPECT_TRUE(introduced.count(U32At(f->payload, 0)));
        ++quotes;
    }
    EXPECT_EQ(introduced.size(), 8u);
    // Requests are still answered in the stream.
    ASSERT_TRUE(s.client.Send(1, Hex("0500000000000000 00000000 00000000 00000000")));
    // Quotes may still be queued ahead of the answer, so they are skipped until it comes.
    EXPECT_TRUE(s.client.ReadUntil(1));
}

TEST(QuoteServer, SigtermEndsTheServerCleanlyWithClientsConnected)
{
    QuoteServerProcess server({"--rate", "20"});
    FeedClient a(server.Port()), b(server.Port());
    // One client goes on to log in and the other stays at the prompt, so the shutdown is tested
    // with both kinds connected.
    ASSERT_TRUE(a.Read() && b.Read());
    ASSERT_TRUE(a.Send(55, LoginPayload("a", kSecretDigest)));
    ASSERT_TRUE(a.ReadUntil(16));
    server.Process().terminate();
    ASSERT_TRUE(server.Process().waitForFinished(15000));
    // A process killed by the signal itself would report CrashExit; a normal exit with code 0
    // means that the server handled SIGTERM and returned.
    EXPECT_EQ(server.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.Process().exitCode(), 0);
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
}

TEST(QuoteServerCoding, ZeroRunsAndCrc)
{
    // Runs longer than 255 are split.
    Bytes in{7, 0, 0, 9};
    in.insert(in.end(), 300, 0);
    in.push_back(5);
    // The 300 zeros become a run of 255 and one of 300 - 255 = 45, each with its own zero byte in
    // front.
    Bytes expected{7, 0, 2, 9, 0, 255, 0, 45, 5};
    EXPECT_EQ(kh::qs::ZeroRunEncode(in.data(), in.size()), expected);
    EXPECT_EQ(kh::qs::ZeroRunEncode(nullptr, 0), Bytes{});
    // The standard check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(kh::qs::Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(kh::qs::Crc32(nullptr, 0), 0u);
}
