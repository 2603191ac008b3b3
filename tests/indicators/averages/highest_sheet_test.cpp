// The Highest sheet: the length typed and applied; Save as Default sizes; Cancel; Help.

#include "familysheettest.h"
#include "indicators/averages/highest.h"

namespace kh::test::averages {
namespace {

using HighestSheet = KindSheet<CHighest>;

TEST_F(HighestSheet, AppliesSavesAndCancels)
{
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("9")}});
    EXPECT_EQ(k.Param().length, 9);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 9"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1547);
    EXPECT_EQ(HelpOf(k), (std::vector<uint32_t>{110}));
}

} // namespace
} // namespace kh::test::averages
