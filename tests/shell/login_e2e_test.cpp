// The login against the local quote server: prompts, refusals and demo accounts cross a real
// connection. A small socket client stands in for the data feed's transport; it hands each
// received message to the login flow through the event queue, as the feed's reader does.

#include "core/feedproto.h"
#include "core/login.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "shell/logindlg.h"
#include "tests/core/feed_fixtures.h"
#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSocketNotifier>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kh;
using test::Click;
using test::Control;
using test::ModalDriver;
using test::Type;

namespace {

const QString kDataFeed = QStringLiteral("Software\\Kavel Group\\Corvane4\\DataFeed");
constexpr int kWaitMs = 15000;

// One connection, with the login flow hooked to its messages.
class Connection : public QObject {
public:
    Connection(CLoginFlow& flow, uint16_t port) : m_flow(flow)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &Connection::OnReadable);
    }
    ~Connection() override
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void Send(std::span<const uint8_t> frame)
    {
        size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }

    std::vector<uint16_t> received;
    std::optional<uint32_t> acceptedFlags;

private:
    void OnReadable()
    {
        char buf[4096];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) {
            m_notifier->setEnabled(false);
            return;
        }
        m_buffer.append(buf, n);
        while (m_buffer.size() >= 2) {
            const int size = uint8_t(m_buffer[0]) | uint8_t(m_buffer[1]) << 8;
            if (m_buffer.size() < 2 + size)
                break;
            const QByteArray body = m_buffer.mid(2, size);
            m_buffer.remove(0, 2 + size);
            // Handled later from the event queue, one message at a time, as the feed posts them.
            QMetaObject::invokeMethod(this, [this, body] { Dispatch(body); }, Qt::QueuedConnection);
        }
    }

    void Dispatch(const QByteArray& body)
    {
        if (body.size() < 2)
            return;
        const uint16_t type = uint8_t(body[0]) | uint8_t(body[1]) << 8;
        const auto payload = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.constData()) + 2,
                                                      size_t(body.size() - 2));
        received.push_back(type);
        auto u32 = [&] {
            uint32_t v = 0;
            if (payload.size() >= 4)
                std::memcpy(&v, payload.data(), 4);
            return v;
        };
        switch (type) {
        case msg::msgLoginPrompt:
        case msg::msgLoginAgain:
        case msg::msgLoginPromptAlt: m_flow.Login(); break;
        case msg::msgLoginAccepted: acceptedFlags = u32(); break;
        case msg::msgLoginRefused: m_flow.OnLoginRefused(u32()); break;
        case msg::msgDemoAccount: m_flow.OnDemoAccountCreated(payload); break;
        default: break;
        }
    }

    CLoginFlow& m_flow;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
};

struct LoginE2E : ::testing::Test {
    LoginE2E() { InstallLoginDialogs(); }
    ~LoginE2E() override { login::SetDialogs(nullptr); }

    // A flow whose requests go out on `c` and whose settings live under the DataFeed key.
    void Wire(CLoginFlow& flow, std::unique_ptr<Connection>& c)
    {
        flow.SetHost({
            [&c](const sLoginInfo& info) { c->Send(feed::EncodeLogin(info, 0)); },
            [&c](std::span<const uint8_t, kRegistrationFormSize> form) { c->Send(feed::EncodeRegistration(form)); },
            [&flow] { flow.SaveSettings(*reg::Key::Create(kDataFeed)); },
        });
    }

    bool WaitAccepted(Connection& c) { return test::WaitFor([&] { return c.acceptedFlags.has_value(); }, kWaitMs); }

    test::TempEnv env;
    keyring::KeyringRecorder keyring;
    MessageBoxRecorder boxes;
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

TEST_F(LoginE2E, WrongPasswordIsRefusedAndTheDialogAsksAgain)
{
    test::ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer(
        {QStringLiteral("--account"), QStringLiteral("demo:abc"), QStringLiteral("--flags"), QString::number(0x2023)},
        &why);
    ASSERT_NE(port, 0) << why.toStdString();
    CLoginFlow flow;
    std::unique_ptr<Connection> c;
    Wire(flow, c);

    ModalDriver driver;
    driver.Then(213, [](QDialog* d) { LogIn(d, QStringLiteral("demo"), QStringLiteral("abd")); })
        .Then(213, [](QDialog* d) { LogIn(d, QStringLiteral("demo"), QStringLiteral("abc")); });
    c = std::make_unique<Connection>(flow, port);
    ASSERT_TRUE(WaitAccepted(*c));

    EXPECT_EQ(driver.Seen(), (std::vector<int>{213, 213}));
    ASSERT_GE(c->received.size(), 3u);
    const std::vector<uint16_t> logins(c->received.begin(), c->received.begin() + 3);
    EXPECT_EQ(logins, (std::vector<uint16_t>{4, 17, 16}));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Authorization Error"));
    EXPECT_EQ(login::AccountLevels::FromFlags(*c->acceptedFlags), (login::AccountLevels{4, 0, false, true}));
}

TEST_F(LoginE2E, RegisteredDemoAccountLogsIn)
{
    test::ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer({QStringLiteral("--account"), QStringLiteral("someone:else")}, &why);
    ASSERT_NE(port, 0) << why.toStdString();
    CLoginFlow flow;
    std::unique_ptr<Connection> c;
    Wire(flow, c);

    QString demoLogin, demoPassword;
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
            EXPECT_TRUE(Control<QCheckBox>(d, 1002)->isChecked());
            LogIn(d, demoLogin, demoPassword, true);
        });
    c = std::make_unique<Connection>(flow, port);
    ASSERT_TRUE(WaitAccepted(*c));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(demoLogin.isEmpty());
    EXPECT_FALSE(demoPassword.isEmpty());
    EXPECT_TRUE(boxes.Calls().empty());

    // Saved: after a restart the new account logs in at the first prompt, without a dialog.
    CLoginFlow restarted;
    std::unique_ptr<Connection> c2;
    Wire(restarted, c2);
    restarted.LoadSettings(*reg::Key::Open(kDataFeed));
    ASSERT_TRUE(restarted.PasswordReady());
    ModalDriver none;
    c2 = std::make_unique<Connection>(restarted, port);
    ASSERT_TRUE(WaitAccepted(*c2));
    EXPECT_TRUE(none.Seen().empty());
}
