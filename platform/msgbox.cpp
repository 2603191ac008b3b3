#include "platform/msgbox.h"

#include "platform/uithread.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <mutex>

#include "platform/threadsafety.h"

namespace kh {

namespace {

kh::Mutex g_lock;

int HeadlessPresenter(void*, const MessageBoxCall& call)
{
    // Without a GUI the box goes to the log and takes its default answer.
    std::fprintf(stderr, "[%s] %s\n", qPrintable(call.caption), qPrintable(call.text));
    return DefaultAnswer(call.type);
}

MessageBoxPresenter& Presenter() KH_REQUIRES(g_lock)
{
    static MessageBoxPresenter p = HeadlessPresenter;
    return p;
}

int Present(void* owner, const MessageBoxCall& call)
{
    MessageBoxPresenter p;
    {
        std::lock_guard g(g_lock);
        p = Presenter();
    }
    return p(owner, call);
}

// The posted boxes on their way or open, by kind. UI thread only.
struct sPosted {
    uint64_t generation = 0;
    bool open = false;
    std::shared_ptr<sBoxRepeats> repeats;
};

QHash<QString, sPosted>& Posted()
{
    static QHash<QString, sPosted> posted;
    return posted;
}

uint64_t g_generation = 0;  // UI thread; DropPostedBoxes starts a new one

struct sBoxRequest {
    QPointer<QObject> context;
    bool hasContext = false;
    void* owner = nullptr;
    QString kind;
    MessageBoxCall call;
    std::function<void(int)> answered;
};

void ShowPosted(sBoxRequest& r, uint64_t generation)
{
    auto it = Posted().find(r.kind);
    if (it == Posted().end() || it->generation != generation || it->open)
        return;  // dropped meanwhile
    if (r.hasContext && !r.context) {
        Posted().erase(it);
        return;
    }
    it->open = true;
    const std::shared_ptr<sBoxRepeats> repeats = it->repeats;
    r.call.repeats = repeats;
    const int answer = Present(r.owner, r.call);
    // Closed: the next request of this kind shows a box again. The entry may have been dropped
    // and another box of the kind posted while this one was open.
    if (auto done = Posted().find(r.kind); done != Posted().end() && done->repeats == repeats)
        Posted().erase(done);
    if (r.answered)
        r.answered(answer);
}

// UI thread: counts a request into the box of its kind when one is on its way or open.
bool CountRepeat(const QString& kind)
{
    auto it = Posted().find(kind);
    if (it == Posted().end())
        return false;
    sBoxRepeats& repeats = *it->repeats;
    ++repeats.count;
    if (repeats.changed)
        repeats.changed(repeats.count);
    return true;
}

void RequestBox(std::shared_ptr<sBoxRequest> r)
{
    auto& posted = Posted();
    if (CountRepeat(r->kind))
        return;
    posted.insert(r->kind, sPosted{g_generation, false, std::make_shared<sBoxRepeats>()});
    const uint64_t generation = g_generation;
    PostModal(nullptr, [r, generation] { ShowPosted(*r, generation); });
}

} // namespace

void PostMessageBox(QObject* context, void* owner, const QString& kind, const QString& text, const QString& caption,
                    unsigned type, std::function<void(int)> answered)
{
    if (!QCoreApplication::instance()) {
        // No event loop to show it from: it goes to the log.
        HeadlessPresenter(owner, MessageBoxCall{text, caption, type, kind, {}});
        return;
    }
    // A repeat costs a look-up: a server may send thousands.
    if (IsUiThread() && CountRepeat(kind))
        return;
    auto r = std::make_shared<sBoxRequest>();
    r->context = context;
    r->hasContext = context != nullptr;
    r->owner = owner;
    r->kind = kind;
    r->call = MessageBoxCall{text, caption, type, kind, {}};
    r->answered = std::move(answered);
    if (IsUiThread())
        RequestBox(std::move(r));
    else
        PostToUi([r] { RequestBox(r); });
}

void PostModal(QObject* context, std::function<void()> fn)
{
    QObject* target = context ? context : QCoreApplication::instance();
    if (!target)
        return;
    // A queued call is an event of its own; from another thread the mailbox hands it over first.
    auto queue = [target = QPointer<QObject>(target), fn = std::move(fn)]() mutable {
        if (target)
            QMetaObject::invokeMethod(target.data(), std::move(fn), Qt::QueuedConnection);
    };
    if (target->thread() == QThread::currentThread())
        queue();
    else
        PostTo(target, std::move(queue));
}

bool BoxPosted(const QString& kind)
{
    return Posted().contains(kind);
}

void DropPostedBoxes()
{
    ++g_generation;
    for (auto it = Posted().begin(); it != Posted().end();)
        it = it->open ? std::next(it) : Posted().erase(it);
}

int DefaultAnswer(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int MessageBox(void* owner, const QString& text, const QString& caption, unsigned type)
{
    return Present(owner, MessageBoxCall{text, caption, type, {}, {}});
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter p)
{
    std::lock_guard g(g_lock);
    MessageBoxPresenter old = std::move(Presenter());
    Presenter() = p ? std::move(p) : MessageBoxPresenter(HeadlessPresenter);
    return old;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    DropPostedBoxes();
    m_previous = SetMessageBoxPresenter([this](void*, const MessageBoxCall& call) -> int {
        m_calls.push_back(call);
        if (m_whileOpen)
            m_whileOpen(call);
        if (m_answers.empty())
            return DefaultAnswer(call.type);
        int a = m_answers.front();
        m_answers.erase(m_answers.begin());
        return a;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    DropPostedBoxes();
    SetMessageBoxPresenter(std::move(m_previous));
}

} // namespace kh
