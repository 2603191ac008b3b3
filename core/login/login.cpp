#include "core/login/login.h"

#include "platform/codepage.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

#include <QCryptographicHash>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace kh {

namespace login {

namespace {

const QString kLoginInfo = QStringLiteral("LoginInfo");
const QString kSavePswd = QStringLiteral("SavePswd");

// Keyring entry: u32 digest length, 16-byte digest, the password as UTF-16LE.
constexpr size_t kSecretHead = 4 + 16;

QByteArray EncodeSecret(const LoginSettings& s)
{
    RecordWriter w;
    w.U32(s.info.digestLength).Bytes(s.info.digest, sizeof s.info.digest);
    w.Bytes(s.password.utf16(), size_t(s.password.size()) * 2);
    return w.ToByteArray();
}

bool DecodeSecret(const QByteArray& secret, LoginSettings& s)
{
    if (size_t(secret.size()) < kSecretHead || (secret.size() - kSecretHead) % 2 != 0)
        return false;
    RecordReader r(secret);
    const uint32_t length = r.U32();
    uint8_t digest[16];
    r.Bytes(digest, sizeof digest);
    const std::u16string password = r.WideField(r.Remaining() / 2);
    if (!r.Ok() || (length != 0 && length != 16))
        return false;
    s.info.digestLength = length;
    std::memcpy(s.info.digest, digest, sizeof digest);
    s.password = QString::fromStdU16String(password);
    return true;
}

} // namespace

// Without dialogs the login dialog counts as cancelled and nothing is shown.
class HeadlessDialogs : public ILoginDialogs {
public:
    int RunLoginDialog(LoginData&) override
    {
        qWarning("login: no login dialog in this process");
        return 2;
    }
    bool RunRegistrationDialog(sRegistrationForm&) override { return false; }
    void ShowDemoAccountInfo(const sDemoAccount&) override {}
};

void ZeroSecret(sLoginInfo& info)
{
    info.digestLength = 0;
    std::memset(info.digest, 0, sizeof info.digest);
}

bool HasDigest(const sLoginInfo& info)
{
    return info.digestLength == sizeof info.digest;
}

bool HasSavedPassword(const ILoginDialogs::LoginData& data)
{
    return data.savePassword && HasDigest(data.info);
}

Digest PasswordDigest(const QString& password)
{
    QString text = password.left(16);
    while (text.size() < 16)
        text += u' ';
    // One byte per UTF-16 unit: characters outside the code page become '?'.
    const std::string ansi = cp::FromQString(cp::Ansi, text);
    // Qt's MD5, not a crypto library's: the program starts without loading one.
    const QByteArray md5 = QCryptographicHash::hash(QByteArrayView(ansi.data(), qsizetype(ansi.size())), QCryptographicHash::Md5);
    Digest d{};
    if (ansi.size() != 16 || size_t(md5.size()) != d.size())
        throw std::runtime_error("MD5 failed");
    std::memcpy(d.data(), md5.constData(), d.size());
    return d;
}

void MakePasswordDigest(QString& password, sLoginInfo& info)
{
    while (password.size() < 16)
        password += u' ';
    const Digest d = PasswordDigest(password);
    info.digestLength = 16;
    std::memcpy(info.digest, d.data(), d.size());
}

void SetLoginName(sLoginInfo& info, const QString& name)
{
    QString text = name.left(kMaxLoginChars);
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    cp::QStringToField(cp::Ansi, text.mid(lead), info.login, sizeof info.login);
}

QString LoginName(const sLoginInfo& info)
{
    return cp::FieldToQString(cp::Ansi, info.login, sizeof info.login);
}

void SetFormField(char* field, size_t width, const QString& text, int maxChars)
{
    cp::QStringToField(cp::Ansi, text.left(maxChars), field, width);
}

AccountLevels AccountLevels::FromFlags(uint32_t flags)
{
    // Of each group of bits the last that is set wins.
    auto level = [flags](int bit1, int bit2, int bit4) {
        uint32_t v = 0;
        if (flags & (1u << bit1))
            v = 1;
        if (flags & (1u << bit2))
            v = 2;
        if (flags & (1u << bit4))
            v = 4;
        return v;
    };
    AccountLevels a;
    a.usableLevel = level(0, 1, 5);
    a.ownLevel = level(2, 3, 4);
    a.flagC = (flags >> 6) & 1;
    a.flagD = (flags >> 13) & 1;
    return a;
}

QString SecretKey(const reg::Key& dataFeed)
{
    return dataFeed.Path() + u'\\' + kLoginInfo;
}

bool LoadLoginSettings(const reg::Key& dataFeed, LoginSettings& s)
{
    sLoginInfo info{};
    reg::Type type = reg::Type::None;
    uint32_t size = sizeof info;
    if (dataFeed.Query(kLoginInfo, &type, &info, &size) == reg::Status::Success && type == reg::Type::Binary
        && size == sizeof info) {
        // Whatever digest a settings file holds is not used: only the keyring's counts.
        ZeroSecret(info);
        s.info = info;
    }
    s.savePassword = false;
    if (dataFeed.QueryDword(kSavePswd).value_or(0) == 0)
        return false;
    QByteArray secret;
    if (keyring::Read(SecretKey(dataFeed), &secret) != keyring::Status::Ok || !DecodeSecret(secret, s))
        return false;
    s.savePassword = true;
    return true;
}

bool SaveLoginSettings(const reg::Key& dataFeed, const LoginSettings& s)
{
    sLoginInfo info = s.info;
    ZeroSecret(info);
    dataFeed.SetBinary(kLoginInfo, &info, sizeof info);
    bool kept = true;
    if (s.savePassword)
        kept = keyring::Write(SecretKey(dataFeed), EncodeSecret(s)) == keyring::Status::Ok;
    else
        keyring::Remove(SecretKey(dataFeed));
    dataFeed.SetDword(kSavePswd, s.savePassword && kept ? 1 : 0);
    return kept;
}

} // namespace login

