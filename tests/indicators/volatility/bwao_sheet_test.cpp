// The BW Awesome Oscillator's sheet: Cancel, OK of both pages, "Save as Default" at 12 and 44
// bytes, and lengths the kind refuses kept out.

#include "indicators/volatility/bwao.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using BWAOSheet = FamilySheet<CBWAO>;

TEST_F(BWAOSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "3"}, {1131, "10"}}, [&] {
        EXPECT_EQ(kind.Param().fast, 3);
        EXPECT_EQ(kind.Param().slow, 10);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("3, 10"));
    });
}

TEST_F(BWAOSheet, ALengthOfZeroIsNotApplied)
{
    Sheet(Request(), [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1131, QStringLiteral("0"));
        s.ButtonById(CPropertySheet::kOk)->click();
        EXPECT_TRUE(s.isVisible());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        s.reject();
    });
    EXPECT_EQ(kind.Param().slow, 34);
}

} // namespace
} // namespace kh::test
