// The intraday store: opening items, the requests it sends, ticks by symbol id, the server's
// messages by their parameters, its files and what it does with damaged ones.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

#include "core/profiles/dhistorystore.h"
#include "tests/core/intraday_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr FILETIME kStoreMinute = 60 * kFileTimePerSecond;
const FILETIME kStoreTen = UtcTime(2024, 6, 3, 10, 0);

struct Store {
    explicit Store(const QString& folder) : store(folder, host, requests) {}
    // Gives the symbol its record, as message 5 does.
    void Inform(const QString& name, uint32_t id)
    {
        // The full name is needed because this member hides the free function of the same name.
        // The symbol gets its record first; the second call then passes the id to the items
        // already open.
        kh::test::Inform(*host.FindOrCreateSymbol(name), id);
        store.SetSymbolId(name, id);
    }
    // The host and the requests stand before the store because it is constructed with them.
    // Members are destroyed in reverse order, so both are still there while the store writes its
    // files on its way out.
    IntradayHost host;
    IntradayRequests requests;
    CDHistoryStore store;
};

struct StoreTest : testing::Test {
    // Must stand before the folder, whose initializer asks it for the root. The folder ends in a
    // slash because the tests append file names to it directly.
    TempEnv env;
    QString folder = env.Root() + QStringLiteral("/Store/");
};

} // namespace

TEST_F(StoreTest, OpeningTheSameItemsSharesThemAndAsksOnce)
{
    Store s(folder);
    CDHistory* h = s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0), h);
    // Steps that differ by as little as 0.25 and 0.25004 name the same item; a plain comparison of
    // floats would open a second history and ask the server twice.
    EXPECT_EQ(s.store.Open(QStringLiteral("ES"), 5, 0.25004f, 0), h);
    // Request 63 asks for a day profile by symbol and step. Request 64 asks for bars by symbol,
    // period, step, time of the last bar held and filter; the time is 0 here because the history
    // is still empty.
    EXPECT_EQ(s.requests.sent, (std::vector<std::string>{"63 ES 0.25", "64 ES 5 0.25 0 0"}));
    EXPECT_NE(h->Recorder(), nullptr);
    EXPECT_EQ(h->DayProfile(), s.store.FindDayProfile(QStringLiteral("ES"), 0.25f));
    EXPECT_NE(s.host.symbols.FindByName(QStringLiteral("ES")), nullptr) << "the symbol is made for its id";

    // Another period shares the recorder and the profile; another step has a profile of its own.
    CDHistory* h15 = s.store.Open(QStringLiteral("ES"), 15, 0.25f, 0);
    CDHistory* half = s.store.Open(QStringLiteral("ES"), 5, 0.5f, 0);
    ASSERT_TRUE(h15 && half);
    EXPECT_EQ(h15->Recorder(), h->Recorder());
    EXPECT_EQ(h15->DayProfile(), h->DayProfile());
    EXPECT_NE(half->DayProfile(), h->DayProfile());
    // The period of 15 adds only a request 64, as its profile is already open. The step of 0.5
    // needs a new profile, so a 63 goes out before its 64.
    EXPECT_EQ(s.requests.sent, (std::vector<std::string>{"63 ES 0.25", "64 ES 5 0.25 0 0", "64 ES 15 0.25 0 0",
                                                         "63 ES 0.5", "64 ES 5 0.5 0 0"}));
    // One recorder serves the symbol, a profile belongs to symbol and step, and a history to
    // symbol, period, step and filter.
    EXPECT_EQ(s.store.RecorderCount(), 1);
    EXPECT_EQ(s.store.DayProfileCount(), 2);
    EXPECT_EQ(s.store.HistoryCount(), 3);
}

