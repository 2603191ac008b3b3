// The Lowest sheet: the length typed and applied; Save as Default sizes; Cancel; Help.

#include "familysheettest.h"
#include "indicators/averages/lowest.h"

namespace kh::test::averages {
namespace {

using LowestSheet = KindSheet<CLowest>;

TEST_F(LowestSheet, AppliesSavesAndCancels)
{
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("9")}});
    EXPECT_EQ(k.Param().length, 9);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 9"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1547);
    EXPECT_EQ(HelpOf(k), (std::vector<uint32_t>{111}));
}

} // namespace
} // namespace kh::test::averages
