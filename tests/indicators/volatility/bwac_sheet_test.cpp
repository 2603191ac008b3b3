// The BW Accelerator's editor: any length outside 1..1000, "Set as Default" at 16 and 44 bytes,
// Cancel, OK and help topic 117.

#include "indicators/volatility/bwac.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using BWACSheet = FamilySheet<CBWAC>;

TEST_F(BWACSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(361,
                          {{1130, "0", "Length must be between 1 and 1000"},
                           {1131, "1001", "Length must be between 1 and 1000"},
                           {1132, "-3", "Length must be between 1 and 1000"}},
                          {{1130, "3"}, {1131, "10"}, {1132, "4"}, {1096, "2"}}, [&] {
                              EXPECT_EQ(kind.Param().signal, 4);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("3, 10"));
                              EXPECT_EQ(ViewBlock<sBWAppearance>().zeroWidth, 2);
                          });
}

} // namespace
} // namespace kh::test
