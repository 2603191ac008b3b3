// Candlesticks Patterns' sheet: its pages and texts, the trend length typed (brought into
// 0..100000) and "Use Volume" into the object, the pattern checks and colours into the view,
// Save as Default at 28 and 52 bytes, Cancel, no help.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "averages/familysheettest.h"
#include "indicators/systems/candles.h"

namespace kh::test::systems {
namespace {

using CandlesSheet = averages::KindSheet<CCandles>;

TEST_F(CandlesSheet, ParametersApply)
{
    // The first sheet stores 5 in the object; the second, opened below, must show it again.
    ExpectTypedParamsApply(k, {{288, QStringLiteral("5")}});
    EXPECT_EQ(k.Param().trend, 5);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("5"));
    RunSheet(k, [&](CIndicatorSheet& s) {
        EXPECT_EQ(In<QLineEdit>(s.Parameters(), 288)->text(), QStringLiteral("5"));
        EXPECT_EQ(In<QCheckBox>(s.Parameters(), 1276)->text(), QStringLiteral("Use Volume"));
        EXPECT_EQ(In(s.Parameters(), 1263), nullptr) << "no data series";
        Press(s.Parameters(), 1276);
        // ApplyParams refuses a block with a negative trend, so the sheet has to bring the number
        // to 0 before handing the block over. Otherwise the trend would stay at 5 and the cleared
        // "Use Volume" would be lost with it.
        TypeInto(s.Parameters(), 288, QStringLiteral("-4"));
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    EXPECT_EQ(k.Param().useVolume, 0u);
    EXPECT_EQ(k.Param().trend, 0) << "a negative trend is brought to 0";
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(HelpOf(k).empty());
}

TEST_F(CandlesSheet, AppearanceGoesToTheView)
{
    ColourAnswers colours;
    // The answers are used up in order: the first goes to the button pressed first, 1498, and ends
    // in the down colour, the second to 1012 and the text colour.
    colours.picks = {0x123456, 0x654321};
    RunSheet(k, [&](CIndicatorSheet& s) {
        QWidget* page = s.Appearance();
        s.Tabs()->setCurrentWidget(page);
        // Qt takes a single ampersand in a caption as a shortcut mark, so a visible one is written
        // twice.
        EXPECT_EQ(In<QCheckBox>(page, 1306)->text(), QStringLiteral("Engulfing Bullish && Bearish (EG)"));
        EXPECT_EQ(In<QLabel>(page, 1152)->text(), QStringLiteral("Patterns to Display"));
        EXPECT_EQ(In<QLabel>(page, 1154)->font().weight(), QFont::ExtraBold);
        EXPECT_FALSE(In<QCheckBox>(page, 1301)->isChecked()) << "large candles hidden by default";
        // Each press flips a check: large candles go from hidden to shown, hammers from shown to
        // hidden.
        Press(page, 1301);
        Press(page, 1319);
        QTest::mouseClick(In(page, 1498), Qt::LeftButton);
        QTest::mouseClick(In(page, 1012), Qt::LeftButton);
        s.ButtonById(CPropertySheet::kOk)->click();
    });
    sCandlesAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.showLarge, 1u);
    EXPECT_EQ(a.showHammers, 0u);
    EXPECT_EQ(a.down, 0x123456u);
    EXPECT_EQ(a.text, 0x654321u);
    EXPECT_EQ(a.up, 0xCEFFCEu);
    // Two checks and two colours changed, but OK applies them together with one refresh.
    EXPECT_EQ(refreshed.size(), 1);
}

TEST_F(CandlesSheet, SaveAsDefaultAndCancel)
{
    ExpectSaveAsDefaultSizes(k);
    const QByteArray look = averages::BytesOf(view->Appearance());
    const QByteArray param = averages::BytesOf(k.ParamBytes());
    // Drops what the steps above recorded, so the final check speaks for the cancelled sheet
    // alone.
    recalcs.clear();
    RunSheet(k, [&](CIndicatorSheet& s) {
        // Both pages are edited before Cancel, so each block has a change to throw away.
        TypeInto(s.Parameters(), 288, QStringLiteral("77"));
        Press(s.Parameters(), 1276);
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(s.Appearance(), 1317);
        s.ButtonById(CPropertySheet::kCancel)->click();
    });
    EXPECT_EQ(averages::BytesOf(k.ParamBytes()), param);
    EXPECT_EQ(averages::BytesOf(view->Appearance()), look);
    EXPECT_TRUE(recalcs.empty());
}

} // namespace
} // namespace kh::test::systems
