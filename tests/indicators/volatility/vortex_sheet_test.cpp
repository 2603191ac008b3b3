// The Vortex's sheet: Cancel, OK of both pages, "Save as Default" at 16 and 40 bytes; period 0
// is applied (both lines 0).

#include "indicators/volatility/vortex.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using VortexSheet = FamilySheet<CVortex>;

TEST_F(VortexSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1541, "0"}, {1140, "2", "", true}}, [&] {
        EXPECT_EQ(kind.Param().period, 0);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("0"));
        EXPECT_EQ(kind.GetSeries(0)[5], 0.0f);
        EXPECT_EQ(ViewBlock<sVortexAppearance>().minus.width, 2);
    });
}

} // namespace
} // namespace kh::test
