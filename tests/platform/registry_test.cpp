/*
 * A file-backed registry is exercised through Key handles: Create finds or makes a key, Open only
 * finds one, and the typed setters and queries work on a single process-wide Store. The store
 * answers from memory and saves its keys as text in its current file, at once or, under a write
 * delay, in batches from another thread. SetFile chooses the file and loads it, which is how the
 * tests see what was really saved. As the store is shared, each test first makes a TempEnv, which
 * gives it a registry file of its own.
 */
#include "platform/registry.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>

#include <sys/stat.h>

using namespace kh;
using namespace kh::reg;

namespace {
const QString kRoot = QStringLiteral("Software\\Kavel Group\\Corvane4");
const QString kFeed = kRoot + QStringLiteral("\\DataFeed");
} // namespace

TEST(Registry, ReadersNeverCreateKeysWritersCreateMissingOnes)
{
    test::TempEnv env;
    // The deeper key is asked for first: had this Open made it, its parents would have come with
    // it and the next line would fail.
    EXPECT_FALSE(Key::Open(kFeed));
    EXPECT_FALSE(Key::Open(kRoot));
    auto k = Key::Create(kFeed);
    ASSERT_TRUE(k);
    // The parents come with it, and opening is case-insensitive as on Windows.
    EXPECT_TRUE(Key::Open(kRoot));
    EXPECT_TRUE(Key::Open(QStringLiteral("software\\kavel group\\CORVANE4\\datafeed")));
    EXPECT_FALSE(Key::Open(kRoot + QStringLiteral("\\Dialogs")));
}

