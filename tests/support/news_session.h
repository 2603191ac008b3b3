#pragma once
// The local quote server sending the news of a file, and the real core of a data folder that
// logs in to it (headlines follow the login). Times are shown in Berlin.

#include <memory>

#include <QTimeZone>

#include "core/app/appcore.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"

namespace kh::test {

struct NewsSession {
    explicit NewsSession(const QString& folder) : host(folder)
    {
        host.zone = LocalTimeZone(QTimeZone("Europe/Berlin"));
    }
    // Starts the server with the news file and makes the core; false with the reason in `why`.
    bool Open(const QString& newsFile, QString* why) { return OpenWith({QStringLiteral("--news"), newsFile}, why); }
    // The same with the server's options as given.
    bool OpenWith(const QStringList& args, QString* why)
    {
        const uint16_t port = server.StartQuoteServer(args, why);
        if (port == 0)
            return false;
        UseServer(port);
        core = std::make_unique<CAppCore>(host, kTestAppKey);
        return core->TakeDataFolder();
    }
    void Login()
    {
        core->Start(QuickReconnect());
        ReadyLogin(*core->DataFeed());
    }

    ChildProcess server;
    TestCoreHost host;
    std::unique_ptr<CAppCore> core;
};

} // namespace kh::test
