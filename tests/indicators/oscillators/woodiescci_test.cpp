// Woodie's CCI: blocks and levels, both CCIs (growing window) against independently computed
// values, the trend rules, texts, records, pixels of lines, histogram and strip, degenerate data.

#include "indicators/oscillators/woodiescci.h"

#include <algorithm>
#include <cstring>

#include "oscfixture.h"

namespace kh::test {
namespace {

struct WoodiesCCITest : ::testing::Test, OscFixture {};

TEST_F(WoodiesCCITest, NewObjectHasItsIdentityBlocksAndLevels)
{
    CSuperWoodiesCCI w(host);
    EXPECT_EQ(w.GetTypeId(), 67u);
    EXPECT_EQ(w.GetKindName(), QStringLiteral("Woodie's CCI"));
    EXPECT_EQ(w.GetLabel(), QStringLiteral("14, 6"));
    EXPECT_EQ(w.GetPreferredSourceLine(), 6);
    EXPECT_EQ(w.GetLineName(1), QStringLiteral("TCCI Value"));
    ASSERT_EQ(w.GetLinkedObjectCount(), 4);
    EXPECT_EQ(static_cast<CLevel*>(w.GetLinkedObject(3).get())->value, -200.0);
    EXPECT_EQ(Bytes(w.ParamBytes()).toHex(), Le({6, 14, 6, 25, 0}).toHex());
    EXPECT_EQ(Bytes(w.AppearanceBytes()).toHex(),
              Le({1, 0xF0F0F0, 0, 1.0f, 0xDC0000, 1, 0xF0F0F0, 0, 1.0f, 0x00EAEA, 0x0000DC, 0x00DC00, 0x5A5A5A}).toHex());
}

// Values: a one-off Python script, the textbook CCI (TA_CCI: mean deviation about the window's own mean,
// 0.015) over a window that grows at the start; f32.
TEST_F(WoodiesCCITest, BothLinesAreCCIsOverGrowingWindows)
{
    OhlcBars();
    CSuperWoodiesCCI w(host);
    Calc(w, sWoodiesCCIParam{CTestBars::kClose, 4, 2, 3, 0});
    ExpectSeries(w, 0, {0, 66.6667f, 36.3636f, 115.152f, 125, 31.1111f, -78.7878f, 22.2222f, 127.273f, 57.1429f, 111.111f, 115.152f});
    ExpectSeries(w, 1, {0, 66.6667f, -66.6667f, 66.6667f, 66.6667f, -66.6665f, -66.6667f, 66.6667f, 66.6667f, -66.6667f, 66.6668f, 66.6667f});
    // Periods of 0 take the bar alone: 0 everywhere.
    CSuperWoodiesCCI zero(host);
    Calc(zero, sWoodiesCCIParam{CTestBars::kClose, 0, 0, 3, 0});
    ExpectSeries(zero, 0, std::vector<float>(12, 0.0f));
}

// Six readings of one sign start a trend; three contrary readings since it began end it,
// consecutive or not; a reading of exactly 0 neither counts nor breaks a run (by hand).
TEST_F(WoodiesCCITest, TrendRules)
{
    struct Case {
        const char* what;
        std::vector<float> cci;
        std::vector<float> trend;
    };
    const Case cases[] = {
        {"up trend ended by three scattered contrary readings",
         {0, 1, 1, 1, 1, 1, 1, 1, -1, 1, -1, -1},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"a zero inside the run", {0, 1, 1, 1, 1, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"a negative breaks the run", {0, 1, 1, 1, 1, 1, -1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"three consecutive contrary readings, three more start the down trend",
         {0, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> trend(c.cci.size(), 9.0f);
        CalcWoodiesTrend(c.cci, trend);
        EXPECT_EQ(trend, c.trend);
    }
}

TEST_F(WoodiesCCITest, TextsAndRecords)
{
    OhlcBars();
    CSuperWoodiesCCI w(host);
    Calc(w, sWoodiesCCIParam{CTestBars::kClose, 4, 2, 3, 0});
    EXPECT_EQ(w.GetValueText(0, 3, 1), QString());
    auto view = Show(w, -200, 200);
    EXPECT_EQ(w.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\n4, 2\n\nCCI: 66.67\nTCCI: 66.67"));
    ExpectClassRecord<CSuperWoodiesCCI>({Le({6, 100001, 6, 25, 0}), Le({6, 14, 6, 200000, 0})});
    ExpectPageRecordsRoundTrip(w, QStringLiteral("4, 2"));
}

TEST_F(WoodiesCCITest, PaintsHistogramLinesAndStrip)
{
    // Rising closes: the CCI stays positive and an up trend starts on bar 6.
    std::vector<float> closes;
    for (int i = 0; i < 10; ++i)
        closes.push_back(float(i * i));
    Bars(closes);
    CSuperWoodiesCCI w(host);
    Calc(w, sWoodiesCCIParam{CTestBars::kClose, 4, 2, 3, 0});
    ASSERT_EQ(w.Trend()[6], 1.0f);
    ASSERT_EQ(w.Trend()[5], 0.0f);
    auto view = Show(w, -300, 300);
    const QImage img = Painted(w, *view);
    auto x = [&](int bar) { return int(std::floor(view->TimeToX(Minute(bar), 1) + 0.5f)); };
    auto midY = [&](int bar) { return (view->PriceToY(w.GetSeries(0)[bar]) + view->PriceToY(0)) / 2; };
    EXPECT_EQ(PixelAt(img, x(6) - 1, midY(6)), 0x00EAEAu);  // the bar the trend starts on
    EXPECT_EQ(PixelAt(img, x(7) - 1, midY(7)), 0x00DC00u);  // inside the up trend
    EXPECT_EQ(PixelAt(img, x(3) - 1, midY(3)), 0x5A5A5Au);  // no trend yet
    // The strip on the zero line: i * i lies 1/3 above its 3-bar least-squares end point.
    EXPECT_EQ(PixelAt(img, x(8) + 5, view->PriceToY(0)), 0x00DC00u);
    // The TCCI of two rising values is 66.67 on every bar from 1: a flat line between the bars.
    EXPECT_EQ(PixelAt(img, (x(8) + x(9)) / 2, view->PriceToY(w.GetSeries(1)[8])), 0x00EAEAu);
}

TEST_F(WoodiesCCITest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CSuperWoodiesCCI>(); }

// The one-bar form the windows side by side replaced.
std::vector<float> OneBarWoodiesCCI(const std::vector<float>& x, int period)
{
    const size_t len = size_t(std::max(period, 1));
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const size_t terms = std::min(len, i + 1);
        float sum = 0.0f;
        for (size_t j = 0; j < terms; ++j)
            sum += x[i - j];
        const float average = sum / float(terms);
        float dev = 0.0f;
        for (size_t j = 0; j < terms; ++j)
            dev += std::fabs(x[i - j] - average);
        dev /= float(terms);
        out[i] = dev == 0.0f ? 0.0f : (x[i] - average) / (0.015f * dev);
    }
    return out;
}

// Bit for bit the one-bar values over a walk with flat stretches and a missing bar, into an
// output longer and one shorter than the input.
TEST(WoodiesCCIForms, WindowsSideBySideGiveTheOneBarValues)
{
    const std::vector<float> x = WalkBars().close;
    for (const int period : {-3, 1, 2, 6, 14, 200}) {
        const std::vector<float> want = OneBarWoodiesCCI(x, period);
        for (const auto& [name, width] : VectorWidthsHere()) {
            SCOPED_TRACE(std::to_string(period) + " " + name);
            std::vector<float> got(x.size() + 5, -1.0f);
            CalcWoodiesCCI(x, got, period, width);
            EXPECT_EQ(std::memcmp(got.data(), want.data(), x.size() * sizeof(float)), 0);
            EXPECT_EQ(got.back(), -1.0f);
            std::vector<float> shorter(60'000, -1.0f);
            CalcWoodiesCCI(x, shorter, period, width);
            EXPECT_EQ(std::memcmp(shorter.data(), want.data(), shorter.size() * sizeof(float)), 0);
        }
    }
}

} // namespace
} // namespace kh::test
