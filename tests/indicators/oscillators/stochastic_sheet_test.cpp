// Stochastic's sheet: periods and calculation apply with the label, the selector word is written
// 0, both blocks saved at their sizes, the two-line appearance, Cancel; no help topic.

#include "indicators/oscillators/stochastic.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using StochasticSheet = OscSheetTest<CStochastic>;

TEST_F(StochasticSheet, AppliesSavesCancelsAndHelps)
{
    // A new object starts with selector 1, so the 0 expected at the end shows that applying the
    // page changed it.
    EXPECT_EQ(kind.Param().selector, 1);
    // The block in memory ends with the slow flag, nine words or 36 bytes, while the stored
    // default holds the eight words of sStochParam, 32 bytes. The expected size must therefore be
    // set before the sheet runs.
    storedParamSize = sizeof(sStochParam);
    ExpectSheet(1130, QStringLiteral("5"), QStringLiteral("Simple: 5, 3"));
    EXPECT_EQ(kind.Param().k, 5);
    EXPECT_EQ(kind.Param().selector, 0) << "the page writes 0 into the selector";
}

TEST_F(StochasticSheet, CalculationAndLines)
{
    RunSheet([&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QComboBox>(s.Parameters(), 1133)->itemText(1), QStringLiteral("Modified"));
        // Item 1 turns the label's "Simple" into "Modif", while the periods keep their initial 8
        // and 3.
        Choose(s.Parameters(), 1133, 1);
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1140, QStringLiteral("3"));
        Choose(s.Appearance(), 1137, 2);
        s.accept();
    });
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("Modif: 8, 3"));
    sStochAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.d.width, 3);
    EXPECT_EQ(a.k.penStyle, 2);
}

TEST_F(StochasticSheet, SlowStochasticEnablesTheSlowingAndIsSavedApart)
{
    RunSheet([&](CIndicatorSheet& s) {
        // The object starts fast, so the slowing field is disabled until 1413 is pressed; the 4
        // can be typed after that.
        EXPECT_FALSE(In(s.Parameters(), 1132)->isEnabled());
        Press(s.Parameters(), 1413);
        EXPECT_TRUE(In(s.Parameters(), 1132)->isEnabled());
        EXPECT_TRUE(In(s.Parameters(), 1414)->isEnabled());
        TypeInto(s.Parameters(), 1132, QStringLiteral("4"));
        Press(s.Parameters(), 1083);
        s.accept();
    });
    EXPECT_TRUE(kind.IsSlow());
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("Simple: 8, 3, 4"));
    EXPECT_TRUE(kind.GetDisplayName().startsWith(QStringLiteral("Slow Stochastic / ")));
    EXPECT_EQ(host.defaults[QStringLiteral("StochParam")].size(), 32);
    // The flag has its own key as one 32-bit word, which keeps StochParam at 32 bytes.
    EXPECT_EQ(host.defaults[QStringLiteral("StochParamSlow")], Le({1}));
}

TEST_F(StochasticSheet, CancelChangesNothing) { ExpectSheetCancel(1131, 1135); }

} // namespace
} // namespace kh::test
