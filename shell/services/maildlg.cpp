/*
 * Builds and runs two modal dialogs, one that edits an e-mail settings record and one that asks
 * where a test message should go. The settings dialog works on its own record: OnInitDialog fills
 * the controls from it, and ReadFields brings them back before a save, a test or OK. A test send
 * runs on a worker thread while a local event loop keeps the window painting, and m_sending blocks
 * closing and a second test during that time. EditMailSettings hands the edited record to the
 * caller when the dialog ends with 1.
 */
#include "shell/services/maildlg.h"

#include "platform/msgbox.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "shell/services/maildefaults.h"
#include "shell/services/mailsender.h"
#include "ui/numberfield.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace kh {

namespace {

QString Text(uint32_t dialog, uint32_t control)
{
    return res::String(res::DialogText(dialog, control));
}

void Name(QWidget* w, int id)
{
    w->setObjectName(QString::number(id));
}

void Caption(QDialog* dlg, uint32_t dialog)
{
    dlg->setObjectName(QString::number(dialog));
    dlg->setWindowTitle(Text(dialog, 0));
    dlg->setModal(true);
}

// Captions are numbered from IDC_LABEL, so n is the position of the label within the dialog's
// texts. Plain text format keeps Qt from reading a caption as rich text.
QLabel* Label(QWidget* parent, uint32_t dialog, uint32_t n)
{
    auto* l = new QLabel(Text(dialog, res::IDC_LABEL + n), parent);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("-1"));
    return l;
}

QPushButton* Button(QDialog* dlg, uint32_t dialog, int id)
{
    auto* b = new QPushButton(Text(dialog, uint32_t(id)), dlg);
    Name(b, id);
    // QDialog makes its push buttons auto-default, so Enter could press whichever button has the
    // focus. With that off, Enter goes to the one button the constructor marks as default.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Edit(QWidget* parent, int id, int maxChars)
{
    auto* e = new QLineEdit(parent);
    Name(e, id);
    e->setMaxLength(maxChars);
    return e;
}

const QString kTestBody = QStringLiteral("This is a test message from charting system.");

} // namespace

// ---------------------------------------------------------------- e-mail settings

