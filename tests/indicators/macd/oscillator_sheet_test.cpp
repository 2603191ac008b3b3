// The Oscillator sheet: Cancel, OK of both pages ("Show as:" included), "Save as Default" at 20
// and 108 bytes, and a length the kind refuses kept out.

#include "indicators/macd/oscillator.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using OscillatorSheet = FamilySheet<COscillator>;

TEST_F(OscillatorSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1130, "5.5"}, {1131, "35"}, {1547, "2.5", "", true}}, [&] {
        EXPECT_EQ(kind.Param().length1, 5.5f);
        EXPECT_EQ(kind.Param().length2, 35.0f);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Exp, 5"));
        EXPECT_EQ(ViewBlock<sOscillatorAppearance>().line.width, 2.5f);
    });
}

TEST_F(OscillatorSheet, TypesAndShowAsApply)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        Choose(s.Parameters(), 1373, 0);
        Choose(s.Parameters(), 1375, 1);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Choose(s.Appearance(), 1467, 2);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.Param().type1, 0);
    EXPECT_EQ(kind.Param().type2, 1);
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("Simple, 21"));
    EXPECT_EQ(ViewBlock<sOscillatorAppearance>().plotType, 2);
}

TEST_F(OscillatorSheet, ALengthBelowOneIsNotApplied) { ExpectParamRefused(1131, "0.5"); }

} // namespace
} // namespace kh::test
