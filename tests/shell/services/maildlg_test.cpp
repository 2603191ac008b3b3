// The e-mail settings dialog and the test-recipient dialog driven offscreen, "Save as Default"
// with the registry and the keyring, and the test message against a real SMTP server.

#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/uithread.h"
#include "shell/services/maildefaults.h"
#include "shell/services/maildlg.h"
#include "shell/services/mailsender.h"
#include "tests/shell/login_support.h"
#include "tests/shell/services/smtp_fixture.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QThread>

#include <atomic>
#include <cstring>
#include <optional>

using namespace kh;
using test::Click;
using test::Control;
using test::ModalDriver;
using test::Type;

namespace {

// The key path the dialog saves its defaults under. MailSecretKey() also takes it, so the registry
// value and the keyring entry of one application are found by the same path.
const QString kApp = QStringLiteral("Software\\Kavel Group\\Corvane4");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

// A mail block as a new alert starts it: everything zero, port 25.
sMailSettings Fresh()
{
    sMailSettings s{};
    s.port = 25;
    return s;
}

// Every field differs from Fresh(), down to port 465 against 25 and useSSL 1 against 0, so a field
// lost on the way to the registry and back shows up in Same().
sMailSettings Stored()
{
    sMailSettings s = Fresh();
    SetFieldText(s.server, QStringLiteral("smtp.example.com"));
    SetFieldText(s.from, QStringLiteral("alerts@example.com"));
    SetFieldText(s.to, QStringLiteral("trader@example.com"));
    SetFieldText(s.subject, QStringLiteral("Alert"));
    SetFieldText(s.login, QStringLiteral("bob"));
    SetFieldText(s.password, kPassword);
    s.port = 465;
    s.useSSL = 1;
    return s;
}

// Compares the raw bytes, so what follows the end of a text in its fixed-size field counts too.
// Records must start zeroed, as Fresh() makes them, for equal texts to compare equal.
bool Same(const sMailSettings& a, const sMailSettings& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads the edit itself and not the record behind it: the two can differ until the dialog takes
// its fields over.
QString Text(QDialog* dlg, int id)
{
    return Control<QLineEdit>(dlg, id)->text();
}

// A sender that records what it was given and answers as told.
struct FakeSender {
    bool answer = true;
    QString error = QStringLiteral("Login denied: Authentication failed: 535");
    int calls = 0;
    QString body;
    sMailSettings settings{};
    // Describes the last call only. It compares the calling thread with the one the application
    // object lives on, which is the UI thread.
    bool offUiThread = false;
    // The returned function holds a pointer to this object, so the FakeSender must outlive every
    // dialog that was given it. It may run on a worker thread and writes the fields without a
    // lock: read them only after the dialog's call has returned.
    CMailDlg::SendFn Fn()
    {
        return [this](const QString& b, QString& e, const sMailSettings& s) {
            ++calls;
            body = b;
            settings = s;
            offUiThread = QThread::currentThread() != qApp->thread();
            // The error text is written on failure only; after a success the caller's string is
            // left as it was.
            if (!answer)
                e = error;
            return answer;
        };
    }
};

// The members are built before SetUp() runs, so the key is created inside the temporary
// environment. They go in reverse order, which leaves the environment standing until the recorders
// are gone.
struct MailDialog : ::testing::Test {
    // Saving does not create a missing key, so the tests that save need it made here first.
    void SetUp() override { reg::Key::Create(kApp); }

    test::TempEnv env;
    keyring::KeyringRecorder keyring;
    MessageBoxRecorder boxes;
    FakeSender sender;
};

} // namespace

TEST_F(MailDialog, ShowsTheRecordAndOkTakesWhatWasTyped)
{
    sMailSettings s = Stored();
    // The edit shows the port as a signed number: all 32 bits set appear as -1, which the first
    // check of the port edit expects.
    s.port = 0xFFFFFFFFu;
    ModalDriver driver;
    // The steps run while EditMailSettings() is in its modal loop, so they must be queued before
    // that call. 438 is the settings dialog, 471 further down the one that asks for the test
    // recipient.
    driver.Then(438, [&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("EMail Settings"));
        EXPECT_EQ(Text(dlg, 1192), QStringLiteral("smtp.example.com"));
        EXPECT_EQ(Text(dlg, 1120), QStringLiteral("-1"));
        EXPECT_TRUE(Control<QCheckBox>(dlg, 1292)->isChecked());
        EXPECT_EQ(Text(dlg, 1000), QStringLiteral("bob"));
        EXPECT_EQ(Text(dlg, 1001), kPassword);
        EXPECT_EQ(Control<QLineEdit>(dlg, 1001)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Text(dlg, 1597), QStringLiteral("alerts@example.com"));
        EXPECT_EQ(Text(dlg, 1599), QStringLiteral("trader@example.com"));
        EXPECT_EQ(Text(dlg, 1208), QStringLiteral("Alert"));
        Type(dlg, 1192, QStringLiteral("mail.example.org"));
        Type(dlg, 1120, QStringLiteral("587"));
        // The box starts checked because the record has useSSL 1, so a single click clears it and
        // OK must store 0.
        QTest::mouseClick(Control<QCheckBox>(dlg, 1292), Qt::LeftButton);
        Type(dlg, 1000, QStringLiteral("alice"));
        Type(dlg, 1001, QStringLiteral("other"));
        Type(dlg, 1597, QStringLiteral("me@example.org"));
        Type(dlg, 1599, QStringLiteral("you@example.org"));
        // Longer than the field on purpose: it has room for 512 UTF-16 units with the closing
        // zero, so of the 600 letters typed 511 come back.
        Type(dlg, 1208, QString(600, u's'));
        Click(dlg, 1);
    });
    // The result is the id of the button that closed the dialog: 1 for OK, 2 for Cancel.
    ASSERT_EQ(EditMailSettings(s, kApp, sender.Fn()), 1);
    // Without this check a dialog that never came up would skip all the expectations inside the
    // step unnoticed.
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(FieldText(s.server), QStringLiteral("mail.example.org"));
    EXPECT_EQ(s.port, 587u);
    EXPECT_EQ(s.useSSL, 0u);
    EXPECT_EQ(FieldText(s.login), QStringLiteral("alice"));
    EXPECT_EQ(FieldText(s.password), QStringLiteral("other"));
    EXPECT_EQ(FieldText(s.from), QStringLiteral("me@example.org"));
    EXPECT_EQ(FieldText(s.to), QStringLiteral("you@example.org"));
    EXPECT_EQ(FieldText(s.subject), QString(511, u's'));
    EXPECT_EQ(sender.calls, 0);
}