CMailDlg::CMailDlg(const sMailSettings& settings, QString appKey, SendFn send, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_appKey(std::move(appKey)), m_send(std::move(send))
{
    using res::IDD_MAIL;
    Caption(this, IDD_MAIL);
    m_server = Edit(this, 1192, kMailFieldChars);
    // Eleven characters hold any 32-bit signed number, the longest being -2147483648.
    m_port = Edit(this, 1120, 11);
    m_ssl = new QCheckBox(Text(IDD_MAIL, 1292), this);
    Name(m_ssl, 1292);
    m_login = Edit(this, 1000, kMailFieldChars);
    m_password = Edit(this, 1001, kMailFieldChars);
    m_password->setEchoMode(QLineEdit::Password);
    m_from = Edit(this, 1597, kMailFieldChars);
    m_to = Edit(this, 1599, kMailFieldChars);
    m_subject = Edit(this, 1208, kMailFieldChars);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(Label(this, IDD_MAIL, 0), row, 0);
    grid->addWidget(m_server, row, 1);
    grid->addWidget(Label(this, IDD_MAIL, 1), row, 2);
    grid->addWidget(m_port, row++, 3);
    grid->addWidget(m_ssl, row++, 1);
    // The order here is the order on screen. Each number picks the caption that goes with the
    // edit, so a pair must be moved as a whole.
    const std::pair<QLineEdit*, uint32_t> rows[] = {{m_login, 2}, {m_password, 3}, {m_from, 4}, {m_to, 5},
                                                    {m_subject, 6}};
    for (auto [edit, label] : rows) {
        grid->addWidget(Label(this, IDD_MAIL, label), row, 0);
        grid->addWidget(edit, row++, 1, 1, 3);
    }

    auto* save = Button(this, IDD_MAIL, 1043);
    auto* test = Button(this, IDD_MAIL, 1051);
    auto* ok = Button(this, IDD_MAIL, 1);
    ok->setDefault(true);
    auto* cancel = Button(this, IDD_MAIL, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(save, &QPushButton::clicked, this, &CMailDlg::OnSave);
    connect(test, &QPushButton::clicked, this, &CMailDlg::OnSendTest);
    connect(ok, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    // Comes last because it writes into the controls made above.
    OnInitDialog();
}

void CMailDlg::OnInitDialog()
{
    m_server->setText(FieldText(m_settings.server));
    // Shown as a signed number because ReadFields reads a signed one: a stored 4294967295 appears
    // as -1 and is read back to the same bits.
    m_port->setText(QString::number(int32_t(m_settings.port)));
    m_ssl->setChecked(m_settings.useSSL != 0);
    m_login->setText(FieldText(m_settings.login));
    m_password->setText(FieldText(m_settings.password));
    m_from->setText(FieldText(m_settings.from));
    m_to->setText(FieldText(m_settings.to));
    m_subject->setText(FieldText(m_settings.subject));
}

bool CMailDlg::ReadFields()
{
    // The port is the one field that can be refused, so it is read first: on a refusal m_settings
    // has not been touched yet.
    const std::optional<int32_t> port = ReadInt(m_port);
    if (!port)
        return RefuseField(this, m_port, WholeNumberMessage(Text(res::IDD_MAIL, res::IDC_LABEL + 1)));
    m_settings.port = uint32_t(*port);
    m_settings.useSSL = m_ssl->isChecked() ? 1 : 0;
    SetFieldText(m_settings.server, m_server->text());
    SetFieldText(m_settings.login, m_login->text());
    SetFieldText(m_settings.password, m_password->text());
    SetFieldText(m_settings.from, m_from->text());
    SetFieldText(m_settings.to, m_to->text());
    SetFieldText(m_settings.subject, m_subject->text());
    return true;
}

// Both buttons and reject() end here. OK closes only if ReadFields accepts the fields, otherwise
// the dialog stays open for a correction. Cancel skips the reading, so bad input cannot hold the
// user in the dialog.
void CMailDlg::OnCloseCmd(int id)
{
    // OnSendTest is still on the stack inside its local event loop while this is set, and it uses
    // the dialog again afterwards.
    if (m_sending)
        return;
    if (id == 1 && !ReadFields())
        return;
    done(id);
}

// Qt calls this for Escape and for the window's close button, so those obey the m_sending check
// too.
void CMailDlg::reject()
{
    OnCloseCmd(2);
}

// Stores the fields as the default without closing the dialog. A later Cancel does not undo this,
// though the caller's own record then stays unchanged.
void CMailDlg::OnSave()
{
    if (!ReadFields())
        return;
    // A missing key writes nothing and says nothing; without a keyring the password is not kept.
    SaveDefaultMailSettings(m_appKey, m_settings);
}

void CMailDlg::OnSendTest()
{
    if (m_sending)
        return;
    if (!ReadFields())
        return;
    // The question dialog writes through a reference to this string, so it has to outlive ask. On
    // Cancel nothing is sent.
    QString to = FieldText(m_settings.to);
    QWidget* owner = QApplication::activeWindow();
    CSendTestEMailDlg ask(to, owner ? owner : this);
    if (ask.exec() != 1)
        return;
    // Only the record gets the new recipient. The edit m_to keeps its text, and the next
    // ReadFields puts that text back into the record.
    SetFieldText(m_settings.to, to);

    // The exchange can take as long as the server makes it: it runs on a thread of its own and
    // the dialog, disabled, keeps painting meanwhile.
    bool sent = false;
    QString error;
    // The worker reads this copy instead of the member. It may use the copy, sent and error by
    // reference because RunOffThread joins the thread before it returns, and that also makes the
    // results readable below without a lock.
    const sMailSettings settings = m_settings;
    m_sending = true;
    setEnabled(false);
    // An empty m_send counts as a failed send, with no reason text after the heading.
    RunOffThread([&] { sent = m_send && m_send(kTestBody, error, settings); });
    setEnabled(true);
    m_sending = false;

    if (sent)
        MessageBox(this, QStringLiteral("EMail sent successfully"), QStringLiteral("Notification"),
                   MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(this, QStringLiteral("Cannot send test EMail.\n\n") + error,
                   QStringLiteral("Kavel Send MailError"), MB_OK);
}

// ---------------------------------------------------------------- test recipient

CSendTestEMailDlg::CSendTestEMailDlg(QString& to, QWidget* parent) : QDialog(parent), m_to(to)
{
    using res::IDD_SEND_TEST_EMAIL;
    Caption(this, IDD_SEND_TEST_EMAIL);
    m_edit = Edit(this, 1528, kMailFieldChars);
    m_edit->setText(m_to);

    auto* row = new QHBoxLayout;
    row->addWidget(Label(this, IDD_SEND_TEST_EMAIL, 0));
    row->addWidget(m_edit, 1);
    auto* ok = Button(this, IDD_SEND_TEST_EMAIL, 1);
    ok->setDefault(true);
    auto* cancel = Button(this, IDD_SEND_TEST_EMAIL, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });

    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addLayout(buttons);
}

// Writes the recipient back on OK only, cut to the field's length. The target is the caller's
// string, held by reference, so it must live as long as the dialog.
void CSendTestEMailDlg::OnCloseCmd(int id)
{
    if (id == 1)
        m_to = m_edit->text().left(kMailFieldChars);
    done(id);
}

// The record is copied back before dlg goes out of scope, since Settings() returns a reference
// into it. After Cancel the argument is left alone, even if a save or a test changed the dialog's
// copy.
int EditMailSettings(sMailSettings& settings, const QString& appKey, CMailDlg::SendFn send, QWidget* parent)
{
    CMailDlg dlg(settings, appKey, std::move(send), parent);
    const int result = dlg.exec();
    if (result == 1)
        settings = dlg.Settings();
    return result;
}

} // namespace kh
