#pragma once
// The data-service login: the "LoginInfo" block with its password digest, the login settings
// of the "DataFeed" key, the account levels granted by the server, and the login flow the
// server drives (prompts 4, 18, 19; refusal 17; demo account 33).
//
// The saved password and the digest are secrets: they are kept in the desktop keyring, and the
// "LoginInfo" value in the registry keeps its 52-byte layout with zeros in their place.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include <QString>

#include "platform/record.h"

class QObject;

namespace kh {

namespace reg {
class Key;
}

// The 52-byte login block "LoginInfo", kept in the registry (the digest zeroed there) and
// copied into request 55.
struct KH_PACKED sLoginInfo {
    char login[16];            // ANSI, NUL-padded, at most 15 bytes
    uint32_t digestLength;     // 16 once a digest was made, else 0
    uint8_t digest[16];        // MD5 of the blank-padded password
    uint8_t reserved[12];
    uint32_t reserved2;
};
static_assert(sizeof(sLoginInfo) == 52);
static_assert(offsetof(sLoginInfo, digestLength) == 16);
static_assert(offsetof(sLoginInfo, digest) == 20);
static_assert(offsetof(sLoginInfo, reserved) == 36);
static_assert(offsetof(sLoginInfo, reserved2) == 48);

// The demo-account request form of request 26: ANSI text, each field NUL-terminated.
// Request 26 carries the form whole.
inline constexpr size_t kRegistrationFormSize = 904;

struct KH_PACKED sRegistrationForm {
    char name[128];
    char company[128];
    char address[256];
    char email[128];
    char phone[64];
    char country[64];
    char zip[8];
    char notes[128];
};
static_assert(sizeof(sRegistrationForm) == kRegistrationFormSize);
static_assert(offsetof(sRegistrationForm, email) == 512);
static_assert(offsetof(sRegistrationForm, zip) == 768);
static_assert(offsetof(sRegistrationForm, notes) == 776);

// Message 33: the created demo account.
struct KH_PACKED sDemoAccount {
    char login[20];
    char password[32];
};
static_assert(sizeof(sDemoAccount) == 52);

namespace login {

// Characters the dialog takes from its login and password fields.
inline constexpr int kMaxLoginChars = 14;
inline constexpr int kMaxPasswordChars = 30;

using Digest = std::array<uint8_t, 16>;

// MD5 of the first 16 characters of the password padded with blanks to 16, in the ANSI code
// page. Characters beyond the 16th do not count.
Digest PasswordDigest(const QString& password);

// Pads `password` with blanks to at least 16 characters (the padding stays) and stores its
// digest and the digest length 16 in `info`.
void MakePasswordDigest(QString& password, sLoginInfo& info);

// True when `info` carries a password digest (length 16); a zeroed block never logs in.
bool HasDigest(const sLoginInfo& info);
// Zeroes the digest and its length.
void ZeroSecret(sLoginInfo& info);

// The login name: at most 14 characters, leading white space removed, in the ANSI code page,
// always NUL-terminated in the 16-byte field.
void SetLoginName(sLoginInfo& info, const QString& name);
QString LoginName(const sLoginInfo& info);

// Writes `text` into a form field: at most `maxChars` characters, ANSI, NUL-terminated.
void SetFormField(char* field, size_t width, const QString& text, int maxChars);

// Account levels granted by message 16. Level values are 0, 1, 2 or 4.
struct AccountLevels {
    uint32_t usableLevel = 0;  // level A, bits 0/1/5: charts with another positive stamp are unusable
    uint32_t ownLevel = 0;     // level B, bits 2/3/4: the lock stamp of this account
    bool flagC = false;        // bit 6
    bool flagD = false;        // bit 13: the intraday store writes its files