TEST_F(StoreTest, WhatCannotBeOpened)
{
    struct Case {
        const char* what;
        QString name;
        int32_t period;
        float step;
    };
    // NaN makes every ordered comparison false, so a check for a step of 0 or less would let it
    // pass. A period of 0 is not among the cases because it opens as 1.
    const Case cases[] = {
        {"a step of 0", QStringLiteral("ES"), 5, 0.0f},
        {"a negative step", QStringLiteral("ES"), 5, -0.25f},
        {"no step", QStringLiteral("ES"), 5, std::nanf("")},
        {"an endless step", QStringLiteral("ES"), 5, std::numeric_limits<float>::infinity()},
        {"a negative period", QStringLiteral("ES"), -1, 0.25f},
        {"no name", QString(), 5, 0.25f},
        {"a name too long for a symbol", QString(32, u'E'), 5, 0.25f},
    };
    Store s(folder);
    for (const Case& c : cases)
        EXPECT_EQ(s.store.Open(c.name, c.period, c.step, 0), nullptr) << c.what;
    // A refused item leaves nothing behind: no request goes out, and no recorder or profile is
    // made for a history that does not come.
    EXPECT_TRUE(s.requests.sent.empty());
    EXPECT_EQ(s.store.RecorderCount() + s.store.DayProfileCount() + s.store.HistoryCount(), 0);
}

TEST_F(StoreTest, FilesAreNamedFromTheCheckedNameAndTheStepsBits)
{
    struct Case {
        QString name;
        int32_t period;
        float step;
        int32_t filter;
        const char* history;
        const char* profile;
    };
    // The step goes in as the hex bits of the float, 1.0f being 3F800000, which keeps a decimal
    // point out of the name. A period of 0 is named 1, like the history it makes. A slash becomes
    // %2F and a name of dots alone becomes %2E%2E, so no symbol name can lead out of the folder.
    const Case cases[] = {
        {QStringLiteral("ES"), 5, 0.25f, 0, "DHistories/ES_5_3E800000_0.DHD", "DayProfiles/ES_3E800000.DPD"},
        {QStringLiteral("ES"), 0, 0.25f, 0, "DHistories/ES_1_3E800000_0.DHD", "DayProfiles/ES_3E800000.DPD"},
        {QStringLiteral("6EM5"), 15, 0.00005f, 10, "DHistories/6EM5_15_3851B717_10.DHD", "DayProfiles/6EM5_3851B717.DPD"},
        {QStringLiteral("../x"), 5, 1.0f, 0, "DHistories/..%2Fx_5_3F800000_0.DHD", "DayProfiles/..%2Fx_3F800000.DPD"},
        {QStringLiteral(".."), 5, 1.0f, 0, "DHistories/%2E%2E_5_3F800000_0.DHD", "DayProfiles/%2E%2E_3F800000.DPD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        {
            Store s(folder);
            CDHistory* h = s.store.Open(c.name, c.period, c.step, c.filter);
            ASSERT_TRUE(h);
            EXPECT_EQ(h->FilePath(), folder + QString::fromLatin1(c.history));
            EXPECT_EQ(h->DayProfile()->FilePath(), folder + QString::fromLatin1(c.profile));
        }  // the store writes its files when it goes
        EXPECT_TRUE(QFile::exists(folder + QString::fromLatin1(c.history)));
        EXPECT_TRUE(QFile::exists(folder + QString::fromLatin1(c.profile)));
    }
    // Nothing was written outside the two folders.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Sorting goes by character code, where the capital H comes before the small a, hence the
    // order expected below.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("DHistories"), QStringLiteral("DayProfiles")}));
}

TEST_F(StoreTest, TicksReachItemsOnlyThroughAKnownId)
{
    Store s(folder);
    CDHistory* h = s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0);
    sSymbolTicks* r = h->Recorder();
    CDayProfile* p = h->DayProfile();
    s.store.OnTrade(0, 100, 3, 1, kStoreTen);
    s.store.OnTrade(7, 100, 3, 1, kStoreTen);
    EXPECT_EQ(r->End(), 0u) << "before the symbol record nothing has the id";

    s.Inform(QStringLiteral("ES"), 7);
    // One id reaches all three items made for the symbol, though each of them was opened before
    // the id was known.
    EXPECT_EQ(r->id, 7u);
    EXPECT_EQ(p->SymbolId(), 7u);
    EXPECT_EQ(h->SymbolId(), 7u);
    s.store.OnTrade(7, 100, 3, 0, kStoreTen);
    s.store.OnTrade(8, 100, 3, 1, kStoreTen);
    s.store.OnTrade(0, 100, 3, 1, kStoreTen);
    // Of the three trades only the one with id 7 arrives. Id 8 belongs to no symbol, and id 0
    // stays without effect even now that the symbol is known.
    EXPECT_EQ(r->End(), 1u);
    EXPECT_EQ(p->TotalVolume(), 3.0f);
    EXPECT_EQ(p->Levels()[0], (sPriceLevelVolume{0, 3}));
    // OnTrade also builds the histories; no separate Build is called here.
    EXPECT_EQ(h->GetBarCount(), 1);

    // A history opened now takes its id from the symbol list.
    CDHistory* later = s.store.Open(QStringLiteral("ES"), 1, 0.25f, 0);
    EXPECT_EQ(later->SymbolId(), 7u);
}

