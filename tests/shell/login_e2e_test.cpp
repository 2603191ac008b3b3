// The login through the real data feed against the local quote server: prompts, refusals,
// demo accounts and saved credentials cross a real connection, with the real dialogs.

#include "core/feed/datafeed.h"
#include "core/login/login.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "shell/logindlg.h"
#include "tests/support/feed_fixtures.h"
#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

using namespace kh;
using test::Click;
using test::Control;
using test::ModalDriver;
using test::Type;

namespace {

const QString kApp = QStringLiteral("Software\\Kavel Group\\Corvane4");
constexpr int kWaitMs = 15000;
constexpr uint64_t kLoginRequestBytes = 2 + 66;  // u16 N, then N = 66

struct LoginE2E : ::testing::Test {
    LoginE2E() { frame.dialogs = &GuiLoginDialogs(); }

    // The server with its request log kept; accounts and flags on its command line.
    uint16_t StartServer(const QStringList& args)
    {
        QString why;
        const uint16_t port = server.StartQuoteServer(args + QStringList{QStringLiteral("--verbose")}, &why, true);
        EXPECT_NE(port, 0) << why.toStdString();
        return port;
    }

    // A feed as the program starts one: settings from the registry (and the keyring), then the
    // reader. The server prompts with message 4 once connected.
    std::shared_ptr<CDataFeed> StartFeed(uint16_t port)
    {
        frame.Clear();
        auto feed = test::MakeFeed(frame, port);
        feed->LoadSettings(kApp);
        feed->StartReader();
        return feed;
    }

    bool WaitAccepted() { return test::WaitFor([&] { return frame.Has("loginaccepted"); }, kWaitMs); }

    // Lines of the server's log that contain `text`, once `count` of them came.
    bool WaitForLog(const QString& text, qsizetype count)
    {
        return test::WaitFor([&] { return server.Log().count(text) >= count; }, kWaitMs);
    }

    reg::Key DataFeedKey() { return *reg::Key::Open(kApp + QStringLiteral("\\DataFeed")); }

