/*
 * Checks how the symbol bank keeps records in memory and in SYMBOLS.DAT, how one record answers
 * for its texts and hours, and how the date of the last symbol fetch is stored. Bank tests feed
 * records through UpdateSymbol, save, and read back with a second bank on the same folder. A
 * refresh runs as BeginRefresh, updates, then RemoveUnconfirmed, and a change of contents steps
 * stamp A on. Record tests work on a single CSymbolInfo without a file.
 */
#include "core/catalogue/symbolinfo.h"

#include <functional>

#include <gtest/gtest.h>

#include <QDir>

#include "core/kit/helpers.h"
#include "platform/registry.h"
#include "tests/core/catalogue_files.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr char kNoCode[12] = {};

// Other fields keep SymbolDef's defaults, so two calls with the same id and code give the same
// record bytes. The tests for unchanged records depend on that.
SymbolDef Def(uint32_t id, std::string_view code)
{
    SymbolDef s;
    s.id = id;
    s.code = code;
    return s;
}

QStringList Codes(const CSymbolInfoBank& bank)
{
    QStringList out;
    for (int i = 0; i < bank.GetCount(); ++i)
        out << bank.GetAt(i)->GetSymbolName();
    return out;
}

class SymbolInfoBankTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitCrc32Table();
        QDir().mkpath(m_env.DataHome());
        bank.SetFolder(m_env.DataHome());
    }
    QString File() const { return m_env.DataHome() + "/SYMBOLS.DAT"; }
    // A separate bank reads the file, so nothing the fixture's bank holds in memory can reach the
    // result.
    std::unique_ptr<CSymbolInfoBank> Reloaded(bool* loaded = nullptr) const
    {
        auto b = std::make_unique<CSymbolInfoBank>();
        b->SetFolder(m_env.DataHome());
        const bool ok = b->Load();
        if (loaded)
            *loaded = ok;
        return b;
    }
    void Add(uint32_t id, std::string_view code, uint32_t subscribed = 0)
    {
        bank.UpdateSymbol(MakeRecord(Def(id, code)), subscribed, kNoCode, kNoCode);
    }

    TempEnv m_env;
    CSymbolInfoBank bank;
};

} // namespace

