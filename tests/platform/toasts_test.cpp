// Toasts reach a notification service on the session bus as freedesktop Notify calls; a
// private bus with a stand-in service takes the place of the desktop's.

#include "platform/toasts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

using namespace kh;

// Plays the desktop's notification service: exported on a bus under the interface named below, it
// keeps the calls it receives for the test to examine. Q_OBJECT in a source file is why the moc
// output is included at the end.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app, icon, summary, body;
        QVariantMap hints;
        int timeout = 0;
    };
    std::vector<Call> calls;

public Q_SLOTS:
    // The unnamed arguments are the id to replace and the list of actions. They go unused but must
    // stay, because Qt matches an incoming call to a slot by its argument types.
    Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap& hints, int timeout)
    {
        calls.push_back({app, icon, summary, body, hints, timeout});
        // Counted after the push, so the first id is 1; the notification protocol does not allow
        // 0.
        return uint(calls.size());
    }
};

TEST(Toasts, RecorderStandsInForTheBus)
{
    {
        // While the recorder lives, toasts are available and go to it, whether or not there is a
        // bus.
        toast::ToastRecorder rec;
        EXPECT_TRUE(toast::Available());
        toast::Show(QStringLiteral("Authorized"), QStringLiteral("Server: 127.0.0.1"), QStringLiteral("/x.png"));
        ASSERT_EQ(rec.Calls().size(), 1u);
        EXPECT_EQ(rec.Calls()[0].title, QStringLiteral("Authorized"));
        EXPECT_EQ(rec.Calls()[0].text, QStringLiteral("Server: 127.0.0.1"));
        EXPECT_EQ(rec.Calls()[0].imagePath, QStringLiteral("/x.png"));
    }
}

TEST(Toasts, NotifyReachesTheNotificationService)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    QByteArray address;
    // The address may arrive in pieces, so output is gathered up to its newline; a daemon silent
    // for five seconds ends the loop.
    while (!address.contains('\n') && bus.waitForReadyRead(5000))
        address += bus.readAllStandardOutput();
    address = address.trimmed();
    ASSERT_FALSE(address.isEmpty());
    // The process's session bus is this one from here on (the suite's only use of it).
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    FakeNotifications service;
    // The service gets a named connection of its own, so calls pass through the daemon as they
    // would to another process.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("notifier"));
    ASSERT_TRUE(serviceBus.isConnected());
    // Only slots marked Q_SCRIPTABLE are exported. The object is registered before the service
    // name, so no caller can find the name with nothing behind it.
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("toast_connect1.png"));
    // An empty file is enough: the path has to exist, but no picture is needed in it.
    QFile(image).open(QIODevice::WriteOnly);
    EXPECT_TRUE(toast::Available());
    toast::Show(QStringLiteral("Disconnected"), QString(), image);
    toast::Show(QStringLiteral("Authorized"), QStringLiteral("Server: 127.0.0.1"), dir.filePath(QStringLiteral("missing.png")));

    QElapsedTimer t;
    t.start();
    // The service lives on this thread, so its slot runs only while events are processed; sleeping
    // alone would never let a call in.
    while (service.calls.size() < 2 && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // Has to stop the test on failure, as both calls are indexed below.
    ASSERT_EQ(service.calls.size(), 2u);
    const auto& first = service.calls[0];
    EXPECT_EQ(first.app, QStringLiteral("Kavel Halvora"));
    EXPECT_EQ(first.summary, QStringLiteral("Disconnected"));
    EXPECT_EQ(first.body, QString());
    EXPECT_EQ(first.icon, QStringLiteral("file://") + image);
    EXPECT_EQ(first.hints.value(QStringLiteral("image-path")).toString(), QStringLiteral("file://") + image);
    // In the protocol, -1 leaves the time on screen to the service.
    EXPECT_EQ(first.timeout, -1);
    // A picture that is not there is left out rather than named.
    EXPECT_EQ(service.calls[1].summary, QStringLiteral("Authorized"));
    EXPECT_EQ(service.calls[1].body, QStringLiteral("Server: 127.0.0.1"));
    EXPECT_TRUE(service.calls[1].icon.isEmpty());
    EXPECT_FALSE(service.calls[1].hints.contains(QStringLiteral("image-path")));

    QDBusConnection::disconnectFromBus(QStringLiteral("notifier"));
    bus.terminate();
    // A QProcess destroyed while its program still runs kills it and prints a warning, so the
    // daemon gets time to end first.
    bus.waitForFinished(3000);
}

#include "toasts_test.moc"
