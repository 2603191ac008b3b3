// Without a session bus the keyring and the toasts ask for none: the D-Bus libraries would start
// one themselves ("dbus-launch --autolaunch"), leaving a daemon or a defunct process per run and
// a "~/.dbus/" folder. A program of its own: once asked for, the session bus stays as it was
// found for the rest of the process.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/keyring.h"
#include "platform/sessionbus.h"
#include "platform/toasts.h"

using namespace kh;

namespace {

// A listening socket at `path`, as a user's bus leaves in the runtime folder.
int BindSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(a.sun_path, p.constData(), std::min<size_t>(size_t(p.size()), sizeof a.sun_path - 1));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path.toStdString();
    return fd;
}

} // namespace

TEST(SessionBus, FoundByItsAddressOrTheUsersBusSocket)
{
    QTemporaryDir dir;
    const QString withSocket = dir.path() + QStringLiteral("/socket"), withFile = dir.path() + QStringLiteral("/file");
    ASSERT_TRUE(QDir().mkpath(withSocket) && QDir().mkpath(withFile));
    const int fd = BindSocket(withSocket + QStringLiteral("/bus"));
    QFile plain(withFile + QStringLiteral("/bus"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    struct Case {
        const char* address;  // null: unset
        QString runtime;      // empty: unset
        bool bus;
    };
    const Case cases[] = {
        {"unix:path=/run/user/1000/bus", {}, true},
        {nullptr, withSocket, true},
        {"", withSocket, true},
        {nullptr, withFile, false},
        {nullptr, dir.path(), false},
        {"", {}, false},
        {nullptr, {}, false},
    };
    for (const Case& c : cases) {
        if (c.address)
            qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        EXPECT_EQ(HasSessionBus(), c.bus) << (c.address ? c.address : "(unset)") << " " << c.runtime.toStdString();
    }
    ::close(fd);
}

// A stand-in "dbus-launch" first on the PATH notes every start; the display is set, as the
// terminal's always is, so the libraries would try it.
TEST(SessionBus, WithoutOneNeitherTheKeyringNorTheToastsStartOne)
{
    QTemporaryDir dir;
    const QString bin = dir.path() + QStringLiteral("/bin"), home = dir.path() + QStringLiteral("/home"),
                  runtime = dir.path() + QStringLiteral("/run"), started = dir.path() + QStringLiteral("/started");
    for (const QString& f : {bin, home, runtime})
        ASSERT_TRUE(QDir().mkpath(f));
    QFile launcher(bin + QStringLiteral("/dbus-launch"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\necho \"dbus-launch $*\" >>'" + QFile::encodeName(started) + "'\nexit 1\n");
    launcher.close();
    ASSERT_TRUE(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("DISPLAY", ":93");

    keyring::DesktopBackend keyring(QStringLiteral("Kavel Halvora test"), 10000);
    EXPECT_EQ(keyring.Read(QStringLiteral("probe"), nullptr), keyring::Status::Unavailable);
    EXPECT_EQ(keyring.Write(QStringLiteral("probe"), QByteArray("secret")), keyring::Status::Unavailable);
    EXPECT_FALSE(toast::Available());
    toast::Show(QStringLiteral("Authorized"), QStringLiteral("Server: 127.0.0.1"), QString());
    QCoreApplication::processEvents();

    QFile log(started);
    EXPECT_FALSE(log.exists()) << (log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.dbus")));
}