TEST_F(SymbolInfoBankTest, WithoutAFileTheBankIsEmpty)
{
    bool loaded = true;
    auto b = Reloaded(&loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(b->GetCount(), 0);
    EXPECT_EQ(b->GetStampA(), -2);
    EXPECT_EQ(b->GetStampB(), 0);
    EXPECT_EQ(b->GetAt(0), nullptr);
}

TEST_F(SymbolInfoBankTest, SaveAndLoadRoundTrip)
{
    Add(1, "EURUSD", 1);
    Add(2, "GBPUSD", 0);
    Add(3, "USDJPY", 7);
    bank.SetStamps(1234, -77);
    ASSERT_TRUE(bank.Save());
    // Two 4-byte stamps, then 360 bytes for each record: 8 + 1080 = 1088.
    EXPECT_EQ(QFile(File()).size(), 8 + 360 * 3);

    bool loaded = false;
    auto b = Reloaded(&loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(b->GetStampA(), 1234);
    EXPECT_EQ(b->GetStampB(), -77);
    EXPECT_EQ(Codes(*b), QStringList({"EURUSD", "GBPUSD", "USDJPY"}));
    for (int i = 0; i < 3; ++i) {
        const CSymbolInfo* got = b->GetAt(i);
        const CSymbolInfo* want = bank.GetAt(i);
        EXPECT_EQ(std::memcmp(&got->GetRecord(), &want->GetRecord(), sizeof(sSymbolRecord)), 0);
        EXPECT_EQ(got->GetSubscribed(), want->GetSubscribed());
        EXPECT_EQ(got->GetCrc(), ComputeCrc32(&want->GetRecord(), sizeof(sSymbolRecord)));
        EXPECT_FALSE(got->IsConfirmed()) << "loaded records wait for the next refresh";
        EXPECT_TRUE(got->GetIsin().isEmpty());
    }
}

// Records are read in order until one is incomplete or fails its CRC; that one and whatever
// follows are dropped. A changed byte in B therefore also costs the intact C and leaves only A.
TEST_F(SymbolInfoBankTest, AShortOrDamagedRecordEndsTheLoadAndKeepsTheOnesBefore)
{
    Add(1, "A");
    Add(2, "B");
    Add(3, "C");
    ASSERT_TRUE(bank.Save());
    const QByteArray good = ReadFile(File());
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList codes;
        bool damaged;
    };
    QByteArray flipped = good;
    flipped[8 + 360 + 20] = char(flipped[8 + 360 + 20] ^ 0x40);  // inside B's record
    QByteArray badCrc = good;
    // Byte 1084 is the first of C's last four, which hold the CRC, so the record itself stays
    // intact and only the comparison fails.
    badCrc[8 + 360 * 2 + 356] = char(badCrc[8 + 360 * 2 + 356] ^ 1);  // C's stored CRC
    const Case cases[] = {
        {"C cut in the middle", good.left(8 + 360 * 2 + 100), {"A", "B"}, true},
        {"C cut before its CRC", good.left(8 + 360 * 3 - 4), {"A", "B"}, true},
        {"ends after B", good.left(8 + 360 * 2), {"A", "B"}, false},
        {"stamps only", good.left(8), {}, false},
        {"half the stamps", good.left(5), {}, true},
        {"a changed byte in B", flipped, {"A"}, true},
        {"a changed CRC of C", badCrc, {"A", "B"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(File(), c.bytes));
        bool loaded = false;
        auto b = Reloaded(&loaded);
        // Load answers true even for a file of 5 bytes; damage shows up only in LoadWarning. A cut
        // on a record boundary, at 8 or 728 bytes, cannot be told from a shorter list and gives no
        // warning.
        EXPECT_TRUE(loaded);
        EXPECT_EQ(Codes(*b), c.codes);
        EXPECT_EQ(!b->LoadWarning().isEmpty(), c.damaged);
    }
}

TEST_F(SymbolInfoBankTest, AFailedRewriteLeavesTheOldFileWhole)
{
    Add(1, "A");
    ASSERT_TRUE(bank.Save());
    const QByteArray before = ReadFile(File());
    for (uint32_t i = 2; i < 40; ++i)
        Add(i, "N");
    {
        // With ids 1 to 39 the bank needs 8 + 360 * 39 = 14048 bytes, while the limit stops a file
        // at 3608, so the failure comes during the write and not at the opening.
        ScopedFileSizeLimit limit(8 + 360 * 10);
        EXPECT_FALSE(bank.Save());
    }
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(QDir(m_env.DataHome()).entryList(QDir::Files), QStringList({"SYMBOLS.DAT"}));
}

TEST_F(SymbolInfoBankTest, UpdateTakesChangedRecordsAndCountsThem)
{
    const int32_t stamp0 = bank.GetStampA();
    Add(1, "EURUSD");
    EXPECT_EQ(bank.GetStampA(), stamp0 + 1) << "a new record is a change";

    // The same bytes again: no change, but subscribed, ISIN and WKN are taken.
    const char isin[12] = {'D', 'E', '0', '0', '0', '7', '1', '0', '0', '0', '0', '0'};  // no terminator
    const char wkn[12] = "710000";
    bank.UpdateSymbol(MakeRecord(Def(1, "EURUSD")), 5, isin, wkn);
    const CSymbolInfo* info = bank.GetAt(0);
    EXPECT_EQ(bank.GetStampA(), stamp0 + 1);
    EXPECT_EQ(info->GetSubscribed(), 5u);
    // The ISIN fills all 12 bytes without a terminator, so reading it has to stop at the field's
    // width.
    EXPECT_EQ(info->GetIsin(), "DE0007100000");
    EXPECT_EQ(info->GetWkn(), "710000");

    SymbolDef changed = Def(1, "EURUSD");
    changed.decimals = 5;
    // Goes past the bank to see Update's own answer, true for a record that differs. GetAt hands
    // out const pointers, hence the cast.
    EXPECT_TRUE(const_cast<CSymbolInfo*>(info)->Update(MakeRecord(changed), 5, isin, wkn));
    EXPECT_EQ(info->GetRecord().decimals, 5u);

    // A new record whose bytes happen to hash to the zero CRC of a fresh entry is still taken.
    CSymbolInfo fresh(9);
    sSymbolRecord zero{};
    zero.id = 9;
    EXPECT_TRUE(fresh.Update(zero, 0, kNoCode, kNoCode));
    EXPECT_TRUE(fresh.IsConfirmed());
}

// BeginRefresh leaves the entries unconfirmed, an update confirms its own entry, and
// RemoveUnconfirmed drops the rest and returns how many went. Here B gets no update.
TEST_F(SymbolInfoBankTest, RefreshDropsWhatNoPageListed)
{
    Add(1, "A");
    Add(2, "B");
    Add(3, "C");
    const int32_t before = bank.GetStampA();
    bank.BeginRefresh();
    Add(3, "C");
    Add(1, "A");
    EXPECT_EQ(bank.GetStampA(), before) << "unchanged records count nothing";
    EXPECT_EQ(bank.RemoveUnconfirmed(), 1);
    EXPECT_EQ(Codes(bank), QStringList({"A", "C"}));
    EXPECT_EQ(bank.GetStampA(), before + 1);
    EXPECT_EQ(bank.RemoveUnconfirmed(), 0);
    EXPECT_EQ(bank.GetStampA(), before + 1);
}

TEST_F(SymbolInfoBankTest, StampAStepsOnPastTheTopOfItsRange)
{
    // The stamps are the server's (message 14); every later change steps stamp A on, so the
    // next message 15 does not match and the list is fetched again.
    const uint32_t top = 0x7FFFFFFFu;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases share one bank and build on each other: 9 is new only in the first, and the last
    // removes both 1 and 9 yet steps stamp A once.
    const Case cases[] = {
        {"a new record", [&] { Add(9, "NEW"); }},
        {"a changed record", [&] { Add(1, "A2"); }},
        {"records the list no longer has", [&] {
             bank.BeginRefresh();
             bank.RemoveUnconfirmed();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts record 1 back to "A" before the stamps are set; done afterwards, this could step
        // stamp A itself.
        Add(1, "A");
        bank.SetStamps(int32_t(top), 5);
        c.change();
        // 0x7FFFFFFF + 1 does not fit an int32_t, so the comparison is unsigned: the stamp wraps
        // to the lowest negative number.
        EXPECT_EQ(uint32_t(bank.GetStampA()), 0x80000000u);
        EXPECT_EQ(bank.GetStampB(), 5);
    }
}

// The code is decoded as ANSI, where 0xFC is ü, but exchange and description as cp1251, where 0xCC
// is М. One conversion for the whole record would garble one or the other.
TEST(SymbolInfo, TextsTakeTheirCodePages)
{
    SymbolDef s = Def(4, "M\xFC" "nchen");  // ANSI
    s.exchange = "\xCC\xCC\xC2\xC1";         // cp1251
    s.description = "\xC0\xFD\xF0\xEE\xF4\xEB\xEE\xF2";
    CSymbolInfo info(4);
    info.Update(MakeRecord(s), 0, kNoCode, kNoCode);
    EXPECT_EQ(info.GetKind(), uint32_t(CFinancialObject::kSymbolInfo));
    EXPECT_EQ(info.GetSymbolName(), QString::fromUtf8("München"));
    EXPECT_EQ(info.GetExchangeName(), QString::fromUtf8("ММВБ"));
    EXPECT_EQ(info.GetDescription(), QString::fromUtf8("Аэрофлот"));
}

// When the start lies after the end, the session runs over midnight, and the part after midnight
// goes by the flag of the day it began. With 22:00 to 21:00, Saturday 20:00 is inside through
// Friday's flag, while Saturday 22:00 needs Saturday's own flag, which is 0.
TEST(SymbolInfo, SessionRule)
{
    struct Case {
        uint16_t sh, sm, eh, em;
        FILETIME t;
        bool in;
    };
    // Index 0 is Sunday, index 6 Saturday.
    const uint8_t weekdays[7] = {0, 1, 1, 1, 1, 1, 0};
    // 2024-03-03 is a Sunday, 03-04 a Monday.
    const Case cases[] = {
        {22, 0, 21, 0, Utc(2024, 3, 4, 22, 30), true},    // Monday's session opened
        {22, 0, 21, 0, Utc(2024, 3, 5, 20, 59), true},    // Tuesday morning, Monday's flag
        {22, 0, 21, 0, Utc(2024, 3, 3, 21, 30), false},   // Sunday: no flags
        {22, 0, 21, 0, Utc(2024, 3, 4, 21, 30), false},   // between Sunday's end and Monday's start
        {22, 0, 21, 0, Utc(2024, 3, 9, 20, 0), true},     // Saturday morning, Friday's flag
        {22, 0, 21, 0, Utc(2024, 3, 9, 22, 0), false},    // Saturday evening
        {9, 0, 17, 30, Utc(2024, 3, 4, 17, 30), true},    // the end minute is inside
        {9, 0, 17, 30, Utc(2024, 3, 4, 17, 31), false},
        {9, 0, 17, 30, Utc(2024, 3, 4, 9, 0), true},
        {9, 0, 17, 30, Utc(2024, 3, 4, 8, 59), false},
        {9, 0, 17, 30, Utc(2024, 3, 3, 12, 0), false},    // Sunday
        {0, 0, 0, 0, Utc(2024, 3, 5, 13, 0), true},       // start equal to end: all day
    };
    for (const Case& c : cases) {
        SymbolDef s;
        s.start[0] = c.sh;
        s.start[1] = c.sm;
        s.end[0] = c.eh;
        s.end[1] = c.em;
        std::memcpy(s.days, weekdays, 7);
        CSymbolInfo info(1);
        info.Update(MakeRecord(s), 0, kNoCode, kNoCode);
        SCOPED_TRACE(FileTimeToDateTime(c.t).toString(Qt::ISODate).toStdString());
        EXPECT_EQ(info.IsInSession(c.t), c.in);
    }
}

// The record's hours are UTC and move by the zone's offset at the given moment, so 09:00 reads
// 10:00 in Berlin in January and 11:00 in July. The end shows 59 seconds because the end minute
// still belongs to the session.
TEST(SymbolInfo, TradingHoursInLocalTime)
{
    struct Case {
        const char* zone;
        FILETIME now;
        const char* text;
    };
    const Case cases[] = {
        {"UTC", Utc(2024, 1, 15, 12), "09:00:00 - 17:30:59"},
        {"Europe/Berlin", Utc(2024, 1, 15, 12), "10:00:00 - 18:30:59"},  // winter, +1
        {"Europe/Berlin", Utc(2024, 7, 15, 12), "11:00:00 - 19:30:59"},  // summer, +2
        {"America/New_York", Utc(2024, 1, 15, 12), "04:00:00 - 12:30:59"},
    };
    SymbolDef s;
    s.start[0] = 9;
    s.start[1] = 0;
    s.end[0] = 17;
    s.end[1] = 30;
    CSymbolInfo info(1);
    info.Update(MakeRecord(s), 0, kNoCode, kNoCode);
    for (const Case& c : cases)
        EXPECT_EQ(info.GetTradingHoursText(LocalTimeZone(QTimeZone(c.zone)), c.now).toStdString(), c.text) << c.zone;
}

TEST(LastSymbolsTime, StoresTheUtcDate)
{
    TempEnv env;
    EXPECT_FALSE(ReadLastSymbolsTime());
    EXPECT_FALSE(IsLastSymbolsTimeToday(Utc(2024, 3, 4, 10)));

    ASSERT_TRUE(WriteLastSymbolsTime(Utc(2024, 3, 4, 23, 59)));
    auto st = ReadLastSymbolsTime();
    ASSERT_TRUE(st);
    EXPECT_EQ(st->wYear, 2024);
    EXPECT_EQ(st->wMonth, 3);
    EXPECT_EQ(st->wDayOfWeek, 1);
    EXPECT_EQ(st->wDay, 4);
    auto key = reg::Key::Open("Software\\Kavel Group\\Corvane4");
    ASSERT_TRUE(key);
    // Four 16-bit words from the lowest up: year, month, day of week, day. They fill the 64 bits,
    // so the 23:59 that was passed in is not kept.
    EXPECT_EQ(key->QueryQword("LastSymbolsTime"), 2024ull | 3ull << 16 | 1ull << 32 | 4ull << 48);

    // Only the date counts: midnight matches although it lies before the time written, and the
    // same day of another year does not.
    EXPECT_TRUE(IsLastSymbolsTimeToday(Utc(2024, 3, 4, 0, 0)));
    EXPECT_FALSE(IsLastSymbolsTimeToday(Utc(2024, 3, 5, 0, 0)));
    EXPECT_FALSE(IsLastSymbolsTimeToday(Utc(2025, 3, 4, 12, 0)));
}
