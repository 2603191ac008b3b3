#pragma once
// The application core in tests: a host with a data folder and no windows, and the real core
// on it, its stores at hand.

#include <string>
#include <vector>

#include <QDir>
#include <QString>

#include "core/app/appcore.h"
#include "core/app/corehost.h"
#include "platform/registry.h"

namespace kh::test {

class TestCoreHost : public ICoreHost {
public:
    // `folder` with or without a trailing '/'; made when missing.
    explicit TestCoreHost(const QString& folder, LocalTimeZone displayZone = {})
        : zone(std::move(displayZone)), m_folder(folder.endsWith(u'/') ? folder : folder + u'/')
    {
        QDir().mkpath(m_folder);
    }
    QString DataFolder() const override { return m_folder; }
    void* MessageBoxOwner() override { return this; }
    void ShowToast(const QString& title, const QString& text, const QString& imagePath) override
    {
        toasts.push_back((title + u'|' + text + u'|' + imagePath).toStdString());
    }
    login::ILoginDialogs* LoginDialogs() override { return dialogs; }
    void ShowUpdateInfo(const QString& text) override { updates.push_back(text.toStdString()); }
    QString ProgramFolder() const override { return programFolder.isEmpty() ? ICoreHost::ProgramFolder() : programFolder; }
    LocalTimeZone TimeZone() const override { return zone; }

    login::ILoginDialogs* dialogs = nullptr;
    QString programFolder;  // with a trailing '/'; empty: the test program's folder
    LocalTimeZone zone;
    std::vector<std::string> toasts;
    std::vector<std::string> updates;

private:
    QString m_folder;
};

inline const QString kTestAppKey = QStringLiteral("Software\\Kavel Group\\Corvane4");

// Points the feed at the quote server on 127.0.0.1:`port`, as the settings sheet's manual server.
inline void UseServer(uint16_t port)
{
    auto key = reg::Key::Create(kTestAppKey + QStringLiteral("\\DataFeed"));
    key->SetDword(QStringLiteral("PS_Manual"), 1);
    key->SetString(QStringLiteral("PS_Address"), QStringLiteral("127.0.0.1"));
    key->SetDword(QStringLiteral("PS_Port"), port);
}

// Feed timing for tests against a local server: a failed connection is tried again within 20 ms.
inline sFeedTiming QuickReconnect()
{
    sFeedTiming t;
    t.reconnectDelayMs = 20;
    return t;
}

// The real core on `folder`, not started: tests feed its feed's dispatcher or start it.
struct CoreOnFolder {
    explicit CoreOnFolder(const QString& folder, IFeedRequests* requests = nullptr, LocalTimeZone zone = {})
        : host(folder, std::move(zone)), core(host, kTestAppKey, nullptr, requests)
    {
    }
    CDataFeed& Feed() { return *core.DataFeed(); }

    TestCoreHost host;
    CAppCore core;
    CExchangeBank& exchanges = core.Exchanges();
    CSymbolInfoBank& symbolInfo = core.SymbolInfo();
    CSymbolList& symbols = core.Symbols();
    CCatalogueHandlers& handlers = core.Catalogue();
};

} // namespace kh::test
