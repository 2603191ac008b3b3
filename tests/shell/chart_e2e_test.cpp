// A chart opened from the main frame against the local quote server: it fills from the
// downloaded bars, its last bar moves with live quotes, and a picture of the window is kept
// beside the test's output ("KH_SCREENSHOT_DIR", else the working folder).

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "shell/chartdlgs/datasettings.h"
#include "shell/chartwindows.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

using namespace kh;
using namespace kh::test;

namespace {

struct LastBar {
    int count = 0;
    FILETIME time = 0;
    float close = 0;
    friend bool operator==(const LastBar&, const LastBar&) = default;
};

LastBar LastOf(CBaseData& s)
{
    std::lock_guard lock(s.BufferLock());
    LastBar b;
    b.count = s.GetBarCount();
    if (b.count > 0) {
        b.time = s.GetTimes()[size_t(b.count - 1)];
        b.close = s.GetSeries(3)[b.count - 1];
    }
    return b;
}

// Answers the popups and modal windows that open while the test waits in one: each step is
// offered the open popup and modal window and says whether it dealt with it (false: not yet
// there, try again).
class CModalSteps {
public:
    using Step = std::function<bool(QWidget* top)>;
    explicit CModalSteps(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_steps.empty())
                return;
            for (QWidget* top : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
                if (top && m_steps.front()(top)) {
                    m_steps.pop_front();
                    return;
                }
        });
        m_timer.start(20);
    }
    bool Done() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
};

// The main series' sheet: types `renko` as the Renko brick on the parameters page and presses OK.
CModalSteps::Step SetRenkoAndOk(int renko, int* pageSeen)
{
    return [renko, pageSeen](QWidget* top) {
        auto* sheet = qobject_cast<CDataSettingsSheet*>(top);
        if (!sheet)
            return false;
        *pageSeen = sheet->CurrentPage();
        sheet->Tabs()->setCurrentWidget(sheet->Parameters());
        auto* edit = sheet->Parameters()->findChild<QLineEdit*>(QStringLiteral("1189"));
        if (edit)
            edit->setText(QString::number(renko));
        if (auto* ok = sheet->findChild<QAbstractButton*>(QStringLiteral("1")))
            ok->click();
        return true;
    };
}

} // namespace

// A main frame logged in to a local quote server, shown.
struct ChartEndToEnd : ::testing::Test {
    TempEnv env;
    ChildProcess server;
    std::unique_ptr<CMainFrame> owned;
    QString folder;

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Charts"), folder));
        owned = std::make_unique<CMainFrame>(QStringLiteral("Charts"));
        ASSERT_NO_FATAL_FAILURE(ShowConnected(*owned));
    }
    // A maximised chart filled from the server and painted in full.
    CChartView* OpenFilledChart(const QString& symbol)
    {
        CChartView* view = owned->OpenChart(symbol, 1);
        if (!view)
            return nullptr;
        view->parentWidget()->showMaximized();
        auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
        if (!series || !WaitFor([&] { return LastOf(*series).count > 100; }, 20000))
            return nullptr;
        if (!WaitFor([&] {
                view->repaint();
                return view->LastPaintWasFull() && view->GetVisibleBarCount() > 50;
            }))
            return nullptr;
        return view;
    }
};

TEST_F(ChartEndToEnd, AChartShowsDownloadedBarsAndMovesWithQuotes)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMainFrame& frame = *owned;

    CChartView* view = frame.OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(view, nullptr);
    view->parentWidget()->showMaximized();
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(view->Title().left(14), QStringLiteral("EURUSD, 1 min "));

    ASSERT_TRUE(WaitFor([&] { return LastOf(*series).count > 100; }, 20000)) << "downloaded bars";
    const LastBar first = LastOf(*series);
    ASSERT_TRUE(WaitFor([&] { return !(LastOf(*series) == first); }, 30000)) << "a live quote moves the last bar";

    // Painted in full from the series' bars.
    ASSERT_TRUE(WaitFor([&] {
        view->repaint();
        return view->LastPaintWasFull() && view->GetVisibleBarCount() > 50;
    }));
    EXPECT_EQ(view->GetLastBarTime(), LastOf(*series).time);

    const QString dir = qEnvironmentVariableIsSet("KH_SCREENSHOT_DIR") ? qEnvironmentVariable("KH_SCREENSHOT_DIR")
                                                                        : QDir::currentPath();
    const QString path = dir + QStringLiteral("/chart_e2e.png");
    EXPECT_TRUE(frame.grab().save(path));
    RecordProperty("screenshot", path.toStdString());
    std::printf("screenshot: %s\n", qPrintable(path));

    frame.close();
}

