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

// "Show advanced options" opens ticked every time, whatever was stored, so the dialog opens whole;
// unticked it folds the marker rows and the data series; the state is kept as "Pivot" when the
// dialog ends.
TEST_F(PivotSheet, AdvancedOptionsOpenTickedAndFoldMarkersAndSeries)
{
    const int folded[] = {1254, 1257, 1263, 1402, 1401, 1404, 1400, 1403, 1399};
    dialogValues[QStringLiteral("Pivot")] = 0;
    Editor(367, Request(), [&](QDialog* d) {
        auto* fold = In<QAbstractButton>(d, CIndicatorEditor::kAdvanced);
        ASSERT_TRUE(fold);
        EXPECT_TRUE(fold->isChecked());
        for (int id : folded)
            EXPECT_FALSE(In(d, id)->isHidden()) << id;
        fold->click();
        for (int id : folded)
            EXPECT_TRUE(In(d, id)->isHidden()) << id;
        for (int id : {1395, 1405, 1714})
            EXPECT_FALSE(In(d, id)->isHidden()) << id << " stays";
        Press(d, 2);
    });
    EXPECT_EQ(dialogValues[QStringLiteral("Pivot")], 0u);
    Editor(367, Request(), [&](QDialog* d) {
        EXPECT_TRUE(In<QAbstractButton>(d, CIndicatorEditor::kAdvanced)->isChecked()) << "whatever was stored";
        EXPECT_FALSE(In(d, 1263)->isHidden());
        Press(d, 1);
    });
    EXPECT_EQ(dialogValues[QStringLiteral("Pivot")], 1u);
}

} // namespace
} // namespace kh::test
