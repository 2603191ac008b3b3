// T3: Tillson's T3 (GD applied three times, GD = e1·(1 + v) − e2·v), the textbook formula but
// with each average seeded with the first input from bar 0; one to six passes; texts, records,
// old widths and pixels.

#include "familytest.h"
#include "indicators/averages/t3.h"
#include "indicators/averages/t3x.h"

namespace kh::test::averages {
namespace {

using T3Test = FamilyTest;

TEST_F(T3Test, NewObjectIsThreePassesOfTenBars)
{
    CT3 k(host);
    EXPECT_EQ(k.GetTypeId(), 19u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("T3 Indicator"));
    EXPECT_EQ(k.GetName(), QStringLiteral("T3"));
    // The prefix follows the pass count as the averaging methods name them: 3 reads "W: ".
    EXPECT_EQ(k.GetLabel(), QStringLiteral("W: 10, 0.700"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("T3 Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000000020413333333f0300000000000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803f96000000"));
    ExpectStoredDefaults<CT3>(QStringLiteral("T3"), sT3Param{0, 5, 0.5f, 2, 0}, sLineF{0, 1, 2, 3.0f, 4});
}

TEST_F(T3Test, PassesOfTheGeneralisedStep)
{
    struct Case {
        const char* what;
        sT3Param p;
        std::vector<float> expected;
        QString label;
    };
    std::vector<float> ema = {kClose[0]};
    for (size_t i = 1; i < kClose.size(); ++i)
        ema.push_back(kClose[i] * 0.5f + ema.back() * 0.5f);
    const Case cases[] = {
        {"T3 of 3 bars, v 0.7", {0, 3, 0.7f, 3, 0},
         {10, 10.30755f, 10.49549f, 11.02357f, 11.84841f, 12.37648f, 13.07162f, 13.33567f, 13.94704f, 14.84493f,
          15.41417f, 16.12172f},
         QStringLiteral("W: 3, 0.700")},
        {"one pass with v 0 is the exponential average", {0, 3, 0, 1, 0}, ema, QStringLiteral("E: 3.000, 0.000")},
        // The shift is shown; the values do not move.
        {"shift 2", {0, 3, 0, 1, 2}, ema, QStringLiteral("E: 3.000, 0.000, 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CT3 k(host);
        Run(k, sT3Param{0, 3, 0.7f, 3, 0});
        Run(k, c.p);
        ExpectLine(k, 0, c.expected);
        EXPECT_EQ(k.GetLabel(), c.label);
    }
}

TEST_F(T3Test, TextsAndRecords)
{
    Series();
    CT3 k(host);
    Run(k, sT3Param{0, 3, 0.7f, 3, 0});
    k.SetDigits(2);
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("T3: 10.31"));
    EXPECT_EQ(k.GetValueText(0, 1, 0), QStringLiteral("10.31"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nW: 3, 0.700\n\nValue: 10.31"));
    ExpectExactRecord<CT3>();
    ExpectRecordsRoundTrip<CT3>(sT3Param{3, 8, 0.6f, 4, 1});
    // Files before version 67 kept the width as an i32.
    sLineI old{1, 2, 0, 2, 5};
    std::vector<uint8_t> block(Block(old).begin(), Block(old).end());
    k.UpgradeAppearance(66, block);
    float w = 0;
    std::memcpy(&w, block.data() + 12, 4);
    EXPECT_EQ(w, 2.0f);
}

TEST_F(T3Test, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CT3 k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x000096u);
}

TEST_F(T3Test, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CT3>(sT3Param{0, 3, 0.7f, 3, 0}); }

// A block that would calculate nothing (a length not above 0, a pass count outside 1..6) is
// refused, so the line never stays under a label it was not made with.
TEST_F(T3Test, BlocksThatCalculateNothingAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CT3 t3(host);
    CT3X t3x(host);
    for (CT3Kind* k : {static_cast<CT3Kind*>(&t3), static_cast<CT3Kind*>(&t3x)}) {
        SCOPED_TRACE(k->GetTypeId());
        for (const sT3Param& p : {sT3Param{0, 0, 0.7f, 3, 0}, sT3Param{0, -1, 0.7f, 3, 0}, sT3Param{0, nan, 0.7f, 3, 0},
                                  sT3Param{0, 3, 0.7f, 0, 0}, sT3Param{0, 3, 0.7f, 7, 0}})
            EXPECT_FALSE(k->ApplyParams(Block(p))) << p.length << " " << p.type;
        EXPECT_TRUE(k->ApplyParams(Block(sT3Param{0, 0.5f, 0.7f, 6, 0})));
    }
}

} // namespace
} // namespace kh::test::averages