// Keys are found by their path in any case and with either separator, the key a file holds
// under one case included, and only the keys of the file the store was last pointed at.
TEST(Registry, KeysAreFoundByAnySpellingOfTheirPathInTheCurrentFileOnly)
{
    test::TempEnv env;
    // The registry text is written by hand here, and QFile::open makes no missing folders.
    QDir().mkpath(QFileInfo(env.RegistryFile()).absolutePath());
    QFile f(env.RegistryFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two headers differ only in case and each holds one value, so a lookup that finds both
    // Period and Shift proves they were merged.
    f.write("[Software\\Kavel Group\\Corvane4\\Charts\\MA]\n"
            "\"Period\"=dword:0000000e\n"
            "[SOFTWARE\\KAVEL GROUP\\CORVANE4\\CHARTS\\ma]\n"
            "\"Shift\"=dword:00000003\n");
    f.close();
    // The text was written without the store's knowledge, so it has to be loaded before any key
    // can be found.
    Store::Instance().SetFile(env.RegistryFile());
    // MAX has one letter more than a real key and Chart one letter less, which would catch a
    // lookup that matches by prefix.
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"Software\\Kavel Group\\Corvane4\\Charts\\MA", true},
        {"software\\kavel group\\corvane4\\charts\\ma", true},
        {"Software/Kavel Group/Corvane4/Charts/Ma", true},
        {"\\Software\\Kavel Group\\Corvane4\\Charts\\MA\\", true},
        {"Software\\Kavel Group\\Corvane4\\Charts", true},  // a parent the file never named
        {"Software\\Kavel Group\\Corvane4\\Charts\\MAX", false},
        {"Software\\Kavel Group\\Corvane4\\Chart\\MA", false},
    };
    for (const auto& c : cases) {
        const std::optional<Key> k = Key::Open(QString::fromUtf8(c.path));
        ASSERT_EQ(k.has_value(), c.found) << c.path;
        if (!k)
            continue;
        // Charts exists only as the parent of MA and holds neither of the two values.
        if (QString::fromUtf8(c.path).endsWith(QStringLiteral("Charts")))
            continue;
        // Both spellings in the file are the one key.
        EXPECT_EQ(k->QueryDword(QStringLiteral("Period")), 14u) << c.path;
        EXPECT_EQ(k->QueryDword(QStringLiteral("Shift")), 3u) << c.path;
    }
    // A key made under one case is found under another, and not made twice.
    ASSERT_TRUE(Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\Dialogs\\Äußere")));
    ASSERT_TRUE(Key::Create(QStringLiteral("SOFTWARE\\KAVEL GROUP\\CORVANE4\\DIALOGS\\ÄUßERE"))
                    ->SetDword(QStringLiteral("X"), 1) == Status::Success);
    // X was set through the second spelling and is read through a third, so all of them must lead
    // to one key, with Ä and ä matched as well as the ASCII letters.
    auto made = Key::Open(QStringLiteral("software\\kavel group\\corvane4\\dialogs\\äußere"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->QueryDword(QStringLiteral("X")), 1u);
    // A character past the BMP in the path.
    ASSERT_TRUE(Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\Dialogs\\Clef \U0001D11E")));
    EXPECT_TRUE(Key::Open(QStringLiteral("SOFTWARE\\Kavel Group\\Corvane4\\DIALOGS\\clef \U0001D11E")));
    // In UTF-16 this character shares its high surrogate with the one above and differs only in
    // the low one, so a comparison that looked at half the pair would find the wrong key.
    EXPECT_FALSE(Key::Open(QStringLiteral("Software\\Kavel Group\\Corvane4\\Dialogs\\Clef \U0001D11F")));

    // Another file: none of the first file's keys are left.
    test::TempEnv other;
    Store::Instance().SetFile(other.RegistryFile());
    EXPECT_FALSE(Key::Open(QStringLiteral("Software\\Kavel Group\\Corvane4\\Charts\\MA")));
    EXPECT_FALSE(Key::Open(QStringLiteral("Software\\Kavel Group\\Corvane4\\Dialogs\\Äußere")));
    auto fresh = Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\Charts\\MA"));
    ASSERT_TRUE(fresh);
    // The path is the same as in the first file, so a Period of 14 here would be a leftover from
    // it.
    EXPECT_FALSE(fresh->QueryDword(QStringLiteral("Period")));
}

TEST(Registry, TypedValuesSurviveAReload)
{
    test::TempEnv env;
    auto k = Key::Create(kFeed);
    ASSERT_TRUE(k);
    // The zero bytes and the bytes above 0x7F would be lost or changed if the blob were treated as
    // text on its way to the file.
    const uint8_t blob[] = {0, 1, 2, 0xFE, 0xFF};
    ASSERT_EQ(k->SetDword(QStringLiteral("PS_Port"), 4003), Status::Success);
    // The number needs more than 32 bits, so losing its upper half would show after the reload.
    ASSERT_EQ(k->SetQword(QStringLiteral("LastSymbolsTime"), 0x01DB0123456789ABull), Status::Success);
    // The quote also delimits strings in the file, so it must be told from the closing one; the
    // backslash and the Cyrillic letters have to come back unchanged too.
    ASSERT_EQ(k->SetString(QStringLiteral("PS_Address"), QStringLiteral("127.0.0.1 \"q\" \\ Привет")), Status::Success);
    ASSERT_EQ(k->SetBinary(QStringLiteral("LoginInfo"), blob, sizeof blob), Status::Success);

    // Without this the reads below could be answered from memory and would say nothing about the
    // file.
    Store::Instance().SetFile(env.RegistryFile());  // reload from disk
    auto r = Key::Open(kFeed);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->QueryDword(QStringLiteral("PS_Port")), 4003u);
    EXPECT_EQ(r->QueryQword(QStringLiteral("LastSymbolsTime")), 0x01DB0123456789ABull);
    EXPECT_EQ(r->QueryString(QStringLiteral("PS_Address")), QStringLiteral("127.0.0.1 \"q\" \\ Привет"));
    auto b = r->QueryBinary(QStringLiteral("LoginInfo"));
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, std::vector<uint8_t>(blob, blob + sizeof blob));
    // A typed reader refuses a value of another type.
    EXPECT_FALSE(r->QueryDword(QStringLiteral("PS_Address")));
    // Text the store wrote itself has to load without complaint, otherwise its writer and its
    // parser disagree.
    EXPECT_TRUE(Store::Instance().LoadWarnings().isEmpty());
}

TEST(Registry, StringsCarryTheirNulAndAreSizedInUtf16Bytes)
{
    test::TempEnv env;
    auto k = Key::Create(kRoot);
    ASSERT_TRUE(k);
    k->SetString(QStringLiteral("TradeFolder"), QStringLiteral("abc"));
    uint32_t size = 0;
    Type t = Type::None;
    // A null buffer asks for the type and size alone: size goes in as 0, yet the answer is Success
    // and not MoreData.
    ASSERT_EQ(k->Query(QStringLiteral("TradeFolder"), &t, nullptr, &size), Status::Success);
    EXPECT_EQ(t, Type::Sz);
    // Three letters and the NUL, two bytes each.
    EXPECT_EQ(size, 8u);
    // A buffer exactly the stored size reads; one byte less fails.
    EXPECT_TRUE(k->QueryString(QStringLiteral("TradeFolder"), 8));
    EXPECT_FALSE(k->QueryString(QStringLiteral("TradeFolder"), 7));
}

