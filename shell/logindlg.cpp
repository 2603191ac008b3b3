#include "shell/logindlg.h"

#include "core/kit/helpers.h"
#include "platform/codepage.h"
#include "platform/keyring.h"
#include "ui/dialogkit.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace kh {

namespace {

class QtLoginDialogs : public login::ILoginDialogs {
public:
    int RunLoginDialog(LoginData& data) override
    {
        CLoginDlg dlg(data, ActiveWindow());
        return dlg.exec();
    }
    bool RunRegistrationDialog(sRegistrationForm& form) override
    {
        CRegistrationDlg dlg(form, ActiveWindow());
        return dlg.exec() == 1;
    }
    void ShowDemoAccountInfo(const sDemoAccount& account) override
    {
        CDemoAccountInfoDlg dlg(account, ActiveWindow());
        dlg.exec();
    }
};

} // namespace

// ---------------------------------------------------------------- login

CLoginDlg::CLoginDlg(login::ILoginDialogs::LoginData& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    using res::IDD_LOGIN;
    Caption(this, IDD_LOGIN);
    m_login = new QLineEdit(this);
    Name(m_login, 1000);
    m_password = new QLineEdit(this);
    Name(m_password, 1001);
    m_password->setEchoMode(QLineEdit::Password);
    m_save = new QCheckBox(DialogText(IDD_LOGIN, 1002), this);
    Name(m_save, 1002);

    auto* grid = new QGridLayout;
    grid->addWidget(Label(this, IDD_LOGIN, res::IDC_LABEL + 0), 0, 0);
    grid->addWidget(m_login, 0, 1);
    grid->addWidget(Label(this, IDD_LOGIN, res::IDC_LABEL + 1), 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_save, 2, 1);
    // Without a keyring "Save password" cannot keep anything: the user is told why, when the
    // dialog opens if that is known, else as soon as the box is ticked.
    m_keyringNote = new QLabel(QString::fromLatin1(keyring::kUnavailableText), this);
    m_keyringNote->setObjectName(QStringLiteral("KeyringNote"));
    m_keyringNote->setWordWrap(true);
    m_keyringNote->setVisible(keyring::KnownUnavailable());
    grid->addWidget(m_keyringNote, 3, 0, 1, 2);
    connect(m_save, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !keyring::Probe())
            m_keyringNote->show();
    });

    auto* ok = Button(this, IDD_LOGIN, 1);
    ok->setDefault(true);
    auto* cancel = Button(this, IDD_LOGIN, 2);
    auto* demo = Button(this, IDD_LOGIN, 1003);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(demo);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    for (auto [b, id] : {std::pair{ok, 1}, std::pair{cancel, 2}, std::pair{demo, 1003}})
        connect(b, &QPushButton::clicked, this, [this, id = id] { OnCloseCmd(id); });

    auto* top = new QVBoxLayout(this);
    // Not resizable, so the window manager adds no resize handle under the buttons.
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addLayout(grid);
    top->addLayout(buttons);
    OnInitDialog();
}

void CLoginDlg::OnInitDialog()
{
    m_login->setText(login::LoginName(m_data.info));
    m_save->setChecked(m_data.savePassword);
    // The saved password itself is never shown: a placeholder stands for it, and the stored
    // password and digest stay unless the user edits the field. Without a saved digest there is
    // nothing to stand for, and the field must be typed.
    const bool saved = login::HasSavedPassword(m_data);
    m_password->setText(saved ? QStringLiteral("**********") : QString());
    m_data.passwordTyped = !saved;
    connect(m_password, &QLineEdit::textChanged, this, &CLoginDlg::OnPasswordChange);
    // With the name known, what the user types next is the password; a placeholder is replaced.
    if (!m_login->text().isEmpty()) {
        m_password->setFocus();
        m_password->selectAll();
    }
}

void CLoginDlg::OnPasswordChange()
{
    m_data.passwordTyped = true;
}

void CLoginDlg::OnCloseCmd(int id)
{
    if (id == 1) {
        login::SetLoginName(m_data.info, m_login->text());
        if (m_data.passwordTyped)
            m_data.password = m_password->text().left(login::kMaxPasswordChars);
        m_data.savePassword = m_save->isChecked();
    }
    done(id);
}

// ---------------------------------------------------------------- registration form

namespace {

struct FormField {
    int control;
    size_t offset;
    size_t width;
    int chars;
};

constexpr FormField kFormFields[] = {
    {1016, offsetof(sRegistrationForm, name), 128, 126},
    {1146, offsetof(sRegistrationForm, company), 128, 126},
    {1118, offsetof(sRegistrationForm, address), 256, 254},
    {1147, offsetof(sRegistrationForm, email), 128, 126},
    {1148, offsetof(sRegistrationForm, phone), 64, 62},
    {1149, offsetof(sRegistrationForm, country), 64, 62},
    {1150, offsetof(sRegistrationForm, zip), 8, 6},
    {1151, offsetof(sRegistrationForm, notes), 128, 126},
};

} // namespace

