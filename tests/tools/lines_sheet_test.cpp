// The tools' sheets and the vertical line's editor through their registration: Apply of each
// page, "Save as Default" writing exactly the stored-default sizes, OK, Cancel, the width check.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstring>
#include <functional>
#include <memory>

#include "tools/hline.h"
#include "tools/pitchfork.h"
#include "tools/text.h"
#include "tools/trend.h"
#include "tools/vline.h"
#include "tests/support/temp_env.h"
#include "toolsheetfixture.h"

namespace kh::test {
namespace {

// Run hands the open dialog to the lambda and returns true after button 1 (OK) and false after
// button 2 (Cancel), so the checks after it see what the sheet has stored. Its 0 opens the tool's
// sheet; the vertical line's editor is asked for with 423.
TEST_F(ToolSheets, TrendSheetAppliesAnchorsAttachAndSavesItsAppearanceAsDefault)
{
    CToolTrend tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    // The last argument, 1, attaches anchor 2 to the high of its bar, which is why its price field
    // starts disabled.
    tool.AddPoint(Minute(10), 60, 1);
    auto view = Placed(tool);
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Trendline Settings"));
        ASSERT_EQ(s.Tabs()->count(), 3);
        EXPECT_EQ(s.Tabs()->tabText(0), QStringLiteral("  Parameters  "));
        EXPECT_EQ(s.Tabs()->tabText(2), QStringLiteral("  Alerts  "));
        // Anchor 2 is attached to the high: its price is not typed.
        EXPECT_FALSE(In(s.Parameters(), 1370)->isEnabled());
        TypeInto(s.Parameters(), 1367, QStringLiteral("52.5"));
        // Entry 0 of the attach list is "No". Choosing it frees the price field at once, before
        // OK, and is stored as -1, not as the list's index.
        Choose(s.Parameters(), 1617, 0);
        EXPECT_TRUE(In(s.Parameters(), 1370)->isEnabled());
        In<QCheckBox>(s.Parameters(), 1371)->setChecked(true);
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1547, QStringLiteral("3.5"));
        // 1083 is "Save as Default" and saves the page it sits on: pressed on Appearance, it
        // stores TrendAppearance and leaves TrendParam empty.
        Press(s.Appearance(), 1083);
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.Price(1), 52.5f);
    EXPECT_EQ(tool.Time(1), Minute(5)) << "the picker gives the time back unchanged";
    EXPECT_EQ(tool.Attach(2), -1) << "\"No\" is stored as -1";
    EXPECT_EQ(tool.Param().extendLeft, 1u);
    // The line record comes first in the appearance bytes, so copying its size from the start is
    // enough to read the width.
    sLineF a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.width, 3.5f);
    EXPECT_EQ(Stored(QStringLiteral("TrendAppearance")).size(), 20);
    EXPECT_TRUE(Stored(QStringLiteral("TrendParam")).isEmpty());
    // front() on an empty container is undefined, so the test must stop here if no recalculation
    // was asked for.
    ASSERT_FALSE(recalcs.empty());
    EXPECT_EQ(recalcs.front(), std::make_pair(QString(), -10));
}

TEST_F(ToolSheets, CancelChangesNothing)
{
    CToolHL tool(host);
    tool.AddPoint(0, 55, -1);
    auto view = Placed(tool);
    // QByteArray copies the bytes it is given, so this snapshot stays as it was even if the tool's
    // block is changed in place. Comparing whole blocks also catches a change in a field the test
    // never typed into.
    const QByteArray before(reinterpret_cast<const char*>(tool.ParamBytes().data()), qsizetype(tool.ParamBytes().size()));
    const std::vector<uint8_t> look = view->Appearance();
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        TypeInto(s.Parameters(), 1273, QStringLiteral("70"));
        TypeInto(s.Parameters(), 1204, QStringLiteral("gone"));
        // Both pages hold edits when Cancel is pressed, so leaving a page must not write its
        // values to the tool or the view either.
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1547, QStringLiteral("4"));
        Press(d, 2);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tool.ParamBytes().data()), qsizetype(tool.ParamBytes().size())), before);
    EXPECT_EQ(view->Appearance(), look);
    EXPECT_TRUE(host.defaults.empty());
}

