// Highest: the built-in blocks, the running maximum (the textbook MAX over n bars, TA_MAX, with
// the running maximum before the window fills), texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/highest.h"

namespace kh::test::averages {
namespace {

using HighestTest = FamilyTest;

// Each test puts a CHighest on the fixture's host and compares it with literals, so a changed
// block layout, label or colour shows as a failed byte string, text or pixel. Where values matter,
// bars are loaded first with Series() or Bars(), Run() or Attach() then puts the object on them,
// and only after that are the line, its texts or a view from Show() read.
TEST_F(HighestTest, NewObjectReadsTheHighsOverFourteenBars)
{
    CHighest k(host);
    EXPECT_EQ(k.GetTypeId(), 30u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Highest"));
    EXPECT_EQ(k.GetName(), QStringLiteral("Highest"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 14"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Highest Value"));
    EXPECT_EQ(k.GetPreferredSourceLine(), 1);
    EXPECT_FALSE(k.HasOwnPane());
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("010000000e000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803f96000000"));
}

TEST_F(HighestTest, RunningMaximumOverTheWindow)
{
    struct Case {
        const char* what;
        int32_t length;
        std::vector<float> expected;
    };
    // The 3-bar and 50-bar rows agree because in these bars a new high arrives before the old one
    // leaves the window: 11.6 from bar 1 still holds at bar 2, and bar 3 brings 12.4.
    const Case cases[] = {
        {"3 bars", 3, {10.5f, 11.6f, 11.6f, 12.4f, 13.5f, 13.5f, 14.3f, 14.3f, 15.2f, 16.4f, 16.4f, 17.3f}},
        {"1 bar copies", 1, kHigh},
        {"0 copies", 0, kHigh},
        {"longer than the bars: running maximum", 50, {10.5f, 11.6f, 11.6f, 12.4f, 13.5f, 13.5f, 14.3f, 14.3f, 15.2f, 16.4f, 16.4f, 17.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CHighest k(host);
        Run(k, sLengthParam{CTestBars::kHigh, c.length}, CTestBars::kHigh);
        ExpectLine(k, 0, c.expected, 0);
        EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: %1").arg(c.length));
    }
}

TEST_F(HighestTest, TextsAndRecords)
{
    Series();
    CHighest k(host);
    Run(k, sLengthParam{CTestBars::kHigh, 3}, CTestBars::kHigh);
    k.SetDigits(2);
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("High: 11.60"));
    EXPECT_EQ(k.GetValueText(5, 1, 0), QStringLiteral("11.60"));
    EXPECT_EQ(k.GetValueText(0, 12, 1), QString());
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\nLen: 3\n\nHighest Value: 11.60"));
    ExpectExactRecord<CHighest>();
    ExpectRecordsRoundTrip<CHighest>(sLengthParam{2, 9});
    ExpectRefused<CHighest>(sLengthParam{1, 100001});
    ExpectStoredDefaults<CHighest>(QStringLiteral("Highest"), sLengthParam{3, 7}, sLineF{0, 1, 2, 3.0f, 4});
}

// Files before version 70 kept the width as an i32.
TEST_F(HighestTest, OldFilesWidthBecomesAFloat)
{
    CHighest k(host);
    for (int version : {69, 70}) {
        // The width is the fourth field, at byte 12. Version 70 must leave it alone, and the bits
        // of the integer 2 read as a float are about 2.8e-45, hence the unequal check.
        sLineI old{1, 2, 0, 2, 5};
        std::vector<uint8_t> block(Block(old).begin(), Block(old).end());
        k.UpgradeAppearance(version, block);
        float w = 0;
        std::memcpy(&w, block.data() + 12, 4);
        if (version == 69)
            EXPECT_EQ(w, 2.0f);
        else
            EXPECT_NE(w, 2.0f);
    }
}

TEST_F(HighestTest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CHighest k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x000096u);
}

TEST_F(HighestTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CHighest>(sLengthParam{3, 3}); }

} // namespace
} // namespace kh::test::averages
