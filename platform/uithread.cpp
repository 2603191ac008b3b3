#include "platform/uithread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace kh {

void PostTo(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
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
