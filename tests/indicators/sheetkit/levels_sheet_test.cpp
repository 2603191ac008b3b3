// The Levels page and the Level Settings dialog on a Moving Average's sheet: a level added on the
// page is drawn, Cancel in the dialog adds nothing, Modify (also a double click) and Delete work
// on the object at once, the "Style" column shows the pen, and what the dialog reads from text.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "chart/model/gdi.h"
#include "chart/model/level.h"
#include "indicators/averages/moving.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/sheetkit/levels.h"
#include "sheettestkit.h"

namespace kh::test {
namespace {

// A Moving Average's sheet is opened on its Levels page, where a button press or a double click
// opens a second, nested dialog for one level. Since that press returns only when the nested
// dialog has ended, a test first queues the step that answers it and then presses. OnLevels
// cancels the sheet at the end, so whatever is found afterwards in the linked objects, the
// recorded refreshes or the painted picture was applied at once by the page. The last test uses
// the dialog class alone, through accept() and CopyTo().
constexpr int kLevelSettings = 483;

// ColourAnswers replaces the colour picker while the fixture lives and puts the old one back when
// it is destroyed. With no picks queued, a colour dialog counts as cancelled.
struct LevelsPage : ::testing::Test, KindFixture, SheetServicesLog {
    CMoving ma{host};
    std::unique_ptr<CChartObjectView> view;
    ColourAnswers colours;

