// The indicator toolbar driven offscreen: button places when kinds are ticked and unticked,
// "TB_BUTTONS.DAT" byte for byte and damaged, the painted hover and pressed looks, a click that
// adds an indicator to the active chart, the close box, and the customise sheet's pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "indfixtures.h"
#include "platform/msgbox.h"
#include "platform/record.h"
#include "shell/charts/toolbarbuttons.h"
#include "shell/indicators/addindicator.h"
#include "shell/indicators/indtoolbar.h"
#include "shell/indicators/tbsettingsdlg.h"

namespace kh::test {
namespace {

struct ToolbarTest : ::testing::Test, ChartFixture {
    CChartView* active = nullptr;
    int toggles = 0;
    int studies = 0;
    std::vector<int> addedKinds;
    std::unique_ptr<CIndTBFrame> tb;

    sIndicatorToolbarShell Shell()
    {
        sIndicatorToolbarShell s;
        s.activeChart = [this] { return active; };
        s.addStudy = [this](CChartView&) { ++studies; };
        s.addById = [this](CChartView& chart, int kind) {
            addedKinds.push_back(kind);
            chart.Commands().AddIndicatorById(uint32_t(kind));
        };
        s.toggleBar = [this] { ++toggles; };
        return s;
    }
    void Make()
    {
        tb = std::make_unique<CIndTBFrame>(catalogue, dir.path(), Shell());
        tb->resize(100, 400);
    }
    QString File() const { return dir.path() + QStringLiteral("/TB_BUTTONS.DAT"); }
    void WriteFile(const QByteArray& bytes)
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadBack() const
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<std::pair<int, int>> KindsAndY() const
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < tb->ButtonCount(); ++i)
            out.push_back({tb->ButtonAt(i).Kind(), tb->ButtonAt(i).Y()});
        return out;
    }
    QImage Render() const
    {
        QImage img(tb->size(), QImage::Format_RGB32);
        img.fill(Qt::black);
        tb->render(&img);
        return img;
    }
    static QByteArray Record(int x, int y, int kind, const QString& name)
    {
        RecordWriter w;
        w.I32(x).I32(y).I32(kind).WideField(name.toStdU16String(), 128);
        return w.ToByteArray();
    }
    static QByteArray Header(uint32_t count)
    {
        RecordWriter w;
        w.U32(1).U32(count);
        return w.ToByteArray();
    }
};

using Buttons = std::vector<std::pair<int, int>>;

TEST(ToolbarButtonsFile, NamesReadBackAsWritten)
{
    // A first unit that looks like a byte-order mark is part of the name, not a mark.
    const std::vector<sToolbarButton> buttons = {{3, 20, 2, QString(QChar(0xFEFF)) + QStringLiteral("Moving Average")},
                                                 {3, 47, 3, QString(QChar(0xFFFE)) + QStringLiteral("RSI")},
                                                 {3, 74, 11, QStringLiteral("MACD")}};
    const auto back = toolbarbuttons::Parse(toolbarbuttons::Write(buttons));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, buttons);
}
constexpr int kAdd = CIndTBButton::kAddIndicator;
constexpr int kCust = CIndTBButton::kCustomize;

