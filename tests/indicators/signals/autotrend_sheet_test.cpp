// Automatic Trendlines' editor: everything accepted unchecked (begin bars of 0 included: the
// calculation copes), "Set as Default" at 24 and 40 bytes, Cancel, OK and help topic 104.

#include "indicators/signals/autotrend.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using AutoTrendEditor = FamilySheet<CAutoTrend>;

TEST_F(AutoTrendEditor, StoresAndAppliesUnchecked)
{
    ExpectEditorBehaviour(383, {},
                          {{1541, "40"}, {1425, "0"}, {1544, "-2"}, {1171, "3"}, {1172, "0"}}, [&] {
                              EXPECT_EQ(kind.Param().length, 40);
                              EXPECT_EQ(kind.Param().beginBars, 0);
                              EXPECT_EQ(kind.Param().sensitivity, -2);
                              EXPECT_EQ(kind.Param().high, 1);
                              EXPECT_EQ(kind.Param().low, 2);
                              EXPECT_EQ(ViewBlock<sAutoTrendLook>().up.width, 3);
                              EXPECT_EQ(ViewBlock<sAutoTrendLook>().down.width, 0);
                              EXPECT_EQ(kind.GetLabel(), QString());
                          });
}

} // namespace
} // namespace kh::test
