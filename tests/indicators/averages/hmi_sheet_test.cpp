// The HMI sheet: the price with four decimals; a whole-number width; Save as Default sizes;
// Cancel.

#include "familysheettest.h"
#include "indicators/averages/hmi.h"

namespace kh::test::averages {
namespace {

using HMISheet = KindSheet<CHMI>;

TEST_F(HMISheet, AppliesSavesAndCancels)
{
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QLineEdit>(s.Parameters(), 1273)->text(), QStringLiteral("0.0000"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        EXPECT_EQ(In<QLineEdit>(s.Appearance(), 1547)->text(), QStringLiteral("3"));
        s.reject();
    });
    ExpectTypedParamsApply(k, {{1273, QStringLiteral("12.25")}});
    EXPECT_EQ(k.Param().price, 12.25f);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("12.2500"));
    EXPECT_EQ(k.GetSeries(0)[11], 12.25f);
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1273, 1547);
}

} // namespace
} // namespace kh::test::averages
