// Lowest: the built-in blocks, the running minimum (the textbook MIN over n bars, TA_MIN, with
// the running minimum before the window fills), texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/lowest.h"

namespace kh::test::averages {
namespace {

using LowestTest = FamilyTest;

// CLowest is held to the same pattern as a kind with one length: literal blocks first, then values
// over a short series, then texts, records, the width upgrade and a painted pixel. The source line
// is given to Run() as well as in the parameters, and the two have to name the same line for the
// expected lows to apply. Each case starts with fresh bars and a new object, so no result depends
// on the row before it.
TEST_F(LowestTest, NewObjectReadsTheLowsOverFourteenBars)
{
    CLowest k(host);
    EXPECT_EQ(k.GetTypeId(), 31u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Lowest"));
    EXPECT_EQ(k.GetName(), QStringLiteral("Lowest"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 14"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Lowest Value"));
    EXPECT_EQ(k.GetPreferredSourceLine(), 2);
    EXPECT_FALSE(k.HasOwnPane());
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("020000000e000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803f00009600"));
}

TEST_F(LowestTest, RunningMinimumOverTheWindow)
{
    struct Case {
        const char* what;
        int32_t length;
        std::vector<float> expected;
    };
    // The lowest low, 9.6, is on bar 0. A window of three bars still holds it at bar 2 and loses
    // it at bar 3, where the minimum of bars 1 to 3 is 10.1. A window of 50 never loses it, so
    // that row is 9.6 throughout.
    const Case cases[] = {
        {"3 bars", 3, {9.6f, 9.6f, 9.6f, 10.1f, 10.1f, 11.2f, 12, 12, 12.7f, 12.7f, 14.1f, 15}},
        {"1 bar copies", 1, kLow},
        {"0 copies", 0, kLow},
        {"longer than the bars: running minimum", 50, std::vector<float>(12, 9.6f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CLowest k(host);
        Run(k, sLengthParam{CTestBars::kLow, c.length}, CTestBars::kLow);
        ExpectLine(k, 0, c.expected, 0);
        EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: %1").arg(c.length));
    }
}

TEST_F(LowestTest, TextsAndRecords)
{
    Series();
    CLowest k(host);
    Run(k, sLengthParam{CTestBars::kLow, 3}, CTestBars::kLow);
    k.SetDigits(2);
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("Low: 9.60"));
    EXPECT_EQ(k.GetValueText(5, 1, 0), QStringLiteral("9.60"));
    EXPECT_EQ(k.GetValueText(0, 12, 1), QString());
    auto view = Show(k, 0, 20);
    // Bar 2 is the last one whose three-bar window reaches back to the 9.6 of bar 0.
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\nLen: 3\n\nLowest Value: 9.60"));
    ExpectExactRecord<CLowest>();
    ExpectRecordsRoundTrip<CLowest>(sLengthParam{2, 9});
    ExpectRefused<CLowest>(sLengthParam{1, 100001});
    ExpectStoredDefaults<CLowest>(QStringLiteral("Lowest"), sLengthParam{3, 7}, sLineF{0, 1, 2, 3.0f, 4});
}

// Files before version 71 kept the width as an i32.
TEST_F(LowestTest, OldFilesWidthBecomesAFloat)
{
    CLowest k(host);
    // The two versions stand on either side of the format change: 70 must turn the integer 2 at
    // byte 12 into 2.0f, and 71 must not convert it. The limit is one version later than for
    // Highest, so the two kinds cannot share one number.
    for (int version : {70, 71}) {
        sLineI old{1, 2, 0, 2, 5};
        std::vector<uint8_t> block(Block(old).begin(), Block(old).end());
        k.UpgradeAppearance(version, block);
        float w = 0;
        std::memcpy(&w, block.data() + 12, 4);
        if (version == 70)
            EXPECT_EQ(w, 2.0f);
        else
            EXPECT_NE(w, 2.0f);
    }
}

TEST_F(LowestTest, PaintsItsLine)
{
    // Equal bars make the minimum 5.0 everywhere, which gives a level line at a known price to
    // sample.
    Bars(std::vector<float>(10, 5.0f));
    CLowest k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x960000u);
}

TEST_F(LowestTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CLowest>(sLengthParam{3, 3}); }

} // namespace
} // namespace kh::test::averages
