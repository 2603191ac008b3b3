// HMI: one price on every bar in a pane of its own; texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/hmi.h"

namespace kh::test::averages {
namespace {

using HMITest = FamilyTest;

// A CHMI takes its line from the price in its parameters and not from the bars, which only decide
// how many values there are. The tests check the default blocks, then run the object with a price
// and read the same number back through the series, the texts, the range and a painted pixel.
TEST_F(HMITest, NewObjectIsAZeroLineInItsOwnPane)
{
    CHMI k(host);
    EXPECT_EQ(k.GetTypeId(), 88u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("HMI"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("0.0000"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("HMI Value"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("0000000000000000"));
    // Unlike the float widths of Highest and Lowest, the fourth field here is the integer 3. The
    // last one, 32320000, is the colour 0x003232 that the pixel test looks for.
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000f0f0f000000000000300000032320000"));
    ExpectStoredDefaults<CHMI>(QStringLiteral("HMI"), sHMIParam{0, 3.5f}, sLineI{0, 1, 2, 3, 4});
}

TEST_F(HMITest, ThePriceOnEveryBarAndItsTexts)
{
    Series();
    CHMI k(host);
    Run(k, sHMIParam{0, 5.5f});
    ExpectLine(k, 0, std::vector<float>(12, 5.5f), 0);
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("5.5000"));
    // Bar 3 exists, yet the value text stays empty; the price appears only in the cursor text,
    // with two digits, while the label keeps four.
    EXPECT_EQ(k.GetValueText(0, 3, 1), QString());
    auto view = Show(k, 0, 10);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("T\n\n5.50"));
    // The bounds start inverted so that both must be replaced by the price.
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    k.GetMinMax(Minute(0), Minute(11), lo, hi, digits);
    EXPECT_EQ(lo, 5.5f);
    EXPECT_EQ(hi, 5.5f);
    ExpectExactRecord<CHMI>();
    ExpectRecordsRoundTrip<CHMI>(sHMIParam{3, 1.25f});
}

TEST_F(HMITest, PaintsItsLine)
{
    // Bars at 1.0 and a price of 5.0 keep the line apart from the data.
    Bars(std::vector<float>(10, 1.0f));
    CHMI k(host);
    Run(k, sHMIParam{0, 5.0f});
    auto view = Show(k, 0, 10);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 5.0f), 0x003232u);
}

TEST_F(HMITest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CHMI>(sHMIParam{0, 2.0f}); }

} // namespace
} // namespace kh::test::averages
