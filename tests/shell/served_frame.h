#pragma once
// The main frame against the local quote server as a user meets it: the server is the only
// entry of the profile's "SERVERS.DAT", and the frame is shown, logged in and connected.
// Failures are fatal in the helpers: call them under ASSERT_NO_FATAL_FAILURE.

#include <cstring>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSize>
#include <QStringList>

#include "platform/datafolder.h"
#include "platform/record.h"
#include "shell/mainframe.h"
#include "tests/support/feed_fixtures.h"

namespace kh::test {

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
    ReadyLogin(*frame.DataFeed());
    frame.resize(size);
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return frame.DataFeed()->IsConnected(); }));
}

} // namespace kh::test
