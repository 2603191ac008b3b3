#include "core/kit/storealerts.h"

#include <QCoreApplication>

#include "platform/msgbox.h"
#include "platform/uithread.h"

namespace kh {

CStoreAlerts::CStoreAlerts(void* owner, QObject* context) : m_owner(owner), m_context(context) {}

QString CStoreAlerts::SaveFailedText(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot save \"%1\".\n%2\nThe data stays in memory and is saved again at the next change.")
        .arg(path, why);
}

void CStoreAlerts::SaveFailed(const QString& path, const QString& why)
{
    {
        std::lock_guard g(m_lock);
        if (m_told.contains(path))
            return;
        m_told.insert(path);
    }
    qWarning("store: cannot save %s: %s", qPrintable(path), qPrintable(why));
    // Always posted: the caller may hold a store's lock, and a box runs the event loop.
    std::weak_ptr<int> alive = m_alive;
    void* owner = m_owner;
    const QString text = SaveFailedText(path, why);
    QObject* context = m_context ? m_context : QCoreApplication::instance();
    if (!context)
        return;
    PostTo(context, [alive, owner, text] {
        if (!alive.expired())
            MessageBox(owner, text, QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONWARNING);
    });
}

} // namespace kh
