// Pivot's editor: the width and hour checks, "Set as Default" at 20 and 60 bytes, Cancel, OK into
// the object and the view, and the "Show current day only" flag taken back on OK only.

#include "indicators/structure/pivot.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using PivotSheet = FamilySheet<CPivot>;

TEST_F(PivotSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(367,
                          {{1405, "101", "Width must be between 1 and 100"},
                           {1395, "24", "Must be in range [0..23]"},
                           {1395, "-1", "Must be in range [0..23]"}},
                          {{1395, "8"}, {1405, "2"}}, [&] {
                              EXPECT_EQ(kind.Param().dayStartHour, 8);
                              EXPECT_EQ(ViewBlock<sPivotAppearance>().pivot.width, 2);
                          });
}

TEST_F(PivotSheet, CurrentDayOnlyFollowsOkOnly)
{
    ASSERT_TRUE(kind.CurrentDayOnly());
    for (int button : {2, 1}) {
        SCOPED_TRACE(button);
        Editor(367, Request(), [&](QDialog* d) {
            auto* box = In<QAbstractButton>(d, 1714);
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->isChecked());
            box->click();
            Press(d, button);
        });
        EXPECT_EQ(kind.CurrentDayOnly(), button == 2);
    }
}

} // namespace
} // namespace kh::test
