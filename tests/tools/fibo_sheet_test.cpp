// The level tools' sheets and the DiNapoli dialog through their registration: the levels page
// with the same-style box, the retracement's display options, the channel's attach combos and
// fill, "Save as Default" writing exactly the stored sizes, Cancel changing nothing, and the
// DiNapoli dialog's width check and level colours.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <cstring>

#include "indicators/sheetkit/fibolevels.h"
#include "tools/channel.h"
#include "tools/dinapoli.h"
#include "tools/fiboe.h"
#include "tools/fibofan.h"
#include "tools/fibor.h"
#include "toolsheetfixture.h"

namespace kh::test {
namespace {

// The callback given to Run works the open dialog and ends by pressing a button: 1 accepts and
// makes Run return true, 2 cancels. What follows Run checks three separate places: the tool, the
// view's appearance and the stored defaults. An edit can reach one of them without the others.
TEST_F(ToolSheets, RetracementLevelsFollowTheFirstStyleAndOptionsAreSavedWithTheAppearance)
{
    CToolFiboR tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    tool.AddPoint(Minute(10), 60, -1);
    // Style and colour are set on level 0 alone before the sheet opens, so finding them on levels
    // 1 to 3 afterwards shows that they were copied.
    tool.GetLevel(0)->line.penStyle = 2;
    tool.GetLevel(0)->line.lineColor = 0x0000FF;
    auto view = Placed(tool);
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Fibonacci Retracement Settings"));
        EXPECT_EQ(Tabs(s), (QStringList{QStringLiteral("  Parameters  "), QStringLiteral("  Appearance  "),
                                        QStringLiteral("  Fibo Levels  ")}));
        // Field 1370 is anchor 2's price. 62.5 has an exact float form, so it can be compared with
        // EXPECT_EQ after the text has been parsed.
        TypeInto(s.Parameters(), 1370, QStringLiteral("62.5"));
        s.Tabs()->setCurrentWidget(s.Appearance());
        // This click turns the line extension off: afterwards extendLines is 0, and so is the
        // third byte of the stored FiboRAppearance2.
        In<QCheckBox>(s.Appearance(), 1299)->click();
        TypeInto(s.Appearance(), 1547, QStringLiteral("3"));
        // Saving comes after the click on 1299 and before OK, so the stored options must come from
        // the page, not from the accepted sheet.
        Press(s.Appearance(), 1083);
        CFiboLevelsPage* page = s.Levels();
        s.Tabs()->setCurrentWidget(page);
        auto* same = In<QCheckBox>(page, 1660);
        ASSERT_TRUE(same);
        EXPECT_FALSE(same->isChecked());
        same->click();
        // The handler is handed over before button 1067 is pressed, because that press brings up
        // the level dialog it has to answer.
        driver.Then(CFiboLineDlg::kDialog, [](QDialog* l) {
            // The level's own dialog names its buttons.
            EXPECT_EQ(In<QAbstractButton>(l, 1)->text().toStdString(), "OK");
            EXPECT_EQ(In<QAbstractButton>(l, 2)->text().toStdString(), "Cancel");
            TypeInto(l, 1195, QStringLiteral("0.75"));
            Press(l, 1);
        });
        Press(page, 1067);
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.Price(2), 62.5f);
    EXPECT_EQ(tool.Time(2), Minute(10));
    EXPECT_TRUE(tool.SameStyle());
    // Three built-in levels and the added 0.75 make four, with the new one last at index 3.
    ASSERT_EQ(tool.GetLevelCount(), 4);
    EXPECT_FLOAT_EQ(tool.GetLevel(3)->value, 0.75f);
    // The loop starts at 1 because level 0 is the source of the style. Index 3 matters most: that
    // level was added after the box was ticked and must follow too.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(tool.GetLevel(i)->line.penStyle, 2);
        EXPECT_EQ(tool.GetLevel(i)->line.lineColor, 0x0000FFu);
    }
    EXPECT_EQ(tool.Options().extendLines, 0);
    // The appearance is a plain byte vector, so it is copied into a typed struct before its fields
    // are read.
    sFiboRAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.main.WidthI(), 3);
    EXPECT_EQ(std::memcmp(tool.AppearanceTemplate().data(), &a, sizeof a), 0) << "the template follows the page";
    EXPECT_EQ(Stored(QStringLiteral("FiboRAppearance")).size(), 428);
    EXPECT_EQ(Stored(QStringLiteral("FiboRAppearance2")).size(), 3);
    EXPECT_EQ(host.defaults[QStringLiteral("FiboRAppearance2")], QByteArray("\x01\x01\x00", 3));
    // The new price reached the tool through OK, but saving on the appearance page must not store
    // parameters as defaults.
    EXPECT_TRUE(Stored(QStringLiteral("FiboRParam")).isEmpty());
}

