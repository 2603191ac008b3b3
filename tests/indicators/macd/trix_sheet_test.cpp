// The TRIX sheet: Cancel, OK of both pages, "Save as Default" at 8 and 48 bytes (the plot type
// is not stored with the look), "Show as:" written into the object, and a length kept out.

#include "indicators/macd/trix.h"
#include "volatility/sheetfixture.h"

namespace kh::test {
namespace {

using TRIXSheet = FamilySheet<CTRIX>;

TEST_F(TRIXSheet, CancelsAppliesAndStores)
{
    ExpectSheetBehaviour({{1031, "9.5"}, {1547, "3", "", true}}, [&] {
        EXPECT_EQ(kind.Param().length, 9.5f);
        EXPECT_EQ(ViewBlock<sRatioAppearance>().line.width, 3);
        EXPECT_EQ(kind.GetPlotType(), 1) << "unchanged";
    });
}

// The combo shows the object's plot type; Cancel keeps it; OK writes the choice into the object
// and leaves the view's look at its size.
TEST_F(TRIXSheet, ShowAsIsTheObjectsPlotType)
{
    ASSERT_TRUE(kind.SetPlotType(2));
    Sheet(Request(true, 1), [&](CIndicatorSheet& s) {
        auto* combo = In<QComboBox>(s.Appearance(), 1467);
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->currentIndex(), 2);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("Line"));
        Choose(s.Appearance(), 1467, 0);
        s.ButtonById(CPropertySheet::kCancel)->click();
    });
    EXPECT_EQ(kind.GetPlotType(), 2);
    EXPECT_TRUE(Sheet(Request(true, 1), [&](CIndicatorSheet& s) {
        Choose(s.Appearance(), 1467, 0);
        s.ButtonById(CPropertySheet::kOk)->click();
    }));
    EXPECT_EQ(kind.GetPlotType(), 0);
    EXPECT_EQ(view->Appearance().size(), sizeof(sRatioAppearance));
}

TEST_F(TRIXSheet, ALengthOfZeroIsNotApplied) { ExpectParamRefused(1031, "0"); }

} // namespace
} // namespace kh::test
