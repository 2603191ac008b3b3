// The main series in the footprint style over a real footprint history built from recorded
// ticks: lines, records' totals and the cumulative delta per trading day, extent and hit test.

#include <gtest/gtest.h>

#include "chart/model/chartstyles.h"
#include "chart/model/footprint.h"
#include "core/profiles/dhistory.h"
#include "seriesfixtures.h"

using namespace kh;
using namespace kh::test;

namespace {

struct Tick {
    FILETIME time;
    float price;
    int32_t volume;
    int32_t side;
};

struct FootprintSeriesFixture : ::testing::Test {
    SeriesHost host;
    std::unique_ptr<CHistory> bars;
    sSymbolTicks recorder{QStringLiteral("TEST")};
    CDHistory footprint{QStringLiteral("TEST"), 60, 0.5f, 0};
    CBaseData series{host};

    // The symbol's session runs from 22:00 to 21:00 UTC: a tick after 22:00 belongs to the next
    // trading day.
    void Attach(const std::vector<Tick>& ticks)
    {
        bars = MakeHistory({Close(Utc(0, 10, 0), 100)}, SymbolRecord(1, 2, 22, 21), 60);
        series.SetDataSource(bars.get());
        series.SetSymbolAndPeriod(QStringLiteral("TEST"), 60);
        series.SetChartStyle(kStyleFootprint);
        sFootprintSettings fs;
        fs.tickSize = 0.5;
        series.SetFootprintSettings(fs);
        footprint.SetRecorder(&recorder);
        for (const Tick& t : ticks) {
            recorder.AddTick(t.price, t.volume, t.side, t.time);
            footprint.Build();
        }
        series.SetTickProfile(&footprint);
        series.Calculate();
    }
};

} // namespace

TEST_F(FootprintSeriesFixture, BarsVolumesAndCumulativeDeltaRestartingEachTradingDay)
{
    Attach({
        {Utc(0, 10, 5), 100.2f, 5, 1},   // day 0, bar 0
        {Utc(0, 10, 30), 100.7f, 2, 0},
        {Utc(0, 11, 0), 101.1f, 4, 1},   // day 0, bar 1
        {Utc(0, 22, 10), 99.9f, 3, 0},   // after the session start: day 1, bar 2
        {Utc(0, 22, 40), 100.1f, 1, 1},
        {Utc(1, 9, 0), 100.6f, 6, 1},    // day 1, bar 3
    });
    const int n = 4;
    ASSERT_EQ(footprint.GetBarCount(), n);
    EXPECT_EQ(series.LoadFootprintBars(), n);
    ASSERT_EQ(series.GetBarCount(), n);
    EXPECT_TRUE(series.IsDataLoaded());

    struct Want {
        float volume, up, down, open, close;
        int32_t cumulative;
    };
    const Want want[n] = {
        {7, 5, 2, 100.2f, 100.7f, 3},
        {4, 4, 0, 101.1f, 101.1f, 7},
        {4, 1, 3, 99.9f, 100.1f, -2},  // restarts
        {6, 6, 0, 100.6f, 100.6f, 4},
    };
    std::lock_guard g(series.BufferLock());
    std::lock_guard lock(footprint.Lock());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(series.GetSeries(kLineVolume)[i], want[i].volume);
        EXPECT_EQ(series.GetSeries(kLineVolumeUp)[i], want[i].up);
        EXPECT_EQ(series.GetSeries(kLineVolumeDown)[i], want[i].down);
        EXPECT_FLOAT_EQ(series.GetSeries(kLineOpen)[i], want[i].open);
        EXPECT_FLOAT_EQ(series.GetSeries(kLineClose)[i], want[i].close);
        EXPECT_EQ(series.GetTimes()[size_t(i)], footprint.GetBarAt(i)->time);
        EXPECT_EQ(footprint::CumulativeDelta(*footprint.GetBarAt(i)), want[i].cumulative);
        EXPECT_EQ(footprint.GetBarAt(i)->volume, want[i].volume);
        EXPECT_EQ(footprint.GetBarAt(i)->delta, want[i].up - want[i].down);
    }
    // Every one of the sixteen lines holds a value for the last bar.
    for (int line = 0; line < kSeriesLines; ++line)
        ASSERT_NE(series.GetSeries(line), nullptr) << line;
    EXPECT_EQ(series.GetSeries(kSeriesLines - 1)[n - 1], 0.f);
}

