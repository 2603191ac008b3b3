// The MACD Diamond sheet: Cancel, OK of both pages (one width for both lines, the band values),
// "Save as Default" at 56 and 64 bytes, and a period the kind refuses kept out.

#include "indicators/macd/macddiamond.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using MACDDiamondSheet = FamilySheet<CMACDDiamond>;

TEST_F(MACDDiamondSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "5"}, {1131, "35"}, {1132, "4"}, {1706, "0.002"}, {1572, "-0.003"}, {1590, "0.0004"},
                          {1594, "-0.0005"}, {1135, "3", "", true}},
                         [&] {
                             EXPECT_EQ(kind.Param().fast, 5);
                             EXPECT_EQ(kind.Param().slow, 35);
                             EXPECT_EQ(kind.Param().signal, 4);
                             EXPECT_DOUBLE_EQ(kind.Param().noiseUp, 0.002);
                             EXPECT_DOUBLE_EQ(kind.Param().noiseDown, -0.003);
                             EXPECT_DOUBLE_EQ(kind.Param().tripUp, 0.0004);
                             EXPECT_DOUBLE_EQ(kind.Param().tripDown, -0.0005);
                             EXPECT_EQ(kind.GetLabel(), QStringLiteral("E: 5, 35, 4. "));
                             const auto a = ViewBlock<sMACDDiamondAppearance>();
                             EXPECT_EQ(a.macd.width, 3);
                             EXPECT_EQ(a.signal.width, 3) << "the one width is both lines'";
                             EXPECT_EQ(a.showDiamonds, 1);
                         });
}

TEST_F(MACDDiamondSheet, DisplayApplies)
{
    EXPECT_TRUE(Sheet(Request(true, 1), [&](CIndicatorSheet& s) {
        Choose(s.Appearance(), 1377, 1);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(ViewBlock<sMACDDiamondAppearance>().displayAs, 1);
}

TEST_F(MACDDiamondSheet, APeriodOfZeroIsNotApplied) { ExpectParamRefused(1131, "0"); }

} // namespace
} // namespace kh::test
