// The DEMA's sheet: three lengths with four decimals; the DEMA and Signal rows; Save as Default
// sizes; Cancel.

#include "familysheettest.h"
#include "indicators/averages/dema.h"

namespace kh::test::averages {
namespace {

using DEMASheet = KindSheet<CDEMA>;

TEST_F(DEMASheet, AppliesSavesAndCancels)
{
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QLineEdit>(s.Parameters(), 1130)->text(), QStringLiteral("8.3897"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1140, QStringLiteral("4"));
        Press(s.Appearance(), 1111);  // the signal's marker off: its text colour goes
        EXPECT_FALSE(In(s.Appearance(), 1017)->isEnabled());
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    sDEMAAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.signal.width, 4);
    EXPECT_EQ(a.signal.showMarker, 0);
    ExpectTypedParamsApply(k, {{1130, QStringLiteral("3")}, {1131, QStringLiteral("6")}, {1132, QStringLiteral("4")}});
    EXPECT_EQ(k.GetLabel(), QStringLiteral("3.0000, 6.0000, 4.0000"));
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1131, 1135);
}

} // namespace
} // namespace kh::test::averages
