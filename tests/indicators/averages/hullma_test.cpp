// Hull Moving Average: the textbook HMA, WMA(2·WMA(n/2) − WMA(n), ⌊√n⌋), with the whole-number
// half length for odd n (weights h … 1, so a constant series stays constant), warm-up bars
// copied; texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/hullma.h"

namespace kh::test::averages {
namespace {

using HullMATest = FamilyTest;

// The average is checked in three passes that build on each other: a weighted average over half
// the length, one over the full length, and a last one over the root of the length applied to
// twice the first minus the second. The expected numbers also fix what each pass does with its
// warm-up bars, so a change there moves results well past the first bars. The remaining tests
// cover the blocks, texts, width upgrade and colour.
TEST_F(HullMATest, NewObjectIsATwentyBarHullAverage)
{
    CHullMA k(host);
    EXPECT_EQ(k.GetTypeId(), 36u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Hull Moving Average"));
    EXPECT_EQ(k.GetName(), QStringLiteral("Hull MA"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 20"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("HullMA Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("0000000014000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000000803f96000000"));
}

TEST_F(HullMATest, HullAverageWithWarmUpBars)
{
    // Each pass over m bars copies its input on bars 0 to m - 1 and starts weighting at bar m. For
    // n 4 at bar 3 the half average is (2·12 + 10.5) / 3 = 11.5 and the full one is still the
    // close 12, so the difference is 11. At bar 4 they are 12.66667 and 12, giving 13.33333, and
    // the last pass yields (2·13.33333 + 11) / 3 = 12.55556. With n 5 the full average is still
    // copied at bar 4, hence 11.88889.
    const sLengthCase cases[] = {
        {"n 4: half 2, final 2", 4, kClose,
         {10, 11, 10.88889f, 10.94444f, 12.55556f, 13.1f, 13.56111f, 13.59444f, 14.3f, 15.86111f, 16.16667f, 16.57778f}},
        {"n 5: half 2, final 2", 5, kClose,
         {10, 11, 10.88889f, 10.94444f, 11.88889f, 12.88889f, 13.78889f, 13.74444f, 14.43333f, 16.08889f, 16.38889f,
          16.83333f}},
        {"odd n keeps a constant constant", 3, std::vector<float>(8, 10.0f), std::vector<float>(8, 10.0f)},
        {"n 1 is the input", 1, kClose, kClose},
    };
    for (const sLengthCase& c : cases)
        ExpectValues<CHullMA>(c.what, c.closes, sLengthParam{CTestBars::kClose, c.length}, c.expected);
}

TEST_F(HullMATest, TextsAndRecords)
{
    Series();
    CHullMA k(host);
    Run(k, sLengthParam{CTestBars::kClose, 4});
    k.SetDigits(2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 4"));
    // This is the 12.55556 of the n 4 row, rounded to the two digits set above.
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("HullMA: 12.56"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\nLen: 4\n\nHullMA Value: 12.56"));
    ExpectExactRecord<CHullMA>();
    ExpectRecordsRoundTrip<CHullMA>(sLengthParam{3, 9});
    // Below one bar there are no weights; the loops are bounded.
    ExpectRefused<CHullMA>(sLengthParam{0, 0});
    ExpectRefused<CHullMA>(sLengthParam{0, 100001});
    ExpectStoredDefaults<CHullMA>(QStringLiteral("HullMA"), sLengthParam{3, 7}, sLineF{0, 1, 2, 3.0f, 4});
}

TEST_F(HullMATest, FilesBeforeVersion75KeptAnIntegerWidth)
{
    CHullMA k(host);
    sLineI old{1, 2, 0, 3, 5};
    std::vector<uint8_t> block(Block(old).begin(), Block(old).end());
    k.UpgradeAppearance(74, block);
    float w = 0;
    std::memcpy(&w, block.data() + 12, 4);
    EXPECT_EQ(w, 3.0f);
    // A block of version 75 must come back byte for byte, since converting a float width a second
    // time would spoil it.
    const std::vector<uint8_t> asRead(Block(old).begin(), Block(old).end());
    std::vector<uint8_t> current = asRead;
    k.UpgradeAppearance(75, current);
    EXPECT_EQ(current, asRead);
}

TEST_F(HullMATest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5.0f));
    CHullMA k(host);
    Attach(k);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x000096u);
}

TEST_F(HullMATest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CHullMA>(sLengthParam{3, 4}); }

} // namespace
} // namespace kh::test::averages
