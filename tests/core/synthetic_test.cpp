// Synthetic symbols: the price of the formula on a component's quote, the trades handed on,
// "SYNTSYMBOLS.DAT" in every version, and the bank's ids.

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/synthetic/syntbank.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// Both times lie on the day that Priced gives as the day's start, so a quote at kT1 stays in the
// trading day opened at kT0.
const FILETIME kT0 = UtcTime(2024, 3, 4, 10, 0);
const FILETIME kT1 = UtcTime(2024, 3, 4, 10, 1);

// Components are real symbols with a record and a day state; synthetic trades are recorded.
struct Host : ISyntSymbolsHost {
    CSymbolList list;
    std::vector<sTradeRecord> trades;

    // The list owns the symbols. An unknown name is added as a symbol without a price, and an
    // empty name, as an unused component may have, gives null.
    CSymbol* FindOrCreateSymbol(const QString& name) override
    {
        if (CSymbol* s = list.FindByName(name))
            return s;
        return name.isEmpty() ? nullptr : list.Add(std::make_unique<CSymbol>(name));
    }
    void OnSyntheticTrade(const sTradeRecord& t) override { trades.push_back(t); }

    // A symbol whose message 5 came with these last prices and day count.
    CSymbol& Priced(const char* name, uint32_t kind, float last1, float last2 = 0, uint32_t count = 10)
    {
        sSymbolInfoHead m{};
        // Taken before the symbol is added: the first gets 1, the second 2. These ids stay far
        // below the synthetic ones, which begin at 1,000,000.
        m.record.id = uint32_t(list.GetCount() + 1);
        std::strncpy(m.record.code, name, sizeof m.record.code - 1);
        m.record.decimals = 5;
        // Kind 1 is priced by the mid of last1 and last2, kinds 2 and 3 by last1 alone.
        m.record.quoteKind = kind;
        m.record.endHour = 23;
        m.record.endMinute = 59;
        m.day.dayStart = UtcTime(2024, 3, 4);
        m.day.last1 = last1;
        m.day.last2 = last2;
        m.day.count = count;
        m.day.hasQuotes = 1;
        CSymbol* s = FindOrCreateSymbol(QString::fromLatin1(name));
        s->SetFromFeed(m);
        return *s;
    }
};

// Actions and values keep their defaults, which multiply each component by 1, and both switches
// are on. With kSyntDivide the formula is then plainly first / second plus the constant.
sSyntFields Fields(const char* first, const char* second, uint32_t between, double constant = 0)
{
    sSyntFields f;
    f.name = QStringLiteral("SYN");
    f.first = QString::fromLatin1(first);
    f.second = QString::fromLatin1(second);
    f.between = between;
    f.constant = constant;
    return f;
}

// A text field of the file: UTF-16 in a fixed number of units, padded with zeros. At most chars -
// 1 units are copied, so that a terminator remains.
QByteArray Wide(const QString& text, int chars)
{
    QByteArray out(chars * 2, '\0');
    std::memcpy(out.data(), text.utf16(), size_t(std::min<qsizetype>(text.size(), chars - 1)) * 2);
    return out;
}

