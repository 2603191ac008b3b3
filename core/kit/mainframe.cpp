/*
 * Keeps the frame pointer in an atomic; the release store pairs with the acquire load, so readers
 * see the frame's earlier setup.
 */
#include "core/kit/mainframe.h"

#include <atomic>

#include <QCoreApplication>

namespace kh {

namespace {
std::atomic<IMainFrame*> g_frame{nullptr};
}

QObject* IMainFrame::FeedContext()
{
    return QCoreApplication::instance();
}

IMainFrame* MainFrame()
{
    return g_frame.load(std::memory_order_acquire);
}

void SetMainFrame(IMainFrame* frame)
{
    g_frame.store(frame, std::memory_order_release);
}

} // namespace kh