// The user types a symbol and period into the chart's corner box, zooms and scrolls with the
// window's commands, and saves the chart as a picture.
TEST_F(ChartEndToEnd, TypingZoomingAndThePicture)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CChartView* view = OpenFilledChart(QStringLiteral("EURUSD"));
    ASSERT_NE(view, nullptr);

    QLineEdit* box = view->SymbolEdit();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("gbpusd,5"));
    EXPECT_EQ(box->text(), QStringLiteral("GBPUSD,5")) << "typed in upper case";
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return view->Title().startsWith(QStringLiteral("GBPUSD, 5 min")); }, 20000))
        << view->Title().toStdString();
    EXPECT_TRUE(box->text().isEmpty());
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(WaitFor([&] { return LastOf(*series).count > 100; }, 20000)) << "the new symbol's bars";

    // Zoom and scroll reach the active chart through the window's commands.
    CCommandRouter& router = owned->Ui().Router();
    view->repaint();
    const double width = view->Axis().PixelsPerMinute() * view->Axis().Period();
    EXPECT_EQ(router.Dispatch(32882), CCommandRouter::Route::ActiveChild);
    EXPECT_GT(view->Axis().BarWidth(), width);
    const int offset = view->GetScrollOffset();
    EXPECT_EQ(router.Dispatch(32847), CCommandRouter::Route::ActiveChild);
    EXPECT_EQ(view->GetScrollOffset(), offset + 1);

    // The picture: the chart's size, and the plot as the window shows it.
    view->repaint();
    const QImage screen = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = folder + QStringLiteral("picture.png");
    ASSERT_TRUE(view->SavePicture(path));
    const QImage saved(path, "PNG");
    ASSERT_EQ(saved.size(), view->size());
    int differ = 0;
    for (int y = 60; y < saved.height() - 80; y += 37)
        for (int x = 40; x < saved.width() - 120; x += 41)
            differ += saved.pixel(x, y) != screen.pixel(x, y);
    EXPECT_EQ(differ, 0);
    owned->close();
}

// The main series' "Data Settings" sheet opens from the chart, by a double click on the bars
// and by the object menu's "Object's Properties...", and what it applies reaches the series.
TEST_F(ChartEndToEnd, TheMainSeriesSheetOpensFromTheChart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CChartView* view = OpenFilledChart(QStringLiteral("EURUSD"));
    ASSERT_NE(view, nullptr);
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    CChartObjectView* sv = view->GetObjectViewAt(0);
    ASSERT_TRUE(sv && sv->GetObject() == series);

    // A point on the bars: the close of a bar in the middle of the plot, as painted last.
    QPoint onBars(-1, -1);
    auto findBars = [&] {
    onBars = QPoint(-1, -1);
    view->repaint();
    for (int bar = view->GetVisibleBarCount() / 2; bar > 0 && onBars.x() < 0; --bar) {
        const FILETIME t = view->GetVisibleBarTime(bar);
        std::lock_guard lock(series->BufferLock());
        const auto times = series->GetTimes();
        const auto it = std::find(times.begin(), times.begin() + series->GetBarCount(), t);
        if (it == times.begin() + series->GetBarCount())
            continue;
        const QPoint p(int(view->TimeToBarCentreX(t, 0)), sv->PriceToY(series->GetSeries(3)[it - times.begin()]));
        if (sv->HitTest(p.x(), p.y()))
            onBars = p;
    }
    };
    findBars();
    ASSERT_GE(onBars.x(), 0) << "a bar the mouse can hit";

    int page = -1;
    {
        CModalSteps steps({SetRenkoAndOk(25, &page)});
        view->SetSelectedObjectView(nullptr);
        QTest::mouseDClick(view, Qt::LeftButton, {}, onBars);
        ASSERT_TRUE(WaitFor([&] { return steps.Done(); }, 10000)) << "the double click opened no sheet";
    }
    EXPECT_EQ(page, kDataPageParameters);
    EXPECT_EQ(series->Param().renkoBrick, 25);

    {
        CModalSteps steps({[](QWidget* top) {
                               auto* menu = qobject_cast<QMenu*>(top);
                               if (!menu)
                                   return false;
                               for (QAction* a : menu->actions())
                                   if (a->data().toUInt() == 32815) {
                                       menu->setActiveAction(a);
                                       // Outside this step: the entry's sheet runs its own loop.
                                       QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
                                       return true;
                                   }
                               ADD_FAILURE() << "no properties entry in " << menu->objectName().toStdString();
                               menu->close();
                               return true;
                           },
                           SetRenkoAndOk(31, &page)});
        view->SetSelectedObjectView(nullptr);
        findBars();
        ASSERT_GE(onBars.x(), 0);
        QTest::mousePress(view, Qt::RightButton, {}, onBars);
        QTest::mouseRelease(view, Qt::RightButton, {}, onBars);
        ASSERT_TRUE(WaitFor([&] { return steps.Done(); }, 10000)) << "the object menu opened no sheet";
    }
    EXPECT_EQ(series->Param().renkoBrick, 31);
    owned->close();
}
