// The login flow with its dialogs (offscreen, driven with QTest), the password digest, the
// login settings with the keyring, and the account levels.

#include "core/feed/feedproto.h"
#include "core/login/login.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "shell/logindlg.h"
#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <cstring>
#include <functional>

using namespace kh;
using test::Click;
using test::Control;
using test::ModalDriver;
using test::Type;

namespace {

const QString kDataFeed = QStringLiteral("Software\\Kavel Group\\Corvane4\\DataFeed");

// Runs the flow's posted dialogs and boxes until none is on its way or open.
void Settle(const CLoginFlow& flow)
{
    for (int i = 0; i < 2000 && flow.DialogOpen(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QByteArray Hex(std::span<const uint8_t> b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex();
}

QByteArray Hex(const login::Digest& d) { return Hex(std::span<const uint8_t>(d)); }

// The login flow as the data feed holds it: requests are encoded by the feed's encoders and
// collected here; "save the settings" saves the login settings under the DataFeed key.
struct FlowFixture : ::testing::Test, ILoginHost {
    void SendLoginRequest(const sLoginInfo& info) override { sent.push_back(feed::EncodeLogin(info, lastNewsId)); }
    bool SendRegistrationRequest(std::span<const uint8_t, kRegistrationFormSize> form) override
    {
        sent.push_back(feed::EncodeRegistration(form));
        return true;
    }
    void SaveLoginSettings() override
    {
        ++saves;
        flow.SaveSettings(*reg::Key::Create(kDataFeed));
    }
    login::ILoginDialogs* LoginDialogs() override { return &GuiLoginDialogs(); }
    void* MessageBoxOwner() override { return nullptr; }
    QObject* BoxContext() override { return &context; }
    void Post(std::function<void()> fn) override { PostModal(&context, std::move(fn)); }

    // Runs one prompt of the server through the driver's steps.
    void Prompt(ModalDriver& driver)
    {
        flow.Login();
        Settle(flow);
        EXPECT_TRUE(driver.Done()) << "dialogs met: " << driver.Seen().size();
    }

    test::TempEnv env;
    keyring::KeyringRecorder keyring;
    MessageBoxRecorder boxes;
    QObject context;  // posted work of a test ends with it
    CLoginFlow flow{*this};
    std::vector<feed::Bytes> sent;
    uint32_t lastNewsId = 0;
    int saves = 0;
};

} // namespace

// ---------------------------------------------------------------- digest

TEST(LoginDigest, PasswordPaddedWithBlanksToSixteenAnsiCharacters)
{
    struct Case {
        QString password;
        const char* md5;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), "0512cbeccfdf12b1e5a999e58d05f373"},               // "abc" + 13 blanks
        {QString(), "a9473ded85aa51851deb4859cdd53f98"},                             // 16 blanks
        {QStringLiteral("exactly16chars!!"), "72a7ccc50dacb27b177053c5f1ed41d1"},
        {QStringLiteral("twenty-characters-xx"), "1b02347567a24bb046889cf385012802"}, // first 16 count
        {QStringLiteral("p\u00e4ssw\u00f6rd"), "a10359f6c02ffa735187cc24d8098c1f"},  // Windows-1252 bytes
        {QStringLiteral("ab\u20ac"), "49ff7b3b226ff8decacd26d0288e2a09"},            // euro sign is 0x80
        {QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c"), "3ef16da0cbb8b9cda9cfaa5db544ef38"},  // '?' each
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(login::PasswordDigest(c.password)), QByteArray(c.md5)) << c.password.toStdString();
}

TEST(LoginDigest, MakeDigestKeepsThePaddingInTheStoredPassword)
{
    sLoginInfo info{};
    QString shortPassword = QStringLiteral("abc");
    login::MakePasswordDigest(shortPassword, info);
    EXPECT_EQ(shortPassword, QStringLiteral("abc") + QString(13, u' '));
    EXPECT_EQ(info.digestLength, 16u);
    EXPECT_EQ(Hex(std::span<const uint8_t>(info.digest)), QByteArray("0512cbeccfdf12b1e5a999e58d05f373"));

    QString longPassword = QStringLiteral("twenty-characters-xx");
    login::MakePasswordDigest(longPassword, info);
    EXPECT_EQ(longPassword, QStringLiteral("twenty-characters-xx"));
}

TEST(LoginName, LeadingBlanksGoTrailingStayAtMostFourteenCharacters)
{
    struct Case {
        QString typed;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("  demo"), QStringLiteral("demo")},
        {QStringLiteral("demo  "), QStringLiteral("demo  ")},
        {QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("abcdefghijklmn")},
        {QStringLiteral("\u0434\u0435\u043c\u043e"), QStringLiteral("????")},
    };
    for (const Case& c : cases) {
        sLoginInfo info;
        std::memset(&info, 0xEE, sizeof info);
        login::SetLoginName(info, c.typed);
        EXPECT_EQ(login::LoginName(info), c.stored) << c.typed.toStdString();
        EXPECT_EQ(info.login[15], '\0');
    }
}

TEST(AccountLevels, FromLoginFlags)
{
    struct Case {
        uint32_t flags;
        login::AccountLevels levels;
    };
    const Case cases[] = {
        {0, {0, 0, false, false}},
        {0x23, {4, 0, false, false}},  // bits 0, 1 and 5: the last wins
        {0x03, {2, 0, false, false}},
        {0x0C, {0, 2, false, false}},
        {0x14, {0, 4, false, false}},
        {0x3F, {4, 4, false, false}},
        {1u << 6, {0, 0, true, false}},
        {1u << 13, {0, 0, false, true}},
        {0xFFFFFFFFu, {4, 4, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(login::AccountLevels::FromFlags(c.flags), c.levels) << std::hex << c.flags;
}

// ---------------------------------------------------------------- dialogs and flow

TEST_F(FlowFixture, LoginDemoAbcSendsTheExactRequest)
{
    lastNewsId = 0x01020304;
    ModalDriver driver;
    driver.Then(213, [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Login"));
        EXPECT_FALSE(Control<QCheckBox>(d, 1002)->isChecked());
        Type(d, 1000, QStringLiteral("demo"));
        Type(d, 1001, QStringLiteral("abc"));
        Click(d, 1);
    });
    Prompt(driver);

    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Hex(sent[0]),
              QByteArray("4200" "3700" "00000000"
                         "64656d6f000000000000000000000000"   // "demo"
                         "10000000"                           // digest length 16
                         "0512cbeccfdf12b1e5a999e58d05f373"   // MD5("abc" + 13 blanks)
                         "000000000000000000000000" "00000000"
                         "04030201"                           // last news id
                         "00000000"));
    EXPECT_TRUE(flow.PasswordReady());
    EXPECT_EQ(saves, 1);

    // Ready: the next prompt logs in without asking.
    flow.Login();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(driver.Seen().size(), 1u);
}

TEST_F(FlowFixture, LoginDialogCutsTheNameAndTheTypedPassword)
{
    ModalDriver driver;
    driver.Then(213, [](QDialog* d) {
        Type(d, 1000, QStringLiteral("  abcdefghijklmnopqr"));
        Type(d, 1001, QString(40, u'x'));
        Click(d, 1);
    });
    Prompt(driver);
    // 14 characters are read, then the leading blanks go.
    EXPECT_EQ(login::LoginName(flow.Settings().info), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(flow.Settings().password, QString(30, u'x'));
}

TEST_F(FlowFixture, SavedPasswordIsKeptUnlessTheFieldIsEdited)
{
    struct Case {
        bool edit;
        bool recomputed;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        sent.clear();
        login::LoginSettings& s = flow.Settings();
        login::SetLoginName(s.info, QStringLiteral("demo"));
        s.password = QStringLiteral("secret");
        s.savePassword = true;
        s.info.digestLength = 16;
        std::memset(s.info.digest, 0xAB, 16);  // not the digest of "secret": a recomputation shows
        flow.SetPasswordReady(false);

        ModalDriver driver;
        driver.Then(213, [&](QDialog* d) {
            EXPECT_TRUE(Control<QCheckBox>(d, 1002)->isChecked());
            EXPECT_EQ(Control<QLineEdit>(d, 1001)->text(), QStringLiteral("**********"));
            EXPECT_EQ(Control<QLineEdit>(d, 1001)->echoMode(), QLineEdit::Password);
            if (c.edit)
                Type(d, 1001, QStringLiteral("abc"));
            Click(d, 1);
        });
        Prompt(driver);

        ASSERT_EQ(sent.size(), 1u) << c.edit;
        const QByteArray digest = Hex(std::span<const uint8_t>(sent[0]).subspan(4 + 4 + 20, 16));
        if (c.recomputed) {
            EXPECT_EQ(digest, QByteArray("0512cbeccfdf12b1e5a999e58d05f373"));
            EXPECT_EQ(flow.Settings().password, QStringLiteral("abc") + QString(13, u' '));
        } else {
            EXPECT_EQ(digest, QByteArray("ab").repeated(16));
            EXPECT_EQ(flow.Settings().password, QStringLiteral("secret"));
        }
    }
}

// What the user types as the dialog opens goes where the cursor stands: into the name when
// none is known, else into the password, replacing the placeholder of a saved one.
TEST_F(FlowFixture, TypingStartsInThePasswordOnceTheNameIsKnown)
{
    struct Case {
        const char* name;
        bool saved;
        int focused;
    };
    for (const Case c : {Case{"", false, 1000}, Case{"demo", false, 1001}, Case{"demo", true, 1001}}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.saved);
        login::LoginSettings& s = flow.Settings();
        s = {};
        login::SetLoginName(s.info, QString::fromLatin1(c.name));
        if (c.saved) {
            s.password = QStringLiteral("old");
            s.savePassword = true;
            s.info.digestLength = 16;
        }
        flow.SetPasswordReady(false);
        ModalDriver driver;
        driver.Then(213, [&](QDialog* d) {
            // The user types once the dialog is active; the window system activates it after it
            // shows, and only then does the first field get the focus.
            ASSERT_TRUE(QTest::qWaitForWindowActive(d, 60000));
            ASSERT_TRUE(d->focusWidget());
            EXPECT_EQ(d->focusWidget()->objectName(), QString::number(c.focused));
            QTest::keyClicks(d->focusWidget(), QStringLiteral("secret"));
            if (c.focused == 1000)
                Type(d, 1001, QStringLiteral("abc"));
            Click(d, 1);
        });
        Prompt(driver);
        if (c.focused == 1001) {
            EXPECT_EQ(login::LoginName(flow.Settings().info), QStringLiteral("demo"));
            EXPECT_EQ(flow.Settings().password, QStringLiteral("secret") + QString(10, u' '));
        } else {
            EXPECT_EQ(login::LoginName(flow.Settings().info), QStringLiteral("secret"));
        }
    }
}

TEST_F(FlowFixture, WithoutADigestThePromptAsksAndSendsNothing)
{
    struct Case {
        const char* what;
        std::function<void()> setup;
        bool saveChecked;
    };
    const Case cases[] = {
        {"ready without a digest", [this] { flow.SetPasswordReady(true); }, false},
        {"the settings sheet cleared the password",
         [this] {
             flow.SetLogin(QStringLiteral("demo"), QStringLiteral("abc"));
             flow.SetPasswordReady(true);
             flow.SetLogin(QStringLiteral("demo"), QString());
         },
         false},
        {"a keyring entry without a digest",
         [this] {
             login::LoginSettings saved;
             login::SetLoginName(saved.info, QStringLiteral("demo"));
             saved.password = QStringLiteral("abc");
             saved.savePassword = true;
             ASSERT_TRUE(login::SaveLoginSettings(*reg::Key::Create(kDataFeed), saved));
             flow.LoadSettings(*reg::Key::Open(kDataFeed));
         },
         true},
    };
    for (const Case& c : cases) {
        flow.Settings() = {};
        flow.SetPasswordReady(false);
        sent.clear();
        c.setup();
        ModalDriver driver;
        driver.Then(213, [&](QDialog* d) {
            // Nothing saved to stand for: no placeholder, the password has to be typed.
            EXPECT_TRUE(Control<QLineEdit>(d, 1001)->text().isEmpty()) << c.what;
            EXPECT_EQ(Control<QCheckBox>(d, 1002)->isChecked(), c.saveChecked) << c.what;
            Click(d, 2);
        });
        flow.Login();
        Settle(flow);
        EXPECT_TRUE(driver.Done()) << c.what;
        EXPECT_TRUE(sent.empty()) << c.what;
    }
}

TEST_F(FlowFixture, PasswordFromTheSettingsSheetLogsInWithItsOwnDigest)
{
    flow.SetLogin(QStringLiteral("a-very-long-login-name"), QStringLiteral("abc"));
    flow.SetPasswordReady(true);
    flow.Login();
    flow.SetLogin(QStringLiteral("a-very-long-login-name"), QStringLiteral("xyz"));
    flow.Login();
    ASSERT_EQ(sent.size(), 2u);
    // As the sheet hands it over: cut to the field, 15 bytes and the NUL.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sent[0].data()) + 8, 16), QByteArray("a-very-long-log\0", 16));
    EXPECT_EQ(Hex(std::span<const uint8_t>(sent[0]).subspan(28, 16)), Hex(login::PasswordDigest(QStringLiteral("abc"))));
    EXPECT_EQ(Hex(std::span<const uint8_t>(sent[1]).subspan(28, 16)), Hex(login::PasswordDigest(QStringLiteral("xyz"))));
    EXPECT_EQ(saves, 0);  // the feed saves after the sheet
}

TEST_F(FlowFixture, PromptWhileTheDialogIsOpenOpensNoSecondDialog)
{
    {
        int loginDialogs = 0;
        ModalDriver driver;
        driver.Then(213, [&](QDialog* d) {
            // The server prompts again (a reconnection, messages 18 and 19) while the user types.
            flow.Login();
            flow.Login();
            flow.OnLoginRefused(1);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("213") && w->isVisible())
                    ++loginDialogs;
            Click(d, 2);
        });
        Prompt(driver);
        EXPECT_EQ(loginDialogs, 1);
        EXPECT_EQ(driver.Seen(), std::vector<int>{213});
        EXPECT_TRUE(sent.empty());  // cancelled: nothing is sent
        EXPECT_FALSE(flow.DialogOpen());
    }

    // Cancelled, the next prompt asks again.
    ModalDriver again;
    again.Then(213, [](QDialog* d) { Click(d, 2); });
    Prompt(again);
}

TEST_F(FlowFixture, RefusalShowsTheErrorUnlessQuietThenAsksAgain)
{
    for (uint32_t quiet : {0u, 1u}) {
        boxes.Clear();
        flow.Settings().savePassword = true;
        flow.SetPasswordReady(true);
        ModalDriver driver;
        driver.Then(213, [](QDialog* d) {
            // The flags were cleared: no saved password is offered.
            EXPECT_FALSE(Control<QCheckBox>(d, 1002)->isChecked());
            EXPECT_TRUE(Control<QLineEdit>(d, 1001)->text().isEmpty());
            Click(d, 2);
        });
        flow.OnLoginRefused(quiet);
        EXPECT_TRUE(boxes.Calls().empty()) << "the box ran inside the message";
        Settle(flow);
        EXPECT_TRUE(driver.Done()) << quiet;
        EXPECT_FALSE(flow.PasswordReady());
        if (quiet == 0) {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text,
                      QStringLiteral("Invalid Login or Password. Please, try again or press 'Request New Demo "
                                     "Account' button to open new demo account"));
            EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Authorization Error"));
            EXPECT_EQ(boxes.Calls()[0].type & MB_ICONMASK, unsigned(MB_ICONERROR));
        } else {
            EXPECT_TRUE(boxes.Calls().empty());
        }
    }
}

TEST_F(FlowFixture, DemoAccountRequestSendsTheForm)
{
    struct Case {
        int button;
        bool sends;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        sent.clear();
        ModalDriver driver;
        driver.Then(213, [](QDialog* d) { Click(d, 1003); })
            .Then(262, [&](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("Registration Form"));
                Type(d, 1016, QStringLiteral("Ann \u0411"));   // not in the ANSI code page
                Type(d, 1147, QStringLiteral("ann@example.org"));
                Type(d, 1150, QStringLiteral("123456789"));    // six characters are read
                Type(d, 1151, QString(200, u'n'));
                Click(d, c.button);
            });
        Prompt(driver);
        EXPECT_FALSE(flow.PasswordReady());
        if (!c.sends) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const feed::Bytes& f = sent[0];
        ASSERT_EQ(f.size(), 912u);
        EXPECT_EQ(f[0] | f[1] << 8, 910);
        EXPECT_EQ(f[2] | f[3] << 8, 26);
        const char* form = reinterpret_cast<const char*>(f.data() + 4);
        EXPECT_EQ(QByteArray(form, 128), QByteArray("Ann ?").leftJustified(128, '\0'));
        EXPECT_EQ(QByteArray(form + 128, 384), QByteArray(384, '\0'));  // company and address empty
        EXPECT_EQ(QByteArray(form + 512, 128), QByteArray("ann@example.org").leftJustified(128, '\0'));
        EXPECT_EQ(QByteArray(form + 768, 8), QByteArray("123456\0\0", 8));
        EXPECT_EQ(QByteArray(form + 776, 128), QByteArray(126, 'n') + QByteArray(2, '\0'));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.data()) + 908, 4), QByteArray(4, '\0'));
    }
}