TEST_F(FootprintSeriesFixture, WithoutAHistoryNothingIsBuiltAndTheExtentStaysAsItWas)
{
    series.SetChartStyle(kStyleFootprint);
    EXPECT_EQ(series.LoadFootprintBars(), 0);
    EXPECT_FALSE(series.IsDataLoaded());
    float lo = 5, hi = 6;
    int digits = 0;
    series.GetMinMax(0, ~FILETIME(0) >> 1, lo, hi, digits);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 6);
}

TEST_F(FootprintSeriesFixture, ExtentCoversTheLevelsOfTheBars)
{
    Attach({{Utc(0, 10, 5), 100.2f, 5, 1}, {Utc(0, 10, 30), 101.7f, 2, 0}, {Utc(0, 11, 0), 99.1f, 4, 1}});
    float lo = 1e6f, hi = -1e6f;
    int digits = 0;
    series.GetMinMax(0, ~FILETIME(0) >> 1, lo, hi, digits);
    // Levels 198 (99.0-99.5) to 203 (101.5-102.0).
    EXPECT_FLOAT_EQ(lo, 99.0f);
    EXPECT_FLOAT_EQ(hi, 102.0f);
}

// A footprint series starts from the symbol's price step when its default tick size is larger
// than every price the symbol has (a currency pair near 1.05 with the default 10 shows one cell
// per bar); a tick size the user chose, or one that fits the prices, stays.
TEST(FootprintTickSize, ANewFootprintAboveEveryPriceStartsFromTheSymbolsStep)
{
    const struct {
        const char* name;
        float price;
        uint32_t decimals;
        bool userSettings;
        double tick;
    } cases[] = {
        {"currency pair", 1.05f, 5, false, 0.00001},
        {"index", 150.25f, 2, false, 10.0},
        {"tick size the user chose", 1.05f, 5, true, 10.0},
    };
    for (const auto& c : cases) {
        SeriesHost host;
        CBaseData series{host};
        if (c.userSettings)
            series.SetFootprintSettings(series.FootprintSettings());
        const auto bars = MakeHistory({Bar(Minute(0), c.price, c.price * 1.01f, c.price * 0.99f, c.price)},
                                      SymbolRecord(1, c.decimals), 60);
        series.SetSymbolAndPeriod(QStringLiteral("TEST"), 60);
        // As the registries attach a footprint.
        series.SetChartStyle(kStyleFootprint);
        series.SetDataSource(bars.get());
        series.ReattachTickProfile();
        EXPECT_DOUBLE_EQ(series.FootprintSettings().tickSize, c.tick) << c.name;
    }

    // No price known yet: the default stays until an attach that has one; a candle chart keeps it
    // for the day it turns footprint.
    SeriesHost host;
    CBaseData series{host};
    series.SetSymbolAndPeriod(QStringLiteral("TEST"), 60);
    const auto bars = MakeHistory({Close(Minute(0), 1.05f)}, SymbolRecord(1, 4), 60);
    series.SetDataSource(bars.get());
    series.ReattachTickProfile();
    EXPECT_DOUBLE_EQ(series.FootprintSettings().tickSize, 10.0) << "not a footprint";
    series.SetChartStyle(kStyleFootprint);
    series.SetDataSource(nullptr);
    series.ReattachTickProfile();
    EXPECT_DOUBLE_EQ(series.FootprintSettings().tickSize, 10.0) << "no price yet";
    series.SetDataSource(bars.get());
    series.ReattachTickProfile();
    EXPECT_DOUBLE_EQ(series.FootprintSettings().tickSize, 0.0001);
}
