// KAMA Binary Wave: identity and blocks, refused blocks, the wave against the formula, texts,
// records, the line's pixels, the entry and exit glyphs on the source's pane (drawn and hit), and
// the windows summed side by side against the form that summed each bar's window on its own.

#include "indicators/macd/kamabinary.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "indicators/averages/kamacalc.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using KAMABinaryTest = FamilyTest;

// Rises, falls, rises again: with period 2 and filter 100 % the wave goes 0, +1, straight to −1
// at bar 7 and straight back to +1 at bar 12. With the first eleven bars and 150 % it goes +1,
// 0 at bar 7, −1 from bar 8.
const std::vector<float> kWaves = {10, 11, 12, 13, 14, 15, 14, 13, 12, 11, 10, 11, 12, 13, 14};

TEST_F(KAMABinaryTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CKAMABinary k(host);
    EXPECT_EQ(k.GetTypeId(), 93u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("KAMA Binary Wave"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("KAMA"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("Scale100"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 10, Filter: 15.00 %"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0a000000" "0000000000002e40"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"
                                                   "01000000" "0000c800" "c8000000"));
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
}

TEST_F(KAMABinaryTest, BlocksTheKindRefuses)
{
    const sKAMABinaryParam refused[] = {{3, 0, 15}, {3, -2, 15}, {3, 100001, 15},
                                        {3, 10, std::numeric_limits<double>::quiet_NaN()},
                                        {3, 10, std::numeric_limits<double>::infinity()}};
    for (const sKAMABinaryParam& p : refused) {
        StoreDefault(QStringLiteral("KAMABinaryParam"), &p, sizeof p);
        CKAMABinary k(host);
        EXPECT_EQ(k.Param().period, 10);
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CKAMABinary>({Bytes(sKAMABinaryParam{3, 0, 15})});
}

// From a short Python script in double precision following the formula: KAMA with Kaufman's
// 2/3 and 2/31 constants seeded with the inputs of the first n bars, trackers from x[n − 1],
// threshold sqrt(mean of the last n squared KAMA changes) · f / 100. Every margin to a
// threshold is above 0.02, well outside single-precision rounding.
TEST_F(KAMABinaryTest, WaveAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> x;
        sKAMABinaryParam p;
        std::vector<float> wave;
    };
    const Case cases[] = {
        {"closes, 3, 15 %", kClose, {CTestBars::kClose, 3, 15}, {0, 0, 0, 0, 1, 0, 1, 1, 1, 1}},
        {"closes, 3, 300 %", kClose, {CTestBars::kClose, 3, 300}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"closes, 2, 100 %", kClose, {CTestBars::kClose, 2, 100}, {0, 0, 0, 0, 1, 0, 1, 1, 1, 1}},
        {"waves, 2, 100 %", kWaves, {CTestBars::kClose, 2, 100}, {0, 0, 0, 1, 1, 1, 1, -1, -1, -1, -1, -1, 1, 1, 1}},
        {"waves to bar 10, 2, 150 %", std::vector<float>(kWaves.begin(), kWaves.begin() + 11), {CTestBars::kClose, 2, 150},
         {0, 0, 0, 1, 1, 1, 1, 0, -1, -1, -1}},
        {"period beyond the bars", kClose, {CTestBars::kClose, 50, 15}, std::vector<float>(10, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.x);
        CKAMABinary k(host);
        Calculated(k, c.p);
        ExpectNearLine(k.GetSeries(0), c.wave, "wave");
    }
    // A steady rise stays +1 once it has turned: the high tracker moves with the average.
    std::vector<float> rise(40);
    for (size_t i = 0; i < rise.size(); ++i)
        rise[i] = 100.0f + float(i);
    std::vector<float> wave(rise.size());
    CalcKAMABinary(rise, wave, 10, 15.0);
    EXPECT_EQ(std::count(wave.begin() + 11, wave.end(), 1.0f), 29);
}

TEST_F(KAMABinaryTest, TextsAndRecords)
{
    Bars(kWaves);
    CKAMABinary k(host);
    Calculated(k, sKAMABinaryParam{CTestBars::kClose, 2, 100});
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 2, Filter: 100.00 %"));
    EXPECT_EQ(k.GetValueText(0, 7, 1), QStringLiteral("KAMA Binary Wave: -1.00"));
    EXPECT_EQ(k.GetValueText(0, 3, 0), QStringLiteral("1.00"));
    EXPECT_EQ(k.GetValueText(0, 15, 1), QString());
    auto view = Show(k, -2, 2);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()),
              QStringLiteral("T\nPeriod: 2, Filter: 100.00 %\n\nValue: 1.00"));
    chart.lockStamp = 7;
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("T\nLocked\n\nValue: 1.00"));
    ExpectRecordRoundTrip(k, QStringLiteral("Period: 2, Filter: 100.00 %"));
}