TEST_F(FlowFixture, ADemoAccountIsTakenOnlyAsTheAnswerToThisClientsRequest)
{
    login::SetLoginName(flow.Settings().info, QStringLiteral("old"));
    sDemoAccount account{};
    std::memcpy(account.login, "demo7", 5);
    std::memcpy(account.password, "k3y9pass", 8);
    const std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(&account), sizeof account);

    // Nobody asked: no dialog, the login stays.
    {
        ModalDriver none;
        EXPECT_FALSE(flow.OnDemoAccountCreated(payload));
        Settle(flow);
        EXPECT_TRUE(none.Seen().empty());
        EXPECT_EQ(login::LoginName(flow.Settings().info), QStringLiteral("old"));
    }

    // The user asks for one from the login dialog.
    {
        ModalDriver driver;
        driver.Then(213, [](QDialog* d) { Click(d, 1003); }).Then(262, [](QDialog* d) { Click(d, 1); });
        Prompt(driver);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(flow.DemoAsked());
        sent.clear();
    }

    ModalDriver driver;
    driver
        .Then(263,
              [](QDialog* d) {
                  EXPECT_EQ(d->windowTitle(), QStringLiteral("Demo Account Registration Completed"));
                  EXPECT_EQ(Control<QLabel>(d, 1152)->text(),
                            QStringLiteral("Demo Account created\nLogin: demo7\nPassword: k3y9pass"));
                  Click(d, 1);
              })
        .Then(213, [](QDialog* d) {
            // The new account is in the dialog: OK alone logs in with it.
            EXPECT_EQ(Control<QLineEdit>(d, 1000)->text(), QStringLiteral("demo7"));
            EXPECT_FALSE(Control<QLineEdit>(d, 1001)->text().isEmpty());
            EXPECT_TRUE(Control<QCheckBox>(d, 1002)->isChecked());
            Click(d, 1);
        });
    // A short message 33 is dropped; the request still waits for its answer.
    EXPECT_FALSE(flow.OnDemoAccountCreated(payload.first(51)));
    EXPECT_TRUE(flow.DemoAsked());
    EXPECT_TRUE(flow.OnDemoAccountCreated(payload));
    // One answer per request: a repeat is not taken.
    EXPECT_FALSE(flow.OnDemoAccountCreated(payload));
    Settle(flow);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Seen(), (std::vector<int>{263, 213}));
    ASSERT_EQ(sent.size(), 1u);
    sLoginInfo info;
    std::memcpy(&info, sent[0].data() + 8, sizeof info);
    EXPECT_EQ(login::LoginName(info), QStringLiteral("demo7"));
    EXPECT_EQ(Hex(std::span<const uint8_t>(info.digest)), Hex(login::PasswordDigest(QStringLiteral("k3y9pass"))));
}

