#pragma once
// The services the program's window gives the application core, and nothing else: where the
// files are, who owns message boxes, desktop notifications and the dialogs the core opens.
// The shell's main frame implements it; tests pass a small host of their own.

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

protected:
    ~ICoreHost() = default;
};

} // namespace kh