// The wave in its colour in its own pane; on the source's pane (high = close + 1, low = close − 1)
// an up arrow under bar 3 in the buy colour, a down arrow over bar 7 in the sell colour and no
// exit there (+1 straight to −1), an up arrow under bar 12; all hit, none when signals are off.
TEST_F(KAMABinaryTest, PaintsTheWaveAndTheGlyphs)
{
    const auto [high, low] = OneAround(kWaves);
    for (int32_t show : {1, 0}) {
        SCOPED_TRACE(show);
        sKAMABinaryAppearance a;
        a.showSignals = show;
        a.buy = 0x00FF00;
        a.sell = 0xFF00FF;
        host.defaults.clear();
        StoreDefault(QStringLiteral("KAMABinaryAppearance"), &a, sizeof a);
        Bars(kWaves, high, low, kWaves);
        CKAMABinary k(host);
        Calculated(k, sKAMABinaryParam{CTestBars::kClose, 2, 100});
        auto sourceView = Show(series, 0, 20);
        series.SetCurrentView(sourceView.get());
        auto view = Show(k, -2, 2);
        const QImage img = Painted(k, *view);
        const int x4 = int(view->TimeToX(Minute(4), 1));
        EXPECT_EQ(PixelAt(img, x4, view->PriceToY(1.0f)), 0xDC0000u) << "the wave";
        auto x = [&](int bar) { return int(sourceView->TimeToX(Minute(bar), 1)); };
        const int yLow3 = sourceView->PriceToY(low[3]) + 5, yHigh7 = sourceView->PriceToY(high[7]) - 5,
                  yLow12 = sourceView->PriceToY(low[12]) + 5;
        EXPECT_EQ(PixelAt(img, x(3), yLow3 + 2) == 0x00FF00u, show == 1) << "buy entry";
        EXPECT_EQ(PixelAt(img, x(7), yHigh7 - 2) == 0xFF00FFu, show == 1) << "sell entry";
        EXPECT_NE(PixelAt(img, x(7), sourceView->PriceToY(low[7]) + 7), 0xFF00FFu) << "no exit below";
        EXPECT_NE(PixelAt(img, x(7), yHigh7 - 2), 0x00FF00u) << "no exit above";
        EXPECT_EQ(PixelAt(img, x(12), yLow12 + 2) == 0x00FF00u, show == 1) << "buy entry";
        EXPECT_EQ(k.CheckPoint(3, x(3), yLow3 + 4, view.get()), show);
        EXPECT_EQ(k.CheckPoint(7, x(7), yHigh7 - 4, view.get()), show);
        EXPECT_EQ(k.CheckPoint(5, x(5), sourceView->PriceToY(low[5]) + 6, view.get()), 0) << "no glyph at bar 5";
        series.SetCurrentView(nullptr);
    }
}