TEST(UpdateInfoDialog, ShowsTheTextAsItIsAndEitherButtonCloses)
{
    for (int button : {1, 2}) {
        ModalDriver driver;
        driver.Then(264, [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Update Information"));
            auto* text = Control<QLabel>(d, 1084);
            EXPECT_EQ(text->text(), QStringLiteral("<b>Version 4.1</b> is out"));
            EXPECT_EQ(text->textFormat(), Qt::PlainText);
            Click(d, button);
        });
        ShowUpdateInfoDialog(QStringLiteral("<b>Version 4.1</b> is out"));
        EXPECT_TRUE(driver.Done());
    }
}

// The box keeps the size its title and text need, whatever the text: a short one does not shrink
// it under its caption, a line that fits the box's measure is not broken, a longer text wraps
// within the measure and shows every line.
TEST(UpdateInfoDialog, TitleAndTextShowWhole)
{
    const struct {
        const char* name;
        QString text;
        int lines;  // as shown; 0: wrapped, however many it takes
    } cases[] = {
        {"one letter", QStringLiteral("V"), 1},
        {"two lines", QStringLiteral("A new version of Kavel Halvora is available.\r\nThis local quote server carries no update files."), 2},
        {"a long paragraph", QString(QStringLiteral("Version 4.1 brings faster charts and a new quote board. ")).repeated(6), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CUpdateInfoDlg dlg(c.text);
        dlg.show();
        QApplication::processEvents();
        auto* text = Control<QLabel>(&dlg, 1084);
        const QFontMetrics fm(text->font());
        QFont bold = dlg.font();
        bold.setBold(true);
        // The caption beside a title bar's icon and three buttons.
        const int bar = dlg.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dlg);
        EXPECT_GE(dlg.width(), QFontMetrics(bold).horizontalAdvance(dlg.windowTitle()) + 4 * bar);
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every line shows";
        if (c.lines > 0)
            EXPECT_LT(text->heightForWidth(text->width()), (c.lines + 1) * fm.lineSpacing()) << "no line is broken";
        else
            EXPECT_LE(text->width(), 60 * fm.averageCharWidth()) << "a long text wraps within the measure";
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "the box keeps its size";
    }
}

