// Super Oscillator's editor: lengths 1..1000 and widths 0..100, the width's message winning;
// OK applies with the label; "Set as Default" stores both blocks unchecked; Cancel; Help 107;
// the data series stays when it may not be chosen.

#include "indicators/systems/superosc.h"
#include "oscillators/oscsheetfixture.h"

namespace kh::test {
namespace {

using SuperOscEditor = OscSheetTest<CSuperOsc>;

TEST_F(SuperOscEditor, ChecksAndApplies)
{
    ExpectEditorChecks(712, {
                                {"length 0", {{1130, "0"}}, "Length must be between 1 and 1000"},
                                {"length 1001", {{1132, "1001"}}, "Length must be between 1 and 1000"},
                                {"width 150", {{1106, "150"}}, "Width must be between 1 and 100"},
                                {"length 2000 and width 150: the width", {{1131, "2000"}, {1216, "150"}},
                                 "Width must be between 1 and 100"},
                                {"all in range, width 0", {{1130, "10"}, {1131, "20"}, {1132, "30"}, {1110, "0"}}, nullptr},
                            });
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("10, 20, 30"));
    sSuperOscAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.slow.width, 0.0f);
}

TEST_F(SuperOscEditor, SetAsDefaultCancelAndHelp) { ExpectEditorDefaultsCancelHelp(712, 1130, QStringLiteral("7")); }

TEST_F(SuperOscEditor, SeriesKeptWhenItMayNotBeChosen)
{
    const int32_t series = kind.Param().series;
    RunEditor(
        712,
        [&](CIndicatorEditor& e) {
            EXPECT_FALSE(In(&e, 1263)->isEnabled());
            Press(&e, 1);
        },
        false);
    EXPECT_EQ(kind.Param().series, series);
}

} // namespace
} // namespace kh::test