TEST_F(ToolSheets, HorizontalLineCommentIsCutTo255AndTheCaptionFollowsThePrice)
{
    CToolHL tool(host);
    tool.AddPoint(0, 55, -1);
    auto view = Placed(tool);
    Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Horizontal Line Settings"));
        // A price that is no number keeps the sheet open on its page, with its message and range.
        boxes.Clear();
        // Text after the number makes the whole entry invalid; it is not read as 61.25.
        TypeInto(s.Parameters(), 1273, QStringLiteral("61.25 USD"));
        // OK is pressed from the other page on purpose: the sheet has to bring the page with the
        // bad field back to the front.
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(d, 1);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(s.Tabs()->currentWidget(), s.Parameters());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Price: enter a number from -1e+30 to 1e+30."));
        EXPECT_EQ(tool.Param().price, 55.0f);
        // A decimal comma is taken like a point, so this gives 61.25, which a float holds exactly
        // and the test can compare with EXPECT_EQ.
        TypeInto(s.Parameters(), 1273, QStringLiteral("61,25"));
        In<QLineEdit>(s.Parameters(), 1204)->setText(QString(300, u'c'));
        // setText does not emit textEdited, the signal for typing, so the page is told of the
        // change by hand.
        s.Parameters()->SetChanged();
        s.Tabs()->setCurrentWidget(s.Appearance());
        Press(s.Appearance(), 1083);
        Press(d, 1);
    });
    EXPECT_EQ(tool.Param().price, 61.25f);
    EXPECT_EQ(tool.Comment().size(), 255);
    EXPECT_EQ(tool.Caption(), QStringLiteral("Price: 61.2500"));
    EXPECT_EQ(Stored(QStringLiteral("HorLineAppearance")).size(), 20);
}

// A price past what a tool keeps is refused with the range on every tool's sheet, instead of
// being taken and then kept as another number, and so is one past what a float holds; the bound
// itself is taken.
TEST_F(ToolSheets, APricePastTheToolsBoundIsRefusedWithTheRange)
{
    // Each case builds its tool afresh and names the control id of one of its price fields; for
    // the trend line that is the price of anchor 2.
    const struct {
        const char* what;
        std::function<std::unique_ptr<CKitTool>()> make;
        int price;
    } cases[] = {
        {"trend line", [&] {
             auto t = std::make_unique<CToolTrend>(host);
             t->AddPoint(Minute(5), 50, 0);
             t->AddPoint(Minute(10), 60, 0);
             return std::unique_ptr<CKitTool>(std::move(t));
         }, 1370},
        {"pitchfork", [&] {
             auto t = std::make_unique<CToolPitchfork>(host);
             t->AddPoint(Minute(2), 50, 0);
             t->AddPoint(Minute(8), 70, 0);
             t->AddPoint(Minute(8), 30, 0);
             return std::unique_ptr<CKitTool>(std::move(t));
         }, 1376},
        {"horizontal line", [&] {
             auto t = std::make_unique<CToolHL>(host);
             t->AddPoint(0, 55, -1);
             return std::unique_ptr<CKitTool>(std::move(t));
         }, 1273},
        {"text", [&] {
             auto t = std::make_unique<CToolText>(host);
             t->AddPoint(Minute(5), 50, -1);
             return std::unique_ptr<CKitTool>(std::move(t));
         }, 1273},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        std::unique_ptr<CKitTool> tool = c.make();
        auto view = Placed(*tool);
        const QByteArray before(reinterpret_cast<const char*>(tool->ParamBytes().data()), qsizetype(tool->ParamBytes().size()));
        Run(*tool, view.get(), 0, [&](QDialog* d) {
            CToolSheet& s = Sheet(d);
            // 3e38 still fits a float (the largest is about 3.4e38) but is past the bound, -1.5e30
            // is past it on the negative side, and 1e39 does not fit a float at all. The three
            // must fail with the same message.
            for (const char* typed : {"3e38", "-1.5e30", "1e39"}) {
                TypeInto(s.Parameters(), c.price, QString::fromLatin1(typed));
                Press(d, 1);
                EXPECT_TRUE(d->isVisible()) << typed;
            }
            // The dialog stays open after each refusal, so the three messages add up within one
            // run.
            ASSERT_EQ(boxes.Calls().size(), 3u);
            for (const MessageBoxCall& call : boxes.Calls())
                EXPECT_EQ(call.text.toStdString(), "Price: enter a number from -1e+30 to 1e+30.");
            // The float nearest to -1e30 is slightly larger in magnitude, about -1.00000002e30. A
            // check of the rounded float against the exact bound would refuse the bound itself.
            TypeInto(s.Parameters(), c.price, QStringLiteral("-1e30"));
            Press(d, 1);
        });
        EXPECT_EQ(boxes.Calls().size(), 3u) << "the bound is taken";
        // Together with the unchanged message count this shows that the price was written, not
        // just that the dialog closed.
        EXPECT_NE(QByteArray(reinterpret_cast<const char*>(tool->ParamBytes().data()), qsizetype(tool->ParamBytes().size())), before);
    }
}