TEST_F(ToolbarTest, TickingAndUntickingPlacesButtons)
{
    Make();
    EXPECT_EQ(KindsAndY(), (Buttons{{kAdd, 20}, {kCust, 47}}));
    EXPECT_EQ(tb->ButtonAt(0).Text(), QStringLiteral("Add Indicator"));
    EXPECT_EQ(tb->ButtonAt(1).Text(), QStringLiteral("Customize"));

    struct Step {
        int kind;
        int present;
        Buttons after;
    };
    const Step steps[] = {
        {2, 1, {{kAdd, 20}, {kCust, 47}, {2, 90}}},
        {3, 1, {{kAdd, 20}, {kCust, 47}, {2, 90}, {3, 117}}},
        {11, 1, {{kAdd, 20}, {kCust, 47}, {2, 90}, {3, 117}, {11, 144}}},
        // the middle one goes and the later ones move up
        {3, 0, {{kAdd, 20}, {kCust, 47}, {2, 90}, {11, 117}}},
        // ticked again: at the end, not at its old place
        {3, 1, {{kAdd, 20}, {kCust, 47}, {2, 90}, {11, 117}, {3, 144}}},
        // kinds the catalogue lacks and kinds without a button change nothing
        {22, 1, {{kAdd, 20}, {kCust, 47}, {2, 90}, {11, 117}, {3, 144}}},
        {4, 0, {{kAdd, 20}, {kCust, 47}, {2, 90}, {11, 117}, {3, 144}}},
        {kAdd, 0, {{kAdd, 20}, {kCust, 47}, {2, 90}, {11, 117}, {3, 144}}},
        {2, 0, {{kAdd, 20}, {kCust, 47}, {11, 90}, {3, 117}}},
        {11, 0, {{kAdd, 20}, {kCust, 47}, {3, 90}}},
        {3, 0, {{kAdd, 20}, {kCust, 47}}},
        // the list is back to the fixed buttons: the next one stands at 90 again
        {6, 1, {{kAdd, 20}, {kCust, 47}, {6, 90}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "kind " << s.kind << " present " << s.present);
        tb->SetButton(s.kind, s.present);
        EXPECT_EQ(KindsAndY(), s.after);
    }
    EXPECT_EQ(tb->ButtonAt(2).Text(), QStringLiteral("Williams %R"));
    EXPECT_TRUE(tb->HasButton(6));
    EXPECT_FALSE(tb->HasButton(kAdd));
}

TEST_F(ToolbarTest, WidthFollowsTheShownFlag)
{
    Make();
    EXPECT_EQ(tb->GetWidth(), 100);
    tb->SetShown(0);
    EXPECT_EQ(tb->GetWidth(), 0);
    tb->SetShown(1);
    EXPECT_EQ(tb->GetWidth(), 100);
}

TEST_F(ToolbarTest, FileReadAsStoredAndDuplicatesKept)
{
    // Positions and kinds are taken as stored; the same kind twice gives two buttons.
    WriteFile(Header(3) + Record(0, 90, 3, QStringLiteral("RSI")) + Record(0, 130, 7, QStringLiteral("Own text")) +
              Record(0, 157, 3, QString(128, QLatin1Char('x'))));
    Make();
    EXPECT_EQ(KindsAndY(), (Buttons{{kAdd, 20}, {kCust, 47}, {3, 90}, {7, 130}, {3, 157}}));
    EXPECT_EQ(tb->ButtonAt(3).Text(), QStringLiteral("Own text"));
    // A name of all 128 units without a terminator ends at the field.
    QByteArray full = Header(1) + Record(0, 90, 3, QString());
    for (int i = 0; i < 128; ++i) {
        full[8 + 12 + 2 * i] = 'y';
        full[8 + 12 + 2 * i + 1] = 0;
    }
    WriteFile(full);
    CIndTBFrame other(catalogue, dir.path(), Shell());
    ASSERT_EQ(other.ButtonCount(), 3);
    EXPECT_EQ(other.ButtonAt(2).Text(), QString(128, QLatin1Char('y')));

    // Unticking the doubled kind removes the first of the two.
    tb->SetButton(3, 0);
    EXPECT_EQ(KindsAndY(), (Buttons{{kAdd, 20}, {kCust, 47}, {7, 103}, {3, 130}}));
    EXPECT_TRUE(tb->HasButton(3));
}

TEST_F(ToolbarTest, DamagedFilesLeaveTheFixedButtons)
{
    const QByteArray one = Record(0, 90, 3, QStringLiteral("RSI"));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header cut", Header(1).left(5)},
        {"record cut", Header(1) + one.left(200)},
        {"count above the records", Header(2) + one},
        {"huge count", Header(0xFFFFFFFFu) + one},
        {"count below the records", Header(1) + one + one},
        {"kind 0", Header(1) + Record(0, 90, 0, QStringLiteral("x"))},
        {"a fixed button's kind", Header(1) + Record(0, 90, -2, QStringLiteral("x"))},
        {"negative position", Header(1) + Record(0, -27, 3, QStringLiteral("x"))},
        {"position at the top of the range", Header(1) + Record(0, 0x7FFFFFF0, 3, QStringLiteral("x"))},
        {"second record damaged", Header(2) + one + Record(-5, 117, 4, QStringLiteral("x"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.bytes);
        CIndTBFrame bar(catalogue, dir.path(), Shell());
        EXPECT_FALSE(bar.LoadButtons());
        ASSERT_EQ(bar.ButtonCount(), 2);
        // The next button goes to its first place, and a save makes the file whole.
        bar.SetButton(2, 1);
        EXPECT_EQ(bar.ButtonAt(2).Y(), 90);
        ASSERT_TRUE(bar.SaveButtons());
        CIndTBFrame again(catalogue, dir.path(), Shell());
        EXPECT_EQ(again.ButtonCount(), 3);
    }
}

TEST_F(ToolbarTest, HoverAndPressedLooks)
{
    Make();
    tb->SetButton(2, 1);
    tb->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tb.get()));
    const QRect button(0, 90, 100, 27);
    const QRect text(5, 97, 92, 18);
    constexpr COLORREF kWhite = 0xFFFFFF, kYellow = 0x00FFFF, kPressedFill = 0x553929, kPressedText = 0xF5F5F5;

    QImage img = Render();
    EXPECT_EQ(Pixel(img, 99, 399), COLORREF(0xE9DBD6));  // background
    EXPECT_GT(CountColour(img, text, kWhite), 0);
    EXPECT_EQ(CountColour(img, button, kYellow), 0);

    QTest::mouseMove(tb.get(), QPoint(50, 100));
    EXPECT_EQ(tb->ButtonAt(2).State(), CIndTBButton::kHover);
    EXPECT_EQ(tb->ButtonAt(0).State(), CIndTBButton::kNormal);
    img = Render();
    EXPECT_GT(CountColour(img, text, kYellow), 0);
    EXPECT_EQ(CountColour(img, button, kWhite), 0);

    // No chart is active: the button stays pressed until the mouse button is released.
    QTest::mousePress(tb.get(), Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_EQ(tb->ButtonAt(2).State(), CIndTBButton::kPressed);
    img = Render();
    EXPECT_EQ(Pixel(img, 1, 91), kPressedFill);
    EXPECT_EQ(Pixel(img, 97, 114), kPressedFill);
    EXPECT_NE(Pixel(img, 0, 90), kPressedFill);    // the fill leaves the edge
    EXPECT_NE(Pixel(img, 98, 115), kPressedFill);
    EXPECT_GT(CountColour(img, text, kPressedText), 0);
    EXPECT_TRUE(addedKinds.empty());

    QTest::mouseRelease(tb.get(), Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_EQ(tb->ButtonAt(2).State(), CIndTBButton::kHover);

    // Moving within a pressed button shows the hover look.
    QTest::mousePress(tb.get(), Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(tb->ButtonAt(0).State(), CIndTBButton::kPressed);
    QTest::mouseMove(tb.get(), QPoint(40, 30));
    EXPECT_EQ(tb->ButtonAt(0).State(), CIndTBButton::kHover);
    EXPECT_EQ(tb->ButtonAt(2).State(), CIndTBButton::kNormal);
    QTest::mouseRelease(tb.get(), Qt::LeftButton, {}, QPoint(40, 30));

    // Leaving the strip: nothing stays lit.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tb.get(), &leave);
    for (int i = 0; i < tb->ButtonCount(); ++i)
        EXPECT_EQ(tb->ButtonAt(i).State(), CIndTBButton::kNormal);
    EXPECT_EQ(studies, 0);
}

TEST_F(ToolbarTest, ClickAddsTheIndicatorToTheActiveChart)
{
    active = NewChart();
    Make();
    tb->SetButton(int(kTestKindId), 1);
    tb->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tb.get()));
    const int panesBefore = active->Panes().Count();

    QTest::mouseClick(tb.get(), Qt::LeftButton, {}, QPoint(30, 95));
    EXPECT_EQ(addedKinds, std::vector<int>{int(kTestKindId)});
    const std::vector<CChartObject*> added = Added();
    ASSERT_EQ(added.size(), 1u);
    // Computed from the chart's main series, on a pane of its own named after it.
    EXPECT_TRUE(added[0]->GetSource()->IsBaseData());
    EXPECT_EQ(active->Panes().Count(), panesBefore + 1);
    EXPECT_EQ(active->Panes().GetAt(panesBefore)->GetName(), QStringLiteral("Test Sum"));
    EXPECT_EQ(active->GetObjectViewAt(active->GetObjectViewCount() - 1)->GetObject(), added[0]);
    EXPECT_EQ(catalogue.FindById(kTestKindId)->uses, 0);  // the dialog counts, the toolbar does not
    ASSERT_FALSE(host.registry.recalcs.empty());
    EXPECT_EQ(host.registry.recalcs.back(), (std::pair<QString, int>{QStringLiteral("TEST"), 1}));
    // The add ran: the button is back to normal before it is released.
    EXPECT_EQ(tb->ButtonAt(2).State(), CIndTBButton::kNormal);

    QTest::mouseClick(tb.get(), Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(studies, 1);

    // A locked chart refuses with its box and adds nothing.
    MessageBoxRecorder boxes;
    active->SetLockStamp(77);
    QTest::mouseClick(tb.get(), Qt::LeftButton, {}, QPoint(30, 95));
    EXPECT_EQ(Added().size(), 1u);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You cannot add indicators to locked chart"));
    EXPECT_EQ(boxes.Calls()[0].caption, QString());
}

TEST_F(ToolbarTest, CloseBox)
{
    Make();
    tb->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tb.get()));
    const QImage before = Render();
    QTest::mouseMove(tb.get(), QPoint(80, 8));
    EXPECT_TRUE(tb->CloseBoxHover());
    EXPECT_NE(Render().copy(69, 0, 30, 16), before.copy(69, 0, 30, 16));
    QTest::mouseMove(tb.get(), QPoint(99, 8));  // right edge is outside
    EXPECT_FALSE(tb->CloseBoxHover());
    QTest::mouseClick(tb.get(), Qt::LeftButton, {}, QPoint(69, 15));
    EXPECT_EQ(toggles, 1);
    for (int i = 0; i < tb->ButtonCount(); ++i)
        EXPECT_EQ(tb->ButtonAt(i).State() == CIndTBButton::kPressed, false);
}