namespace {

// A step that returns with its dialog still open, as one whose ASSERT failed does.
void StepLeavesTheUpdateDialogOpen()
{
    ModalDriver driver;
    driver.Then(264, [](QDialog*) {});
    ShowUpdateInfoDialog(QStringLiteral("text"));
}

// The same after its step opened a second dialog, answered by the next step.
void StepLeavesItsDialogOpenAfterANestedOne()
{
    ModalDriver driver;
    driver
        .Then(1,
              [](QDialog* outer) {
                  QDialog nested(outer);
                  nested.setObjectName(QStringLiteral("2"));
                  nested.exec();
              })
        .Then(2, [](QDialog* nested) { nested->accept(); });
    QDialog outer;
    outer.setObjectName(QStringLiteral("1"));
    outer.exec();
}

} // namespace

// Such a step fails the test and the dialog is cancelled: the flow behind it does not wait in
// the dialog for ever.
TEST(ModalDriver, AStepThatLeavesItsDialogOpenFailsAndTheDialogCloses)
{
    EXPECT_NONFATAL_FAILURE(StepLeavesTheUpdateDialogOpen(), "dialog 264 was left open");
    EXPECT_NONFATAL_FAILURE(StepLeavesItsDialogOpenAfterANestedOne(), "dialog 1 was left open");
}

