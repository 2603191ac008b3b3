// The Elliott Wave Oscillator sheet: Cancel, OK of both pages, "Save as Default" at 24 and 80
// bytes, the "Signal:" row writing both bands, and a band length the kind refuses kept out.

#include "indicators/macd/ewo.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using EWOSheet = FamilySheet<CEWO>;

TEST_F(EWOSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "4"}, {1131, "30.5"}, {1132, "12"}, {1547, "2", "", true}, {1106, "3", "", true}}, [&] {
        EXPECT_EQ(kind.Param().fast, 4.0f);
        EXPECT_EQ(kind.Param().slow, 30.5f);
        EXPECT_EQ(kind.Param().band, 12.0f);
        const sEWOAppearance a = ViewBlock<sEWOAppearance>();
        EXPECT_EQ(a.ewo.width, 2.0f);
        EXPECT_EQ(a.upper.width, 3.0f);
        EXPECT_EQ(a.lower.width, 3.0f) << "the Signal row writes both bands";
    });
}

TEST_F(EWOSheet, MethodsAndShowAsApply)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        Choose(s.Parameters(), 1373, 4);
        Choose(s.Parameters(), 1375, 2);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Choose(s.Appearance(), 1467, 0);
        Choose(s.Appearance(), 1108, 2);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.Param().fastMethod, 4);
    EXPECT_EQ(kind.Param().slowMethod, 2);
    const sEWOAppearance a = ViewBlock<sEWOAppearance>();
    EXPECT_EQ(a.plotType, 0);
    EXPECT_EQ(a.upper.penStyle, 2);
    EXPECT_EQ(a.lower.penStyle, 2);
}

TEST_F(EWOSheet, ABandLengthOfZeroIsNotApplied) { ExpectParamRefused(1132, "0"); }

} // namespace
} // namespace kh::test
