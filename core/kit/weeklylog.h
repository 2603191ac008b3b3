#pragma once
// The weekly text log "Logs/WeekNN.LOG" in the data folder: one UTC-stamped UTF-16LE line per
// entry. Nothing is written when the "Logs" folder does not exist; it is never created.

#include <QString>

#include "platform/filetime.h"

namespace kh {

// Appends `text` to this week's log in the data folder (with or without a trailing '/'), stamped
// now. Errors are swallowed.
void WriteWeeklyLog(const QString& dataFolder, const QString& text);

// The same for an explicit data folder (with or without a trailing '/') and UTC time.
// True when the line was written.
bool WriteWeeklyLogTo(const QString& dataFolder, const QString& text, FILETIME utcNow);

} // namespace kh
