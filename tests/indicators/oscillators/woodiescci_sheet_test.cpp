// Woodie's CCI's sheet: periods apply with the label, whole-number widths over f32 fields with a
// negative width brought to 0, the trend colours, "Save as Default" stores nothing, Cancel.

#include "indicators/oscillators/woodiescci.h"
#include "oscsheetfixture.h"

namespace kh::test {
namespace {

using WoodiesCCISheet = OscSheetTest<CSuperWoodiesCCI>;

TEST_F(WoodiesCCISheet, AppliesAndNeverStoresDefaults)
{
    // Apply comes before reject, so the 20 must survive the cancel: the label goes from "14, 6" to
    // "20, 6". Both pages then press 1083, and the defaults must still be empty.
    RunSheet([&](CIndicatorSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Woodie's CCI Settings"));
        TypeInto(s.Parameters(), 1490, QStringLiteral("20"));
        s.ButtonById(CPropertySheet::kApply)->click();
        Press(s.Parameters(), 1083);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(s.Appearance(), 1083);
        s.ButtonById(CPropertySheet::kHelp)->click();
        s.reject();
    });
    EXPECT_EQ(kind.Param().cciPeriod, 20);
    EXPECT_EQ(kind.GetLabel(), QStringLiteral("20, 6"));
    EXPECT_FALSE(recalcs.empty());
    EXPECT_TRUE(host.defaults.empty()) << "neither Save as Default changes the registry";
    // Help was clicked while the sheet was open, yet no topic may be requested.
    EXPECT_TRUE(helps.empty());
}

TEST_F(WoodiesCCISheet, WidthsAndTrendColours)
{
    ColourAnswers colours;
    // This colour answers the picker that the click on 1498 opens, so it has to be queued before
    // the sheet runs.
    colours.picks = {0x123456};
    RunSheet(
        [&](CIndicatorSheet& s) {
            // The width is stored as the float 1.0 but shown as a whole number, without decimals.
            EXPECT_EQ(In<QLineEdit>(s.Appearance(), 1493)->text(), QStringLiteral("1"));
            TypeInto(s.Appearance(), 1493, QStringLiteral("-5"));
            TypeInto(s.Appearance(), 1494, QStringLiteral("3"));
            QTest::mouseClick(In(s.Appearance(), 1498), Qt::LeftButton);
            s.accept();
        },
        true, 1);
    sWoodiesCCIAppearance a;
    // The view hands out its appearance as raw bytes, so they are copied into the struct before
    // the fields are read.
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.cci.width, 0.0f) << "a negative width is brought to 0, not a huge pen";
    // The valid 3 typed beside the negative width must arrive unchanged, so correcting one line
    // leaves the other alone.
    EXPECT_EQ(a.tcci.width, 3.0f);
    EXPECT_EQ(a.trendUp, 0x123456u);
}

TEST_F(WoodiesCCISheet, CancelChangesNothing) { ExpectSheetCancel(1491, 1494); }

} // namespace
} // namespace kh::test
