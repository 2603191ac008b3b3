#include "platform/uithread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/threadsafety.h"

namespace kh {

namespace {

constexpr QEvent::Type kRunPosted = QEvent::Type(QEvent::User + 0x4B48);

class Mailbox;
// Never destroyed: threads may end after static destruction began.
kh::Mutex& g_boxesLock = *new kh::Mutex;
thread_local bool t_holdsBoxes = false;

// The work posted to one thread. Only a bare wake-up travels through Qt's event queue; the work
// itself is handed over under this object's lock. The hand-over is then plain to
// ThreadSanitizer, which cannot see the synchronisation inside Qt's own (uninstrumented) code.
class Mailbox final : public QObject {
public:
    void Post(QObject* context, std::function<void()> fn)
    {
        std::lock_guard g(m_lock);
        const bool wake = m_items.empty();
        m_items.push_back({QPointer<QObject>(context), std::move(fn)});
        // Made under the lock, which the receiving thread takes before it looks at the event.
        if (wake)
            QCoreApplication::postEvent(this, new QEvent(kRunPosted));
    }

protected:
    bool event(QEvent* e) override
    {
        // The mailbox and the event are made, under this lock, by the thread that posts;
        // taking it here orders that before this use for ThreadSanitizer too. The thread that
        // makes the mailbox already holds it (Qt sends the thread change at once).
        if (!t_holdsBoxes) {
            std::lock_guard made(g_boxesLock);
        }
        std::vector<Item> items;
        bool ours;
        {
            std::lock_guard g(m_lock);
            ours = e->type() == kRunPosted;
            if (ours)
                items.swap(m_items);
        }
        if (!ours)
            return QObject::event(e);
        // In the order posted; work for a context destroyed meanwhile is dropped.
        for (Item& item : items)
            if (item.context)
                item.fn();
        return true;
    }

private:
    struct Item {
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    // Taken after g_boxesLock (PostTo holds it while it posts); the last lock of any chain.
    kh::Mutex m_lock KH_ACQUIRED_AFTER(g_boxesLock);
    std::vector<Item> m_items KH_GUARDED_BY(m_lock);
};

// Never destroyed: threads may end after static destruction began.
std::unordered_map<QThread*, Mailbox*>& g_boxes KH_GUARDED_BY(g_boxesLock) = *new std::unordered_map<QThread*, Mailbox*>;

// Under g_boxesLock. One mailbox per thread that receives work, made on first use. It goes with
// its thread: a thread that ends takes its undelivered work along, and a later thread at the
// same address gets a mailbox of its own.
Mailbox* MailboxOf(QThread* thread) KH_REQUIRES(g_boxesLock)
{
    Mailbox*& box = g_boxes[thread];
    if (!box) {
        box = new Mailbox;
        box->moveToThread(thread);
        auto forget = [thread] {
            std::lock_guard g(g_boxesLock);
            if (auto it = g_boxes.find(thread); it != g_boxes.end()) {
                delete it->second;  // on its own thread, after its event loop
                g_boxes.erase(it);
            }
        };
        QObject::connect(thread, &QThread::finished, box, forget, Qt::DirectConnection);
        // A thread object deleted without having run: its mailbox is only forgotten.
        QObject::connect(thread, &QObject::destroyed, box, [thread] {
            std::lock_guard g(g_boxesLock);
            g_boxes.erase(thread);
        }, Qt::DirectConnection);
    }
    return box;
}

} // namespace

void PostTo(QObject* context, std::function<void()> fn)
{
    if (!context)
        return;
    // Held while posting, so the mailbox cannot go with its thread meanwhile.
    std::lock_guard g(g_boxesLock);
    t_holdsBoxes = true;
    MailboxOf(context->thread())->Post(context, std::move(fn));
    t_holdsBoxes = false;
}

void PostToUi(std::function<void()> fn)
{
    PostTo(QCoreApplication::instance(), std::move(fn));
}

bool IsUiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace kh
