// ZigZag's editor: the width check, "Set as Default" at 28 and 20 bytes, Cancel, OK into the
// object and the view; the radios enabling their edits; both series combos off without the
// series choice.

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "indicators/signals/zigzag.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using ZigZagSheet = FamilySheet<CZigZag>;

TEST_F(ZigZagSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(428, {{1547, "100.5", "Width must be between 1 and 100"}, {1547, "-1", "Width must be between 1 and 100"}},
                          {{1547, "0"}, {1232, "2.5"}}, [&] {
                              EXPECT_EQ(kind.Param().percent, 2.5f);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("2.50 %"));
                              EXPECT_EQ(ViewBlock<sLineF>().width, 0.0f);
                          });
}

TEST_F(ZigZagSheet, TheModeRadiosEnableTheirEdits)
{
    EXPECT_TRUE(Editor(428, Request(), [&](QDialog* d) {
        EXPECT_EQ(In<QLineEdit>(d, 1232)->text(), QStringLiteral("5.00"));
        EXPECT_EQ(In<QLineEdit>(d, 1378)->text(), QStringLiteral("0.0100"));
        EXPECT_TRUE(In<QLineEdit>(d, 1232)->isEnabled());
        EXPECT_FALSE(In<QLineEdit>(d, 1378)->isEnabled());
        Press(d, 1195);
        EXPECT_FALSE(In<QLineEdit>(d, 1232)->isEnabled());
        EXPECT_TRUE(In<QLineEdit>(d, 1378)->isEnabled());
        TypeInto(d, 1378, QStringLiteral("0.25"));
        Press(d, 1291);
        Press(d, 1);
    }));
    EXPECT_EQ(kind.Param().mode, 1);
    EXPECT_EQ(kind.Param().value, 0.25f);
    EXPECT_EQ(kind.Param().showRetracement, 1);
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("0.2500"));
}

// Both series combos are off without the series choice (the low one too, not left enabled and
// empty).
TEST_F(ZigZagSheet, WithoutTheSeriesChoiceBothCombosAreOff)
{
    Editor(428, Request(false), [&](QDialog* d) {
        EXPECT_FALSE(In<QComboBox>(d, 1263)->isEnabled());
        EXPECT_FALSE(In<QComboBox>(d, 1257)->isEnabled());
        Press(d, 2);
    });
    Editor(428, Request(true), [&](QDialog* d) {
        EXPECT_EQ(In<QComboBox>(d, 1263)->currentIndex(), 1);
        EXPECT_EQ(In<QComboBox>(d, 1257)->currentIndex(), 2);
        Choose(d, 1257, 3);
        Press(d, 1);
    });
    EXPECT_EQ(kind.Param().low, 3);
}

} // namespace
} // namespace kh::test