TEST_F(StoreTest, AQuotesSideIsWhetherItsMidRose)
{
    Store s(folder);
    CDHistory* h = s.store.Open(QStringLiteral("EURUSD"), 1, 0.0001f, 0);
    s.Inform(QStringLiteral("EURUSD"), 3);
    struct Case {
        float bid, ask;
        int32_t side;
    };
    // The first mid is above the recorder's starting price of 0.
    const Case cases[] = {{1.2f, 1.2f, 1}, {1.2f, 1.2f, 0}, {1.2001f, 1.2001f, 1}, {1.1999f, 1.2001f, 0}, {1.19f, 1.19f, 0}};
    for (const Case& c : cases)
        s.store.OnQuote(3, c.bid, c.ask, 1, kStoreTen);
    sSymbolTicks* r = h->Recorder();
    ASSERT_EQ(r->End(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(r->GetAt(i)->side, cases[i].side) << i;
        EXPECT_EQ(r->GetAt(i)->volume, 1);
        // The mid is worked out in float and only then widened; computing it in double here would
        // give slightly different numbers and fail the exact comparison.
        EXPECT_EQ(r->GetAt(i)->price, double((cases[i].bid + cases[i].ask) * 0.5f));
    }
    EXPECT_EQ(r->LastPrice(), 1.19f);
    // The profile counts the same sides.
    int64_t up = 0, down = 0;
    for (const auto& l : h->DayProfile()->Levels()) {
        up += l.up;
        down += l.down;
    }
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 3);
}

TEST_F(StoreTest, ServerMessagesGoToTheItemOfTheirParameters)
{
    Store s(folder);
    CDHistory* h = s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0);
    CDHistory* filtered = s.store.Open(QStringLiteral("ES"), 5, 0.25f, -1);
    sDayProfileData profile;
    // One level, 400, with 4 and 5, so the total is 9 and the ranking holds just index 0.
    profile.lowest = profile.highest = 400;
    profile.levels = {{4, 5}};
    profile.ranking = {0};
    profile.totalVolume = 9;
    profile.time = kStoreTen;
    const auto m84 = DayProfileMessage("ES", 0.25004f, profile);
    // The parameters passed in choose the item, not the contents of the message: the same bytes
    // find nothing under another step or symbol.
    EXPECT_FALSE(s.store.OnDayProfile(QStringLiteral("ES"), 0.5f, m84));
    EXPECT_FALSE(s.store.OnDayProfile(QStringLiteral("NQ"), 0.25f, m84));
    EXPECT_TRUE(h->DayProfile()->IsReset());
    EXPECT_TRUE(s.store.OnDayProfile(QStringLiteral("ES"), 0.25004f, m84));
    EXPECT_EQ(h->DayProfile()->TotalVolume(), 9.0f);

    const std::vector<sDHistoryBar> bars = {Bar(kStoreTen, 400, {{1, 2}}, 100)};
    const auto m85 = RecorderMessage("ES", 5, 0.25f, 0, bars);
    EXPECT_FALSE(s.store.OnRecorderData(QStringLiteral("ES"), 15, 0.25f, 0, m85));
    EXPECT_FALSE(s.store.OnRecorderData(QStringLiteral("ES"), 5, 0.5f, 0, m85));
    EXPECT_EQ(h->GetBarCount(), 0);
    EXPECT_TRUE(s.store.OnRecorderData(QStringLiteral("ES"), 5, 0.25f, 0, m85));
    EXPECT_EQ(h->GetBarCount(), 1);
    EXPECT_EQ(filtered->GetBarCount(), 0);
    // The filter went out as a 32-bit word and comes back as one.
    EXPECT_TRUE(s.store.OnRecorderData(QStringLiteral("ES"), 5, 0.25f, 0xFFFFFFFF, m85));
    EXPECT_EQ(filtered->GetBarCount(), 1);
    // A message that does not hold together changes nothing.
    auto cut = m85;
    cut.pop_back();
    EXPECT_FALSE(s.store.OnRecorderData(QStringLiteral("ES"), 5, 0.25f, 0, cut));
    EXPECT_EQ(h->GetBarCount(), 1);
}

