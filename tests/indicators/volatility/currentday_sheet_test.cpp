// Current Day High/Low's sheet: Cancel, OK of both pages, "Save as Default" at 8 and 32 bytes;
// its series combos without the choice.

#include <QComboBox>

#include "indicators/volatility/currentday.h"
#include "sheetfixture.h"

namespace kh::test {
namespace {

using CurrentDaySheet = FamilySheet<CCurrentDay>;

TEST_F(CurrentDaySheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1547, "3", "", true}}, [&] {
        EXPECT_EQ(kind.GetLabel(), QString());
        EXPECT_EQ(ViewBlock<sCurrentDayAppearance>().line.width, 3);
    });
    Sheet(Request(false), [&](CIndicatorSheet& s) {
        EXPECT_FALSE(In<QComboBox>(s.Parameters(), 1280)->isEnabled());
        EXPECT_FALSE(In<QComboBox>(s.Parameters(), 1284)->isEnabled());
        s.accept();
    });
    EXPECT_EQ(kind.Param().high, 1);
    EXPECT_EQ(kind.Param().low, 2);
}

} // namespace
} // namespace kh::test