// The login box cannot be resized, so the window manager draws no resize strip under its buttons.
TEST(LoginDialog, HasAFixedSize)
{
    login::ILoginDialogs::LoginData data{};
    CLoginDlg dlg(data);
    dlg.show();
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.size(), dlg.minimumSize());
}

// ---------------------------------------------------------------- settings and keyring

namespace {

// Logs in through the dialog with "Save password" as given, the way a user does.
void LogInThroughDialog(CLoginFlow& flow, bool save)
{
    ModalDriver driver;
    driver.Then(213, [save](QDialog* d) {
        Type(d, 1000, QStringLiteral("demo"));
        Type(d, 1001, QStringLiteral("abc"));
        if (Control<QCheckBox>(d, 1002)->isChecked() != save)
            QTest::keyClick(Control<QCheckBox>(d, 1002), Qt::Key_Space);
        Click(d, 1);
    });
    flow.Login();
    Settle(flow);
    EXPECT_TRUE(driver.Done());
}

} // namespace

TEST_F(FlowFixture, SavedCredentialsSurviveARestartOnlyThroughTheKeyring)
{
    LogInThroughDialog(flow, true);
    ASSERT_EQ(sent.size(), 1u);
    const feed::Bytes first = sent[0];

    // The settings file holds the login, the flag and zeros where the secret was.
    const QByteArray file = test::ReadFile(env.RegistryFile());
    ASSERT_FALSE(file.isEmpty());
    const QByteArray digestHex = "0512cbeccfdf12b1e5a999e58d05f373";
    QByteArray digestCommaHex;
    for (int i = 0; i < 32; i += 2)
        digestCommaHex += digestHex.mid(i, 2) + (i < 30 ? "," : "");
    for (const QByteArray& secret : {QByteArray("abc"), QByteArray("a\0b\0c\0", 6), QByteArray::fromHex(digestHex),
                                     digestHex, digestCommaHex, digestCommaHex.left(23), QByteArray("URLInfo")})
        EXPECT_FALSE(file.contains(secret)) << secret.toHex().constData();
    auto key = reg::Key::Open(kDataFeed);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryDword(QStringLiteral("SavePswd")), 1u);
    auto stored = key->QueryBinary(QStringLiteral("LoginInfo"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 52u);
    sLoginInfo info;
    std::memcpy(&info, stored->data(), sizeof info);
    EXPECT_EQ(login::LoginName(info), QStringLiteral("demo"));
    EXPECT_EQ(info.digestLength, 0u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(info.digest), 16), QByteArray(16, '\0'));
    EXPECT_EQ(keyring.Secrets().count(login::SecretKey(*key)), 1u);

    // "Restart": a new flow from the settings logs in at the first prompt, without a dialog.
    {
        // A host that only collects the login requests.
        struct Collecting : ILoginHost {
            void SendLoginRequest(const sLoginInfo& i) override { out.push_back(feed::EncodeLogin(i, 0)); }
            bool SendRegistrationRequest(std::span<const uint8_t, kRegistrationFormSize>) override { return false; }
            void SaveLoginSettings() override {}
            login::ILoginDialogs* LoginDialogs() override { return &GuiLoginDialogs(); }
            void* MessageBoxOwner() override { return nullptr; }
            QObject* BoxContext() override { return nullptr; }
            void Post(std::function<void()>) override { ADD_FAILURE() << "a ready login asks nothing"; }
            std::vector<feed::Bytes> out;
        } host;
        std::vector<feed::Bytes>& out = host.out;
        CLoginFlow restarted{host};
        restarted.LoadSettings(*key);
        EXPECT_TRUE(restarted.PasswordReady());
        EXPECT_TRUE(restarted.Settings().savePassword);
        ModalDriver none;
        restarted.Login();
        EXPECT_TRUE(none.Seen().empty());
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], first);
    }

    // Without the keyring the same settings file logs in nobody: the dialog asks, empty.
    keyring.SetAvailable(false);
    {
        CLoginFlow restarted{*this};
        restarted.LoadSettings(*key);
        EXPECT_FALSE(restarted.PasswordReady());
        EXPECT_FALSE(restarted.Settings().savePassword);
        EXPECT_EQ(restarted.Settings().info.digestLength, 0u);
        EXPECT_EQ(login::LoginName(restarted.Settings().info), QStringLiteral("demo"));
        ModalDriver driver;
        driver.Then(213, [](QDialog* d) {
            EXPECT_EQ(Control<QLineEdit>(d, 1000)->text(), QStringLiteral("demo"));
            EXPECT_TRUE(Control<QLineEdit>(d, 1001)->text().isEmpty());
            EXPECT_FALSE(Control<QCheckBox>(d, 1002)->isChecked());
            // The dialog says why the password is not kept.
            auto* note = d->findChild<QLabel*>(QStringLiteral("KeyringNote"));
            ASSERT_TRUE(note);
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(note->text(), QString::fromLatin1(keyring::kUnavailableText));
            Click(d, 2);
        });
        restarted.Login();
        Settle(restarted);
        EXPECT_TRUE(driver.Done());
    }
}