TEST_F(StoreTest, AfterALoginEveryRequestGoesAgainWithTheLastBarTime)
{
    Store s(folder);
    s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0);
    s.store.Open(QStringLiteral("NQ"), 1, 0.5f, 3);
    s.store.OnRecorderData(QStringLiteral("ES"), 5, 0.25f, 0,
                           RecorderMessage("ES", 5, 0.25f, 0, {Bar(kStoreTen, 400, {{1, 2}}, 100), Bar(kStoreTen + 5 * kStoreMinute, 400, {{1, 2}}, 100)}));
    // Drops the requests sent on opening, so that the list below shows only what goes out again.
    s.requests.sent.clear();
    s.store.ResendRequests();
    // Profiles are asked for first, then histories. ES asks from 10:05, the later of its two bars,
    // and NQ, which has none, from 0.
    EXPECT_EQ(s.requests.sent, (std::vector<std::string>{"63 ES 0.25", "63 NQ 0.5",
                                                         "64 ES 5 0.25 " + std::to_string(kStoreTen + 5 * kStoreMinute) + " 0",
                                                         "64 NQ 1 0.5 0 3"}));
}

TEST_F(StoreTest, SavedItemsComeBackAndDamagedFilesAreSetAside)
{
    QByteArray history, profile;
    {
        Store s(folder);
        CDHistory* h = s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0);
        s.Inform(QStringLiteral("ES"), 7);
        s.store.OnTrade(7, 100, 3, 1, kStoreTen);
        // One minute later is still the same five-minute bar, so the last bar's time stays 10:00,
        // and the reopened store asks from there.
        s.store.OnTrade(7, 100.25f, 2, 0, kStoreTen + kStoreMinute);
        s.store.SaveAll();
        history = h->FileBytes();
        profile = h->DayProfile()->FileBytes();
    }
    {
        Store s(folder);
        CDHistory* h = s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0);
        EXPECT_EQ(h->FileBytes(), history);
        EXPECT_EQ(h->DayProfile()->FileBytes(), profile);
        EXPECT_FALSE(h->DayProfile()->IsReset());
        EXPECT_EQ(s.requests.sent.back(), "64 ES 5 0.25 " + std::to_string(kStoreTen) + " 0") << "since the last bar";
        // Whole files are loaded without any report, so a report stands for a real problem.
        EXPECT_TRUE(s.host.reports.empty());
    }

    // Damaged files: told, kept beside as ".bad", the items start empty and are written anew.
    const QString dhd = folder + QStringLiteral("DHistories/ES_5_3E800000_0.DHD");
    const QString dpd = folder + QStringLiteral("DayProfiles/ES_3E800000.DPD");
    for (const QString& path : {dhd, dpd}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(30, '\xFF'));
    }
    {
        Store s(folder);
        CDHistory* h = s.store.Open(QStringLiteral("ES"), 5, 0.25f, 0);
        ASSERT_EQ(s.host.reports.size(), 2u);
        // The profile is reported before the history because Open loads it first.
        EXPECT_TRUE(s.host.reports[0].contains(dpd)) << s.host.reports[0].toStdString();
        EXPECT_TRUE(s.host.reports[1].contains(dhd)) << s.host.reports[1].toStdString();
        EXPECT_EQ(h->GetBarCount(), 0);
        EXPECT_TRUE(h->IsReset());
        EXPECT_TRUE(h->DayProfile()->IsReset());
        EXPECT_EQ(ReadFile(dhd + QStringLiteral(".bad")), QByteArray(30, '\xFF'));
        EXPECT_EQ(ReadFile(dpd + QStringLiteral(".bad")), QByteArray(30, '\xFF'));
    }
    // Read after the store's scope has ended, since it writes when it is destroyed. With no bars
    // the file is its 12-byte header alone, which shows that the damaged 30 bytes were replaced.
    EXPECT_EQ(ReadFile(dhd).size(), 12) << "an empty history written anew";
}