// The exits: +1 to 0 marks "Exit" over the high in the buy colour; −1 entries over the high.
TEST_F(KAMABinaryTest, ExitGlyphAfterPlusOne)
{
    const std::vector<float> x(kWaves.begin(), kWaves.begin() + 11);
    const auto [high, low] = OneAround(x);
    sKAMABinaryAppearance a;
    a.buy = 0x00FF00;
    a.sell = 0xFF00FF;
    StoreDefault(QStringLiteral("KAMABinaryAppearance"), &a, sizeof a);
    Bars(x, high, low, x);
    CKAMABinary k(host);
    Calculated(k, sKAMABinaryParam{CTestBars::kClose, 2, 150});
    auto sourceView = Show(series, 0, 20);
    series.SetCurrentView(sourceView.get());
    auto view = Show(k, -2, 2);
    const QImage img = Painted(k, *view);
    const int x7 = int(sourceView->TimeToX(Minute(7), 1)), x8 = int(sourceView->TimeToX(Minute(8), 1));
    EXPECT_EQ(PixelAt(img, x7, sourceView->PriceToY(high[7]) - 5), 0x00FF00u) << "the exit's tick";
    EXPECT_EQ(PixelAt(img, x8, sourceView->PriceToY(high[8]) - 7), 0xFF00FFu) << "the sell entry";
    series.SetCurrentView(nullptr);
}

TEST_F(KAMABinaryTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CKAMABinary>(); }

// ---- The form that summed each bar's window on its own. ----

std::vector<float> OneBarKAMABinary(std::span<const float> x, int n, double filter)
{
    std::vector<float> wave(x.size(), -7.0f);
    const size_t bars = x.size();
    if (n < 1 || bars == 0)
        return wave;
    std::vector<float> k(bars);
    CalcKAMA(x, k, n);
    const size_t warm = std::min(size_t(n), bars);
    for (size_t i = 0; i < warm; ++i)
        wave[i] = 0.0f;
    float low = x[warm - 1], high = x[warm - 1];
    for (size_t i = warm; i < bars; ++i) {
        float squares = 0.0f;
        for (size_t j = i - size_t(n) + 1; j <= i; ++j) {
            const float d = k[j] - k[j - 1];
            squares += d * d;
        }
        const float threshold = float(std::sqrt(double(squares / float(n))) * filter / 100.0);
        if (k[i] < k[i - 1])
            low = k[i];
        if (k[i] > k[i - 1])
            high = k[i];
        wave[i] = k[i] - low > threshold ? 1.0f : high - k[i] > threshold ? -1.0f : 0.0f;
    }
    return wave;
}

// The walk with its flat stretches, a gap of prices that are not numbers and an infinite one;
// short series; flat prices; lengths 1, across the block of windows summed side by side, and
// longer than the series; filters of 0 (any move) and negative.
TEST(KAMABinaryForms, WindowsSideBySideGiveTheOneBarWave)
{
    std::vector<float> walk = FlatStretchWalk();
    for (size_t i = 40'000; i < 40'020; ++i)
        walk[i] = std::numeric_limits<float>::quiet_NaN();
    walk[60'000] = std::numeric_limits<float>::infinity();
    const std::vector<float> shortWalk(walk.begin(), walk.begin() + 37), flat(300, 1.25f);
    struct Case {
        const char* what;
        const std::vector<float>& x;
        std::vector<int> lengths;
        double filter;
    };
    const Case cases[] = {
        {"walk", walk, {10, 1, 2, 15, 16, 17, 33, 200}, 15.0},
        {"walk, filter 0", walk, {10, 3}, 0.0},
        {"walk, negative filter", walk, {10}, -20.0},
        {"short", shortWalk, {1, 10, 16, 36, 37, 38, 100}, 15.0},
        {"flat", flat, {1, 10, 16}, 15.0},
    };
    for (const Case& c : cases)
        for (const int n : c.lengths) {
            SCOPED_TRACE(std::string(c.what) + ", length " + std::to_string(n));
            const std::vector<float> want = OneBarKAMABinary(c.x, n, c.filter);
            std::vector<float> got(c.x.size(), -7.0f);
            CalcKAMABinary(c.x, got, n, c.filter);
            size_t differ = 0, first = got.size();
            for (size_t i = 0; i < got.size(); ++i)
                if (std::bit_cast<uint32_t>(got[i]) != std::bit_cast<uint32_t>(want[i])) {
                    first = std::min(first, i);
                    ++differ;
                }
            EXPECT_EQ(differ, 0u) << "first at bar " << first;
        }
    std::vector<float> one(1, -7.0f);
    CalcKAMABinary(std::vector<float>{1.5f}, one, 10, 15.0);
    EXPECT_EQ(one[0], 0.0f) << "a single bar";
}

} // namespace
} // namespace kh::test
