// The Bollinger Bands Width's sheet: its own type list, the display choice and the histogram
// colours; Save as Default sizes; Cancel.

#include "familysheettest.h"
#include "indicators/averages/bbwidth.h"

namespace kh::test::averages {
namespace {

using BBWidthSheet = KindSheet<CBBWidth>;

// One run of the sheet edits both pages and closes with OK, after which the parameters are read
// back from k and the appearance from the view's bytes. The helper calls that follow reuse the
// same k, so each starts from what the step before left.
TEST_F(BBWidthSheet, AppliesSavesAndCancels)
{
    ColourAnswers colours;
    // Queued before the sheet opens, because the click on 1009 takes its colour from here; it
    // comes back as a.up below.
    colours.picks = {0x123456};
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1546)->itemText(1), QStringLiteral("Exponential"));
        Choose(s.Parameters(), 1546, 3);
        s.Tabs()->setCurrentWidget(s.Appearance());
        EXPECT_EQ(In<QComboBox>(s.Appearance(), 1377)->currentText(), QStringLiteral("Histogram"));
        Choose(s.Appearance(), 1377, 0);
        QTest::mouseClick(In(s.Appearance(), 1009), Qt::LeftButton);
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    EXPECT_EQ(k.Param().type, 3);
    sBBWidthAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.display, 0);
    EXPECT_EQ(a.up, 0x123456u);
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("5")}, {1232, QStringLiteral("3")}});
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Period: 5.000, Dev: 3.000"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1547);
}

} // namespace
} // namespace kh::test::averages
