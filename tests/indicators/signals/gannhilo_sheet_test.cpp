// Gann HiLo Activator's editor: the width check before the length check, "Set as Default" at
// 16 and 20 bytes, Cancel, OK into the object and the view; the series combos off without the
// series choice.

#include <QComboBox>

#include "indicators/signals/gannhilo.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using GannHiLoSheet = FamilySheet<CGannHiLo>;

TEST_F(GannHiLoSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(303,
                          {{1547, "101", "Width must be between 1 and 100"},
                           {1547, "-1", "Width must be between 1 and 100"},
                           {1541, "0", "Length must be between 1 and 1000"},
                           {1541, "1001", "Length must be between 1 and 1000"}},
                          {{1541, "5"}, {1547, "0"}}, [&] {
                              EXPECT_EQ(kind.Param().length, 5);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("Period: 5"));
                              EXPECT_EQ(ViewBlock<sLineI>().width, 0);
                          });
}

TEST_F(GannHiLoSheet, TheWidthSpeaksFirstAndTheSeriesNeedTheChoice)
{
    Editor(303, Request(), [&](QDialog* d) {
        TypeInto(d, 1541, QStringLiteral("0"));
        TypeInto(d, 1547, QStringLiteral("101"));
        Press(d, 1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Width must be between 1 and 100"));
        Press(d, 2);
    });
    Editor(303, Request(false), [&](QDialog* d) {
        for (int id : {1263, 1254, 1257})
            EXPECT_FALSE(In<QComboBox>(d, id)->isEnabled()) << id;
        Press(d, 2);
    });
}

} // namespace
} // namespace kh::test
