#pragma once
// The date-and-time text of series descriptions and signal texts: "MMM dd, yyyy" and the
// locale's short time without seconds, in the time zone the program shows local times in.

#include <QLocale>
#include <QString>

#include "platform/filetime.h"

namespace kh {

QString FormatDateTime(FILETIME utc, const LocalTimeZone& zone, const QLocale& locale = QLocale());

} // namespace kh
