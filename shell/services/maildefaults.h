#pragma once
// The default e-mail settings: the registry value "Mail" directly under the application's key
// (the whole 6,156-byte record with its password field zeroed) and the password in the desktop
// keyring. These two functions are all that reads or writes the value.

#include <QString>

#include "shell/services/records.h"

namespace kh {

// The keyring entry of the mail password for an application key.
QString MailSecretKey(const QString& appKey);

// Reads "Mail" under `appKey` into `s`, the password from the keyring (empty when the keyring
// has none). A missing key or value, or one of another type or size, leaves `s` as it is and
// returns false. A password the stored value may hold is not used: only the keyring's counts.
bool LoadDefaultMailSettings(const QString& appKey, sMailSettings& s);

// The "Mail" value alone with its password field empty, without asking the keyring: for a block
// that fetches the password when it sends. Returns false as LoadDefaultMailSettings does.
bool LoadDefaultMailRecord(const QString& appKey, sMailSettings& s);

enum class MailSaveResult {
    Saved,
    NoKey,            // the application key cannot be opened: nothing was written
    PasswordNotKept,  // the record was written; the keyring could not keep the password
};

// Writes `s` as "Mail" with the password zeroed and keeps the password in the keyring (an
// empty password removes the entry).
MailSaveResult SaveDefaultMailSettings(const QString& appKey, const sMailSettings& s);

} // namespace kh