TEST_F(MailDialog, PortReadAsASignedWholeNumberOrRefused)
{
    // Anything else keeps the dialog open with the port's message; nor is it saved or used.
    const struct {
        QString typed;
        // Empty means that the text must be refused.
        std::optional<uint32_t> port;
    } cases[] = {
        {QStringLiteral("-1"), 0xFFFFFFFFu}, {QStringLiteral(" 25 "), 25u}, {QStringLiteral("65561"), 65561u},
        {QStringLiteral("abc"), {}},          {QString(), {}},                {QStringLiteral("99999999999"), {}},
        {QStringLiteral("25,0"), {}},
    };
    // Each case has its own record and dialog and an emptied message list, so the counts below
    // start at zero every time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes.Clear();
        sMailSettings s = Stored();
        CMailDlg dlg(s, kApp, sender.Fn());
        Control<QLineEdit>(&dlg, 1120)->setText(c.typed);
        // The close command is called directly and the dialog is never shown, so no driver is
        // needed here.
        dlg.OnCloseCmd(1);
        if (c.port) {
            EXPECT_EQ(dlg.result(), 1);
            // The value keeps all 32 bits: -1 becomes 0xFFFFFFFF, and 65561 is not cut to 25
            // although it is 65536 + 25. Blanks around the number are ignored.
            EXPECT_EQ(dlg.Settings().port, *c.port);
            continue;
        }
        // 0 is what a QDialog holds before anything closed it, so the refused OK has left the
        // dialog open.
        EXPECT_EQ(dlg.result(), 0);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Port: enter a whole number."));
        // The refused text has not touched the record, which still has the port from Stored().
        EXPECT_EQ(dlg.Settings().port, 465u);
        // Saving reads the port again and must refuse it with a second message. The accepted cases
        // never save, so a "Mail" value found below could only come from a refused one.
        dlg.OnSave();
        EXPECT_EQ(boxes.Calls().size(), 2u);
        EXPECT_FALSE(reg::Key::Open(kApp)->QueryBinary(QStringLiteral("Mail"))) << "Save as Default refuses it too";
    }
}

TEST_F(MailDialog, CancelKeepsTheCallersRecord)
{
    sMailSettings s = Stored();
    ModalDriver driver;
    driver.Then(438, [](QDialog* dlg) {
        // The new text lives in the edit alone; the caller's record is written only when the
        // dialog ends with OK.
        Type(dlg, 1192, QStringLiteral("changed"));
        Click(dlg, 2);
    });
    EXPECT_EQ(EditMailSettings(s, kApp, sender.Fn()), 2);
    EXPECT_TRUE(Same(s, Stored()));
}

