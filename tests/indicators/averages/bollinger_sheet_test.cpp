// The Bollinger Bands' sheet: length, deviation and middle type typed and applied; both band
// rows of the appearance page; Save as Default sizes; Cancel.

#include "familysheettest.h"
#include "indicators/averages/bollinger.h"

namespace kh::test::averages {
namespace {

using BollingerSheet = KindSheet<CBollinger>;

TEST_F(BollingerSheet, AppliesSavesAndCancels)
{
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QLineEdit>(s.Parameters(), 1541)->text(), QStringLiteral("7.000"));
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1546)->count(), 4);
        Choose(s.Parameters(), 1546, 1);
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1172, QStringLiteral("3"));
        s.ButtonById(CPropertySheet::kApply)->click();
        s.reject();
    });
    EXPECT_EQ(k.Param().type, 1);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 7.000"));
    sBandsAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.lower.width, 3);
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("4")}, {1232, QStringLiteral("1.5")}});
    EXPECT_EQ(k.Param().length, 4.0f);
    EXPECT_EQ(k.Param().deviations, 1.5f);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 4.000"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1541, 1171);
    EXPECT_TRUE(HelpOf(k).empty());
}

} // namespace
} // namespace kh::test::averages
