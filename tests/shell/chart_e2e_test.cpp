// A chart opened from the main frame against the local quote server: it fills from the
// downloaded bars, its last bar moves with live quotes, and a picture of the window is kept
// beside the test's output ("KH_SCREENSHOT_DIR", else the working folder).

#include "tests/support/feed_fixtures.h"

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "platform/datafolder.h"
#include "platform/record.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>

#include <cstring>

using namespace kh;
using namespace kh::test;

namespace {

QByteArray OneServer(uint16_t port)
{
    sServerRecord r{};
    std::strncpy(r.address, "127.0.0.1", sizeof r.address);
    r.port = port;
    RecordWriter w;
    w.U32(1).U32(1).U32(0);
    w.Raw(r);
    return w.ToByteArray();
}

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

TEST(ChartEndToEnd, AChartShowsDownloadedBarsAndMovesWithQuotes)
{
    TempEnv env;
    ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer({}, &why);
    ASSERT_NE(port, 0) << why.toStdString();
    const QString folder = DataFolderPath(QStringLiteral("Charts"));
    QDir().mkpath(folder);
    {
        QFile f(folder + QStringLiteral("SERVERS.DAT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OneServer(port));
    }
    CMainFrame frame(QStringLiteral("Charts"));
    ASSERT_TRUE(frame.OnCreate());
    ReadyLogin(*frame.DataFeed());
    frame.resize(1280, 800);
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return frame.DataFeed()->IsConnected(); }));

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
