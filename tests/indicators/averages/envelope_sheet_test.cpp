// The Envelope's sheet: length, K and the two types; Save as Default sizes; Cancel.

#include "familysheettest.h"
#include "indicators/averages/envelope.h"

namespace kh::test::averages {
namespace {

using EnvelopeSheet = KindSheet<CEnvelope>;

TEST_F(EnvelopeSheet, AppliesSavesAndCancels)
{
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1546)->count(), 2);
        Choose(s.Parameters(), 1546, 1);
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 21.000"));
    ExpectTypedParamsApply(k, {{1541, QStringLiteral("3")}, {1176, QStringLiteral("-20")}});
    EXPECT_EQ(k.Param().length, 3.0f);
    EXPECT_EQ(k.Param().k, -20);
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1176, 1171);
}

} // namespace
} // namespace kh::test::averages