CRegistrationDlg::CRegistrationDlg(sRegistrationForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    using res::IDD_REGISTRATION;
    Caption(this, IDD_REGISTRATION);
    std::memset(&m_form, 0, sizeof m_form);

    auto* top = new QVBoxLayout(this);
    auto* attention = Label(this, IDD_REGISTRATION, res::IDC_LABEL + 0);
    attention->setWordWrap(true);
    top->addWidget(attention);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const FormField& f : kFormFields) {
        auto* edit = new QLineEdit(this);
        Name(edit, f.control);
        grid->addWidget(Label(this, IDD_REGISTRATION, res::IDC_LABEL + 2 + uint32_t(row)), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    top->addLayout(grid);
    top->addWidget(Label(this, IDD_REGISTRATION, res::IDC_LABEL + 1));

    auto* submit = Button(this, IDD_REGISTRATION, 1);
    submit->setDefault(true);
    auto* cancel = Button(this, IDD_REGISTRATION, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(submit);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(submit, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });
}

void CRegistrationDlg::OnCloseCmd(int id)
{
    if (id == 1) {
        auto* base = reinterpret_cast<char*>(&m_form);
        for (const FormField& f : kFormFields) {
            auto* edit = findChild<QLineEdit*>(QString::number(f.control));
            login::SetFormField(base + f.offset, f.width, edit ? edit->text() : QString(), f.chars);
        }
    }
    done(id);
}

// ---------------------------------------------------------------- demo account created

CDemoAccountInfoDlg::CDemoAccountInfoDlg(const sDemoAccount& account, QWidget* parent) : QDialog(parent)
{
    using res::IDD_DEMO_ACCOUNT_INFO;
    Caption(this, IDD_DEMO_ACCOUNT_INFO);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label(this, IDD_DEMO_ACCOUNT_INFO, res::IDC_LABEL + 0));
    // The new account's data, selectable so it can be copied into the login dialog.
    auto* details = new QLabel(
        FillFormat(DialogText(IDD_DEMO_ACCOUNT_INFO, 1152),
                  {cp::FieldToQString(cp::Ansi, account.login, sizeof account.login),
                   cp::FieldToQString(cp::Ansi, account.password, sizeof account.password)}),
        this);
    Name(details, 1152);
    details->setTextFormat(Qt::PlainText);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    top->addWidget(details);
    auto* close = Button(this, IDD_DEMO_ACCOUNT_INFO, 1);
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] { done(1); });
}

// ---------------------------------------------------------------- update information

namespace {

// The width of the update text: each line whole up to a measure of 60 average characters (a
// longer one wraps), and never narrower than the box's caption needs in a title bar, beside the
// window's icon and buttons. A label that wraps would else take a quarter of its measure and
// leave the caption cut.
int UpdateTextWidth(const QLabel& text, const QString& caption, const QMargins& margins)
{
    const QFontMetrics fm(text.font());
    int longest = 0;
    for (const QString& line : text.text().split(u'\n'))
        longest = std::max(longest, fm.horizontalAdvance(line.trimmed()));
    QFont bold = text.font();
    bold.setBold(true);
    const int bar = text.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &text);
    const int title = QFontMetrics(bold).horizontalAdvance(caption) + 5 * bar - margins.left() - margins.right();
    return std::max(std::min(longest, 60 * fm.averageCharWidth()), title);
}

} // namespace

CUpdateInfoDlg::CUpdateInfoDlg(const QString& text, QWidget* parent) : QDialog(parent)
{
    using res::IDD_UPDATE_INFO;
    Caption(this, IDD_UPDATE_INFO);
    auto* top = new QVBoxLayout(this);
    auto* info = new QLabel(text, this);
    Name(info, 1084);
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);
    info->setMinimumWidth(UpdateTextWidth(*info, windowTitle(), top->contentsMargins()));
    top->addWidget(info);
    // A box of fixed layout: it keeps the size its title and text need.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* now = Button(this, IDD_UPDATE_INFO, 1);
    now->setDefault(true);
    auto* cancel = Button(this, IDD_UPDATE_INFO, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(now);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    // Either button only closes the dialog.
    connect(now, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

login::ILoginDialogs& GuiLoginDialogs()
{
    static QtLoginDialogs dialogs;
    return dialogs;
}

void ShowUpdateInfoDialog(const QString& text)
{
    CUpdateInfoDlg dlg(text, ActiveWindow());
    dlg.exec();
}

} // namespace kh
