#include "core/kit/storealerts.h"

#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "platform/threadsafety.h"
#include "platform/uithread.h"

namespace kh {

namespace {

QString WithSlash(const QString& folder)
{
    QString f = QDir::cleanPath(folder);
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

const QString kTail = QStringLiteral(
    "\n\nThe files on disk keep what they held. The program goes on and tries again at its next saves; it tells of "
    "these files again only after a save of them has worked.");

} // namespace

struct CStoreAlerts::State {
    struct Told {
        QString store;
        QString text;
    };

    void* owner = nullptr;
    QObject* context = nullptr;
    QString dataFolder;  // with a trailing '/'
    SaveObserver previous;

    kh::Mutex lock;  // a leaf: taken under any store's lock
    bool alive KH_GUARDED_BY(lock) = true;
    // Stores told (or being told), with their files that failed since: the store is told
    // again once one of those files has been saved.
    QHash<QString, QSet<QString>> failing KH_GUARDED_BY(lock);
    QStringList quiet KH_GUARDED_BY(lock);  // folders told at start, quiet until a save in them works
    std::vector<Told> pending KH_GUARDED_BY(lock);  // waiting for the box
    bool showing KH_GUARDED_BY(lock) = false;       // a box is posted or open

    QString StoreOf(const QString& path) const
    {
        const QString p = QDir::cleanPath(path);
        if (p.startsWith(dataFolder)) {
            const qsizetype slash = p.indexOf(u'/', dataFolder.size());
            return slash < 0 ? p : p.left(slash + 1);
        }
        return p.left(p.lastIndexOf(u'/') + 1);
    }

    // Under the lock: shows `text` in the next box, posting one unless one is on its way.
    bool Queue(const QString& store, const QString& text) KH_REQUIRES(lock)
    {
        pending.push_back({store, text});
        return !std::exchange(showing, true);
    }

    static void Post(const std::shared_ptr<State>& s)
    {
        QObject* context = s->context ? s->context : QCoreApplication::instance();
        if (!context) {
            std::lock_guard g(s->lock);
            s->showing = false;
            return;
        }
        // Always posted: the writer may hold a store's lock or be a worker, and a box runs the
        // event loop; from an event of its own, so no posted work waits behind the open box.
        PostModal(context, [s] { Show(s); });
    }

    static void Show(const std::shared_ptr<State>& s)
    {
        std::vector<Told> now;
        {
            std::lock_guard g(s->lock);
            now.swap(s->pending);
            if (!s->alive || now.empty()) {
                s->showing = false;
                return;
            }
        }
        QStringList lines;
        for (const Told& t : now)
            lines << t.text;
        MessageBox(s->owner, lines.join(u'\n') + kTail, QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONWARNING);
        // What failed while the box was open comes in the next one, never in a box over it.
        {
            std::lock_guard g(s->lock);
            if (!s->alive || s->pending.empty()) {
                s->showing = false;
                return;
            }
        }
        Post(s);
    }

    static void OnSave(const std::shared_ptr<State>& s, const sSaveOutcome& o)
    {
        const QString store = s->StoreOf(o.path);
        bool post = false;
        {
            std::lock_guard g(s->lock);
            if (!s->alive)
                return;
            if (o.ok) {
                if (auto it = s->failing.find(store); it != s->failing.end() && it->contains(o.path)) {
                    s->failing.erase(it);
                    std::erase_if(s->pending, [&](const Told& t) { return t.store == store; });
                }
                // A folder told at start that takes a file again: its stores speak for themselves.
                s->quiet.removeIf([&](const QString& folder) KH_REQUIRES(s->lock) {
                    if (!o.path.startsWith(folder))
                        return false;
                    s->failing.removeIf([&](QHash<QString, QSet<QString>>::iterator other) { return other.key().startsWith(folder); });
                    return true;
                });
                return;
            }
            // The answer to a command: the store's own saves are still told when they fail.
            if (o.toldByCaller) {
                qWarning("store: cannot save %s: %s", qPrintable(o.path), qPrintable(o.why));
                return;
            }
            if (auto it = s->failing.find(store); it != s->failing.end()) {
                it->insert(o.path);
                return;
            }
            s->failing.insert(store, {o.path});
            qWarning("store: cannot save %s: %s", qPrintable(o.path), qPrintable(o.why));
            const bool quiet =
                std::any_of(s->quiet.begin(), s->quiet.end(), [&](const QString& folder) { return o.path.startsWith(folder); });
            if (quiet)
                return;
            post = s->Queue(store, SaveFailedText(o.path, o.why));
        }
        if (post)
            Post(s);
    }
};

CStoreAlerts::CStoreAlerts(void* owner, QObject* context, const QString& dataFolder) : m_state(std::make_shared<State>())
{
    m_state->owner = owner;
    m_state->context = context;
    m_state->dataFolder = dataFolder.isEmpty() ? QString() : WithSlash(dataFolder);
    m_state->previous = SetSaveObserver([s = m_state](const sSaveOutcome& o) { State::OnSave(s, o); });
}

CStoreAlerts::~CStoreAlerts()
{
    {
        std::lock_guard g(m_state->lock);
        m_state->alive = false;
        m_state->pending.clear();
    }
    SetSaveObserver(std::move(m_state->previous));
}

QString CStoreAlerts::SaveFailedText(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot save \"%1\": %2.").arg(QDir::toNativeSeparators(path), why);
}

QString CStoreAlerts::FolderText(const QString& folder, const QString& why)
{
    return QStringLiteral("The folder \"%1\" cannot be written: %2. Nothing this run changes there can be saved.")
        .arg(QDir::toNativeSeparators(folder), why);
}

void CStoreAlerts::CheckFolders(const QStringList& folders)
{
    bool post = false;
    for (const QString& folder : folders) {
        const QString why = FolderWriteProblem(folder);
        if (why.isEmpty())
            continue;
        const QString f = WithSlash(folder);
        qWarning("store: the folder %s cannot be written: %s", qPrintable(f), qPrintable(why));
        std::lock_guard g(m_state->lock);
        if (m_state->quiet.contains(f))
            continue;
        m_state->quiet << f;
        post = m_state->Queue(f, FolderText(f, why)) || post;
    }
    if (post)
        State::Post(m_state);
}

} // namespace kh
