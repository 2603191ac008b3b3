#pragma once
// Message boxes with the system's own captions, texts and buttons. The GUI installs the real
// presenter at start-up; tests install a MessageBoxRecorder that answers instead of showing.

#include <functional>
#include <vector>

#include <QString>

namespace kh {

// Button sets and icons, with the values callers pass in one `type` word.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};

// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxCall {
    QString text;
    QString caption;
    unsigned type = 0;
};

using MessageBoxPresenter = std::function<int(void* owner, const MessageBoxCall&)>;

// Shows a box and returns the answer. Must be called on the UI thread; worker threads post.
int MessageBox(void* owner, const QString& text, const QString& caption, unsigned type);

// Installs the presenter; returns the previous one.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter p);

// The default answer of a box nobody answers: the first button.
int DefaultAnswer(unsigned type);

// Records every box and answers from a queue (default: the first button). Restores the
// previous presenter when it goes out of scope.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageBoxCall>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    std::vector<MessageBoxCall> m_calls;
    std::vector<int> m_answers;
    MessageBoxPresenter m_previous;
};

} // namespace kh
