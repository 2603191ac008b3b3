// The KAMA sheet: the length typed and applied; Save as Default sizes; Cancel; Help.

#include "familysheettest.h"
#include "indicators/averages/kama.h"

namespace kh::test::averages {
namespace {

using KAMASheet = KindSheet<CKAMA>;

TEST_F(KAMASheet, AppliesSavesAndCancels)
{
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("9")}});
    EXPECT_EQ(k.Param().length, 9);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 9"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1547);
    EXPECT_TRUE(HelpOf(k).empty());
}

// A period below 1 would read outside the bars: the sheet says so and keeps it out.
TEST_F(KAMASheet, APeriodBelowOneIsNotApplied)
{
    RunSheet(k, [&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1541, QStringLiteral("0"));
        s.ButtonById(CPropertySheet::kOk)->click();
        EXPECT_TRUE(s.isVisible());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Invalid parameters"));
        s.reject();
    });
    EXPECT_EQ(k.Param().length, 10);
    EXPECT_TRUE(recalcs.empty());
}

} // namespace
} // namespace kh::test::averages
