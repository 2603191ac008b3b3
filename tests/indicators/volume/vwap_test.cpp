// VWAP: rolling and anchored windows against values computed independently (a short script
// from the rule: volume-weighted average, population sigma of the price around it, bands only
// once the window lies whole after bar 0), the anchored keys by chart period, a window without
// volume, refused parameters, and its texts and drawing.

#include <gtest/gtest.h>

#include "indicators/volume/volumecalc.h"
#include "indicators/volume/vwap.h"
#include "platform/filetime.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct VWAPTest : ::testing::Test, VolumeFixture {
    const std::vector<float> price{10, 11, 12, 11, 13, 14};
    const std::vector<float> volume{100, 200, 50, 300, 100, 50};
};

struct Row {
    float avg, up, low;
};

void ExpectRows(const std::vector<float>& a, const std::vector<float>& u, const std::vector<float>& l,
                const std::vector<Row>& rows)
{
    ASSERT_EQ(a.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(a[i], rows[i].avg, 1e-4f) << i;
        EXPECT_NEAR(u[i], rows[i].up, 1e-4f) << i;
        EXPECT_NEAR(l[i], rows[i].low, 1e-4f) << i;
    }
}

TEST_F(VWAPTest, RollingWindowThroughTheSource)
{
    Lines({{CTestBars::kClose, price}, {CTestBars::kVolume, volume}});
    CVWAP v(host);
    Attach(v);
    sVWAPParam p{3, 4, 3, 0, 2.0};
    ASSERT_TRUE(v.ApplyParams(Block(p)));
    v.Calculate();
    EXPECT_EQ(v.GetLabel(), QStringLiteral("Per. 3, Dev. 2.00"));
    // Bars 0..2 average what exists and keep their bands on the average.
    ExpectRows(Values(v, 0), Values(v, 1), Values(v, 2),
               {{10, 10, 10}, {10.66667f, 10.66667f, 10.66667f}, {10.85714f, 10.85714f, 10.85714f},
                {11.09091f, 12.15108f, 10.03074f}, {11.55556f, 13.4148f, 9.69631f}, {11.77778f, 14.8409f, 8.71466f}});
}

TEST_F(VWAPTest, AnchoredWindowsRestartWithTheirKey)
{
    std::vector<float> a(6), u(6), l(6);
    const std::vector<int64_t> keys{1, 1, 1, 2, 2, 2};
    CalcVWAP(price, volume, keys, 0, 1.5, a, u, l);
    // The first period (from bar 0) keeps its bands on the average; later ones open from their
    // second bar.
    ExpectRows(a, u, l,
               {{10, 10, 10}, {10.66667f, 10.66667f, 10.66667f}, {10.85714f, 10.85714f, 10.85714f},
                {11, 11, 11}, {11.5f, 13.17705f, 9.82295f}, {11.77778f, 14.07512f, 9.48044f}});
    CalcVWAP(price, volume, {}, 0, 1.5, a, u, l);
    EXPECT_EQ(a, std::vector<float>(6, 0.0f)) << "no keys: nothing to anchor to";
}

TEST_F(VWAPTest, AnchorKeysFollowTheChartPeriod)
{
    SYSTEMTIME jan{2024, 1, 0, 31, 23, 0, 0, 0}, feb{2024, 2, 0, 1, 1, 0, 0, 0}, nextJan{2025, 1, 0, 2, 0, 0, 0, 0};
    const std::vector<FILETIME> t{*SystemTimeToFileTime(jan), *SystemTimeToFileTime(feb), *SystemTimeToFileTime(nextJan)};
    auto day = [](FILETIME f) { return int64_t(f / 864'000'000'000ull); };
    EXPECT_EQ(CVWAP::AnchorKeys(t, 60, day), (std::vector<int64_t>{day(t[0]), day(t[1]), day(t[2])}));
    EXPECT_EQ(CVWAP::AnchorKeys(t, 1440, day), (std::vector<int64_t>{1, 2, 1})) << "the month number alone";
    EXPECT_EQ(CVWAP::AnchorKeys(t, 10080, day), (std::vector<int64_t>{1, 2, 1}));
    EXPECT_EQ(CVWAP::AnchorKeys(t, 40320, day), (std::vector<int64_t>{2024, 2024, 2025}));
    EXPECT_TRUE(CVWAP::AnchorKeys(t, 4320, day).empty());
}

TEST_F(VWAPTest, AWindowWithoutVolumeCarriesThePreviousValues)
{
    std::vector<float> a(4), u(4), l(4);
    CalcVWAP(std::vector<float>{10, 11, 12, 13}, std::vector<float>{0, 100, 0, 0}, {}, 1, 2.0, a, u, l);
    EXPECT_EQ(a, (std::vector<float>{10, 11, 11, 11})) << "not 0: the price scale keeps to the prices";
    EXPECT_EQ(l, a);
}

TEST_F(VWAPTest, PeriodsOutsideTheWindowsBoundsAreRefused)
{
    CVWAP v(host);
    for (const sVWAPParam& p : {sVWAPParam{3, 4, -1, 0, 2.0}, sVWAPParam{3, 4, 100001, 0, 2.0},
                                sVWAPParam{3, 4, 14, 0, NAN}}) {
        EXPECT_FALSE(v.ApplyParams(Block(p)));
        StoreDefault(QStringLiteral("VWAPParam"), &p, sizeof p);
        EXPECT_EQ(CVWAP(host).Param().period, 14);
    }
    EXPECT_TRUE(v.ApplyParams(Block(sVWAPParam{3, 4, 0, 0, 0.0})));
}

TEST_F(VWAPTest, TextsAndLines)
{
    Lines({{CTestBars::kClose, price}, {CTestBars::kVolume, volume}});
    series.SetDigits(2);
    CVWAP v(host);
    Attach(v);
    ASSERT_TRUE(v.ApplyParams(Block(sVWAPParam{3, 4, 3, 0, 2.0})));
    v.SyncWithSource();
    v.Calculate();
    EXPECT_EQ(v.GetValueText(2, 5, 1), QStringLiteral("VWAP [LL]: 8.71"));
    EXPECT_EQ(v.GetValueText(7, 0, 1), QStringLiteral("VWAP: 10.00"));
    auto view = Show(v, 5, 20);
    EXPECT_EQ(v.GetCursorValueAsText(QStringLiteral("T"), Minute(5), view.get()),
              QStringLiteral("T\nPer. 3, Dev. 2.00\n\nUpper Line: 14.84\nLower Line: 8.71"));
    const QImage img = Painted(v, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(11.55556f)), 0x000096u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(13.4148f)), 0x960000u);
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    v.GetMinMax(Minute(5), Minute(5), lo, hi, digits);
    EXPECT_NEAR(lo, 8.71466f, 1e-4f);
    EXPECT_NEAR(hi, 14.8409f, 1e-4f);
}

} // namespace
} // namespace kh::test
