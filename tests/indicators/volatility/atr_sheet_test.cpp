// ATR's editor: the level value, width and length checks in that order, "Set as Default" at
// 16 and 48 bytes, Cancel, and OK into the object and the view.

#include "indicators/volatility/atr.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using ATRSheet = FamilySheet<CATR>;

TEST_F(ATRSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(273,
                          {{1095, "100.5", "Level's value must be in [0..100] range"},
                           {1547, "101", "Width must be between 1 and 100"},
                           {1541, "0", "Length must be between 1 and 1000"},
                           {1541, "1001", "Length must be between 1 and 1000"}},
                          {{1541, "5"}, {1547, "0"}, {1095, "1.5"}}, [&] {
                              EXPECT_EQ(kind.Param().length, 5);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("5"));
                              const auto a = ViewBlock<sATRAppearance>();
                              EXPECT_EQ(a.line.width, 0);
                              EXPECT_EQ(a.levelValue, 1.5f);
                          });
}

// With both the level and the length wrong, the level speaks.
TEST_F(ATRSheet, TheLevelSpeaksFirst)
{
    dialogValues[QStringLiteral("ATR")] = 1;
    Editor(273, Request(), [&](QDialog* d) {
        TypeInto(d, 1541, QStringLiteral("0"));
        TypeInto(d, 1095, QStringLiteral("-1"));
        Press(d, 1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Level's value must be in [0..100] range"));
        Press(d, 2);
    });
}

} // namespace
} // namespace kh::test
