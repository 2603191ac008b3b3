// The Aroon Oscillator's editor: its checks, "Set as Default" at 12 and 76 bytes, Cancel and OK.

#include "indicators/volatility/aroonosc.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using AroonOscSheet = FamilySheet<CAroonOsc>;

TEST_F(AroonOscSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(358,
                          {{1095, "101", "Level's value must be in [0..100] range"},
                           {1216, "200", "Width must be between 1 and 100"},
                           {1541, "0", "Length must be between 1 and 1000"}},
                          {{1541, "7"}, {1216, "2"}}, [&] {
                              EXPECT_EQ(kind.Param().period, 7);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("Period: 7"));
                              EXPECT_EQ(ViewBlock<sAroonOscAppearance>().line.width, 2);
                          });
}

} // namespace
} // namespace kh::test