// Nothing has asked the keyring yet (a first start): ticking "Save password" asks it, and the
// dialog says at once when the password cannot be kept.
TEST_F(FlowFixture, TickingSavePasswordSaysAtOnceWhenThereIsNoKeyring)
{
    for (const bool works : {false, true}) {
        SCOPED_TRACE(works ? "a keyring" : "no keyring");
        keyring::KeyringRecorder fresh;
        fresh.SetAvailable(works);
        ModalDriver driver;
        driver.Then(213, [works](QDialog* d) {
            auto* note = d->findChild<QLabel*>(QStringLiteral("KeyringNote"));
            ASSERT_TRUE(note);
            EXPECT_FALSE(note->isVisible()) << "nothing is known of the keyring when the dialog opens";
            auto* save = Control<QCheckBox>(d, 1002);
            ASSERT_FALSE(save->isChecked());
            QTest::keyClick(save, Qt::Key_Space);
            EXPECT_EQ(note->isVisible(), !works);
            // It stays inside the dialog, under the box, above the buttons.
            if (!works) {
                d->layout()->activate();
                EXPECT_TRUE(d->rect().contains(note->geometry()));
                EXPECT_GE(note->geometry().top(), save->geometry().bottom());
                EXPECT_LT(note->geometry().bottom(), Control<QPushButton>(d, 1)->geometry().top());
            }
            Click(d, 2);
        });
        flow.Login();
        Settle(flow);
        EXPECT_TRUE(driver.Done());
    }
}

