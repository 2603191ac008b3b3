// Volatility's sheet: Cancel, OK of both pages, "Save as Default" at 16 and 20 bytes; a period
// the kind refuses is kept out.

#include "indicators/volatility/volatility.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using VolatilitySheet = FamilySheet<CVolatility>;

TEST_F(VolatilitySheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1031, "4"}, {1547, "1.5", "", true}}, [&] {
        EXPECT_EQ(kind.Param().period, 4);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Len: 4"));
        EXPECT_EQ(ViewBlock<sLineF>().width, 1.5f);
    });
    Sheet(Request(), [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1031, QStringLiteral("0"));
        s.ButtonById(CPropertySheet::kOk)->click();
        EXPECT_TRUE(s.isVisible());
        s.reject();
    });
    EXPECT_EQ(kind.Param().period, 4);
}

} // namespace
} // namespace kh::test
