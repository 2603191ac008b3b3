#pragma once
// The real main frame against the real local quote server: a server whose request log the
// test reads, and a frame pointed at the server that logs in as a confirmed login dialog does.

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include "shell/mainframe.h"
#include "tests/support/core_host.h"
#include "tests/support/quoteserver_launch.h"
#include "tests/support/feed_fixtures.h"

namespace kh::test {

// The quote server with --verbose: every request it receives is logged per client.
class LoggingQuoteServer {
public:
    explicit LoggingQuoteServer(const QStringList& extra)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_log += m_process.readAllStandardError(); });
        m_port = LaunchQuoteServer(m_process, QStringList{QStringLiteral("--verbose")} + extra);
    }
    ~LoggingQuoteServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    uint16_t Port() const { return m_port; }

    // Request types of each client in the order received; pings (1) left out.
    std::map<int, std::vector<int>> Requests()
    {
        QCoreApplication::processEvents();
        m_log += m_process.readAllStandardError();
        static const QRegularExpression line(QStringLiteral("client (\\d+): request (\\d+),"));
        std::map<int, std::vector<int>> out;
        for (auto it = line.globalMatch(QString::fromLatin1(m_log)); it.hasNext();) {
            const auto m = it.next();
            if (const int type = m.captured(2).toInt(); type != 1)
                out[m.captured(1).toInt()].push_back(type);
        }
        return out;
    }
    // The requests of the newest client.
    std::vector<int> LastClientRequests()
    {
        const auto all = Requests();
        return all.empty() ? std::vector<int>{} : all.rbegin()->second;
    }

private:
    QProcess m_process;
    QByteArray m_log;
    uint16_t m_port = 0;
};

inline size_t CountOf(const std::vector<int>& v, int type)
{
    return size_t(std::count(v.begin(), v.end(), type));
}

// The requests after the last login (55): those of the session that logged in.
inline std::vector<int> AfterLogin(const std::vector<int>& v)
{
    const auto at = std::find(v.rbegin(), v.rend(), 55);
    return at == v.rend() ? std::vector<int>{} : std::vector<int>(at.base(), v.end());
}

// The main frame, with the counts of handled messages the tests look for.
class ObservedFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    int Handled(uint16_t type) const { return Core() && Core()->DataFeed() ? int(Core()->DataFeed()->HandledMessages(type)) : 0; }
    int records() const { return Handled(msg::msgHistoryRecords); }
    int symbolStamps() const { return Handled(msg::msgSymbolsStamp); }
    int logins() const { return Handled(msg::msgLoginAccepted); }
};

// One run of the program on the data folder of `profile`, pointed at the server on `port`
// through the "DataFeed" manual-server values.
class LiveFrame {
public:
    LiveFrame(const QString& profile, uint16_t port)
    {
        UseServer(port);
        frame = std::make_unique<ObservedFrame>(profile);
        frame->SetFeedTiming(QuickReconnect());
    }
    ~LiveFrame() { Close(); }
    // The start-up sequence, and the login as the login dialog leaves it; the server's prompt
    // waits for the event loop, so it finds the login ready.
    bool Start()
    {
        if (!frame->OnCreate())
            return false;
        ReadyLogin(*frame->Core()->DataFeed());
        return true;
    }
    // Close and destroy: the histories are saved and the data folder let go.
    void Close()
    {
        if (!frame)
            return;
        frame->close();
        frame.reset();
    }
    ObservedFrame* operator->() const { return frame.get(); }

    std::unique_ptr<ObservedFrame> frame;
};

} // namespace kh::test
