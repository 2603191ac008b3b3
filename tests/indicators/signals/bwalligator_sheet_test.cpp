// BW Alligator's editor: the width checks before the length checks, "Set as Default" at 28 and
// 60 bytes, Cancel, Help at its context, OK into the object (shifted buffers re-sized) and view.

#include "indicators/signals/bwalligator.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using BWAlligatorSheet = FamilySheet<CBWAlligator>;

TEST_F(BWAlligatorSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(402,
                          {{1106, "101", "Width must be between 1 and 100"},
                           {1110, "-1", "Width must be between 1 and 100"},
                           {1130, "0", "Length must be between 1 and 1000"},
                           {1132, "1001", "Length must be between 1 and 1000"}},
                          {{1131, "4"}, {1136, "12"}, {1216, "0"}}, [&] {
                              EXPECT_EQ(kind.Param().length[1], 4);
                              EXPECT_EQ(kind.Param().shift[1], 12);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("[13, 8] + [4, 12] + [5, 3]"));
                              EXPECT_EQ(ViewBlock<sBWAlligatorLook>().line[0].width, 0.0f);
                              kind.SyncWithSource();
                              kind.Calculate();
                              EXPECT_NE(kind.GetSeries(1), nullptr);
                          });
}

TEST_F(BWAlligatorSheet, TheWidthSpeaksFirst)
{
    Editor(402, Request(), [&](QDialog* d) {
        TypeInto(d, 1130, QStringLiteral("0"));
        TypeInto(d, 1216, QStringLiteral("200"));
        Press(d, 1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Width must be between 1 and 100"));
        Press(d, 2);
    });
}

} // namespace
} // namespace kh::test
