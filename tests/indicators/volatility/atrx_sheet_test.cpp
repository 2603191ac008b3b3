// ATRX's sheet: Cancel, OK of both pages, "Save as Default" at 40 and 40 bytes.

#include "indicators/volatility/atrx.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using ATRXSheet = FamilySheet<CATRX>;

TEST_F(ATRXSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1541, "2"}, {1645, "1.5"}, {1643, "50"}, {1106, "2.5", "", true}}, [&] {
        EXPECT_EQ(kind.Param().period, 2);
        EXPECT_EQ(kind.Param().factor, 1.5f);
        EXPECT_EQ(kind.Param().barsBack, 50);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("2, 50, 1.500"));
        EXPECT_EQ(ViewBlock<sATRXAppearance>().shortStop.width, 2.5f);
    });
}

} // namespace
} // namespace kh::test
