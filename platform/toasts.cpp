/*
 * Hands a toast either to an installed presenter or to the desktop's notification service over
 * D-Bus. Show picks the way for each toast, and Available tells beforehand whether either exists.
 * ToastRecorder puts itself in through SetPresenter and gives the earlier presenter back when it
 * is destroyed.
 */
#include "platform/toasts.h"

#include <mutex>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "platform/sessionbus.h"
#include "platform/threadsafety.h"

namespace kh::toast {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

kh::Mutex g_lock;

ToastPresenter& Presenter() KH_REQUIRES(g_lock)
{
    static ToastPresenter p;
    return p;
}

void Notify(const ToastCall& call)
{
    // Asked for a session bus the session does not have, the library would start one.
    if (!HasSessionBus())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    QString icon;
    // A missing image leaves icon and hint empty; the toast still goes out.
    if (!call.imagePath.isEmpty() && QFileInfo::exists(call.imagePath)) {
        icon = QUrl::fromLocalFile(call.imagePath).toString();
        hints.insert(QStringLiteral("image-path"), icon);
    }
    // The 0 replaces no earlier notification; -1 leaves the expiry time to the service.
    m << QStringLiteral("Kavel Halvora") << uint(0) << icon << call.title << call.text << QStringList()
      << hints << int(-1);
    // Fire and forget: a missing or slow notification service must never stall the UI.
    m.setAutoStartService(true);
    bus.asyncCall(m);
}

} // namespace

bool Available()
{
    {
        std::lock_guard g(g_lock);
        if (Presenter())
            return true;
    }
    return HasSessionBus() && QDBusConnection::sessionBus().isConnected();
}

void Show(const QString& title, const QString& text, const QString& imagePath)
{
    ToastPresenter p;
    {
        std::lock_guard g(g_lock);
        // Copied here and called after the lock is released: g_lock is not recursive, so a
        // presenter calling SetPresenter or Available under it would deadlock.
        p = Presenter();
    }
    ToastCall call{title, text, imagePath};
    if (p)
        p(call);
    else
        Notify(call);
}

ToastPresenter SetPresenter(ToastPresenter p)
{
    std::lock_guard g(g_lock);
    ToastPresenter old = std::move(Presenter());
    Presenter() = std::move(p);
    return old;
}

ToastRecorder::ToastRecorder()
{
    // The lambda holds this, so nested recorders must be destroyed in reverse order of their
    // making.
    m_previous = SetPresenter([this](const ToastCall& call) { m_calls.push_back(call); });
}

ToastRecorder::~ToastRecorder()
{
    SetPresenter(std::move(m_previous));
}

} // namespace kh::toast
