// The VK_ALL_2 and VK Difference editors on their kinds: which check speaks, OK applies with the
// label, "Set as Default" stores both blocks at their sizes, Cancel, Help does nothing.

#include "indicators/systems/vk2.h"
#include "indicators/systems/vkdiff.h"
#include "oscillators/oscsheetfixture.h"

namespace kh::test {
namespace {

using VK2KindEditor = OscSheetTest<CVK2>;
using VKdiffKindEditor = OscSheetTest<CVKdiff>;

// Each row types its texts into dialog 284 by control id and names the message expected, or
// nullptr when OK should apply. The mixed rows pin the order of the checks: level 150 with width
// 101 reports the level, width 101 with length 0 the width. The in-range row has to stay last,
// because the assertions after the table read what it applied.
TEST_F(VK2KindEditor, ChecksAndApplies)
{
    ExpectEditorChecks(284, {
                                {"length 0", {{1130, "0"}}, "Length must be between 1 and 1000"},
                                {"width 101 and length 0: the width", {{1131, "0"}, {1110, "101"}},
                                 "Width must be between 1 and 100"},
                                {"level 150 and width 101: the level", {{1252, "150"}, {1216, "101"}},
                                 "Level's value must be in [0..100] range"},
                                {"all in range", {{1130, "4"}, {1131, "9"}, {1227, "2.5"}}, nullptr},
                            });
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("4, 9"));
    sVK2Look a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    // The lengths are checked on the kind but the look on the view; 2.5 is exact in a float, so
    // plain equality holds.
    EXPECT_EQ(a.level2, 2.5f);
}

TEST_F(VK2KindEditor, SetAsDefaultCancelAndHelp) { ExpectEditorDefaultsCancelHelp(284, 1130, QStringLiteral("7")); }

// The level outranks the length here too. The last row's lengths end up in the label, and the 2
// typed into 1198 in the f1 weight.
TEST_F(VKdiffKindEditor, ChecksAndApplies)
{
    ExpectEditorChecks(286, {
                                {"length 1001", {{1131, "1001"}}, "Length must be between 1 and 1000"},
                                {"level 101 and length 0: the level", {{1130, "0"}, {1095, "101"}},
                                 "Level's value must be in [0..100] range"},
                                {"all in range", {{1130, "4"}, {1131, "9"}, {1198, "2"}}, nullptr},
                            });
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("4, 9"));
    EXPECT_EQ(kind.Param().f1, 2.0f);
}

TEST_F(VKdiffKindEditor, SetAsDefaultCancelAndHelp) { ExpectEditorDefaultsCancelHelp(286, 1130, QStringLiteral("7")); }

} // namespace
} // namespace kh::test
