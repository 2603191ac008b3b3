// Swing Index's editor: the first failing check speaks (level, width, limit), OK applies with
// the label, "Set as Default" stores both blocks unchecked, Cancel, Help 112, the fold kept as
// "Swing" and the series combos with the choice.

#include "indicators/oscillators/swing.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using SwingEditor = OscSheetTest<CSwing>;

TEST_F(SwingEditor, ChecksFirstFailing)
{
    ExpectEditorChecks(351, {
                                {"limit 0.5", {{1330, "0.5"}}, "Length must be between 1 and 1000"},
                                {"width 101", {{1547, "101"}}, "Width must be between 1 and 100"},
                                {"level 101 and limit 0: the level speaks", {{1225, "101"}, {1330, "0"}},
                                 "Level's value must be in [0..100] range"},
                                {"all in range", {{1330, "10"}, {1225, "20"}}, nullptr},
                            });
    EXPECT_EQ(kind.Param().limit, 10.0f);
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("10.000"));
}

TEST_F(SwingEditor, SetAsDefaultCancelAndHelp) { ExpectEditorDefaultsCancelHelp(351, 1330, QStringLiteral("0.5")); }

TEST_F(SwingEditor, ClosedFoldedOpensFoldedAndSeriesFollowTheChoice)
{
    for (bool canChoose : {true, false}) {
        SCOPED_TRACE(canChoose);
        dialogValues[QStringLiteral("Swing")] = 1;
        RunEditor(
            351,
            [&](CIndicatorEditor& e) {
                for (int id : {1263, 1280, 1284, 1272})
                    EXPECT_EQ(In<QComboBox>(&e, id)->isEnabled(), canChoose) << id;
                Press(&e, CIndicatorEditor::kAdvanced);
                EXPECT_TRUE(In(&e, 1225)->isHidden());
                Press(&e, 2);
            },
            canChoose);
        EXPECT_EQ(dialogValues[QStringLiteral("Swing")], 0u);
    }
}

} // namespace
} // namespace kh::test
