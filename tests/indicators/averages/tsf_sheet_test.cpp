// The TSF sheet: the length typed and applied; Save as Default sizes; Cancel; Help.

#include "familysheettest.h"
#include "indicators/averages/tsf.h"

namespace kh::test::averages {
namespace {

using TSFSheet = KindSheet<CTSF>;

TEST_F(TSFSheet, AppliesSavesAndCancels)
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