// Only a password that was to be kept and could not be is told as "not kept".
TEST_F(FlowFixture, SecretIsNotSavedWithoutAKeyringOrWhenNotAsked)
{
    struct Case {
        bool keyringWorks;
        bool save;
        bool savedResult;
        uint32_t savePswd;
        bool told;
    };
    const Case cases[] = {
        {true, false, true, 0, false},  // not asked: nothing kept, an old secret removed
        {false, true, false, 0, true},  // asked, but no keyring: not saved, reported
        {false, false, true, 0, false}, // not asked, no keyring: nothing to report
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyringWorks ? "a keyring" : "no keyring") + (c.save ? ", save" : ", no save"));
        // Each case a keyring of its own, of which nothing is known yet.
        keyring::KeyringRecorder keys;
        int told = 0;
        keyring::SetUnavailableNotice([&] { ++told; });
        auto key = reg::Key::Create(kDataFeed);
        ASSERT_EQ(keyring::Write(login::SecretKey(*key), QByteArray("old secret")), keyring::Status::Ok);
        keys.SetAvailable(c.keyringWorks);

        CLoginFlow other{*this};
        login::SetLoginName(other.Settings().info, QStringLiteral("demo"));
        other.Settings().password = QStringLiteral("abc");
        other.MakePasswordDigest();
        other.Settings().savePassword = c.save;
        EXPECT_EQ(other.SaveSettings(*key), c.savedResult);
        EXPECT_EQ(key->QueryDword(QStringLiteral("SavePswd")), c.savePswd);
        if (c.keyringWorks) {
            EXPECT_EQ(keys.Secrets().count(login::SecretKey(*key)), 0u);
        }
        EXPECT_FALSE(test::ReadFile(env.RegistryFile()).contains("0512cbec"));
        EXPECT_EQ(told, c.told ? 1 : 0);
        keyring::SetUnavailableNotice({});

        CLoginFlow restarted{*this};
        restarted.LoadSettings(*key);
        EXPECT_FALSE(restarted.PasswordReady());
    }
}