    // The settings file holds neither the password nor its digest, in any form it writes.
    void ExpectNoSecretInSettings(const QString& password)
    {
        const QByteArray file = test::ReadFile(env.RegistryFile());
        ASSERT_FALSE(file.isEmpty());
        const login::Digest d = login::PasswordDigest(password);
        const QByteArray digest(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
        const QByteArray wide(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
        for (const QByteArray& secret : {password.toLatin1(), wide, digest, digest.toHex(), digest.left(6).toHex(','),
                                         digest.left(6).toHex(',').toUpper()})
            EXPECT_FALSE(file.contains(secret)) << secret.toHex().constData();
    }

    test::TempEnv env;
    keyring::KeyringRecorder keyring;
    MessageBoxRecorder boxes;
    test::RecordingFrame frame;
    test::ChildProcess server;
};

void LogIn(QDialog* d, const QString& login, const QString& password, bool save = false)
{
    Type(d, 1000, login);
    Type(d, 1001, password);
    if (Control<QCheckBox>(d, 1002)->isChecked() != save)
        QTest::keyClick(Control<QCheckBox>(d, 1002), Qt::Key_Space);
    Click(d, 1);
}

} // namespace

TEST_F(LoginE2E, WrongPasswordIsRefusedTheDialogAsksAgainAndTheServerTakesTheExactRequest)
{
    const uint16_t port = StartServer({QStringLiteral("--account"), QStringLiteral("demo:abc"),
                                       QStringLiteral("--flags"), QString::number(0x2023)});
    ASSERT_NE(port, 0);

    ModalDriver driver;
    driver.Then(213, [](QDialog* d) { LogIn(d, QStringLiteral("demo"), QStringLiteral("abd")); })
        .Then(213, [](QDialog* d) { LogIn(d, QStringLiteral("demo"), QStringLiteral("abc")); });
    auto feed = StartFeed(port);
    ASSERT_TRUE(WaitAccepted());

    EXPECT_EQ(driver.Seen(), (std::vector<int>{213, 213}));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Authorization Error"));
    EXPECT_TRUE(frame.Has("loginaccepted 8227"));
    // Only the two logins went out: the prompt before the dialog sent nothing of its own.
    EXPECT_EQ(feed->BytesSent(), 2 * kLoginRequestBytes);
    // The server checks every request's size; it logged both with N = 66 and refused one.
    ASSERT_TRUE(WaitForLog(QStringLiteral("request 55, N = 66"), 2)) << server.Log().toStdString();
    EXPECT_EQ(server.Log().count(QStringLiteral("request 55")), 2);
    EXPECT_EQ(server.Log().count(QStringLiteral("login refused")), 1);
}

TEST_F(LoginE2E, RegisteredDemoAccountLogsInAndComesBackOnlyThroughTheKeyring)
{
    const uint16_t port = StartServer({QStringLiteral("--account"), QStringLiteral("someone:else")});
    ASSERT_NE(port, 0);

    QString demoLogin, demoPassword;
    {
        ModalDriver driver;
        driver.Then(213, [](QDialog* d) { Click(d, 1003); })
            .Then(262,
                  [](QDialog* d) {
                      Type(d, 1016, QStringLiteral("Ann Example"));
                      Type(d, 1147, QStringLiteral("ann@example.org"));
                      Click(d, 1);
                  })
            .Then(263,
                  [&](QDialog* d) {
                      const QStringList lines = Control<QLabel>(d, 1152)->text().split(u'\n');
                      ASSERT_EQ(lines.size(), 3);
                      demoLogin = lines[1].mid(QStringLiteral("Login: ").size());
                      demoPassword = lines[2].mid(QStringLiteral("Password: ").size());
                      Click(d, 1);
                  })
            .Then(213, [&](QDialog* d) {
                // The new account fills the dialog, "Save password" checked: OK alone logs in.
                EXPECT_EQ(Control<QLineEdit>(d, 1000)->text(), demoLogin);
                EXPECT_FALSE(Control<QLineEdit>(d, 1001)->text().isEmpty());
                EXPECT_TRUE(Control<QCheckBox>(d, 1002)->isChecked());
                Click(d, 1);
            });
        auto feed = StartFeed(port);
        ASSERT_TRUE(WaitAccepted());
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(boxes.Calls().empty());
        ASSERT_FALSE(demoLogin.isEmpty());
        ASSERT_FALSE(demoPassword.isEmpty());
        ASSERT_TRUE(WaitForLog(QStringLiteral("request 55, N = 66"), 1));
        EXPECT_EQ(server.Log().count(QStringLiteral("request 26, N = 910")), 1);
        EXPECT_EQ(server.Log().count(QStringLiteral("demo account ") + demoLogin + QStringLiteral(" created")), 1);
    }

    // Saved: "LoginInfo" keeps its 52 bytes with the login and zeros for the secret, which went
    // to the keyring.
    const reg::Key key = DataFeedKey();
    EXPECT_EQ(key.QueryDword(QStringLiteral("SavePswd")), 1u);
    const auto stored = key.QueryBinary(QStringLiteral("LoginInfo"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), sizeof(sLoginInfo));
    sLoginInfo info;
    std::memcpy(&info, stored->data(), sizeof info);
    EXPECT_EQ(login::LoginName(info), demoLogin);
    EXPECT_EQ(info.digestLength, 0u);
    EXPECT_TRUE(std::all_of(info.digest, info.digest + 16, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(keyring.Secrets().count(login::SecretKey(key)), 1u);
    ExpectNoSecretInSettings(demoPassword);

    // Restart: the first prompt is answered silently with the keyring's secret.
    {
        const size_t callsBefore = keyring.Calls().size();
        ModalDriver none;
        auto feed = StartFeed(port);
        ASSERT_TRUE(WaitAccepted());
        EXPECT_TRUE(none.Seen().empty());
        EXPECT_EQ(feed->BytesSent(), kLoginRequestBytes);
        const auto& calls = keyring.Calls();
        EXPECT_TRUE(std::any_of(calls.begin() + ptrdiff_t(callsBefore), calls.end(), [&](const auto& c) {
            return c.kind == keyring::KeyringRecorder::Call::Read && c.key == login::SecretKey(key);
        }));
        ASSERT_TRUE(WaitForLog(QStringLiteral("request 55, N = 66"), 2));
    }

    // Restart without the keyring: the same settings file logs nobody in; the dialog asks with
    // the login alone, and cancelling sends nothing.
    keyring.SetAvailable(false);
    {
        ModalDriver driver;
        driver.Then(213, [&](QDialog* d) {
            EXPECT_EQ(Control<QLineEdit>(d, 1000)->text(), demoLogin);
            EXPECT_TRUE(Control<QLineEdit>(d, 1001)->text().isEmpty());
            EXPECT_FALSE(Control<QCheckBox>(d, 1002)->isChecked());
            Click(d, 2);
        });
        auto feed = StartFeed(port);
        ASSERT_TRUE(test::WaitFor([&] { return driver.Done() && !feed->LoginFlow().DialogOpen(); }, kWaitMs));
        EXPECT_EQ(driver.Seen(), std::vector<int>{213});
        EXPECT_EQ(feed->BytesSent(), 0u);
        EXPECT_FALSE(frame.Has("loginaccepted"));
    }
    EXPECT_EQ(server.Log().count(QStringLiteral("request 55")), 2);
    ExpectNoSecretInSettings(demoPassword);
}