template <class T>
QByteArray Le(T v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// One record laid out by hand at the file's offsets; `version` cuts it to its size.
QByteArray FileRecord(const sSyntFields& f, uint32_t version)
{
    // The fields follow each other without padding: digits end at byte 132 and value1 starts right
    // there, not on a multiple of 8. The whole is 756 bytes; version 1 lacks the two switches at
    // the end (748 bytes), version 0 also the reserved field (744).
    QByteArray r;
    r += Wide(f.first, 32);
    r += Wide(f.second, 32);
    r += Le(f.digits);
    r += Le(f.value1);
    r += Le(f.value2);
    r += Le(f.between);
    r += Le(f.action1);
    r += Le(f.action2);
    r += Le(f.constant);
    r += Wide(f.name, 32);
    r += Wide(f.description, 256);
    r += Le(f.reserved);
    r += Le(f.useFirst);
    r += Le(f.useSecond);
    EXPECT_EQ(r.size(), 756);
    return r.left(qsizetype(SyntRecordSize(version)));
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// ------------------------------------------------------------------------------------ Compute

TEST(SyntCompute, PricesTheFormulaOnAComponentsQuote)
{
    // changes is what Compute must return. price counts only when it is true; otherwise the day
    // state has to stay untouched.
    struct Case {
        const char* what;
        sSyntFields fields;
        float priceA, priceB;  // quote kind 2: the last price
        bool quoteB;           // B has quotes at all
        const char* quoted;
        bool changes;
        float price;
    };
    auto only = [](sSyntFields f, bool first, bool second) {
        f.useFirst = first;
        f.useSecond = second;
        return f;
    };
    // The value stands on the left of a minus or a divide: minus with 100 is 100 - price, divide
    // with 1 is 1 / price.
    auto with = [](sSyntFields f, uint32_t a1, double v1, uint32_t a2, double v2) {
        f.action1 = a1;
        f.value1 = v1;
        f.action2 = a2;
        f.value2 = v2;
        return f;
    };
    // The constant is added last: 100 - 30 = 70, plus 5 gives 75, with the unused first component
    // and the action between left out. Likewise 2 + 0.5 and 1 / 4 add up to 2.75. Dividing by a
    // price of 0 is no failure: inside a component it counts 0, so 0 + 4 + 1 = 5, and between the
    // components only the constant 7.25 remains. 2 * 1e300 does not fit a float, so that quote
    // gives no price.
    const Case cases[] = {
        {"x and x with values 1, divided: first / second", Fields("A", "B", kSyntDivide), 1.5f, 0.5f, true, "A", true, 3.0f},
        {"divided by a second price of 0: the constant", Fields("A", "B", kSyntDivide, 7.25), 1.5f, 0.0f, true, "B", true, 7.25f},
        {"only the second, 100 - second, plus the constant",
         only(with(Fields("A", "B", kSyntPlus, 5), kSyntMultiply, 1, kSyntMinus, 100), false, true), 9.0f, 30.0f, true, "B",
         true, 75.0f},
        {"plus", Fields("A", "B", kSyntPlus, 0.5), 2.0f, 3.0f, true, "A", true, 5.5f},
        {"minus: first - second", Fields("A", "B", kSyntMinus), 2.0f, 3.0f, true, "A", true, -1.0f},
        {"multiply", Fields("A", "B", kSyntMultiply), 2.0f, 3.0f, true, "B", true, 6.0f},
        {"component plus and divide", with(Fields("A", "B", kSyntPlus), kSyntPlus, 0.5, kSyntDivide, 1), 2.0f, 4.0f, true,
         "A", true, 2.75f},
        {"component divide by a price of 0 gives 0", with(Fields("A", "B", kSyntPlus, 1), kSyntDivide, 1, kSyntMultiply, 1),
         0.0f, 4.0f, true, "A", true, 5.0f},
        {"an unknown action between: the constant", Fields("A", "B", 9, 2.5), 2.0f, 3.0f, true, "A", true, 2.5f},
        {"an unknown component action counts 0", with(Fields("A", "B", kSyntPlus), 7, 1, kSyntMultiply, 1), 2.0f, 3.0f,
         true, "A", true, 3.0f},
        {"the quote of an unused first component", only(Fields("A", "B", kSyntPlus), false, true), 2.0f, 3.0f, true, "A",
         false, 0},
        {"names are case-sensitive", Fields("a", "B", kSyntPlus), 2.0f, 3.0f, true, "A", false, 0},
        {"a symbol the formula does not name", Fields("A", "B", kSyntPlus), 2.0f, 3.0f, true, "C", false, 0},
        {"a component without any price yet gives no price", Fields("A", "B", kSyntPlus), 2.0f, 3.0f, false, "A", false, 0},
        {"a result beyond a float gives no price", with(Fields("A", "B", kSyntPlus), kSyntMultiply, 1e300, kSyntMultiply, 1),
         2.0f, 3.0f, true, "A", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        host.Priced("A", 2, c.priceA);
        if (c.quoteB)
            host.Priced("B", 2, c.priceB);
        // C has a price of its own, so only its absence from the formula can be why its quote
        // changes nothing.
        host.Priced("C", 2, 1.0f);
        CSyntSymbol s;
        s.SetFields(c.fields);
        const CSymbol& quoted = *host.list.FindByName(QString::fromLatin1(c.quoted));
        EXPECT_EQ(s.Compute(quoted, kT0, host), c.changes);
        const sDayState day = s.GetDayState();
        if (c.changes) {
            EXPECT_EQ(day.last1, c.price);
            EXPECT_EQ(s.GetLastQuoteTime(), kT0);
        } else {
            EXPECT_EQ(day.hasQuotes, 0u) << "nothing changed";
        }
    }
}

TEST(SyntCompute, TakesTheMidOfTwoPriceQuotesAndSumsTheComponentsDayCounts)
{
    Host host;
    host.Priced("EURUSD", 1, 1.0f, 1.25f, 40);
    host.Priced("DAX", 3, 18000.0f, 0, 2);
    CSyntSymbol s;
    s.SetFields(Fields("EURUSD", "DAX", kSyntPlus));
    ASSERT_TRUE(s.Compute(*host.list.FindByName(QStringLiteral("EURUSD")), kT0, host));
    // (1.0 + 1.25) / 2 = 1.125, plus 18000. DAX has kind 3, so its last2 of 0 is not averaged in.
    // A float holds the sum exactly, which allows an exact comparison.
    EXPECT_EQ(s.GetDayState().last1, 18001.125f);
    EXPECT_EQ(s.GetDayState().count, 0u) << "the first quote of a trading day";
    ASSERT_TRUE(s.Compute(*host.list.FindByName(QStringLiteral("DAX")), kT1, host));
    // The second quote of the day takes the sum of the components' counts, 40 + 2.
    EXPECT_EQ(s.GetDayState().count, 42u);
    EXPECT_FALSE(s.IsInfoReceived());
    EXPECT_EQ(s.GetQuoteKind(), 2u);
}

TEST(SyntBank, RecalculatesEverySymbolOfTheQuotedComponentAndHandsOnItsPriceAsATrade)
{
    Host host;
    host.Priced("A", 2, 2.0f);
    host.Priced("B", 2, 8.0f);
    CSyntSymbolsBank bank(QStringLiteral("/nonexistent/"), &host);
    sSyntFields onA = Fields("A", "", kSyntPlus);
    onA.useSecond = 0;
    onA.name = QStringLiteral("ONA");
    sSyntFields onB = Fields("", "B", kSyntPlus);
    onB.useFirst = 0;
    onB.name = QStringLiteral("ONB");
    sSyntFields both = Fields("A", "B", kSyntDivide);
    both.name = QStringLiteral("AB");
    for (const sSyntFields& f : {onA, onB, both}) {
        auto s = std::make_unique<CSyntSymbol>();
        s->SetFields(f);
        bank.Add(std::move(s));
    }
    // A quote of A reaches ONA and AB but skips ONB, and the trades come in the bank's order. ONA
    // is priced at 2, AB at 2 / 8 = 0.25.
    EXPECT_TRUE(bank.RecalculateFor(*host.list.FindByName(QStringLiteral("A")), kT0));
    ASSERT_EQ(host.trades.size(), 2u);
    EXPECT_EQ(host.trades[0].id, bank.FindByName(QStringLiteral("ONA"))->GetId());
    EXPECT_EQ(host.trades[0].price, 2.0f);
    EXPECT_EQ(host.trades[1].id, bank.FindByName(QStringLiteral("AB"))->GetId());
    EXPECT_EQ(host.trades[1].price, 0.25f);
    for (const sTradeRecord& t : host.trades) {
        EXPECT_EQ(t.volume, 1u);
        EXPECT_EQ(FILETIME{t.time}, kT0);
    }
    host.trades.clear();
    EXPECT_FALSE(bank.RecalculateFor(host.Priced("C", 2, 1.0f), kT1));
    EXPECT_TRUE(host.trades.empty());
}

// ------------------------------------------------------------------------------------ the file

struct SyntFile : ::testing::Test {
    // Members are initialised in this order: folder needs env, and path needs folder.
    TempEnv env;
    QString folder = env.Root() + QStringLiteral("/data/");
    QString path = folder + QStringLiteral("SYNTSYMBOLS.DAT");
    void SetUp() override { QDir().mkpath(folder); }
};

TEST_F(SyntFile, IsWrittenInVersionTwoByteForByte)
{
    sSyntFields a = Fields("EURUSD", "USDJPY", kSyntMinus, -0.5);
    a.name = QStringLiteral("EURJPY.S");
    a.description = QStringLiteral("Евро / иена");
    a.digits = 3;
    a.value1 = 1.5;
    a.value2 = 2.25;
    a.action1 = kSyntPlus;
    a.action2 = kSyntDivide;
    a.reserved = 7;
    // The second component is named but switched off, so the file must carry the switch as it was
    // set.
    a.useSecond = 0;
    sSyntFields b = Fields("DAX", "", kSyntPlus);
    b.name = QStringLiteral("DAX.S");
    CSyntSymbolsBank bank(folder);
    // A bank that has not loaded reports version 1; Save writes version 2 and moves the bank to
    // it.
    EXPECT_EQ(bank.GetVersion(), 1u);
    for (const sSyntFields& f : {a, b}) {
        auto s = std::make_unique<CSyntSymbol>();
        s->SetFields(f);
        bank.Add(std::move(s));
    }
    ASSERT_TRUE(bank.Save());
    EXPECT_EQ(bank.GetVersion(), 2u);
    EXPECT_EQ(ReadFile(path), Le(uint32_t(2)) + FileRecord(a, 2) + FileRecord(b, 2));
}

TEST_F(SyntFile, OlderVersionsAreReadWithTheirShorterRecords)
{
    sSyntFields a = Fields("EURUSD", "USDJPY", kSyntDivide, 1.25);
    a.name = QStringLiteral("EURJPY.S");
    a.description = QStringLiteral("old one");
    a.digits = 2;
    a.reserved = 9;
    sSyntFields b = Fields("DAX", "", kSyntPlus);
    b.name = QStringLiteral("DAX.S");
    for (uint32_t version : {0u, 1u, 2u}) {
        SCOPED_TRACE(version);
        // Files of versions 0 and 1 carry no switches; give the bytes something to ignore.
        sSyntFields wa = a, wb = b;
        // In version 2 the stored switch goes against the name: DAX is named as the first
        // component, yet off. Deriving the switch from the name would fail here.
        wb.useFirst = version == 2 ? 0 : 1;
        WriteBytes(path, Le(version) + FileRecord(wa, version) + FileRecord(wb, version));
        CSyntSymbolsBank bank(folder);
        ASSERT_TRUE(bank.Load());
        EXPECT_TRUE(bank.LoadError().isEmpty()) << bank.LoadError().toStdString();
        EXPECT_EQ(bank.GetVersion(), version);
        ASSERT_EQ(bank.GetCount(), 2);
        sSyntFields ra = bank.GetAt(0)->Fields(), rb = bank.GetAt(1)->Fields();
        sSyntFields ea = a, eb = b;
        ea.reserved = version >= 1 ? 9 : 0;
        eb.useFirst = version == 2 ? 0 : 1;
        // Without switches in the file a component is used when it is named.
        eb.useSecond = version == 2 ? 1 : 0;
        EXPECT_EQ(ra, ea);
        EXPECT_EQ(rb, eb);
        // Ids are not in the file; they are given by position, from 1,000,000 on.
        EXPECT_EQ(bank.GetAt(0)->GetId(), 1'000'000u);
        EXPECT_EQ(bank.GetAt(1)->GetId(), 1'000'001u);
        const sSymbolRecord rec = bank.GetAt(0)->GetRecord();
        EXPECT_EQ(rec.decimals, 2u);
        EXPECT_STREQ(rec.code, "EURJPY.S");
        EXPECT_EQ(bank.FindByName(QStringLiteral("DAX.S")), bank.GetAt(1));
        EXPECT_EQ(bank.FindById(1'000'000), bank.GetAt(0));
    }
}

TEST_F(SyntFile, ADamagedOrForeignFileIsToldReadUpToTheDamageAndKeptUntilTheUserSaves)
{
    const QByteArray one = FileRecord(Fields("A", "B", kSyntPlus), 2);
    struct Case {
        const char* what;
        QByteArray bytes;
        sSyntFileContents::Status status;
        int kept;
    };
    // kept counts the whole records before the damage. In a version-1 file, 748 of the 756 bytes
    // of a version-2 record are read as one record and 8 are left over. With an unknown version no
    // record is read at all.
    const Case cases[] = {
        {"no whole version", QByteArray("\x02\x00", 2), sSyntFileContents::Status::Damaged, 0},
        {"a record cut short", Le(uint32_t(2)) + one + one.left(100), sSyntFileContents::Status::Damaged, 1},
        {"a version-2 record in a version-1 file leaves a tail", Le(uint32_t(1)) + one, sSyntFileContents::Status::Damaged, 1},
        {"an unknown version", Le(uint32_t(3)) + one, sSyntFileContents::Status::Foreign, 0},
        {"a version and nothing more", Le(uint32_t(2)), sSyntFileContents::Status::Read, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A .bad file left by the case before would otherwise distort the check at the end.
        QFile::remove(path + QStringLiteral(".bad"));
        WriteBytes(path, c.bytes);
        const sSyntFileContents read = ReadSyntSymbolsFile(path);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(int(read.symbols.size()), c.kept);
        EXPECT_EQ(read.error.isEmpty(), c.status == sSyntFileContents::Status::Read) << read.error.toStdString();

        {
            CSyntSymbolsBank bank(folder);
            // Load answers true for a damaged or foreign file as well; a missing one gives false,
            // as the end of the test shows.
            ASSERT_TRUE(bank.Load());
            EXPECT_EQ(bank.GetCount(), c.kept);
        }
        EXPECT_EQ(ReadFile(path), c.bytes) << "not rewritten by a load";
        CSyntSymbolsBank bank(folder);
        bank.Load();
        ASSERT_TRUE(bank.Save());
        // The save writes version 2 with just the kept records: 4 + 756 = 760 bytes for one, 4 for
        // none. What was dropped survives only in the .bad copy.
        EXPECT_EQ(ReadFile(path).size(), 4 + 756 * c.kept);
        if (c.status == sSyntFileContents::Status::Read)
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bad")));
        else
            EXPECT_EQ(ReadFile(path + QStringLiteral(".bad")), c.bytes) << "the damaged bytes are kept";
    }
    QFile::remove(path);
    EXPECT_EQ(ReadSyntSymbolsFile(path).status, sSyntFileContents::Status::Missing);
    CSyntSymbolsBank bank(folder);
    EXPECT_FALSE(bank.Load());
}

TEST_F(SyntFile, ASaveThatCannotBeWrittenFailsAndSaysWhy)
{
    // A file cannot be written over a folder, so the save fails without any need to change
    // permissions.
    QDir().mkpath(path);  // a folder where the file belongs
    CSyntSymbolsBank bank(folder);
    bank.Add(std::make_unique<CSyntSymbol>());
    QString why;
    EXPECT_FALSE(bank.Save(&why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(SyntFile, NewSymbolsGetAnIdOfTheirOwnAtOnceAndADeletedOneStaysOutOfReach)
{
    WriteBytes(path, Le(uint32_t(2)) + FileRecord(Fields("A", "B", kSyntPlus), 2) + FileRecord(Fields("A", "C", kSyntPlus), 2));
    CSyntSymbolsBank bank(folder);
    ASSERT_TRUE(bank.Load());
    // Add itself gives the id, the next after 1,000,000 and 1,000,001 of the two loaded symbols.
    // The later renaming leaves it as it is.
    CSyntSymbol* added = bank.Add(std::make_unique<CSyntSymbol>());
    EXPECT_EQ(added->GetId(), 1'000'002u);
    sSyntFields named = added->Fields();
    named.name = QStringLiteral("NEW");
    added->SetFields(named);
    EXPECT_EQ(bank.FindById(1'000'002), added);
    // Remove takes the symbol out of the lookups but does not destroy it, so the pointer can still
    // be read below.
    bank.Remove(added);
    EXPECT_EQ(bank.GetCount(), 2);
    EXPECT_EQ(bank.FindById(1'000'002), nullptr);
    EXPECT_EQ(bank.FindByName(QStringLiteral("NEW")), nullptr);
    EXPECT_EQ(added->GetName(), QStringLiteral("NEW")) << "whoever still holds it reads a live object";
    // 1,000,002 is no longer in use but is passed over, so an old id cannot lead to a different
    // symbol.
    EXPECT_EQ(bank.Add(std::make_unique<CSyntSymbol>())->GetId(), 1'000'003u) << "ids are never given twice";
    EXPECT_EQ(bank.FindById(0), nullptr);
}
