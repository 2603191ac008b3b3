// SMI's sheet: the four periods apply with the label, both blocks saved at their sizes, the
// two-line appearance, Cancel; no help topic.

#include "indicators/oscillators/smi.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using SMISheet = OscSheetTest<CSMI>;

TEST_F(SMISheet, AppliesSavesCancelsAndHelps)
{
    RunSheet([&](CIndicatorSheet& s) {
        TypeInto(s.Parameters(), 1428, QStringLiteral("20"));
        TypeInto(s.Parameters(), 1429, QStringLiteral("4"));
        s.ButtonById(CPropertySheet::kApply)->click();
        s.reject();
    });
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("13, 20, 4, 5"));
    recalcs.clear();
    ExpectSheet(1130, QStringLiteral("10"), QStringLiteral("10, 20, 4, 5"));
}

TEST_F(SMISheet, CancelChangesNothing) { ExpectSheetCancel(1131, 1140); }

} // namespace
} // namespace kh::test
