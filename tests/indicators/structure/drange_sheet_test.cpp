// Dynamic Range's sheet: Cancel, OK of both pages, "Save as Default" at 24 and 60 bytes; the
// "Middle:" row edits the third record.

#include "indicators/structure/drange.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using DRangeSheet = FamilySheet<CDRange>;

TEST_F(DRangeSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "4"}, {1132, "9"}, {1178, "4", "", true}, {1172, "2", "", true}}, [&] {
        EXPECT_EQ(kind.Param().length1, 4);
        EXPECT_EQ(kind.Param().length3, 9);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("4, 25, 9"));
        const auto a = ViewBlock<sDRangeAppearance>();
        EXPECT_EQ(a.middle.width, 4);
        EXPECT_EQ(a.lower.width, 2);
        EXPECT_EQ(a.upper.width, 1);
    });
}

} // namespace
} // namespace kh::test