TEST_F(ToolbarTest, CustomiseSheetPagesGridAndFileBytes)
{
    Make();
    tb->SetButton(3, 1);  // RSI is already there
    tb->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tb.get()));
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CTBSettingsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        inspected = true;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Customize Indicators Toolbar panel"));
        struct PageCase {
            const char* title;
            size_t boxes;
        };
        const PageCase pages[] = {{"Trend Following", 26}, {"Oscillators", 24}, {"General", 18},
                                  {"Pit Data", 7},         {"Bill Williams", 5}, {"Other", 10}};
        ASSERT_EQ(sheet->Tabs()->count(), 6);
        EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(sheet->Tabs()->tabText(i), QString::fromLatin1(pages[i].title));
            EXPECT_EQ(sheet->Page(i)->Boxes().size(), pages[i].boxes);
        }
        // Twenty rows a column, ids from 5000 on every page.
        const auto& trend = sheet->Page(0)->Boxes();
        EXPECT_EQ(trend[0]->geometry(), QRect(20, 20, 250, 18));
        EXPECT_EQ(trend[19]->geometry(), QRect(20, 20 + 18 * 19, 250, 18));
        EXPECT_EQ(trend[20]->geometry(), QRect(310, 20, 250, 18));
        EXPECT_EQ(trend[25]->geometry(), QRect(310, 20 + 18 * 5, 250, 18));
        EXPECT_EQ(trend[0]->objectName(), QStringLiteral("5000"));
        EXPECT_EQ(sheet->Page(5)->Boxes()[0]->objectName(), QStringLiteral("5000"));
        // The "Other" page: categories 3, 5, 10 and 7 in that order, one column.
        QStringList other;
        for (QCheckBox* b : sheet->Page(5)->Boxes()) {
            other << b->text();
            EXPECT_EQ(b->x(), 20);
        }
        EXPECT_EQ(other, (QStringList{"DeMarker Indicator", "Gann HiLo Activator", "VK_ALL_2", "VK_Diff",
                                      "Candlesticks Patterns", "Elliott Wave Oscillator", "LoCount", "HiCount",
                                      "LoPeak Tracks", "HiPeak Tracks"}));
        // RSI (the sixteenth oscillator) is ticked already; Moving Average is not.
        QCheckBox* rsi = sheet->Page(1)->Boxes()[15];
        QCheckBox* ma = trend[14];
        ASSERT_EQ(rsi->text(), QStringLiteral("RSI (Relative Strength Index)"));
        ASSERT_EQ(ma->text(), QStringLiteral("Moving Average"));
        EXPECT_TRUE(rsi->isChecked());
        EXPECT_FALSE(ma->isChecked());

        // Each tick changes the toolbar at once.
        ma->click();
        EXPECT_TRUE(tb->HasButton(2));
        trend[3]->click();  // Bollinger Bands
        sheet->Tabs()->setCurrentIndex(1);
        rsi->click();
        EXPECT_FALSE(tb->HasButton(3));
        // Cancel keeps every change.
        sheet->findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    QTest::mouseClick(tb.get(), Qt::LeftButton, {}, QPoint(30, 50));
    ASSERT_TRUE(inspected);
    EXPECT_EQ(tb->ButtonAt(1).State(), CIndTBButton::kNormal);
    EXPECT_EQ(KindsAndY(), (Buttons{{kAdd, 20}, {kCust, 47}, {2, 90}, {16, 117}}));

    ASSERT_TRUE(tb->SaveButtons());
    const QByteArray expected = Header(2) + Record(0, 90, 2, QStringLiteral("Moving Average")) +
                                Record(0, 117, 16, QStringLiteral("Bollinger Bands"));
    EXPECT_EQ(expected.size(), 8 + 2 * 268);
    EXPECT_EQ(ReadBack(), expected);

    // Read back, the buttons are the same.
    CIndTBFrame again(catalogue, dir.path(), Shell());
    EXPECT_EQ(again.ButtonCount(), 4);
    EXPECT_EQ(again.ButtonAt(3).Text(), QStringLiteral("Bollinger Bands"));

    // With every indicator button unticked the file holds the header alone.
    tb->SetButton(2, 0);
    tb->SetButton(16, 0);
    ASSERT_TRUE(tb->SaveButtons());
    EXPECT_EQ(ReadBack(), Header(0));
}

} // namespace
} // namespace kh::test
