// Parabolic SAR's sheet: Cancel, OK of both pages, "Save as Default" at 24 and 12 bytes.

#include "indicators/structure/parabolicsar.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using ParSARSheet = FamilySheet<CParabolicSAR>;

TEST_F(ParSARSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1360, "0.05"}, {1379, "0.3"}}, [&] {
        EXPECT_EQ(kind.Param().start, 0.05f);
        EXPECT_EQ(kind.Param().stop, 0.3f);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("0.050, 0.020, 0.300"));
    });
}

} // namespace
} // namespace kh::test
