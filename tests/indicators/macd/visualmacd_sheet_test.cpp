// The Visual MACD sheet: Cancel, OK of both pages (one width and style for both lines),
// "Save as Default" at 32 and 64 bytes, and a period the kind refuses kept out.

#include "indicators/macd/visualmacd.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using VisualMACDSheet = FamilySheet<CVisualMACD>;

TEST_F(VisualMACDSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1707, "12"}, {1696, "26"}, {1708, "9"}, {1709, "30"}, {1547, "3", "", true}}, [&] {
        EXPECT_EQ(kind.Param().ma1, 12);
        EXPECT_EQ(kind.Param().ma2, 26);
        EXPECT_EQ(kind.Param().signal1, 9);
        EXPECT_EQ(kind.Param().signal2, 30);
        EXPECT_EQ(kind.GetLabel(), QStringLiteral("12, 26 / 9, 30"));
        const auto a = ViewBlock<sVisualMACDAppearance>();
        EXPECT_EQ(a.ma1.width, 3);
        EXPECT_EQ(a.ma2.width, 3) << "the one width is both lines'";
    });
}

TEST_F(VisualMACDSheet, MethodsAndMarkersApply)
{
    EXPECT_TRUE(Sheet(Request(), [&](CIndicatorSheet& s) {
        Choose(s.Parameters(), 1546, 1);
        Choose(s.Parameters(), 1373, 3);
        Choose(s.Parameters(), 1375, 4);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(s.Appearance(), 1165);
        Choose(s.Appearance(), 1548, 1);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.Param().method, 1);
    EXPECT_EQ(kind.Param().signal1Method, 3);
    EXPECT_EQ(kind.Param().signal2Method, 4);
    const auto a = ViewBlock<sVisualMACDAppearance>();
    EXPECT_EQ(a.showSignal1, 1);
    EXPECT_EQ(a.ma1.penStyle, 1);
    EXPECT_EQ(a.ma2.penStyle, 1);
}

TEST_F(VisualMACDSheet, APeriodOfZeroIsNotApplied) { ExpectParamRefused(1709, "0"); }

} // namespace
} // namespace kh::test
