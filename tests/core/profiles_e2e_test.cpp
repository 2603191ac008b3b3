// The intraday store in the application core against the local quote server: after the login
// the day profile and the footprint bars are asked for and reach the ".DPD" and ".DHD" files as
// the server sent them, live trades extend them, and a reconnect asks again.

#include <gtest/gtest.h>

#include <QFile>

#include "core/app/appcore.h"
#include "tests/quoteserver/wire_helpers.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

const QString kSymbol = QStringLiteral("SBER");
// The float bits of this step are 3DCCCCCD, which is how it appears in the ".DPD" file name
// checked below.
constexpr float kStep = 0.1f;
constexpr int32_t kPeriod = 5;
// Monday 2024-06-03 12:00 UTC: the Moscow exchange has been open since 07:00.
const QString kTime = QStringLiteral("1717416000");

std::span<const uint8_t> Span(const std::vector<uint8_t>& v) { return {v.data(), v.size()}; }

// What the server answers requests 63 and 64 with, asked over a connection of our own.
struct ServerAnswers {
    std::vector<uint8_t> profile;
    std::vector<std::vector<uint8_t>> bars;
};

// The exchange has a fixed order: wait for prompt 4, send login 55, wait for 16, then ask. A
// failure on the way returns empty answers instead of failing here, so both tests assert that the
// profile and the bars are not empty.
ServerAnswers Ask(uint16_t port)
{
    ServerAnswers a;
    FeedClient c(port);
    auto prompt = c.Read();
    if (!prompt || prompt->type != 4 || !c.Send(55, wire::LoginPayload("raw", 0)) || !c.ReadUntil(16))
        return a;
    const std::string name = kSymbol.toStdString();
    RecordWriter r63, r64;
    r63.Bytes(wire::Field(name, 32).data(), 32).F32(kStep).U32(0);
    r64.Bytes(wire::Field(name, 32).data(), 32).U32(kPeriod).F32(kStep).U64(0).U32(0).U32(0);
    if (!c.Send(63, r63.Data()) || !c.Send(64, r64.Data()))
        return a;
    // Bars come in one or more messages and are kept in order of arrival, while a second profile
    // would replace the first. Frames of other types are dropped.
    for (auto& f : wire::UntilPing(c, 77)) {
        if (f.type == 84)
            a.profile = std::move(f.payload);
        else if (f.type == 85)
            a.bars.push_back(std::move(f.payload));
    }
    return a;
}

// A message that cannot be parsed fails the test through EXPECT and is left out of the result.
// ASSERT would not compile here, since it returns without a value.
std::vector<sDHistoryBar> AllBars(const ServerAnswers& a)
{
    std::vector<sDHistoryBar> out;
    for (const auto& m : a.bars) {
        auto bars = ParseRecorderBars(Span(m));
        EXPECT_TRUE(bars);
        if (bars)
            out.insert(out.end(), bars->begin(), bars->end());
    }
    return out;
}

struct Terminal {
    Terminal(const QString& folder, uint16_t port) : host(folder)
    {
        // The port is set before the core exists, and the data folder is taken before Start. The
        // result is kept in ok for the tests to check, because a constructor cannot use ASSERT.
        UseServer(port);
        core = std::make_unique<CAppCore>(host, kTestAppKey);
        ok = core->TakeDataFolder();
        core->Start(QuickReconnect());
        ReadyLogin(*core->DataFeed());
    }
    CDataFeed& Feed() { return *core->DataFeed(); }
    // Members are destroyed in reverse order, so core goes before the host it was built on.
    TestCoreHost host;
    std::unique_ptr<CAppCore> core;
    bool ok = false;
};

} // namespace

TEST(IntradayEndToEnd, TheServersProfileAndBarsReachTheFilesAndAreAskedAgainAfterAReconnect)
{
    TempEnv env;
    QuoteServerProcess server({QStringLiteral("--time"), kTime, QStringLiteral("--rate"), QStringLiteral("0"),
                               QStringLiteral("--seed"), QStringLiteral("5")});
    ASSERT_NE(server.Port(), 0);
    const ServerAnswers sent = Ask(server.Port());
    ASSERT_FALSE(sent.profile.empty());
    ASSERT_FALSE(sent.bars.empty());
    const auto profile = ParseDayProfileMessage(Span(sent.profile));
    ASSERT_TRUE(profile);
    const std::vector<sDHistoryBar> bars = AllBars(sent);
    ASSERT_GT(bars.size(), 10u);

    const QString folder = env.DataHome() + QStringLiteral("/Intraday/");
    Terminal t(folder, server.Port());
    ASSERT_TRUE(t.ok);
    // Opened before the login: the requests go out once it is accepted.
    CDHistory* h = t.core->GetRecorderSeries(kSymbol, kPeriod, kStep, 0);
    ASSERT_TRUE(h);
    const uint64_t barMessages = sent.bars.size();
    // Waiting for as many bar messages as Ask received keeps the comparisons below from running on
    // a half-merged series.
    ASSERT_TRUE(WaitFor([&] { return t.Feed().HandledMessages(84) >= 1 && t.Feed().HandledMessages(85) >= barMessages; }, 30000));
    EXPECT_EQ(h->DayProfile()->FileBytes(), DayProfileFileBytes(*profile));
    EXPECT_EQ(h->GetBarCount(), int(bars.size()));

    // A new connection logs in again and asks again: from the last bar on.
    t.Feed().Disconnect();
    // The counts run on across both connections. If the first answer took 3 bar messages, 4 are
    // enough here, not 6, because the second request starts at the last bar.
    ASSERT_TRUE(WaitFor([&] { return t.Feed().HandledMessages(84) >= 2 && t.Feed().HandledMessages(85) >= barMessages + 1; },
                        30000));
    t.core->Shutdown();

    const QString dpd = CDHistoryStore::DayProfilePath(folder, kSymbol, kStep);
    const QString dhd = CDHistoryStore::DHistoryPath(folder, kSymbol, kPeriod, kStep, 0);
    EXPECT_TRUE(dpd.endsWith(QStringLiteral("DayProfiles/SBER_3DCCCCCD.DPD")));
    EXPECT_EQ(ReadFile(dpd), DayProfileFileBytes(*profile));
    // The last bar has been asked for twice by now, yet the file must equal the first answer: a
    // bar sent again may not appear as a second one.
    EXPECT_EQ(ReadFile(dhd), DHistoryFileBytes(bars.back().close, bars));
}