    static AccountLevels FromFlags(uint32_t flags);
    bool operator==(const AccountLevels&) const = default;
};

// What the feed keeps of the login between runs.
struct LoginSettings {
    sLoginInfo info{};
    QString password;
    bool savePassword = false;
};

// The keyring entry of the saved password and digest for a "DataFeed" key.
QString SecretKey(const reg::Key& dataFeed);

// Reads "LoginInfo" and "SavePswd" from the "DataFeed" key and, when a password is saved,
// the password and digest from the keyring. A password counts as saved only when the keyring
// gave it back; without it "Save password" is off and the user is asked. A missing value, or
// one of another type or size, leaves the field as it is. Returns whether a password is saved
// (the feed's password-ready flag at load).
bool LoadLoginSettings(const reg::Key& dataFeed, LoginSettings& s);

// Writes "LoginInfo" (the digest zeroed) and "SavePswd", and keeps the password and digest in
// the keyring when "Save password" is on, else removes them there. Returns false when they
// were to be saved but the keyring could not keep them; "SavePswd" is then written as 0.
bool SaveLoginSettings(const reg::Key& dataFeed, const LoginSettings& s);

// The dialogs of the login flow. The GUI installs the real ones; without them the login dialog
// counts as cancelled and nothing is shown.
class ILoginDialogs {
public:
    struct LoginData {
        sLoginInfo info{};
        QString password;
        bool savePassword = false;
        bool passwordTyped = false;
    };
    virtual ~ILoginDialogs() = default;
    // Returns 1 (OK), 2 (Cancel) or 1003 (Request New Demo Account). On OK `data` holds what the
    // dialog read.
    virtual int RunLoginDialog(LoginData& data) = 0;
    // True on "Submit", with the form filled.
    virtual bool RunRegistrationDialog(sRegistrationForm& form) = 0;
    virtual void ShowDemoAccountInfo(const sDemoAccount& account) = 0;
};

// The dialog stands a placeholder for a saved password only when there is one to keep: the
// "Save password" flag and a digest. Otherwise the user has to type the password.
bool HasSavedPassword(const ILoginDialogs::LoginData& data);

class HeadlessDialogs;

} // namespace login

// What the login flow needs from the feed that owns it.
class ILoginHost {
public:
    // Request 55 with this login block (the feed adds its last news id).
    virtual void SendLoginRequest(const sLoginInfo& info) = 0;
    // Request 26; false when it was not sent.
    virtual bool SendRegistrationRequest(std::span<const uint8_t, kRegistrationFormSize> form) = 0;
    // Saves the feed's settings, the login settings among them (SaveSettings below).
    virtual void SaveLoginSettings() = 0;
    // The dialogs; null: none, and the login dialog counts as cancelled.
    virtual login::ILoginDialogs* LoginDialogs() = 0;
    virtual void* MessageBoxOwner() = 0;
    // The context of the flow's posted boxes (PostMessageBox); null: the application.
    virtual QObject* BoxContext() = 0;
    // Runs `fn` later on the UI thread from an event of its own (PostModal), not at all once
    // the flow is gone: the flow's dialogs never run inside the feed message that asked.
    virtual void Post(std::function<void()> fn) = 0;

protected:
    ~ILoginHost() = default;
};

// The login flow of the data feed. The feed owns one and hands it the login messages; the
// flow keeps the login settings and flags. Everything runs on the UI thread. Its dialogs and
// boxes are posted (ILoginHost::Post, PostMessageBox): never run inside the message that asked
// for them, and one ask at a time, whatever the server repeats.
class CLoginFlow {
public:
    explicit CLoginFlow(ILoginHost& host) : m_host(host) {}
    CLoginFlow(const CLoginFlow&) = delete;
    CLoginFlow& operator=(const CLoginFlow&) = delete;

    login::LoginSettings& Settings() { return m_settings; }
    const login::LoginSettings& Settings() const { return m_settings; }
    bool PasswordReady() const { return m_passwordReady; }
    void SetPasswordReady(bool ready) { m_passwordReady = ready; }

    // Reads the login settings and sets the password-ready flag from them.
    void LoadSettings(const reg::Key& dataFeed);
    // False when a password to be saved could not be kept (no keyring).
    bool SaveSettings(const reg::Key& dataFeed) const;
    // The settings sheet's change of login and password. A changed password gets its digest
    // (an empty one clears it), so a stale or zeroed digest never logs in. The caller saves.
    void SetLogin(const QString& login, const QString& password);

    // Messages 4, 18 and 19: sends the login at once when the password is ready and a digest
    // exists, else asks with the login dialog (posted). A prompt while a dialog or box of the
    // flow is on its way or open is ignored: that one answers it.
    void Login();
    // Message 17: clears the saved-password flags, then the error box (unless quiet), then the
    // login dialog.
    void OnLoginRefused(uint32_t quiet);
    // Message 33 (52 bytes; a shorter payload is dropped): taken only as the answer to a demo
    // account this client asked for, once per request. The account is shown, then the login
    // dialog with it. False when it was not taken.
    bool OnDemoAccountCreated(std::span<const uint8_t> payload);

    void MakePasswordDigest();
    void SendLogin();

    // A dialog or box of the flow is on its way or open.
    bool DialogOpen() const { return m_asking; }
    // A demo account was asked for and has not come yet.
    bool DemoAsked() const { return m_demoAsked; }

    // The kind of the refusal's box (PostMessageBox).
    static inline const QString kRefusedBox = QStringLiteral("Login refused");

private:
    login::ILoginDialogs& Dialogs();
    // Posts RunAsk unless an ask is on its way or open.
    void Ask();
    // The posted ask: the created demo account, then the login dialog and, when asked for, the
    // registration form.
    void RunAsk();
    void AfterRefusalBox();
    void TakeDemoAccount(const sDemoAccount& account);

    ILoginHost& m_host;
    login::LoginSettings m_settings;
    bool m_passwordReady = false;
    bool m_asking = false;             // an ask or the refusal's box is on its way or open
    bool m_askAfterRefusal = false;    // the refusal's box asks when it closes
    bool m_demoAsked = false;          // request 26 went out, message 33 not taken yet
    std::optional<sDemoAccount> m_demo;  // taken, to be shown
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kh
