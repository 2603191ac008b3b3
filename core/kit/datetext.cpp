#include "core/kit/datetext.h"

#include <QRegularExpression>

namespace kh {

QString FormatDateTime(FILETIME utc, const LocalTimeZone& zone, const QLocale& locale)
{
    const QDateTime local = FileTimeToDateTime(zone.UtcToLocal(utc));
    // Seconds go, with the separator before them, whatever the locale's format has.
    static const QRegularExpression seconds(QStringLiteral("[^hHmaApP ]*s+"));
    const QString time = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    return locale.toString(local.date(), QStringLiteral("MMM dd, yyyy")) + u' ' + locale.toString(local.time(), time);
}

} // namespace kh