    LevelsPage()
    {
        Bars({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
        Attach(ma);
        view = Show(ma, 0, 100);
    }
    // The sheet open on its Levels page; `act` works on the page, the sheet is then cancelled.
    void OnLevels(const std::function<void(CLevelsIndicator&, ModalDriver&)>& act)
    {
        ModalDriver dialogs;  // answers the Level Settings dialogs the page opens
        // The driver is handed on because only one may live: RunRegistered would otherwise make
        // its own. It answers the sheet, under id 0, as well as the nested dialogs.
        RunRegistered(sSheetRequest{ma, view.get(), true, 0, nullptr, Services()}, [&](QDialog* dlg) {
            auto* sheet = qobject_cast<CIndicatorSheet*>(dlg);
            ASSERT_TRUE(sheet);
            sheet->Tabs()->setCurrentWidget(sheet->Levels());
            act(*sheet->Levels(), dialogs);
            sheet->ButtonById(CPropertySheet::kCancel)->click();
        }, 0, &dialogs);
    }
    // Null when the linked object is not a CLevel. The result shares ownership, so a level held by
    // a test outlives its removal from the indicator.
    std::shared_ptr<CLevel> Level(int i) const { return std::dynamic_pointer_cast<CLevel>(ma.GetLinkedObject(i)); }
    static void SelectRow(CLevelsIndicator& page, int row)
    {
        page.List()->setCurrentItem(page.List()->topLevelItem(row));
    }
};

TEST_F(LevelsPage, AnAddedLevelIsDrawnAtOnce)
{
    const int y = view->PriceToY(50.0f);
    // Shows that the pixel does not already have the level's colour, so finding it there later is
    // due to the added level. COLORREF keeps red in its lowest byte, which makes 0xC80000 a blue.
    EXPECT_NE(PixelAt(Painted(ma, *view), 200, y), COLORREF(0xC80000));
    OnLevels([&](CLevelsIndicator& page, ModalDriver& dialogs) {
        dialogs.Then(kLevelSettings, [](QDialog* d) {
            TypeInto(d, 1195, QStringLiteral("50"));
            Choose(d, 1548, 0);  // solid, so every pixel of the line is drawn
            Press(d, 1);
        });
        Press(&page, 1067);
        EXPECT_TRUE(dialogs.Done());
        ASSERT_EQ(page.List()->topLevelItemCount(), 1);
        EXPECT_EQ(page.List()->topLevelItem(0)->text(0), QString::number(50.0, 'f', ma.GetDigits()));
    });
    ASSERT_EQ(ma.GetLinkedObjectCount(), 1) << "the level stays after Cancel of the sheet";
    EXPECT_EQ(Level(0)->value, 50.0);
    EXPECT_EQ(Level(0)->lineColor, COLORREF(0xC80000));
    // Exactly one refresh, with an empty symbol name; cancelling the sheet afterwards adds none.
    EXPECT_EQ(refreshed, QStringList{QString()});
    const QImage img = Painted(ma, *view);
    for (int x : {5, 100, 200, 350})
        EXPECT_EQ(PixelAt(img, x, y), COLORREF(0xC80000)) << x;
}

TEST_F(LevelsPage, CancelInTheDialogAddsNothing)
{
    OnLevels([&](CLevelsIndicator& page, ModalDriver& dialogs) {
        dialogs.Then(kLevelSettings, [](QDialog* d) {
            TypeInto(d, 1195, QStringLiteral("50"));
            Press(d, 2);
        });
        Press(&page, 1067);
        EXPECT_EQ(page.List()->topLevelItemCount(), 0);
    });
    EXPECT_EQ(ma.GetLinkedObjectCount(), 0);
    EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(LevelsPage, ModifyAndDeleteWorkOnTheSelectedLevel)
{
    ma.AddLinkedObject(std::make_shared<CLevel>(20.0, 1.0f, 1, 0x00FF00));
    ma.AddLinkedObject(std::make_shared<CLevel>(80.0, 1.0f, 1, 0x0000FF));
    // Holding the second level keeps it alive after Delete, so no other object can take its
    // address and the comparison at the end stays meaningful.
    const std::shared_ptr<CLevel> second = Level(1);
    colours.picks = {0x123456};
    OnLevels([&](CLevelsIndicator& page, ModalDriver& dialogs) {
        ASSERT_EQ(page.List()->topLevelItemCount(), 2);
        // No step is queued at this point, and these two presses must neither open a dialog nor
        // ask for a refresh; the count of 2 at the end belongs to the later change and deletion
        // alone.
        Press(&page, 1380);  // nothing selected: nothing happens
        Press(&page, 1385);
        EXPECT_EQ(ma.GetLinkedObjectCount(), 2);

        dialogs.Then(kLevelSettings, [](QDialog* d) {
            EXPECT_EQ(In<QLineEdit>(d, 1195)->text(), QStringLiteral("20.0000"));
            TypeInto(d, 1195, QStringLiteral("25.5"));
            TypeInto(d, 1547, QStringLiteral("3"));
            Press(d, 1550);
            // The click on the swatch takes the one queued pick, 0x123456, which must reach the
            // level through OK.
            QTest::mouseClick(In(d, 1549), Qt::LeftButton);
            Press(d, 1);
        });
        SelectRow(page, 0);
        // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and
        // not to the list itself.
        const QRect cell = page.List()->visualItemRect(page.List()->topLevelItem(0));
        // A double click as the system sends it: a click, then the second press as a double click.
        QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(page.List()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(page.List()->topLevelItem(0)->text(0), QString::number(25.5, 'f', ma.GetDigits()));

        SelectRow(page, 1);
        Press(&page, 1385);
        EXPECT_EQ(page.List()->topLevelItemCount(), 1);
    });
    ASSERT_EQ(ma.GetLinkedObjectCount(), 1);
    EXPECT_NE(Level(0), second);
    EXPECT_EQ(Level(0)->value, 25.5);
    EXPECT_EQ(Level(0)->width, 3.0f);
    EXPECT_EQ(Level(0)->showMarker, 1u);
    EXPECT_EQ(Level(0)->lineColor, COLORREF(0x123456));
    EXPECT_EQ(refreshed.size(), 2) << "each change repaints the charts";
}

TEST_F(LevelsPage, StyleColumnShowsThePen)
{
    ma.AddLinkedObject(std::make_shared<CLevel>(20.0, 1.0f, 0, 0x0000FF));
    ma.AddLinkedObject(std::make_shared<CLevel>(30.0, 1.0f, 5, 0x0000FF));  // invisible: an empty sample
    OnLevels([&](CLevelsIndicator& page, ModalDriver&) {
        QTreeWidget* list = page.List();
        list->resize(260, 120);
        list->show();
        const QImage img = list->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            const QRect cell = list->visualRect(list->model()->index(row, 1));
            // Rounds the middle of the row down from its lower edge: a cell from 0 to 19 gives (0
            // + 19 + 1) / 2 = 10, where QRect::center() gives 9. The sample line is one pixel high
            // here, so the difference decides whether it is hit.
            const int y = (cell.top() + cell.bottom() + 1) / 2;
            // One comparison serves both rows: the solid pen of row 0 must show red at this point,
            // and row 1 must not.
            EXPECT_EQ(img.pixelColor(cell.center().x(), y) == ToQColor(0x0000FF), row == 0) << row;
        }
    });
}

TEST(LevelSettings, ReadsTheTextsWholeOrRefusesThem)
{
    // A width that is no whole number is refused, but a whole one outside 0 to 100 is moved to the
    // nearer end: "250" becomes 100. The value may have an exponent or a decimal comma, so "-2,25"
    // reads as -2.25.
    const struct {
        const char* value;
        const char* width;
        double readValue;
        float readWidth;
        const char* refused = nullptr;
    } cases[] = {
        {"abc", "3", 0, 0, "Value: enter a number."},
        {"7", "3abc", 0, 0, "Width: enter a whole number from 0 to 100."},
        {"7", "", 0, 0, "Width: enter a whole number from 0 to 100."},
        {"7", "2.9", 0, 0, "Width: enter a whole number from 0 to 100."},
        {"7", "1e39", 0, 0, "Width: enter a whole number from 0 to 100."},
        {"1e3", "3", 1000.0, 3.0f},
        {"-2,25", " 2 ", -2.25, 2.0f},
        // A negative width is no pen: it is kept at 0.
        {"7", "-5", 7.0, 0.0f},
        {"7", "250", 7.0, 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value + std::string(" / ") + c.width);
        MessageBoxRecorder boxes;
        CLevel level(1.0);
        CLevelSettingsDlg dlg(level, nullptr);
        EXPECT_EQ(In<QLineEdit>(&dlg, 1195)->text(), QStringLiteral("1.0000"));
        EXPECT_EQ(In<QLineEdit>(&dlg, 1547)->text(), QStringLiteral("1"));
        EXPECT_FALSE(In(&dlg, 1012)->isEnabled()) << "the text colour follows \"Show\"";
        In<QLineEdit>(&dlg, 1195)->setText(QString::fromLatin1(c.value));
        In<QLineEdit>(&dlg, 1547)->setText(QString::fromLatin1(c.width));
        // Called without exec(), so no event loop runs. A new QDialog's result is 0, which equals
        // Rejected, and a refused accept() must leave it so.
        dlg.accept();
        if (c.refused) {
            EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays open";
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(c.refused));
            continue;
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // The level takes the texts only here, after acceptance. The pen style was not touched in
        // the dialog and must come back as 1.
        dlg.CopyTo(level);
        EXPECT_EQ(level.value, c.readValue);
        EXPECT_EQ(level.width, c.readWidth);
        EXPECT_EQ(level.penStyle, 1u);
    }
}

} // namespace
} // namespace kh::test