TEST_F(MailDialog, SaveAsDefaultKeepsThePasswordInTheKeyringOnly)
{
    sMailSettings s = Stored();
    ModalDriver driver;
    driver.Then(438, [](QDialog* dlg) {
        Type(dlg, 1208, QStringLiteral("Saved subject"));
        Click(dlg, 1043);
        EXPECT_TRUE(dlg->isVisible());  // the dialog stays open
        // Cancel after saving: the stored defaults must remain although the caller's record does
        // not take the change.
        Click(dlg, 2);
    });
    EXPECT_EQ(EditMailSettings(s, kApp, sender.Fn()), 2);

    // The registry holds the whole record with the password field zeroed.
    const auto key = reg::Key::Open(kApp);
    ASSERT_TRUE(key);
    const auto stored = key->QueryBinary(QStringLiteral("Mail"));
    ASSERT_TRUE(stored);
    // The size comes first, since the comparison below reads a whole record from the stored bytes.
    ASSERT_EQ(stored->size(), sizeof(sMailSettings));
    sMailSettings expected = Stored();
    SetFieldText(expected.subject, QStringLiteral("Saved subject"));
    // A copy, because the record with its password is needed again at the end, where loading must
    // join the two parts.
    sMailSettings zeroed = expected;
    std::memset(zeroed.password, 0, sizeof zeroed.password);
    EXPECT_EQ(std::memcmp(stored->data(), &zeroed, sizeof zeroed), 0);

    // The password is in the keyring, and nowhere in the registry file in any form.
    EXPECT_EQ(keyring.Secrets().at(MailSecretKey(kApp)),
              QByteArray(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2));
    // The file is searched as raw bytes, past the registry functions. It must not be empty, or the
    // searches below would succeed without having looked at anything.
    const QByteArray file = test::ReadFile(env.RegistryFile());
    ASSERT_FALSE(file.isEmpty());
    const QByteArray utf16(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2);
    for (const QByteArray& form : {kPassword.toUtf8(), utf16, kPassword.toUtf8().toHex(), utf16.toHex(),
                                   utf16.toHex().toUpper(), utf16.toBase64()})
        EXPECT_FALSE(file.contains(form)) << form.constData();

    // And the two come back together.
    sMailSettings loaded = Fresh();
    // Loading starts from Fresh(), so every value that matches in the end was really read back.
    ASSERT_TRUE(LoadDefaultMailSettings(kApp, loaded));
    EXPECT_TRUE(Same(loaded, expected));
}

