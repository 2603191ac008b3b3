// The Chaikin Oscillator's sheet: Cancel, OK of both pages, "Save as Default" at 32 and 20
// bytes; the label with one decimal.

#include "indicators/volatility/chaikin.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using ChaikinSheet = FamilySheet<CChaikin>;

TEST_F(ChaikinSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "4.4"}, {1131, "12"}, {1547, "2.5", "", true}}, [&] {
        EXPECT_EQ(kind.Param().fast, 4.4);
        EXPECT_EQ(kind.Param().slow, 12.0);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("4.4, 12.0"));
        EXPECT_EQ(ViewBlock<sLineF>().width, 2.5f);
    });
}

} // namespace
} // namespace kh::test