TEST(Registry, OversizedValueFailsAndSmallerOneFillsTheFirstBytes)
{
    test::TempEnv env;
    auto k = Key::Create(kRoot + QStringLiteral("\\Default"));
    ASSERT_TRUE(k);
    std::vector<uint8_t> fifty(50, 0xAB), ten(10, 0xCD);
    k->SetBinary(QStringLiteral("BigParam"), fifty.data(), 50);
    k->SetBinary(QStringLiteral("SmallParam"), ten.data(), 10);

    // The filler 0x11 occurs in neither value, so any byte a query writes can be seen.
    std::vector<uint8_t> block(40, 0x11);
    // Goes in as the room in the buffer and comes back as the size of the stored value, also when
    // that value does not fit.
    uint32_t size = 40;
    Type t;
    EXPECT_EQ(k->Query(QStringLiteral("BigParam"), &t, block.data(), &size), Status::MoreData);
    EXPECT_EQ(size, 50u);
    EXPECT_EQ(block, std::vector<uint8_t>(40, 0x11)) << "a failed query leaves the buffer alone";

    // The failed query left 50 here; passed on unchanged, it would promise ten bytes more than the
    // block has.
    size = 40;
    EXPECT_EQ(k->Query(QStringLiteral("SmallParam"), &t, block.data(), &size), Status::Success);
    EXPECT_EQ(size, 10u);
    // Ten bytes of 0xCD and then thirty of filler: the rest of the buffer is neither cleared nor
    // padded.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(block[i], i < 10 ? 0xCD : 0x11) << i;
}

TEST(Registry, FileIsPrivateReadableAndReplacedWhole)
{
    test::TempEnv env;
    auto k = Key::Create(kFeed);
    ASSERT_TRUE(k);
    k->SetDword(QStringLiteral("UseProxy"), 1);
    struct stat st {};
    // No write delay is in force, so the file must be there as soon as SetDword returns, without
    // any waiting.
    ASSERT_EQ(::stat(QFile::encodeName(env.RegistryFile()).constData(), &st), 0);
    // The mask drops the file-type bits that st_mode holds besides the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QByteArray text = test::ReadFile(env.RegistryFile());
    EXPECT_TRUE(text.contains("[Software\\Kavel Group\\Corvane4\\DataFeed]")) << text.constData();
    EXPECT_TRUE(text.contains("\"UseProxy\"=dword:00000001")) << text.constData();
}

TEST(Registry, DamagedLinesAreReportedAndSkipped)
{
    test::TempEnv env;
    QDir().mkpath(QFileInfo(env.RegistryFile()).absolutePath());
    QFile f(env.RegistryFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Software\\Kavel Group\\Corvane4]\n"
            "\"Good\"=dword:0000002a\n"
            "\"BadHex\"=hex:zz,01\n"
            "\"BadDword\"=dword:123456789\n"
            "\"Unterminated\"=sz:\"abc\n"
            "[Software\\Broken\n"
            "\"Orphan\"=dword:00000001\n");
    f.close();
    Store::Instance().SetFile(env.RegistryFile());
    auto k = Key::Open(kRoot);
    ASSERT_TRUE(k);
    // Bad lines further down do not cost the key its good ones; 0x2a is 42.
    EXPECT_EQ(k->QueryDword(QStringLiteral("Good")), 42u);
    EXPECT_FALSE(k->QueryBinary(QStringLiteral("BadHex")));
    EXPECT_FALSE(k->QueryDword(QStringLiteral("BadDword")));
    EXPECT_FALSE(k->QueryString(QStringLiteral("Unterminated")));
    // One warning each for the bad hex digits, the nine-digit dword that exceeds 32 bits, the
    // string without a closing quote, the header without its bracket, and the value under that
    // header.
    EXPECT_EQ(Store::Instance().LoadWarnings().size(), 5);
}

