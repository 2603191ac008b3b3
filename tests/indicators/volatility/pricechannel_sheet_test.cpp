// The Price Channel's sheet: Cancel, OK of both pages, "Save as Default" at 12 and 40 bytes.

#include "indicators/volatility/pricechannel.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using PriceChannelSheet = FamilySheet<CPriceChannel>;

TEST_F(PriceChannelSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1541, "5"}, {1172, "3", "", true}}, [&] {
        EXPECT_EQ(kind.Param().period, 5);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Period: 5"));
        EXPECT_EQ(ViewBlock<sPriceChannelAppearance>().lower.width, 3);
    });
}

} // namespace
} // namespace kh::test
