// A chart opened from the main frame against the local quote server: it fills from the
// downloaded bars, its last bar moves with live quotes, and a picture of the window is kept
// beside the test's output ("KH_SCREENSHOT_DIR", else the working folder).

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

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