// The level dialog takes the ratios a stored list keeps and no others: a ratio past them is
// refused with the field's range and the dialog stays (1e38 was listed as "inf"); what it takes
// is listed as a number and comes back whole from the tool's record.
TEST_F(ToolSheets, LevelRatiosStayWithinWhatTheRecordKeeps)
{
    // The limits are inclusive: 1e6 is kept and 1000001 refused, and a float holds both exactly,
    // so rounding cannot blur the edge. 1e38 still fits a float while 1e39 overflows it, yet both
    // must end in the same refusal.
    const struct {
        const char* typed;
        float kept;  // NaN: refused
        const char* listed;
    } cases[] = {
        {"1e38", NAN, nullptr},
        {"-1e38", NAN, nullptr},
        {"1000001", NAN, nullptr},
        {"1e39", NAN, nullptr},
        {"1e6", 1e6f, "1000000.000"},
        {"-1000000", -1e6f, "-1000000.000"},
        {"2.618", 2.618f, "2.618"},
    };
    const QString refusal = QStringLiteral("Value: enter a number from -1000000 to 1000000.");
    CToolFiboR tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    tool.AddPoint(Minute(10), 60, -1);
    const int builtIn = tool.GetLevelCount();
    auto view = Placed(tool);
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CFiboLevelsPage* page = Sheet(d).Levels();
        Sheet(d).Tabs()->setCurrentWidget(page);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Message and row counts are taken afresh for each case, so a refusal must add exactly
            // one message and no row, and an accepted ratio one row and no message.
            const size_t told = boxes.Calls().size();
            const int rows = page->List()->topLevelItemCount();
            driver.Then(CFiboLineDlg::kDialog, [&](QDialog* l) {
                TypeInto(l, 1195, QString::fromLatin1(c.typed));
                Press(l, 1);
                // A refused value leaves the level dialog open, so it has to be cancelled here. An
                // accepted one has already closed it.
                if (std::isnan(c.kept)) {
                    EXPECT_TRUE(l->isVisible()) << "the dialog stays";
                    ASSERT_EQ(boxes.Calls().size(), told + 1);
                    EXPECT_EQ(boxes.Calls().back().text.toStdString(), refusal.toStdString());
                    Press(l, 2);
                }
            });
            Press(page, 1067);
            if (std::isnan(c.kept)) {
                EXPECT_EQ(page->List()->topLevelItemCount(), rows);
                continue;
            }
            EXPECT_EQ(boxes.Calls().size(), told);
            // A wrong count stops the test here, because topLevelItem returns null for a row that
            // does not exist.
            ASSERT_EQ(page->List()->topLevelItemCount(), rows + 1);
            EXPECT_EQ(page->List()->topLevelItem(rows)->text(0), QString::fromLatin1(c.listed));
        }
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    // Of the seven typed values three are accepted, and they follow the built-in levels in typing
    // order: 1e6, -1e6, 2.618.
    ASSERT_EQ(tool.GetLevelCount(), builtIn + 3);
    CToolFiboR back(host);
    ASSERT_TRUE(LoadRecord(back, Written([&](QIODevice& f) { tool.Save(f); }), 93));
    ASSERT_EQ(back.GetLevelCount(), tool.GetLevelCount());
    for (int i = 0; i < tool.GetLevelCount(); ++i)
        EXPECT_EQ(back.GetLevel(i)->value, tool.GetLevel(i)->value) << i;
    EXPECT_EQ(back.GetLevel(builtIn)->value, 1e6f);
    EXPECT_EQ(back.GetLevel(builtIn + 1)->value, -1e6f);
}

