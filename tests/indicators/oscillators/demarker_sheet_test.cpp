// DeMarker's editor: the last failing check speaks, OK applies with the label, "Set as Default"
// stores both blocks unchecked, Cancel, Help 130 and the advanced fold kept as "DeMarker".

#include "indicators/oscillators/demarker.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using DeMarkerEditor = OscSheetTest<CDeMarker>;

TEST_F(DeMarkerEditor, ChecksLastFailingFirst)
{
    // Each case must raise exactly one message box, so the case with two bad values pins which
    // check wins: length 0 alone names the length, but with level 101 added only the level is
    // named.
    ExpectEditorChecks(394, {
                                {"length 0", {{1541, "0"}}, "Length must be between 1 and 1000"},
                                {"width 101", {{1547, "101"}}, "Width must be between 1 and 100"},
                                {"level 101", {{1097, "101"}}, "Level's value must be in [0..100] range"},
                                {"length 0 and level 101: the level speaks", {{1541, "0"}, {1095, "101"}},
                                 "Level's value must be in [0..100] range"},
                                {"all in range", {{1541, "14"}, {1188, "4"}, {1095, "80"}}, nullptr},
                            });
    // These values come from the one accepted case; a rejected case must leave both blocks as they
    // were.
    EXPECT_EQ(kind.Param().length, 14.0f);
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("14.000, 4"));
    sDeMarkerAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.levelValue[0], 80.0f);
}

// Length 0 would be refused by OK, so storing it shows that this button skips the checks.
TEST_F(DeMarkerEditor, SetAsDefaultCancelAndHelp) { ExpectEditorDefaultsCancelHelp(394, 1541, QStringLiteral("0")); }

TEST_F(DeMarkerEditor, TheFoldHidesTheLowerPartAndIsKept)
{
    for (uint32_t open : {0u, 1u}) {
        SCOPED_TRACE(open);
        // Seeded before the editor opens, since the fold's starting state is read from here.
        dialogValues[QStringLiteral("DeMarker")] = open;
        RunEditor(394, [&](CIndicatorEditor& e) {
            EXPECT_EQ(In(&e, 1095)->isHidden(), !open);
            EXPECT_FALSE(In(&e, 1541)->isHidden());
            Press(&e, CIndicatorEditor::kAdvanced);
            Press(&e, 2);
        });
        // The toggle is kept although the dialog was cancelled: 0 becomes 1, and 1 becomes 0.
        EXPECT_EQ(dialogValues[QStringLiteral("DeMarker")], open ? 0u : 1u);
    }
}

} // namespace
} // namespace kh::test
