#pragma once
// The services the program's window gives the application core, and nothing else: where the
// files are, who owns message boxes, desktop notifications and the dialogs the core opens.
// The shell's main frame implements it; tests pass a small host of their own.

#include <cstdint>
#include <utility>

#include <QCoreApplication>
#include <QString>

#include "platform/filetime.h"

namespace kh {

namespace login {
class ILoginDialogs;
}

class ICoreHost {
public:
    // The data folder, with a trailing '/'; every file of the program is named relative to it.
    virtual QString DataFolder() const = 0;
    // Owner of message boxes raised by core code.
    virtual void* MessageBoxOwner() = 0;
    // A desktop notification (connection made or lost); ignored when toasts are off.
    virtual void ShowToast(const QString& title, const QString& text, const QString& imagePath) = 0;
    // The login, registration and demo-account dialogs; null: none (the login counts as cancelled).
    virtual login::ILoginDialogs* LoginDialogs() = 0;
    // The update information dialog (message 6, once per run).
    virtual void ShowUpdateInfo(const QString& text) = 0;
    // The program's own folder, with a trailing '/': the program files and the updater program.
    virtual QString ProgramFolder() const { return QCoreApplication::applicationDirPath() + u'/'; }
    // The time zone local times are shown in (news pages).
    virtual LocalTimeZone TimeZone() const { return LocalTimeZone(); }
    // A system message of the data service (message 62), and the emptying of their list at
    // every login, before the server sends them again.
    virtual void OnSystemMessage(uint32_t number, const QString& text) {}
    virtual void ClearSystemMessages() {}

protected:
    ~ICoreHost() = default;
};

// A host without a window, for programs that run the core alone (drivers, benchmarks, fuzz
// targets): boxes, notifications and dialogs go nowhere.
class CQuietCoreHost final : public ICoreHost {
public:
    explicit CQuietCoreHost(QString folder) : m_folder(std::move(folder)) {}
    QString DataFolder() const override { return m_folder; }
    void* MessageBoxOwner() override { return nullptr; }
    void ShowToast(const QString&, const QString&, const QString&) override {}
    login::ILoginDialogs* LoginDialogs() override { return nullptr; }
    void ShowUpdateInfo(const QString&) override {}

private:
    QString m_folder;
};

} // namespace kh
