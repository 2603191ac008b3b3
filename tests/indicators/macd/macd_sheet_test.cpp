// The MACD sheet: Cancel, OK of both pages (one width and style for both lines), "Save as
// Default" at 20 and 80 bytes, and a period the kind refuses kept out.

#include "indicators/macd/macd.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using MACDSheet = FamilySheet<CMACD>;

TEST_F(MACDSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "5"}, {1131, "35"}, {1132, "4"}, {1135, "3", "", true}}, [&] {
        EXPECT_EQ(kind.Param().fast, 5);
        EXPECT_EQ(kind.Param().slow, 35);
        EXPECT_EQ(kind.Param().signal, 4);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("E: 5, 35, 4. "));
        const auto a = ViewBlock<sMACDAppearance>();
        EXPECT_EQ(a.macd.width, 3);
        EXPECT_EQ(a.signal.width, 3) << "the one width is both lines'";
        EXPECT_EQ(a.signal.penStyle, a.macd.penStyle);
        EXPECT_EQ(a.signal.lineColor, 0xDC0000u);
    });
}

TEST_F(MACDSheet, APeriodOfZeroIsNotApplied) { ExpectParamRefused(1131, "0"); }

} // namespace
} // namespace kh::test
