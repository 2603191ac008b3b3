#include "platform/msgbox.h"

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

} // namespace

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
    MessageBoxPresenter p;
    {
        std::lock_guard g(g_lock);
        p = Presenter();
    }
    return p(owner, MessageBoxCall{text, caption, type});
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
    m_previous = SetMessageBoxPresenter([this](void*, const MessageBoxCall& call) -> int {
        m_calls.push_back(call);
        if (m_answers.empty())
            return DefaultAnswer(call.type);
        int a = m_answers.front();
        m_answers.erase(m_answers.begin());
        return a;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxPresenter(std::move(m_previous));
}

} // namespace kh
