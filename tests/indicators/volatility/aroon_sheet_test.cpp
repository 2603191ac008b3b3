// Aroon's editor: its checks, "Set as Default" at 12 and 96 bytes, Cancel, OK with the label
// "Period: n", and the advanced fold over markers, levels and series.

#include <QComboBox>

#include "indicators/volatility/aroon.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using AroonSheet = FamilySheet<CAroon>;

// Opens the Aroon editor through the fixture, first to type refused and accepted values, then to
// look at the state of its controls. Accepted values are read back from two places: period and
// label from the object, widths and levels from the view's block. The second test sets the
// remembered fold before each dialog opens.
TEST_F(AroonSheet, ChecksStoresAndApplies)
{
    ExpectEditorBehaviour(357,
                          {{1100, "-5", "Level's value must be in [0..100] range"},
                           {1106, "-1", "Width must be between 1 and 100"},
                           {1541, "1001", "Length must be between 1 and 1000"}},
                          {{1541, "20"}, {1216, "3"}, {1100, "25"}}, [&] {
                              EXPECT_EQ(kind.Param().period, 20);
                              EXPECT_EQ(kind.GetLabel(), QStringLiteral("Period: 20"));
                              const auto a = ViewBlock<sAroonAppearance>();
                              EXPECT_EQ(a.up.width, 3);
                              EXPECT_EQ(a.level2Value, 25.0f);
                          });
}

TEST_F(AroonSheet, AdvancedFoldAndSeriesChoice)
{
    struct Case {
        uint32_t fold;
        bool canChoose;
    };
    // With fold 0 (trace 1) the series box 1254 is hidden yet must still be enabled; the two cases
    // with fold 1 (11 and 10) differ in enabling alone.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{1, false}}) {
        SCOPED_TRACE(c.fold * 10 + c.canChoose);
        dialogValues[QStringLiteral("Aroon")] = c.fold;
        Editor(357, Request(c.canChoose), [&](QDialog* d) {
            // isVisibleTo asks whether the control would show if d did, so the result does not
            // depend on the dialog being on screen.
            EXPECT_EQ(In(d, 1095)->isVisibleTo(d), c.fold != 0);
            EXPECT_EQ(In(d, 1254)->isVisibleTo(d), c.fold != 0);
            EXPECT_TRUE(In(d, 1541)->isVisibleTo(d));
            EXPECT_EQ(In<QComboBox>(d, 1254)->isEnabled(), c.canChoose);
            EXPECT_EQ(In(d, 1265)->isEnabled(), c.canChoose);
            Press(d, 2);
        });
    }
}

} // namespace
} // namespace kh::test
