// The TMA sheet: the period typed and applied, the method kept; Save as Default sizes; Cancel;
// Help at 107.

#include "familysheettest.h"
#include "indicators/averages/tma.h"

namespace kh::test::averages {
namespace {

using TMASheet = KindSheet<CTMA>;

TEST_F(TMASheet, AppliesSavesAndCancels)
{
    const sTMAParam weighted{0, 12, 3};
    ASSERT_TRUE(k.ApplyParams({reinterpret_cast<const uint8_t*>(&weighted), sizeof weighted}));
    k.Calculate();
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("5")}});
    EXPECT_EQ(k.Param().period, 5);
    EXPECT_EQ(k.Param().method, 3) << "the page keeps the method";
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Length: 5"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1547);
    EXPECT_EQ(HelpOf(k), (std::vector<uint32_t>{107}));
}

} // namespace
} // namespace kh::test::averages
