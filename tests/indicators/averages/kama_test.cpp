// KAMA: Kaufman's adaptive average (the textbook KAMA with 2/(2+1) and 2/(30+1), as TA_KAMA
// from bar n, seeded with the input), warm-up bars copied; the flat-window constant; texts,
// records and pixels.

#include <cmath>
#include <cstring>
#include <limits>

#include "familytest.h"
#include "indicators/averages/kama.h"
#include "indicators/averages/kamacalc.h"

namespace kh::test::averages {
namespace {

using KAMATest = FamilyTest;

TEST_F(KAMATest, NewObjectIsATenBarKama)
{
    CKAMA k(host);
    EXPECT_EQ(k.GetTypeId(), 77u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("KAMA (Kaufman Adaptive Moving Average)"));
    EXPECT_EQ(k.GetName(), QStringLiteral("KAMA"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 10"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("000000000a000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803f00c80000"));
}

TEST_F(KAMATest, AdaptiveAverage)
{
    // Flat window after a step: volatility 0 reads 0.0001, sc = 0.06451613 (the slow rate).
    const float sc2 = 0.06451613f * 0.06451613f;
    const sLengthCase cases[] = {
        {"n 3", 3, kClose,
         {10, 11, 10.5f, 10.82566f, 11.29773f, 11.55876f, 12.08877f, 12.09257f, 12.55553f, 13.01591f, 13.62365f,
          14.35669f}},
        {"fewer bars than the period: the input", 20, kClose, kClose},
        {"flat window moves at the slow rate", 2, {0, 0, 0}, {0, 0, 0}},
        {"a steady trend has efficiency 1", 1, {0, 1, 2}, {0, 0.4444444f, 1.1358025f}},
    };
    for (const sLengthCase& c : cases)
        ExpectValues<CKAMA>(c.what, c.closes, sLengthParam{CTestBars::kClose, c.length}, c.expected);
    // The pure function others build on: a flat run after a jump closes in at sc².
    std::vector<float> out(4);
    const std::vector<float> x = {0, 10, 10, 10};
    CalcKAMA(x, out, 1);
    EXPECT_NEAR(out[2], 0.4444444f * 10 + sc2 * (10 - 0.4444444f * 10), 1e-4f);
    // A period below 1 has no window: nothing is written.
    std::vector<float> untouched(4, 7.0f);
    CalcKAMA(x, untouched, 0);
    EXPECT_EQ(untouched, std::vector<float>(4, 7.0f));
}

TEST_F(KAMATest, TextsAndRecords)
{
    Series();
    CKAMA k(host);
    Run(k, sLengthParam{CTestBars::kClose, 3});
    k.SetDigits(2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 3"));
    EXPECT_EQ(k.GetValueText(0, 3, 1), QStringLiteral("KAMA: 10.83"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()),
              QStringLiteral("T\nPeriod: 3\n\nMA Value: 10.83"));
    ExpectExactRecord<CKAMA>();
    ExpectRecordsRoundTrip<CKAMA>(sLengthParam{3, 9});
    // A period below 1 would read before the first bar and past the last.
    ExpectRefused<CKAMA>(sLengthParam{0, 0});
    ExpectRefused<CKAMA>(sLengthParam{0, -3});
    ExpectRefused<CKAMA>(sLengthParam{0, 100001});
    ExpectStoredDefaults<CKAMA>(QStringLiteral("KAMA"), sLengthParam{3, 7}, sLineF{0, 1, 2, 3.0f, 4});
}

TEST_F(KAMATest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CKAMA k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x00C800u);
}

TEST_F(KAMATest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CKAMA>(sLengthParam{3, 3}); }

// The one-bar form the vector lanes replaced.
std::vector<float> OneBarKama(const std::vector<float>& x, int n)
{
    std::vector<float> k(x.size());
    const size_t first = std::min(size_t(n), x.size());
    std::copy_n(x.begin(), first, k.begin());
    for (size_t i = first; i < x.size(); ++i) {
        float volatility = 0.0f;
        for (size_t j = i - size_t(n) + 1; j <= i; ++j)
            volatility += std::fabs(x[j] - x[j - 1]);
        if (volatility == 0.0f)
            volatility = 0.0001f;
        const float sc = std::fabs((x[i] - x[i - size_t(n)]) / volatility) * kKamaFastLessSlow + kKamaSlow;
        k[i] = k[i - 1] + sc * sc * (x[i] - k[i - 1]);
    }
    return k;
}

TEST(KAMAForms, LanesGiveTheOneBarValues)
{
    // Flat stretches (a volatility of 0), a price of 0, and a missing price near the end (it
    // spoils every bar after it).
    std::vector<float> x = FlatStretchWalk();
    x[52'123] = 0.0f;
    x[97'001] = std::numeric_limits<float>::quiet_NaN();
    for (const int n : {1, 2, 3, 10, 30, 250, 99'999, 100'000}) {
        SCOPED_TRACE(n);
        const std::vector<float> want = OneBarKama(x, n);
        std::vector<float> got(x.size(), -1.0f);
        CalcKAMA(x, got, n);
        EXPECT_EQ(std::memcmp(got.data(), want.data(), x.size() * sizeof(float)), 0);
        // In place, the input being the output.
        std::vector<float> inPlace = x;
        CalcKAMA(inPlace, inPlace, n);
        EXPECT_EQ(std::memcmp(inPlace.data(), want.data(), x.size() * sizeof(float)), 0);
        // Every vector width this processor runs, not only the widest.
        for (const eKamaLanes lanes : {eKamaLanes::Four, eKamaLanes::Eight}) {
            if (!KamaLanesRun(lanes))
                continue;
            SCOPED_TRACE(int(lanes));
            std::vector<float> wide(x.size(), -1.0f);
            CalcKAMA(x, wide, n, lanes);
            EXPECT_EQ(std::memcmp(wide.data(), want.data(), x.size() * sizeof(float)), 0);
        }
    }
}

} // namespace
} // namespace kh::test::averages
