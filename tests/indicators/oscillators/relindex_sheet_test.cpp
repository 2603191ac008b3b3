// Relative Index's editor: level value then width are checked, OK gives the view the edited
// appearance and leaves the parameters, "Set as Default" stores both blocks, Cancel; no help.

#include "indicators/oscillators/relindex.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using RelIndexEditor = OscSheetTest<CRelIndex>;

TEST_F(RelIndexEditor, ChecksLevelThenWidth)
{
    const QByteArray param = ParamNow();
    ExpectEditorChecks(422, {
                                {"width 101", {{1547, "101"}}, "Width must be between 1 and 100"},
                                {"level -1 and width 101: the level speaks", {{1095, "-1"}, {1547, "101"}},
                                 "Level's value must be in [0..100] range"},
                                {"in range", {{1547, "2.5"}, {1095, "10"}}, nullptr},
                            });
    sRelIndexAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.line.width, 2.5f);
    EXPECT_EQ(a.referenceValue, 10.0f);
    EXPECT_EQ(ParamNow(), param);
    EXPECT_EQ(kind.GetLabel(), QString());
}

TEST_F(RelIndexEditor, SetAsDefaultCancelAndHelp) { ExpectEditorDefaultsCancelHelp(422, 1547, QStringLiteral("3.5")); }

// No "Show advanced options" box: the dialog is always whole, and "RelIndex" says so however it ends.
TEST_F(RelIndexEditor, AlwaysWholeAndStoresItsDialogsValue)
{
    for (int button : {2, 1}) {
        SCOPED_TRACE(button);
        dialogValues.clear();
        RunEditor(422, [&](CIndicatorEditor& e) {
            EXPECT_EQ(In(&e, CIndicatorEditor::kAdvanced), nullptr);
            EXPECT_FALSE(In(&e, 1095)->isHidden());
            Press(&e, button);
        });
        EXPECT_EQ(dialogValues[QStringLiteral("RelIndex")], 1u);
    }
}

} // namespace
} // namespace kh::test
