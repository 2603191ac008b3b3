#pragma once
// The main frame against the local quote server as a user meets it: the server is the only
// entry of the profile's "SERVERS.DAT", and the frame is shown, logged in and connected.
// Failures are fatal in the helpers: call them under ASSERT_NO_FATAL_FAILURE.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSize>
#include <QStringList>

#include "chart/model/basedata.h"
#include "chart/view/chartview.h"
#include "core/history/history.h"
#include "platform/datafolder.h"
#include "platform/record.h"
#include "shell/mainframe.h"
#include "tests/support/feed_fixtures.h"

namespace kh::test {

// Repaints until a paint was full: while a history writer holds its lock a paint draws the
// main series alone, and the tools keep the places (and fits) of the paint before.
inline bool PaintFully(CChartView* view)
{
    return WaitFor([&] {
        view->repaint();
        return view->LastPaintWasFull();
    }, 20000);
}

// Waits until the chart holds the whole history of its main series (more than `minBars` bars)
// and has painted it in full. The history comes in parts, not always the newest first: what is
// placed on a part can move off the chart when a later part comes.
inline bool ShowsWholeHistory(CChartView& view, int minBars = 100, int ms = 30000)
{
    return WaitFor([&] {
        view.repaint();
        const auto* series = dynamic_cast<const CBaseData*>(view.GetOnlyMainSeries());
        const CHistory* h = series ? series->GetDataSource() : nullptr;
        // A chart holds the newest 2,500 bars of a longer history.
        return h && h->IsActive() && series->GetBarCount() > minBars &&
               series->GetBarCount() >= std::min(int(h->GetCount()), 2500) && view.LastPaintWasFull() &&
               view.GetVisibleBarCount() > 50;
    }, ms);
}

// "SERVERS.DAT" listing 127.0.0.1:`port` alone, selected.
inline QByteArray OneServer(uint16_t port)
{
    sServerRecord r{};
    std::strncpy(r.address, "127.0.0.1", sizeof r.address);
    r.port = port;
    RecordWriter w;
    w.U32(1).U32(1).U32(0);
    w.Raw(r);
    return w.ToByteArray();
}

// Starts the quote server in `server` with `args` and makes the data folder of `profile`
// (returned in `folder`) with that server as its only one.
inline void ServeProfile(ChildProcess& server, const QString& profile, QString& folder, const QStringList& args = {})
{
    QString why;
    const uint16_t port = server.StartQuoteServer(args, &why);
    ASSERT_NE(port, 0) << why.toStdString();
    folder = DataFolderPath(profile);
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("SERVERS.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(OneServer(port));
}

// Creates `frame`, readies its login as a confirmed login dialog does, shows it at `size` and
// waits until its feed is connected.
inline void ShowConnected(CMainFrame& frame, QSize size = {1280, 800})
{
    ASSERT_TRUE(frame.OnCreate());
    ReadyLogin(*frame.Core()->DataFeed());
    frame.resize(size);
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return frame.Core()->DataFeed()->IsConnected(); }));
}

} // namespace kh::test
