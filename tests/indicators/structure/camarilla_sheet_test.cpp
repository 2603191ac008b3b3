// Camarilla Equation's sheet: Cancel, OK of both pages, "Save as Default" at 28 and 100 bytes;
// the chosen start hour makes a day to the minute before it.

#include <QComboBox>

#include "indicators/structure/camarilla.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using CamarillaSheet = FamilySheet<CCamarilla>;

TEST_F(CamarillaSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1218, "3", "", true}, {1106, "2", "", true}}, [&] {
        const auto a = ViewBlock<sCamarillaAppearance>();
        EXPECT_EQ(a.level45.width, 3);
        EXPECT_EQ(a.level2.width, 2);
        EXPECT_EQ(a.pivot.width, 1);
    });
}

TEST_F(CamarillaSheet, StartHourSetsTheDay)
{
    for (int hour : {0, 9}) {
        SCOPED_TRACE(hour);
        EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
            auto* zones = In<QComboBox>(s.Parameters(), 1395);
            ASSERT_TRUE(zones);
            EXPECT_EQ(zones->count(), 24);
            EXPECT_EQ(zones->currentIndex(), kind.Param().startHour);
            EXPECT_EQ(zones->itemText(9), QStringLiteral("GMT+9 (Osaka, Tokyo)"));
            Choose(s.Parameters(), 1395, hour);
            Choose(s.Parameters(), 1546, 2);
            s.ButtonById(CPropertySheet::kOk)->click();
        }));
        EXPECT_EQ(kind.Param().startHour, hour);
        EXPECT_EQ(kind.Param().endHour, hour ? hour - 1 : 23);
        EXPECT_EQ(kind.Param().endMinute, 59);
        EXPECT_EQ(kind.Param().type, 2);
    }
}

} // namespace
} // namespace kh::test
