// T3X: T3's passes with the blended step (1 − v)·e1 + v·e2 (not TA_T3); texts, records and
// pixels.

#include "familytest.h"
#include "indicators/averages/t3x.h"

namespace kh::test::averages {
namespace {

using T3XTest = FamilyTest;

TEST_F(T3XTest, NewObjectIsThreeBlendedPassesOfTenBars)
{
    CT3X k(host);
    EXPECT_EQ(k.GetTypeId(), 82u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("T3X Indicator"));
    EXPECT_EQ(k.GetName(), QStringLiteral("T3X"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("W: 10, 0.700"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("T3X Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000000020413333333f0300000000000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803f96000000"));
    ExpectStoredDefaults<CT3X>(QStringLiteral("T3X"), sT3Param{0, 5, 0.5f, 2, 0}, sLineF{0, 1, 2, 3.0f, 4});
}

TEST_F(T3XTest, PassesOfTheBlendedStep)
{
    struct Case {
        const char* what;
        sT3Param p;
        std::vector<float> expected;
    };
    // One pass with v 1 is the double exponential average e2.
    std::vector<float> e1 = {kClose[0]}, e2 = {kClose[0]};
    // The weight 0.5 is 2 / (3 + 1) for length 3. e1[i] has to be appended before e2 reads it;
    // closes 10 and 11 give 10.5, then 10.25, at bar 1.
    for (size_t i = 1; i < kClose.size(); ++i) {
        e1.push_back(kClose[i] * 0.5f + e1.back() * 0.5f);
        e2.push_back(e1[i] * 0.5f + e2.back() * 0.5f);
    }
    // Bar 1 can be checked by hand: one pass moves 10 towards 11 by 0.5·(1 − v) + 0.25·v. With v
    // 0.5 that is 0.375, and two passes leave 0.375² = 0.14062; with v 0.7 it is 0.325, and three
    // leave 0.325³ = 0.03433.
    const Case cases[] = {
        {"three passes, v 0.7", {0, 3, 0.7f, 3, 0},
         {10, 10.03433f, 10.09638f, 10.22268f, 10.45019f, 10.74958f, 11.12681f, 11.52413f, 11.96021f, 12.46228f,
          12.99587f, 13.56567f}},
        {"two passes, v 0.5", {0, 3, 0.5f, 2, 0},
         {10, 10.14062f, 10.25781f, 10.55469f, 11.03516f, 11.45996f, 12.00342f, 12.38574f, 12.91602f, 13.58575f,
          14.15421f, 14.80118f}},
        {"one pass, v 1", {0, 3, 1, 1, 0}, e2},
        {"one pass, v 0", {0, 3, 0, 1, 0}, e1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CT3X k(host);
        // The same object calculates twice, so state left over from the first run would show in
        // the second; for the two-pass case this repeats identical parameters.
        Run(k, sT3Param{0, 3, 0.5f, 2, 0});
        Run(k, c.p);
        ExpectLine(k, 0, c.expected);
    }
}

TEST_F(T3XTest, TextsAndRecords)
{
    Series();
    CT3X k(host);
    Run(k, sT3Param{0, 3, 0.7f, 3, 0});
    k.SetDigits(2);
    // Bar 1 holds 10.03433, cut to two digits here, while the factor in the label below keeps its
    // three decimals.
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("T3X: 10.03"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nW: 3, 0.700\n\nValue: 10.03"));
    ExpectExactRecord<CT3X>();
    // All five fields differ from a new object's, so a field lost in the record cannot hide behind
    // its default.
    ExpectRecordsRoundTrip<CT3X>(sT3Param{3, 8, 0.6f, 4, 1});
}

// Equal closes average to themselves, so the line lies flat at 5.0 and the pixel to look at is
// known.
TEST_F(T3XTest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CT3X k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x000096u);
}

TEST_F(T3XTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CT3X>(sT3Param{0, 3, 0.7f, 6, 0}); }

} // namespace
} // namespace kh::test::averages
