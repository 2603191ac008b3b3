// The KAMA Binary Wave sheet: Cancel, OK of both pages, "Save as Default" at 16 and 32 bytes,
// the signals check, and a period the kind refuses kept out.

#include "indicators/macd/kamabinary.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using KAMABinarySheet = FamilySheet<CKAMABinary>;

TEST_F(KAMABinarySheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1031, "7"}, {1523, "22.5"}, {1547, "2", "", true}}, [&] {
        EXPECT_EQ(kind.Param().period, 7);
        EXPECT_EQ(kind.Param().filter, 22.5);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("Period: 7, Filter: 22.50 %"));
        EXPECT_EQ(ViewBlock<sKAMABinaryAppearance>().line.width, 2.0f);
    });
}

TEST_F(KAMABinarySheet, SignalsCheckApplies)
{
    EXPECT_TRUE(Sheet(Request(true, 1), [&](CIndicatorSheet& s) {
        Press(s.Appearance(), 1657);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(ViewBlock<sKAMABinaryAppearance>().showSignals, 0);
}

TEST_F(KAMABinarySheet, APeriodOfZeroIsNotApplied) { ExpectParamRefused(1031, "0"); }

} // namespace
} // namespace kh::test