TEST_F(MailDialog, SaveAsDefaultWithoutTheKeyWritesNothing)
{
    // A key below the one SetUp() made, which does not exist itself.
    const QString missing = kApp + QStringLiteral("\\Missing");
    CMailDlg dlg(Stored(), missing, sender.Fn());
    dlg.OnSave();
    // The save has neither created the key nor fallen back to its parent, has left the password
    // out of the keyring, and has shown no message.
    EXPECT_FALSE(reg::Key::Open(missing));
    EXPECT_FALSE(reg::Key::Open(kApp)->QueryBinary(QStringLiteral("Mail")));
    EXPECT_TRUE(keyring.Secrets().empty());
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(MailDialog, WithoutAKeyringThePasswordIsNotKept)
{
    keyring.SetAvailable(false);
    EXPECT_EQ(SaveDefaultMailSettings(kApp, Stored()), MailSaveResult::PasswordNotKept);
    // The keyring is back before loading, so the empty password below is the result of the save
    // and not of a keyring that cannot be asked. The other fields were saved all the same.
    keyring.SetAvailable(true);
    sMailSettings loaded = Fresh();
    ASSERT_TRUE(LoadDefaultMailSettings(kApp, loaded));
    EXPECT_EQ(FieldText(loaded.password), QString());
    EXPECT_EQ(FieldText(loaded.login), QStringLiteral("bob"));
    EXPECT_FALSE(test::ReadFile(env.RegistryFile()).contains(kPassword.toUtf8().toHex()));
}

TEST_F(MailDialog, AnEmptyPasswordRemovesTheKeyringEntry)
{
    ASSERT_EQ(SaveDefaultMailSettings(kApp, Stored()), MailSaveResult::Saved);
    sMailSettings s = Stored();
    SetFieldText(s.password, QString());
    // The second save must take away the entry of the first; otherwise the next load would bring
    // the old password back into a record saved without one.
    ASSERT_EQ(SaveDefaultMailSettings(kApp, s), MailSaveResult::Saved);
    EXPECT_FALSE(keyring.Secrets().count(MailSecretKey(kApp)));
}

TEST_F(MailDialog, LoadingIgnoresOddValuesAndStoredPasswords)
{
    const auto key = reg::Key::Open(kApp);
    sMailSettings s = Fresh();
    EXPECT_FALSE(LoadDefaultMailSettings(kApp, s));  // no value yet
    const sMailSettings withPassword = Stored();
    // Four bytes short: a value whose size is not that of the record is refused as a whole, not
    // read in part.
    key->SetBinary(QStringLiteral("Mail"), &withPassword, sizeof withPassword - 4);
    EXPECT_FALSE(LoadDefaultMailSettings(kApp, s));
    // The same name with a number in it instead of binary data is refused as well. None of the
    // three failed loads may change the record, which the comparison with Fresh() proves.
    key->SetDword(QStringLiteral("Mail"), 1);
    EXPECT_FALSE(LoadDefaultMailSettings(kApp, s));
    EXPECT_TRUE(Same(s, Fresh()));
    // A password an older or foreign file holds in the clear is not used.
    key->SetBinary(QStringLiteral("Mail"), &withPassword, sizeof withPassword);
    // The size is right now, so the record is taken, but its password field is not: the password
    // comes from the keyring, which has no entry in this test.
    ASSERT_TRUE(LoadDefaultMailSettings(kApp, s));
    EXPECT_EQ(FieldText(s.password), QString());
    EXPECT_EQ(FieldText(s.server), QStringLiteral("smtp.example.com"));
}

// ---------------------------------------------------------------- test message

TEST_F(MailDialog, TestMessageGoesToTheEnteredRecipientOffTheUiThread)
{
    sMailSettings s = Stored();
    ModalDriver driver;
    // The second step runs inside the first: the click on 1051 opens the recipient dialog, and the
    // rest of the first step goes on only when that dialog and the send are over.
    driver
        .Then(438,
              [&](QDialog* dlg) {
                  Type(dlg, 1208, QStringLiteral("Typed subject"));
                  Click(dlg, 1051);
                  EXPECT_TRUE(dlg->isVisible());
                  EXPECT_TRUE(dlg->isEnabled());
                  Click(dlg, 2);
              })
        .Then(471, [](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Send Test EMail"));
            // The recipient dialog starts with the recipient of the settings.
            EXPECT_EQ(Text(dlg, 1528), QStringLiteral("trader@example.com"));
            Type(dlg, 1528, QStringLiteral("desk@example.com"));
            Click(dlg, 1);
        });
    sMailSettings before = s;
    EXPECT_EQ(EditMailSettings(s, kApp, sender.Fn()), 2);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(Same(s, before));  // cancelled afterwards: the caller keeps its record

    // Stops here unless there was exactly one send, since the recorded values below are those of
    // the last call.
    ASSERT_EQ(sender.calls, 1);
    EXPECT_TRUE(sender.offUiThread);
    EXPECT_EQ(sender.body, QStringLiteral("This is a test message from charting system."));
    // The send uses the recipient from the second dialog and the subject as it stands in the edit,
    // though no OK has confirmed either in the settings dialog.
    EXPECT_EQ(FieldText(sender.settings.to), QStringLiteral("desk@example.com"));
    EXPECT_EQ(FieldText(sender.settings.subject), QStringLiteral("Typed subject"));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("EMail sent successfully"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Notification"));
    EXPECT_EQ(boxes.Calls()[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(MailDialog, EnteredRecipientStaysInTheRecordAfterTheTest)
{
    sMailSettings s = Stored();
    CMailDlg dlg(s, kApp, sender.Fn());
    ModalDriver driver;
    driver.Then(471, [](QDialog* ask) {
        Type(ask, 1528, QStringLiteral("desk@example.com"));
        Click(ask, 1);
    });
    dlg.show();
    // Returns only when the send is over, so the record can be checked right after it.
    dlg.OnSendTest();
    EXPECT_EQ(FieldText(dlg.Settings().to), QStringLiteral("desk@example.com"));
    EXPECT_EQ(Text(&dlg, 1599), QStringLiteral("trader@example.com"));  // the edit is not rewritten
    dlg.OnCloseCmd(1);
    // OK reads the fields again, so the edit's recipient is what the caller gets.
    EXPECT_EQ(FieldText(dlg.Settings().to), QStringLiteral("trader@example.com"));
}

TEST_F(MailDialog, CancelledRecipientSendsNothingAndKeepsTheOldOne)
{
    sMailSettings s = Stored();
    CMailDlg dlg(s, kApp, sender.Fn());
    ModalDriver driver;
    driver.Then(471, [](QDialog* ask) {
        Type(ask, 1528, QStringLiteral("desk@example.com"));
        Click(ask, 2);
    });
    dlg.show();
    dlg.OnSendTest();
    EXPECT_TRUE(driver.Done());
    // Cancelling the recipient dialog ends the test before the sender is called: no result is
    // shown, and the address typed there is dropped.
    EXPECT_EQ(sender.calls, 0);
    EXPECT_EQ(FieldText(dlg.Settings().to), QStringLiteral("trader@example.com"));
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(MailDialog, FailedTestShowsTheSendersText)
{
    sender.answer = false;
    CMailDlg dlg(Stored(), kApp, sender.Fn());
    ModalDriver driver;
    // OK without typing: the recipient already filled in is enough to send.
    driver.Then(471, [](QDialog* ask) { Click(ask, 1); });
    dlg.show();
    dlg.OnSendTest();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // The sender's error text follows the fixed first sentence and a blank line, unchanged.
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Cannot send test EMail.\n\nLogin denied: Authentication failed: 535"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Kavel Send MailError"));
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK));
}

TEST_F(MailDialog, WhileTheTestIsSendingTheDialogIsDisabledAndCannotClose)
{
    // Set on the UI thread and polled by the sending thread, hence atomic. If the UI thread
    // handled no events during a send, the posted check would never run and this test would hang.
    std::atomic<bool> release{false};
    // This and the next flag start with the values that fail the test, so the posted check must
    // really run for it to pass.
    bool enabledDuringSend = true;
    bool visibleAfterEscape = false;
    // The send function is made before the dialog it looks at exists, so it goes through this
    // pointer, which must be set before the test message is sent.
    CMailDlg* current = nullptr;
    CMailDlg dlg(Stored(), kApp, [&](const QString&, QString&, const sMailSettings&) {
        // The UI thread looks at the dialog while this send is under way.
        PostToUi([&] {
            enabledDuringSend = current->isEnabled();
            // What Escape does to a dialog. It must have no effect while the send is under way, so
            // the release comes only after the look at the result.
            current->reject();
            visibleAfterEscape = current->isVisible();
            release = true;
        });
        while (!release)
            QThread::msleep(5);
        return true;
    });
    current = &dlg;
    ModalDriver driver;
    driver.Then(471, [](QDialog* ask) { Click(ask, 1); });
    dlg.show();
    dlg.OnSendTest();
    EXPECT_FALSE(enabledDuringSend);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_TRUE(dlg.isEnabled());
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(MailDialog, TestMessageReachesARealServer)
{
    // A login is sent over TLS only: the server offers STARTTLS with a certificate of the tests' own.
    const test::TestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    test::SmtpServerOptions o;
    o.mode = test::SmtpServerOptions::StartTls;
    o.cert = certs.ServerCert();
    o.key = certs.ServerKey();
    o.user = QStringLiteral("bob");
    o.password = kPassword;
    test::SmtpServer server(o);
    ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
    sMailSettings s = Stored();
    SetFieldText(s.server, QStringLiteral("127.0.0.1"));
    s.port = server.Port();
    // Stored() has SSL on, which would start TLS with the first byte; a STARTTLS server greets in
    // plain text first, so it must be off here.
    s.useSSL = 0;

    CMailSender::Options options;
    // The certificate comes from the tests' own authority, which the sender has to be told about
    // to accept it.
    options.caFile = certs.CaFile();
    const CMailSender mail(options);
    // Refers to the sender above, which is declared before the dialog and therefore outlives it.
    CMailDlg dlg(s, kApp, [&](const QString& body, QString& error, const sMailSettings& m) {
        return mail.Send(body, error, m);
    });
    ModalDriver driver;
    driver.Then(471, [](QDialog* ask) {
        Type(ask, 1528, QStringLiteral("desk@example.com"));
        Click(ask, 1);
    });
    dlg.show();
    dlg.OnSendTest();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("EMail sent successfully")) << boxes.Calls()[0].text.toStdString();
    const auto got = server.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rcptTos, QStringList{QStringLiteral("desk@example.com")});
    EXPECT_EQ(got[0].login, QStringLiteral("bob"));
    EXPECT_TRUE(got[0].tls);
    EXPECT_TRUE(got[0].content.contains("\r\nTo: <desk@example.com>\r\nSubject: Alert\r\n"));
    EXPECT_TRUE(got[0].content.endsWith("\r\n\r\nThis is a test message from charting system.\r\n"));
}