// Anchor 1 starts with snap code 1, the high, which locks its price field 1367. Choosing entry 0
// in combo 1616 frees the field at once, and after OK the snap code is -1.
TEST_F(ToolSheets, ChannelAppliesAttachAndFillAndStoresItsLevels)
{
    CToolChannel tool(host);
    tool.AddPoint(Minute(5), 50, 1);
    tool.AddPoint(Minute(10), 60, -1);
    tool.AddPoint(Minute(7), 30, -1);
    auto view = Placed(tool);
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Channel Settings"));
        EXPECT_EQ(Tabs(s).size(), 4);
        EXPECT_EQ(Tabs(s).back(), QStringLiteral("  Alerts  "));
        EXPECT_FALSE(In(s.Parameters(), 1367)->isEnabled()) << "attached to the high";
        Choose(s.Parameters(), 1616, 0);
        EXPECT_TRUE(In(s.Parameters(), 1367)->isEnabled());
        // Field 1376 is anchor 3's price, which becomes 33 once the sheet is accepted.
        TypeInto(s.Parameters(), 1376, QStringLiteral("33"));
        ASSERT_TRUE(In<QDateTimeEdit>(s.Parameters(), 1374));
        s.Tabs()->setCurrentWidget(s.Appearance());
        Choose(s.Appearance(), 1412, 2);
        Press(s.Appearance(), 1083);
        s.Tabs()->setCurrentWidget(s.Levels());
        // Both pages have a button 1083, and each stores its own keys: the appearance page a
        // single block, the levels page a count plus a value and a line for each level index.
        Press(s.Levels(), 1083);
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.Attach(1), -1);
    EXPECT_EQ(tool.Price(3), 33);
    sChannelAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.fillType, 2u);
    EXPECT_EQ(Stored(QStringLiteral("ChannelAppearance")).size(), 412);
    EXPECT_EQ(Stored(QStringLiteral("Channel_FiboLevels")).size(), 4);
    // A level is stored in two pieces, 4 bytes of ratio and 20 of line, which together are the 24
    // bytes it takes in a tool's record.
    EXPECT_EQ(Stored(QStringLiteral("Channel_FiboLevel_Value0")).size(), 4);
    EXPECT_EQ(Stored(QStringLiteral("Channel_FiboLevel_Line0")).size(), 20);
    // Calling front on an empty vector is undefined, so the test must stop here if no
    // recalculation was recorded.
    ASSERT_FALSE(recalcs.empty());
    EXPECT_EQ(recalcs.front(), std::make_pair(QString(), -10));
}

// Each page gets an edit before Cancel: a price and an attach combo, a width, and a deleted level.
// The sheet must therefore hold its changes back until it is accepted, levels included.
TEST_F(ToolSheets, CancelChangesNothingNotEvenLevels)
{
    CToolFiboE tool(host);
    tool.AddPoint(Minute(2), 40, -1);
    tool.AddPoint(Minute(5), 60, -1);
    tool.AddPoint(Minute(8), 50, -1);
    auto view = Placed(tool);
    // This constructor makes a deep copy, so the bytes keep their old values even if the tool's
    // parameters change while the sheet is open.
    const QByteArray before(reinterpret_cast<const char*>(tool.ParamBytes().data()), qsizetype(tool.ParamBytes().size()));
    const std::vector<uint8_t> look = view->Appearance();
    const bool ok = Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Fibonacci Extension Settings"));
        EXPECT_EQ(s.Levels()->List()->topLevelItemCount(), 5);
        EXPECT_EQ(s.Levels()->List()->topLevelItem(3)->text(0), QStringLiteral("1.000"));
        TypeInto(s.Parameters(), 1376, QStringLiteral("70"));
        Choose(s.Parameters(), 1621, 1);
        s.Tabs()->setCurrentWidget(s.Appearance());
        TypeInto(s.Appearance(), 1547, QStringLiteral("2.5"));
        s.Tabs()->setCurrentWidget(s.Levels());
        // A row is made current first, so that Delete has a level to remove and the unchanged
        // count of five means something.
        s.Levels()->List()->setCurrentItem(s.Levels()->List()->topLevelItem(0));
        Press(s.Levels(), 1385);
        Press(d, 2);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tool.ParamBytes().data()), qsizetype(tool.ParamBytes().size())), before);
    EXPECT_EQ(view->Appearance(), look);
    EXPECT_EQ(tool.GetLevelCount(), 5);
    EXPECT_EQ(tool.Attach(3), -1);
    // No default may be written either, since 1083 was not pressed on any page.
    EXPECT_TRUE(host.defaults.empty());
}

// The rows show the ratios with three decimals and in ascending order, and Cancel ends the sheet
// because only its display is under test.
TEST_F(ToolSheets, ANewExtensionListsItsFiveLevelsGreyAndWhiteWithoutAHeaderAndNamesItsButtons)
{
    CToolFiboE tool(host);
    tool.AddPoint(Minute(2), 40, -1);
    tool.AddPoint(Minute(5), 60, -1);
    tool.AddPoint(Minute(8), 50, -1);
    auto view = Placed(tool);
    Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        s.Tabs()->setCurrentWidget(s.Levels());
        QTreeWidget* list = s.Levels()->List();
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0);
        EXPECT_EQ(rows, (QStringList{QStringLiteral("0.382"), QStringLiteral("0.500"), QStringLiteral("0.618"),
                                     QStringLiteral("1.000"), QStringLiteral("1.382")}));
        ExpectLevelRowsGreyAndWhite(list);
        // Each button under the list says what it does.
        const std::pair<int, QString> buttons[] = {{1067, QStringLiteral("Add\u2026")},
                                                   {1380, QStringLiteral("Modify\u2026")},
                                                   {1385, QStringLiteral("Delete")},
                                                   {1083, QStringLiteral("Save as Default")}};
        for (const auto& [id, text] : buttons) {
            // The button is asserted before its text is read, since a missing one would be a null
            // pointer.
            ASSERT_TRUE(In<QAbstractButton>(s.Levels(), id)) << id;
            EXPECT_EQ(In<QAbstractButton>(s.Levels(), id)->text().toStdString(), text.toStdString()) << id;
        }
        Press(d, 2);
    });
}

