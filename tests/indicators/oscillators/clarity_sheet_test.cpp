// Clarity's sheet: both lengths apply with the label, the volatility length travels unchanged,
// both blocks saved at their sizes, the Signal row, Cancel; no help topic.

#include "indicators/oscillators/clarity.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using ClaritySheet = OscSheetTest<CClarity>;

TEST_F(ClaritySheet, AppliesSavesCancelsAndHelps)
{
    ExpectSheet(1131, QStringLiteral("9"), QStringLiteral("3, 9"));
    EXPECT_EQ(kind.Param().rsiLength, 9);
    EXPECT_EQ(kind.Param().volatility, 27);
}

TEST_F(ClaritySheet, CancelChangesNothing) { ExpectSheetCancel(1130, 1135); }

TEST_F(ClaritySheet, SignalRowEditsTheSecondRecord)
{
    RunSheet(
        [&](CIndicatorSheet& s) {
            TypeInto(s.Appearance(), 1140, QStringLiteral("4"));
            Press(s.Appearance(), 1111);
            EXPECT_FALSE(In(s.Appearance(), 1017)->isEnabled());
            s.accept();
        },
        true, 1);
    sClarityAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.signal.width, 4);
    EXPECT_EQ(a.signal.showMarker, 0);
    EXPECT_EQ(a.clarity.width, 2);
}

} // namespace
} // namespace kh::test