TEST_F(FlowFixture, DigestInTheSettingsFileIsNotUsed)
{
    // A settings file that carries a digest (written by hand or by an older build) does not log
    // in: only the keyring's secret counts.
    auto key = reg::Key::Create(kDataFeed);
    sLoginInfo info{};
    login::SetLoginName(info, QStringLiteral("demo"));
    QString password = QStringLiteral("abc");
    login::MakePasswordDigest(password, info);
    key->SetBinary(QStringLiteral("LoginInfo"), &info, sizeof info);
    key->SetDword(QStringLiteral("SavePswd"), 1);

    flow.LoadSettings(*key);
    EXPECT_FALSE(flow.PasswordReady());
    EXPECT_EQ(flow.Settings().info.digestLength, 0u);
    EXPECT_EQ(login::LoginName(flow.Settings().info), QStringLiteral("demo"));
}

// The first call that finds no keyring tells the user once; the reason stays off stderr.
TEST(Keyring, AMissingKeyringIsToldOnceAndQuietly)
{
    keyring::KeyringRecorder keyring;
    int told = 0;
    keyring::SetUnavailableNotice([&] { ++told; });
    EXPECT_EQ(keyring::Write(QStringLiteral("k"), QByteArray("s")), keyring::Status::Ok);
    EXPECT_FALSE(keyring::KnownUnavailable());
    EXPECT_EQ(told, 0);
    keyring.SetAvailable(false);
    // A removal keeps nothing: it learns there is no keyring but tells nobody.
    EXPECT_EQ(keyring::Remove(QStringLiteral("k")), keyring::Status::Unavailable);
    EXPECT_TRUE(keyring::KnownUnavailable());
    EXPECT_EQ(told, 0);
    EXPECT_EQ(keyring::Read(QStringLiteral("k"), nullptr), keyring::Status::Unavailable);
    EXPECT_EQ(keyring::Write(QStringLiteral("k"), QByteArray("s")), keyring::Status::Unavailable);
    EXPECT_EQ(told, 1);
    keyring::SetUnavailableNotice({});
}

// The desktop keyring itself: without a session bus it reports unavailable, and nothing
// blocks or is kept in plain text.
TEST(Keyring, DesktopKeyringWithoutSessionBusIsUnavailable)
{
    test::TempEnv env;
    const QByteArray old = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool had = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(env.Root()) + "/no-bus");
    keyring::DesktopBackend desktop(QStringLiteral("Kavel Halvora test"), 5000);
    EXPECT_EQ(desktop.Write(QStringLiteral("probe"), QByteArray("secret")), keyring::Status::Unavailable);
    QByteArray read;
    EXPECT_NE(desktop.Read(QStringLiteral("probe"), &read), keyring::Status::Ok);
    EXPECT_TRUE(read.isEmpty());
    if (had)
        qputenv("DBUS_SESSION_BUS_ADDRESS", old);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
