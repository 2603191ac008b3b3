// MKS6's editor: widths, hour offsets and colours applied unchecked; "Set as Default" stores both
// blocks at their sizes; Cancel; Help 104.

#include "indicators/systems/mks6.h"
#include "oscillators/oscsheetfixture.h"

namespace kh::test {
namespace {

using MKS6Editor = OscSheetTest<CMKS6>;

TEST_F(MKS6Editor, AppliesOffsetsAndWidths)
{
    ExpectEditorChecks(420, {{"width and offset", {{1106, "2.5"}}, nullptr}});
    RunEditor(420, [&](CIndicatorEditor& e) {
        EXPECT_EQ(In<QComboBox>(&e, 1366)->currentText(), QStringLiteral("0 hours"));
        Choose(&e, 1369, 5);
        Choose(&e, 1368, 0);
        Press(&e, 1);
    });
    EXPECT_EQ(kind.Param().hourOffset[1], 1);
    EXPECT_EQ(kind.Param().hourOffset[3], -4);
    sMKS6Appearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.lines[1].width, 2.5f);
}

TEST_F(MKS6Editor, SetAsDefaultCancelAndHelp) { ExpectEditorDefaultsCancelHelp(420, 1216, QStringLiteral("3")); }

} // namespace
} // namespace kh::test
