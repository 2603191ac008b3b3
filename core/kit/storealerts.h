#pragma once
// What the stores tell the user: a file that could not be written. Its data stays in memory
// and is written again at the store's next save. The user hears of each file once a run, in a
// box on the UI thread, whichever thread found the failure.

#include <memory>
#include <mutex>

#include <QSet>
#include <QString>

#include "platform/threadsafety.h"

class QObject;

namespace kh {

class IStoreAlerts {
public:
    // Any thread, under any lock of the store (it only posts). `why` as the file layer gave it.
    virtual void SaveFailed(const QString& path, const QString& why) = 0;

protected:
    ~IStoreAlerts() = default;
};

class CStoreAlerts final : public IStoreAlerts {
public:
    // Boxes go over `owner`, posted to `context`'s thread (null: the application's). A box
    // still on its way when this object goes is not shown.
    CStoreAlerts(void* owner, QObject* context);
    CStoreAlerts(const CStoreAlerts&) = delete;
    CStoreAlerts& operator=(const CStoreAlerts&) = delete;

    void SaveFailed(const QString& path, const QString& why) override;

    // The text of the box for a file.
    static QString SaveFailedText(const QString& path, const QString& why);

private:
    void* const m_owner;
    QObject* const m_context;
    kh::Mutex m_lock;  // a leaf, taken under any store's lock
    QSet<QString> m_told KH_GUARDED_BY(m_lock);
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kh
