// Bill Williams Fractals' editor: no checks, "Set as Default" at 16 and 8 bytes, Cancel, Help
// opening nothing, OK into the object and the view.

#include "indicators/signals/bwfractal.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using BWFractalSheet = FamilySheet<CBWFractal>;

TEST_F(BWFractalSheet, StoresAndApplies)
{
    ColourAnswers colours;
    colours.picks = {0x123456};
    ExpectEditorBehaviour(437, {}, {{1482, "3"}, {1483, "1"}}, [&] {
        EXPECT_EQ(kind.Param().before, 3);
        EXPECT_EQ(kind.Param().after, 1);
        EXPECT_EQ(kind.GetLabel(), QString());
    });
    EXPECT_TRUE(Editor(437, Request(), [&](QDialog* d) {
        QTest::mouseClick(In(d, 1173), Qt::LeftButton);
        Press(d, 1);
    }));
    EXPECT_EQ(ViewBlock<sBWFractalLook>().down, 0x123456u);
}

} // namespace
} // namespace kh::test