TEST(IntradayEndToEnd, LiveTradesExtendTheServersProfileAndBars)
{
    TempEnv env;
    QuoteServerProcess server({QStringLiteral("--time"), kTime, QStringLiteral("--rate"), QStringLiteral("40"),
                               QStringLiteral("--seed"), QStringLiteral("5")});
    ASSERT_NE(server.Port(), 0);
    // The replay below starts from these answers, so it can only match if the application is sent
    // the same ones while trades are running.
    const ServerAnswers sent = Ask(server.Port());
    ASSERT_FALSE(sent.profile.empty());
    ASSERT_FALSE(sent.bars.empty());

    const QString folder = env.DataHome() + QStringLiteral("/Live/");
    Terminal t(folder, server.Port());
    ASSERT_TRUE(t.ok);
    CDHistory* h = t.core->GetRecorderSeries(kSymbol, kPeriod, kStep, 0);
    ASSERT_TRUE(h);
    const sSymbolTicks* ticks = h->Recorder();
    ASSERT_TRUE(WaitFor([&] { return t.Feed().HandledMessages(84) >= 1 && t.Feed().HandledMessages(85) >= sent.bars.size(); },
                        30000));
    // Both answers have been handled by now, so each was merged at a tick index no greater than
    // this one.
    const uint64_t atAnswers = ticks->End();
    ASSERT_TRUE(WaitFor([&] { return ticks->End() >= atAnswers + 30; }, 30000)) << "live trades";
    t.core->Shutdown();
    // The replay addresses ticks by index from 0, so the recorder must still hold its oldest ones.
    ASSERT_EQ(ticks->Begin(), 0u);
    const CSymbol* symbol = t.core->Symbols().FindByName(kSymbol);
    ASSERT_TRUE(symbol);

    // The files hold the server's profile and bars with the ticks recorded after they came:
    // there is a point k of the recorder from which on the ticks were added to them.
    const QByteArray dpd = ReadFile(CDHistoryStore::DayProfilePath(folder, kSymbol, kStep));
    std::optional<uint64_t> profileFrom;
    // The merge point cannot be observed, so each candidate is tried on a fresh model. With 40
    // ticks, k = 12 adds ticks 12 to 39, and k = 40 leaves the server's profile as it came.
    for (uint64_t k = 0; k <= ticks->End() && !profileFrom; ++k) {
        CDayProfile model(kSymbol, kStep);
        model.SetSymbol(symbol);
        ASSERT_TRUE(model.ApplyServerProfile(Span(sent.profile)));
        for (uint64_t i = k; i < ticks->End(); ++i) {
            const sTickPoint* p = ticks->GetAt(i);
            model.AddTick(float(p->price), p->volume, p->side, p->time);
        }
        if (model.FileBytes() == dpd)
            profileFrom = k;
    }
    ASSERT_TRUE(profileFrom) << "the day profile is not the server's with the live ticks";
    // The search stops at the lowest match, so later ticks that leave the bytes unchanged cannot
    // push the result past atAnswers.
    EXPECT_LE(*profileFrom, atAnswers);

    const QByteArray dhd = ReadFile(CDHistoryStore::DHistoryPath(folder, kSymbol, kPeriod, kStep, 0));
    std::optional<uint64_t> barsFrom;
    for (uint64_t k = 0; k <= ticks->End() && !barsFrom; ++k) {
        sSymbolTicks recorder(kSymbol);
        CDHistory model(kSymbol, kPeriod, kStep, 0);
        model.SetRecorder(&recorder);
        // Unlike in the profile search, the ticks before k count too: they are in the recorder and
        // build bars that the server's bars are then merged into. Build follows each tick instead
        // of running once at the end, so the bars grow step by step.
        auto add = [&](uint64_t from, uint64_t to) {
            for (uint64_t i = from; i < to; ++i) {
                const sTickPoint* p = ticks->GetAt(i);
                recorder.AddTick(float(p->price), p->volume, p->side, p->time);
                model.Build();
            }
        };
        add(0, k);
        for (const auto& m : sent.bars)
            ASSERT_TRUE(model.MergeServerBars(Span(m)));
        add(k, ticks->End());
        if (model.FileBytes() == dhd)
            barsFrom = k;
    }
    ASSERT_TRUE(barsFrom) << "the footprint bars are not the server's with the live ticks";
    EXPECT_LE(*barsFrom, atAnswers);
    // The live ticks changed both.
    EXPECT_NE(dpd, DayProfileFileBytes(*ParseDayProfileMessage(Span(sent.profile))));
    const std::vector<sDHistoryBar> bars = AllBars(sent);
    EXPECT_NE(dhd, DHistoryFileBytes(bars.back().close, bars));
}