TEST(Registry, WithAWriteDelayChangesAreWrittenInOneBatchSoonAfterAndAtFlush)
{
    test::TempEnv env;
    Store& store = Store::Instance();
    auto k = Key::Create(kFeed);
    ASSERT_TRUE(k);
    // Sets the delay back to 0 on every way out, a failed ASSERT included, since the store
    // outlives the test and later ones expect immediate writes. Declared after env, it is also
    // destroyed before it.
    struct DelayScope {
        explicit DelayScope(Store& s) : store(s) { store.SetWriteDelay(500); }
        ~DelayScope() { store.SetWriteDelay(0); }
        Store& store;
    } delay(store);

    // The size is taken before the loop; the hundred changes and the check after them have to
    // finish before the delay runs out, or the batch may already be on disk.
    const qint64 before = QFileInfo(env.RegistryFile()).size();
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(k->SetDword(QStringLiteral("V%1").arg(i), i), Status::Success);
    // Read back at once from memory; the file follows within the delay, whole.
    EXPECT_EQ(k->QueryDword(QStringLiteral("V99")), 99u);
    EXPECT_EQ(QFileInfo(env.RegistryFile()).size(), before) << "nothing written before the delay";
    // V99 is set last, so its line in the file stands for the whole batch; 99 is 0x63.
    const auto written = [&] { return test::ReadFile(env.RegistryFile()).contains("\"V99\"=dword:00000063"); };
    // Polling ends the wait as soon as the write lands and still leaves a slow machine about five
    // seconds.
    for (int waited = 0; !written() && waited < 5000; waited += 10)
        QThread::msleep(10);
    EXPECT_TRUE(written());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(env.RegistryFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A change followed at once by a flush is on disk when the flush returns.
    ASSERT_EQ(k->SetString(QStringLiteral("Last"), QStringLiteral("flushed")), Status::Success);
    // Flush does not wait for the delay to pass, so the file is checked right away, with no
    // polling.
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(test::ReadFile(env.RegistryFile()).contains("flushed"));
    // And it is what a fresh load reads.
    store.SetFile(env.RegistryFile());
    EXPECT_EQ(Key::Open(kFeed)->QueryString(QStringLiteral("Last")), QStringLiteral("flushed"));
    EXPECT_EQ(Key::Open(kFeed)->QueryDword(QStringLiteral("V42")), 42u);
}

namespace {
// Atomic because the message comes from the thread that writes, while the test's own thread sleeps
// and polls.
std::atomic<int> g_unwritten{0};
// Takes the place of Qt's message handler and counts by the wording of the message: if the store's
// text changes, the count stays at zero. Other messages are dropped meanwhile.
void CountUnwritten(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QStringLiteral("could not be written")))
        ++g_unwritten;
}
} // namespace

// A file that cannot be written (a full or read-only disk) is said once, and the writer tries
// again at the next change, not on and on by itself.
TEST(Registry, AnUnwritableFileIsReportedOnceAndTriedAgainAtTheNextChange)
{
    test::TempEnv env;
    Store& store = Store::Instance();
    // A file in the place of its folder: no write can succeed, whoever runs the test.
    const QString blocker = QFileInfo(env.RegistryFile()).absolutePath() + QStringLiteral("/blocked");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString file = blocker + QStringLiteral("/registry.reg");
    store.SetFile(file);
    // The counter outlives the test, so a repeated run in the same process needs it cleared.
    g_unwritten = 0;
    const QtMessageHandler before = qInstallMessageHandler(CountUnwritten);
    // Runs on a failed ASSERT too, so neither the delay nor the counting handler reaches the next
    // test.
    struct Restore {
        QtMessageHandler handler;
        ~Restore()
        {
            Store::Instance().SetWriteDelay(0);
            qInstallMessageHandler(handler);
        }
    } restore{before};
    // The handler is already in place when delayed writing starts, so the first failure is
    // counted.
    store.SetWriteDelay(1);

    auto k = Key::Create(kFeed);
    ASSERT_TRUE(k);
    ASSERT_EQ(k->SetDword(QStringLiteral("A"), 1), Status::Success);
    for (int waited = 0; g_unwritten == 0 && waited < 10000; waited += 5)
        QThread::msleep(5);
    ASSERT_EQ(g_unwritten, 1);
    // A writer that kept trying would fail hundreds of times meanwhile.
    QThread::msleep(100);

    // With a folder where the plain file stood, a write would now succeed, so a registry file
    // appearing here could only come from a retry no change had asked for.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    EXPECT_FALSE(QFileInfo::exists(file)) << "tried again without a change";
    ASSERT_EQ(k->SetDword(QStringLiteral("B"), 2), Status::Success);
    const auto written = [&] { return test::ReadFile(file).contains("\"B\"=dword:00000002"); };
    for (int waited = 0; !written() && waited < 10000; waited += 5)
        QThread::msleep(5);
    EXPECT_TRUE(written());
    // A was set while nothing could be written and stayed in memory; the write that B sets off
    // carries it to the disk too.
    EXPECT_TRUE(test::ReadFile(file).contains("\"A\"=dword:00000001"));
    EXPECT_EQ(g_unwritten, 1);
    // The store goes back to the environment's own file, as it lives on after this test.
    store.SetFile(env.RegistryFile());
}
