// The Connors RSI sheet: Cancel, OK of both pages, "Save as Default" at 16 and 20 bytes, and a
// period below 1 raised to 1 as the page does.

#include "indicators/macd/connorsrsi.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using ConnorsRSISheet = FamilySheet<CConnorsRSI>;

TEST_F(ConnorsRSISheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1031, "5"}, {1697, "0"}, {1033, "50"}, {1547, "2.5", "", true}}, [&] {
        EXPECT_EQ(kind.Param().rsi, 5);
        EXPECT_EQ(kind.Param().streak, 1) << "raised to 1";
        EXPECT_EQ(kind.Param().rank, 50);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Periods: 5, 1, 50"));
        EXPECT_EQ(ViewBlock<sLineF>().width, 2.5f);
    });
}

} // namespace
} // namespace kh::test
