// RVI's sheet: period, multiplier and type typed, the four data series, the signal line's
// colour; Save as Default sizes; Cancel.

#include "averages/familysheettest.h"
#include "indicators/systems/rvi.h"

namespace kh::test::systems {
namespace {

using RVISheet = averages::KindSheet<CRVI>;

TEST_F(RVISheet, AppliesSavesAndCancels)
{
    ColourAnswers colours;
    colours.picks = {0x123456};
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1546)->itemText(1), QStringLiteral("Histogram"));
        Choose(s.Parameters(), 1546, 1);
        Choose(s.Parameters(), 1272, 3);
        s.Tabs()->setCurrentWidget(s.Appearance());
        QTest::mouseClick(In(s.Appearance(), 1568), Qt::LeftButton);
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    EXPECT_EQ(k.Param().type, 1);
    EXPECT_EQ(k.Param().open, 3);
    sRVIAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.signal.lineColor, 0x123456u);
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("5")}, {1463, QStringLiteral("50")}});
    EXPECT_EQ(k.GetLabel(), QStringLiteral("5, 50.000"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1216);
}

} // namespace
} // namespace kh::test::systems