// A level of the widest pen draws its sample inside its own row: the rows above and below keep
// their colours.
TEST_F(ToolSheets, TheWidestLevelsSampleStaysInItsRow)
{
    CToolFiboE tool(host);
    tool.AddPoint(Minute(2), 40, -1);
    tool.AddPoint(Minute(5), 60, -1);
    tool.AddPoint(Minute(8), 50, -1);
    // Level 1 is the one made wide, so levels 0 and 2 must exist to give it a row above and a row
    // below.
    ASSERT_GE(tool.GetLevelCount(), 3);
    tool.GetLevel(1)->line.SetWidthF(100.0f);
    auto view = Placed(tool);
    Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        s.Tabs()->setCurrentWidget(s.Levels());
        ExpectLevelRowsGreyAndWhite(s.Levels()->List());
        Press(d, 2);
    });
}

TEST_F(ToolSheets, FanAndExtensionTakeAFractionalWidth)
{
    CToolFiboFan tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    tool.AddPoint(Minute(10), 60, -1);
    auto view = Placed(tool);
    Run(tool, view.get(), 0, [&](QDialog* d) {
        CToolSheet& s = Sheet(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Fibonacci Fan Lines Settings"));
        EXPECT_EQ(Tabs(s).size(), 3);
        s.Tabs()->setCurrentWidget(s.Appearance());
        // The field shows a decimal even for a whole width, which tells the user that fractions
        // are accepted.
        EXPECT_EQ(In<QLineEdit>(s.Appearance(), 1547)->text(), QStringLiteral("1.0"));
        TypeInto(s.Appearance(), 1547, QStringLiteral("2.5"));
        Press(d, 1);
    });
    sLineF a;
    // The fan's appearance is read as an sLineF, whose width is a float. 2.5 is exact in binary,
    // so equality holds.
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.width, 2.5f);
}

TEST_F(ToolSheets, DiNapoliDialogChecksTheMainWidthAndRecoloursTheLevels)
{
    CToolDiNapoliR tool(host);
    tool.AddPoint(Minute(5), 50, -1);
    tool.AddPoint(Minute(10), 60, -1);
    auto view = Placed(tool);
    sDiNapoliAppearance a;
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    // Only the main line gets this colour. Finding it on the levels after OK shows that they took
    // it over from the main line.
    a.main.lineColor = 0x123456;
    view->SetAppearance(&a, sizeof a);
    const bool ok = Run(tool, view.get(), 293, [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("DiNapoli Retracement Properties"));
        EXPECT_EQ(In<QLineEdit>(d, 1367)->text(), QStringLiteral("50.0000"));
        RefusesWidth101(d);
        TypeInto(d, 1370, QStringLiteral("64"));
        // Unlike the retracement sheet's appearance page, this button stores the parameters as
        // well as the appearance.
        Press(d, 1083);
        Press(d, 1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.Price(2), 64);
    EXPECT_EQ(tool.Time(2), Minute(10));
    std::memcpy(&a, view->Appearance().data(), sizeof a);
    EXPECT_EQ(a.main.WidthI(), 0);
    for (const sLineAppearance& l : a.levels)
        EXPECT_EQ(l.lineColor, 0x123456u);
    // Two anchors of an 8-byte time and a 4-byte price make 24 bytes.
    EXPECT_EQ(Stored(QStringLiteral("DiNapoliRParam")).size(), 24);
    EXPECT_EQ(Stored(QStringLiteral("DiNapoliRAppearance")).size(), 236);

    // Cancel: nothing.
    const std::vector<uint8_t> look = view->Appearance();
    // The second run starts from the accepted state, so Cancel must leave anchor 1 at 50 and the
    // recoloured appearance as it is.
    EXPECT_FALSE(Run(tool, view.get(), 293, [&](QDialog* d) {
        TypeInto(d, 1367, QStringLiteral("1"));
        Press(d, 2);
    }));
    EXPECT_EQ(tool.Price(1), 50);
    EXPECT_EQ(view->Appearance(), look);
}

} // namespace
} // namespace kh::test
