#pragma once
// Message boxes with the system's own captions, texts and buttons. The GUI installs the real
// presenter at start-up; tests install a MessageBoxRecorder that answers instead of showing.

#include <functional>
#include <memory>
#include <vector>

#include <QString>

class QObject;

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

// How often a request came for a posted box while it was on its way or open. UI thread only.
struct sBoxRepeats {
    int count = 0;
    // Set by a presenter that shows the count while its box is open; told each new count.
    std::function<void(int count)> changed;
};

struct MessageBoxCall {
    QString text;
    QString caption;
    unsigned type = 0;
    // A posted box: its kind and the requests counted into it (null for a direct box).
    QString kind;
    std::shared_ptr<sBoxRepeats> repeats;
};

using MessageBoxPresenter = std::function<int(void* owner, const MessageBoxCall&)>;

// Shows a box and returns the answer. Must be called on the UI thread; worker threads post.
int MessageBox(void* owner, const QString& text, const QString& caption, unsigned type);

// --- Boxes a callback asks for
//
// A feed message, a socket or timer callback or a worker never runs a box itself: the box's
// event loop would run the next callback inside it, and that one the next box, until the stack
// overflows. It posts the box. The box is shown later on the UI thread, from an event of its
// own, so posted work behind it never waits for it to close. One box per kind at a time: a
// request of a kind whose box is on its way or open is counted into that box (the open box
// says how often it came), not shown again; once the box closed, the next request shows one.

// Any thread. The box goes over `owner`; it is dropped when `context` (a UI-thread object that
// outlives the owner; null: the application) is gone before its turn. `answered` runs on the
// UI thread with the answer after the box closed; not for a request counted into another box,
// nor for a dropped box.
void PostMessageBox(QObject* context, void* owner, const QString& kind, const QString& text, const QString& caption,
                    unsigned type, std::function<void(int answer)> answered = {});

// Runs `fn` later on `context`'s thread (null: the application's), from an event of its own,
// and not at all once `context` is gone. For work that runs a modal dialog: unlike PostTo,
// other posted work never waits behind it.
void PostModal(QObject* context, std::function<void()> fn);

// UI thread: whether a box of `kind` is on its way or open.
bool BoxPosted(const QString& kind);

// Forgets every posted box not open yet: none of them is shown. Recorders do it as they begin
// and end, so a test never sees another's boxes.
void DropPostedBoxes();

// Installs the presenter; returns the previous one.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter p);

// The default answer of a box nobody answers: the first button.
int DefaultAnswer(unsigned type);

// Records every box and answers from a queue (default: the first button). Restores the
// previous presenter when it goes out of scope. Posted boxes still on their way as it begins or
// ends are dropped.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    // Runs while a box is "open", before it is answered: a test does there what happens while
    // a real box runs its event loop.
    void WhileOpen(std::function<void(const MessageBoxCall&)> fn) { m_whileOpen = std::move(fn); }
    const std::vector<MessageBoxCall>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    std::vector<MessageBoxCall> m_calls;
    std::vector<int> m_answers;
    std::function<void(const MessageBoxCall&)> m_whileOpen;
    MessageBoxPresenter m_previous;
};

} // namespace kh
