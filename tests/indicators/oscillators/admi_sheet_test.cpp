// ADMI / ADX's sheet: the length applies and relabels, both blocks saved at their sizes, the
// three lines' rows, Cancel and Help 105.

#include "indicators/oscillators/admi.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using ADMISheet = OscSheetTest<CADMI>;

TEST_F(ADMISheet, AppliesSavesCancelsAndHelps)
{
    ExpectSheet(1541, QStringLiteral("6"), QStringLiteral("Len: 6"));
    EXPECT_EQ(kind.Param().length, 6);
}

TEST_F(ADMISheet, CancelChangesNothing) { ExpectSheetCancel(1541, 1171); }

TEST_F(ADMISheet, EachLineHasItsRow)
{
    RunSheet(
        [&](CIndicatorSheet& s) {
            TypeInto(s.Appearance(), 1178, QStringLiteral("3"));  // DI- width
            TypeInto(s.Appearance(), 1172, QStringLiteral("4"));  // ADX width
            s.accept();
        },
        true, 1);
    sADMIAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.minus.width, 3);
    EXPECT_EQ(a.adx.width, 4);
    EXPECT_EQ(a.plus.width, 1);
}

} // namespace
} // namespace kh::test
