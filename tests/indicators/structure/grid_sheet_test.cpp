// Grid's sheet: Cancel, OK of both pages, "Save as Default" at 40 and 20 bytes; "Use Base value"
// clears the compute flag and the start time makes a day to the minute before it.

#include "indicators/structure/grid.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using GridSheet = FamilySheet<CGrid>;

TEST_F(GridSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1655, "5"}, {1378, "0.25"}, {1653, "1.5"}, {1547, "2", "", true}}, [&] {
        EXPECT_EQ(kind.Param().lines, 5);
        EXPECT_EQ(kind.Param().step, 0.25f);
        EXPECT_EQ(kind.Param().fixedBase, 1.5f);
        EXPECT_EQ(kind.Param().compute, 1);
        EXPECT_EQ(ViewBlock<sLineI>().width, 2);
    });
}

TEST_F(GridSheet, FixedBaseAndStartTime)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        auto* box = In<QAbstractButton>(s.Parameters(), 1654);
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isChecked());
        box->click();
        Choose(s.Parameters(), 1395, 0);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.Param().compute, 0);
    EXPECT_EQ(kind.Param().startHour, 0);
    EXPECT_EQ(kind.Param().endHour, 23);
    EXPECT_EQ(kind.Param().endMinute, 59);
}

} // namespace
} // namespace kh::test