login::ILoginDialogs& CLoginFlow::Dialogs()
{
    static login::HeadlessDialogs none;
    login::ILoginDialogs* d = m_host.LoginDialogs();
    return d ? *d : none;
}

void CLoginFlow::LoadSettings(const reg::Key& dataFeed)
{
    m_passwordReady = login::LoadLoginSettings(dataFeed, m_settings) && login::HasDigest(m_settings.info);
}

bool CLoginFlow::SaveSettings(const reg::Key& dataFeed) const
{
    return login::SaveLoginSettings(dataFeed, m_settings);
}

void CLoginFlow::SetLogin(const QString& login, const QString& password)
{
    // As typed, cut to the field (15 bytes and the NUL).
    cp::QStringToField(cp::Ansi, login, m_settings.info.login, sizeof m_settings.info.login);
    // The digest of the old password, or none at all, must not log in for the new one.
    if (password.isEmpty()) {
        m_settings.password.clear();
        login::ZeroSecret(m_settings.info);
        m_passwordReady = false;
    } else if (password != m_settings.password || !login::HasDigest(m_settings.info)) {
        m_settings.password = password;
        MakePasswordDigest();
    }
}

void CLoginFlow::Login()
{
    // Without a digest there is nothing to log in with: ask.
    if (m_passwordReady && login::HasDigest(m_settings.info)) {
        SendLogin();
        return;
    }
    Ask();
}

void CLoginFlow::Ask()
{
    // The server may prompt again (a reconnection, message 18 or 19) while the user is still
    // in a dialog of this flow, or before it opened; that dialog answers it.
    if (m_asking)
        return;
    m_asking = true;
    m_host.Post([this] { RunAsk(); });
}

