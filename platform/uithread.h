#pragma once
// Hands work from any thread to the thread that owns `context` (the UI thread for widgets).
// Never waits: workers post and go on.

#include <functional>

#include <QObject>

namespace kh {

// Runs `fn` later on `context`'s thread; dropped if `context` is destroyed first.
void PostTo(QObject* context, std::function<void()> fn);

// The UI thread's context (the application object).
void PostToUi(std::function<void()> fn);

bool IsUiThread();

} // namespace kh
