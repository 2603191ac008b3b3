/*
 * Turns one entry into a stamped line of UTF-16LE bytes and appends it to the log file of the
 * stamp's week. The line is built before the lock is taken, so threads wait for each other only
 * during file work.
 */
#include "core/kit/weeklylog.h"

#include <cstdio>
#include <mutex>

#include <QFile>

#include "core/kit/helpers.h"
#include "platform/threadsafety.h"

namespace kh {

void WriteWeeklyLog(const QString& dataFolder, const QString& text)
{
    WriteWeeklyLogTo(dataFolder, text, FileTimeNow());
}

bool WriteWeeklyLogTo(const QString& dataFolder, const QString& text, FILETIME utcNow)
{
    const SYSTEMTIME t = FileTimeToSystemTime(utcNow);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d %02d:%02d:%02d\t", t.wDay, t.wMonth, t.wYear,
                  t.wHour, t.wMinute, t.wSecond);
    char name[32];
    std::snprintf(name, sizeof name, "Logs/Week%02d.LOG", GetWeekOfYear(t));

    const QString line = QString::fromLatin1(stamp) + text + QStringLiteral("\r\n");
    QByteArray bytes(line.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        // Low byte first, whatever the host's order: U+20AC is stored as AC 20.
        bytes[2 * i] = char(c & 0xFF);
        bytes[2 * i + 1] = char(c >> 8);
    }

    QString folder = dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';

    // One writer at a time, so lines of two threads never interleave (it guards the file, no
    // variable).
    static kh::Mutex lock;
    std::lock_guard g(lock);
    QFile file(folder + QString::fromLatin1(name));
    // Append creates a missing file but not a missing folder, so without "Logs" the open fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    // QFile buffers writes, so a full disk may show only once close has flushed.
    return ok && file.error() == QFileDevice::NoError;
}

} // namespace kh