void CLoginFlow::RunAsk()
{
    struct Done {
        CLoginFlow& flow;
        ~Done()
        {
            flow.m_asking = false;
            // An account that came while this ask was open is shown next.
            if (flow.m_demo)
                flow.Ask();
        }
    } done{*this};

    if (m_demo) {
        const sDemoAccount account = *m_demo;
        m_demo.reset();
        Dialogs().ShowDemoAccountInfo(account);
        TakeDemoAccount(account);
    }
    // The settings sheet may have given a password meanwhile.
    if (m_passwordReady && login::HasDigest(m_settings.info)) {
        SendLogin();
        return;
    }
    login::ILoginDialogs::LoginData data;
    data.info = m_settings.info;
    data.password = m_settings.password;
    data.savePassword = m_settings.savePassword;
    data.passwordTyped = !login::HasSavedPassword(data);
    const int result = Dialogs().RunLoginDialog(data);
    if (result == 1) {
        m_settings.info = data.info;
        m_settings.password = data.password;
        m_settings.savePassword = data.savePassword;
        if (data.passwordTyped)
            MakePasswordDigest();
        m_host.SaveLoginSettings();
        // A dialog that neither took a password nor had a saved one leaves nothing to send.
        if (login::HasDigest(m_settings.info)) {
            m_passwordReady = true;
            SendLogin();
        }
    } else if (result == 1003) {
        sRegistrationForm form{};
        if (Dialogs().RunRegistrationDialog(form)
            && m_host.SendRegistrationRequest(std::span<const uint8_t, kRegistrationFormSize>(
                reinterpret_cast<const uint8_t*>(&form), sizeof form)))
            m_demoAsked = true;
    }
}

void CLoginFlow::MakePasswordDigest()
{
    login::MakePasswordDigest(m_settings.password, m_settings.info);
}

void CLoginFlow::SendLogin()
{
    m_host.SendLoginRequest(m_settings.info);
}

void CLoginFlow::OnLoginRefused(uint32_t quiet)
{
    m_settings.savePassword = false;
    m_passwordReady = false;
    if (quiet != 0) {
        Ask();
        return;
    }
    // The box first, then the dialog: a prompt meanwhile must not open the dialog over the box
    // or send a login of its own; the box's close asks for both. A dialog already on its way
    // or open answers as it is.
    if (!m_asking) {
        m_asking = true;
        m_askAfterRefusal = true;
    }
    std::weak_ptr<int> alive = m_alive;
    PostMessageBox(m_host.BoxContext(), m_host.MessageBoxOwner(), kRefusedBox,
                   QStringLiteral("Invalid Login or Password. Please, try again or press 'Request New Demo Account' "
                                  "button to open new demo account"),
                   QStringLiteral("Authorization Error"), MB_OK | MB_ICONERROR, [this, alive](int) {
                       if (!alive.expired())
                           AfterRefusalBox();
                   });
}

void CLoginFlow::AfterRefusalBox()
{
    if (!std::exchange(m_askAfterRefusal, false))
        return;
    m_asking = false;
    Ask();
}

bool CLoginFlow::OnDemoAccountCreated(std::span<const uint8_t> payload)
{
    // Only the answer to this client's own request: a server cannot open boxes or set the
    // login with message 33 on its own.
    if (!m_demoAsked)
        return false;
    sDemoAccount account{};
    RecordReader r(payload);
    if (!r.Raw(account))
        return false;
    m_demoAsked = false;
    m_demo = account;
    Ask();
    return true;
}

void CLoginFlow::TakeDemoAccount(const sDemoAccount& account)
{
    // The login dialog opens with the new account's login and password, "Save password"
    // checked: OK logs in with them, or the user types others.
    m_passwordReady = false;
    m_settings.savePassword = true;
    m_settings.info = sLoginInfo{};
    SetLogin(cp::FieldToQString(cp::Ansi, account.login, sizeof account.login),
             cp::FieldToQString(cp::Ansi, account.password, sizeof account.password)
                 .left(login::kMaxPasswordChars));
}

} // namespace kh