TEST_F(ToolSheets, VerticalLineEditorChecksTheWidthAndStoresBothBlocks)
{
    CToolVL tool(host);
    tool.AddPoint(Minute(5), 0, -1);
    auto view = Placed(tool);
    // 101 is refused with its message and the dialog stays; 0 is taken.
    const bool ok = Run(tool, view.get(), 423, [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Vertical Line Properties"));
        RefusesWidth101(d);
        TypeInto(d, 1204, QStringLiteral("note"));
        // Unlike the button on a sheet's page, this one saves both the parameters and the
        // appearance, as the editor has no pages.
        Press(d, 1083);
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    // These 616 bytes are the parameter block alone. The class record in a page file adds a
    // 512-byte name and 4 bytes of digits, 1132 in all.
    EXPECT_EQ(Stored(QStringLiteral("VertLineParam")).size(), 616);
    EXPECT_EQ(Stored(QStringLiteral("VertLineAppearance")).size(), 20);
    EXPECT_EQ(tool.Comment(), QStringLiteral("note"));
    EXPECT_EQ(tool.Param().time, Minute(5));
    sLineF a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.width, 0.0f);

    // Cancel: nothing.
    const std::vector<uint8_t> look = view->Appearance();
    // The same tool and view are opened again, so Cancel has to keep what the first run stored,
    // not the values of a new tool.
    EXPECT_FALSE(Run(tool, view.get(), 423, [&](QDialog* d) {
        TypeInto(d, 1204, QStringLiteral("other"));
        Press(d, 2);
    }));
    EXPECT_EQ(tool.Comment(), QStringLiteral("note"));
    EXPECT_EQ(view->Appearance(), look);
}

// "Change Font" goes on to the line colour, as the font dialog here has no colour of its own; a
// font dialog left with Cancel asks no colour.
TEST_F(ToolSheets, VerticalLineFontChoiceGoesOnToTheLineColour)
{
    CToolVL tool(host);
    tool.AddPoint(Minute(5), 0, -1);
    auto view = Placed(tool);
    ColourAnswers colours;
    EXPECT_TRUE(Run(tool, view.get(), 423, [&](QDialog* d) {
        colours.picks = {0x123456};
        // The answer to the font dialog is queued before the press, because the press returns only
        // when the font and colour have been dealt with.
        driver.Then(0, [](QDialog* font) { font->accept(); });
        Press(d, 1006);
        EXPECT_TRUE(colours.picks.empty()) << "the colour is asked after the font";
        // One colour is left waiting as a probe: if it is still there after the rejected font
        // dialog, no colour was asked for, and the line keeps 0x123456.
        colours.picks = {0x654321};
        driver.Then(0, [](QDialog* font) { font->reject(); });
        Press(d, 1006);
        EXPECT_EQ(colours.picks.size(), 1u) << "no font, no colour";
        Press(d, 1);
    }));
    sLineF a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.lineColor, 0x123456u);
}

// The editor shows the line's time in local time and gives it back in UTC; the caption is the
// local date and time; a comment of 300 characters is cut to 255.
TEST_F(ToolSheets, VerticalLineEditorInLocalTimeWithACommentCutTo255)
{
    ScopedTimeZone berlin("Europe/Berlin");  // UTC+1 in March
    CToolVL tool(host);
    // Half past eleven in the evening UTC is 00:30 the next day in Berlin, so a missed conversion
    // shows in the date as well as the hour.
    const FILETIME utc = UtcTime(2024, 3, 5, 23, 30);
    tool.AddPoint(utc, 0, -1);
    auto view = Placed(tool);
    EXPECT_EQ(tool.Caption(), QStringLiteral("Mar 06, 2024 00:30"));
    EXPECT_TRUE(Run(tool, view.get(), 423, [&](QDialog* d) {
        EXPECT_EQ(In<QDateTimeEdit>(d, 1395)->text(), QStringLiteral("06.03.2024 00:30"));
        In<QLineEdit>(d, 1204)->setText(QString(300, u'v'));
        Press(d, 1);
    }));
    // The editor's text has no seconds. The time chosen here has none either, so the round trip
    // can be exact.
    EXPECT_EQ(tool.Param().time, utc) << "stored back in UTC";
    EXPECT_EQ(tool.Comment(), QString(255, u'v'));
    EXPECT_EQ(tool.Caption(), QStringLiteral("Mar 06, 2024 00:30"));
}

} // namespace
} // namespace kh::test
