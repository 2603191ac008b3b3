#pragma once
// Desktop toasts: freedesktop notifications (org.freedesktop.Notifications.Notify) on the
// session bus. Without a session bus there are no toasts, silently (none is started for them).
// Tests install a ToastRecorder that records instead of showing.

#include <functional>
#include <vector>

#include <QString>

namespace kh::toast {

struct ToastCall {
    QString title;
    QString text;
    QString imagePath;  // a local file; may be missing
};

using ToastPresenter = std::function<void(const ToastCall&)>;

// Whether toasts can be shown this run (a presenter is installed or the session bus is there).
bool Available();

// Shows a toast without waiting for the notification service. UI thread only.
void Show(const QString& title, const QString& text, const QString& imagePath);

// Installs a presenter in place of the session bus (null restores it); returns the previous one.
ToastPresenter SetPresenter(ToastPresenter p);

// Records every toast; restores the previous presenter when it goes out of scope.
class ToastRecorder {
public:
    ToastRecorder();
    ~ToastRecorder();
    ToastRecorder(const ToastRecorder&) = delete;
    ToastRecorder& operator=(const ToastRecorder&) = delete;

    const std::vector<ToastCall>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    std::vector<ToastCall> m_calls;
    ToastPresenter m_previous;
};

} // namespace kh::toast
