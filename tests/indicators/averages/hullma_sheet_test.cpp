// The HullMA sheet: the length typed and applied; Save as Default sizes; Cancel; Help.

#include "familysheettest.h"
#include "indicators/averages/hullma.h"

namespace kh::test::averages {
namespace {

using HullMASheet = KindSheet<CHullMA>;

TEST_F(HullMASheet, AppliesSavesAndCancels)
{
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("9")}});
    EXPECT_EQ(k.Param().length, 9);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 9"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1547);
    EXPECT_TRUE(HelpOf(k).empty());
}

} // namespace
} // namespace kh::test::averages
