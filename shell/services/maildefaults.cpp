/*
 * Keeps the default e-mail record in the registry and its password apart from it, in the keyring,
 * under a name made from the same application key. Loading fills a local record and copies it out
 * as the last step, which is why a failed load cannot leave the caller with half a record.
 */
#include "shell/services/maildefaults.h"

#include "platform/keyring.h"
#include "platform/registry.h"

#include <cstring>

namespace kh {

namespace {

const QString kMail = QStringLiteral("Mail");

// The password as UTF-16 code units, two bytes each with no terminator: "abc" gives 6 bytes.
// LoadDefaultMailSettings decodes this form, so the two must change together.
QByteArray PasswordBytes(const sMailSettings& s)
{
    const QString p = FieldText(s.password);
    return QByteArray(reinterpret_cast<const char*>(p.utf16()), p.size() * 2);
}

} // namespace

QString MailSecretKey(const QString& appKey)
{
    return appKey + u'\\' + kMail;
}

bool LoadDefaultMailRecord(const QString& appKey, sMailSettings& s)
{
    const auto key = reg::Key::Open(appKey);
    if (!key)
        return false;
    sMailSettings stored{};
    reg::Type type = reg::Type::None;
    uint32_t size = sizeof stored;
    if (key->Query(kMail, &type, &stored, &size) != reg::Status::Success || type != reg::Type::Binary
        || size != sizeof stored)
        return false;
    std::memset(stored.password, 0, sizeof stored.password);
    s = stored;
    return true;
}

bool LoadDefaultMailSettings(const QString& appKey, sMailSettings& s)
{
    sMailSettings stored{};
    if (!LoadDefaultMailRecord(appKey, stored))
        return false;
    QByteArray secret;
    // An odd byte count cannot be UTF-16 and counts as no password. The load still succeeds, with
    // the field left empty.
    if (keyring::Read(MailSecretKey(appKey), &secret) == keyring::Status::Ok && secret.size() % 2 == 0) {
        const QString password =
            cp::Utf16Units({reinterpret_cast<const char16_t*>(secret.constData()), size_t(secret.size() / 2)});
        SetFieldText(stored.password, password);
    }
    s = stored;
    return true;
}

MailSaveResult SaveDefaultMailSettings(const QString& appKey, const sMailSettings& s)
{
    const auto key = reg::Key::Open(appKey);
    if (!key)
        return MailSaveResult::NoKey;
    // A copy, because the password in s is still needed for the keyring after the stored field is
    // zeroed.
    sMailSettings stored = s;
    std::memset(stored.password, 0, sizeof stored.password);
    key->SetBinary(kMail, &stored, sizeof stored);
    const QByteArray password = PasswordBytes(s);
    const keyring::Status st = password.isEmpty() ? keyring::Remove(MailSecretKey(appKey))
                                                  : keyring::Write(MailSecretKey(appKey), password);
    return st == keyring::Status::Ok ? MailSaveResult::Saved : MailSaveResult::PasswordNotKept;
}

} // namespace kh
