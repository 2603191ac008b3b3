// The FRAMA sheet: the fractal period made even and at least 2, the two lengths and the three
// data series; Save as Default sizes; Cancel.

#include "familysheettest.h"
#include "indicators/averages/frama.h"

namespace kh::test::averages {
namespace {

using FRAMASheet = KindSheet<CFRAMA>;

TEST_F(FRAMASheet, AppliesSavesAndCancels)
{
    struct Case {
        const char* typed;
        int32_t stored;
    };
    for (const Case& c : {Case{"5", 4}, Case{"1", 2}, Case{"-3", 2}, Case{"8", 8}}) {
        SCOPED_TRACE(c.typed);
        ExpectTypedParamsApply(k, {{1541, QString::fromLatin1(c.typed)}});
        EXPECT_EQ(k.Param().period, c.stored);
    }
    ExpectTypedParamsApply(k, {{1130, QStringLiteral("3")}, {1131, QStringLiteral("50")}});
    EXPECT_EQ(k.GetLabel(), QStringLiteral("T: 8, T1: 3.000, T2: 50.000"));
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1254)->currentIndex(), 1);
        Choose(s.Parameters(), 1257, 5);
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    EXPECT_EQ(k.Param().low, 5);
    ExpectSaveAsDefaultSizes(k);
    ExpectCancelChangesNothing(k, 1130, 1547);
}

} // namespace
} // namespace kh::test::averages
