/*
 * Checks a log that appends timestamped lines to one file per week of the year. Fixed UTC times go
 * through WriteWeeklyLogTo, so exact bytes and file names can be compared, while WriteWeeklyLog
 * takes the current time and is checked by shape only. Each test works under its own TempEnv root
 * and makes the Logs folder itself, because the writer refuses to work without it.
 */
#include "core/kit/weeklylog.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

using namespace kh;

namespace {

FILETIME Utc(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s)
{
    SYSTEMTIME t;
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    return *SystemTimeToFileTime(t);
}

// Splits each UTF-16 unit by hand, so the expected bytes don't depend on the host's byte order.
QByteArray Utf16Le(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace

TEST(WeeklyLog, AppendsUtf16LinesToTheFileOfTheWeek)
{
    test::TempEnv env;
    const QString data = env.Root() + QStringLiteral("/profile/");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("Logs")));

    const QString text = QStringLiteral("CMainFrame::SetSymbolInfo Exception");
    ASSERT_TRUE(WriteWeeklyLogTo(data, text, Utc(2024, 1, 5, 7, 8, 9)));
    // chopped(1) drops the trailing slash: the folder must work with or without it. This is the
    // last second of a Saturday, still in the first line's week, so both lines share one file.
    ASSERT_TRUE(WriteWeeklyLogTo(data.chopped(1), QStringLiteral("\u0416"), Utc(2024, 1, 6, 23, 59, 59)));

    // Day-month-year, UTC, tab, text, CR LF; two bytes a character, low byte first, no BOM.
    const QByteArray expected =
        Utf16Le(QStringLiteral("05-01-2024 07:08:09\tCMainFrame::SetSymbolInfo Exception\r\n")) +
        Utf16Le(QStringLiteral("06-01-2024 23:59:59\t")) + QByteArray("\x16\x04\r\0\n\0", 6);
    // U+0416 is stored as 16 04. The explicit length 6 keeps the zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(test::ReadFile(data + QStringLiteral("Logs/Week01.LOG")), expected);
}

TEST(WeeklyLog, FileNameFollowsTheWeekAroundNewYear)
{
    test::TempEnv env;
    const QString data = env.Root() + QStringLiteral("/profile/");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("Logs")));
    struct Case {
        FILETIME when;
        const char* file;
    };
    // Weeks start on Sunday and week 1 holds January 1, however short. In 2000 that was a
    // Saturday, so week 1 had one day and December 31, day 366, falls in week 54.
    const Case cases[] = {
        {Utc(2022, 12, 31, 23, 59, 59), "Week53.LOG"},  // Saturday
        {Utc(2023, 1, 1, 0, 0, 0), "Week01.LOG"},
        {Utc(2023, 1, 8, 0, 0, 0), "Week02.LOG"},
        {Utc(2000, 12, 31, 12, 0, 0), "Week54.LOG"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWeeklyLogTo(data, QStringLiteral("x"), c.when));
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("Logs/") + QString::fromLatin1(c.file))) << c.file;
    }
    // One file per case and no others.
    EXPECT_EQ(QDir(data + QStringLiteral("Logs")).entryList(QDir::Files).size(), 4);
}

TEST(WeeklyLog, WritesNothingWithoutTheLogsFolder)
{
    test::TempEnv env;
    const QString data = env.Root() + QStringLiteral("/profile/");
    ASSERT_TRUE(QDir().mkpath(data));
    EXPECT_FALSE(WriteWeeklyLogTo(data, QStringLiteral("x"), Utc(2024, 1, 5, 0, 0, 0)));
    EXPECT_FALSE(QDir(data + QStringLiteral("Logs")).exists());
}

TEST(WeeklyLog, GoesToTheDataFolderStampedNow)
{
    test::TempEnv env;
    struct {
        QString folder;
    } frame{env.Root() + QStringLiteral("/profile/")};
    ASSERT_TRUE(QDir().mkpath(frame.folder + QStringLiteral("Logs")));

    WriteWeeklyLog(frame.folder, QStringLiteral("kept"));

    const QStringList files = QDir(frame.folder + QStringLiteral("Logs")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The current date picks the number, so only the name's pattern can be checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Week\\d\\d\\.LOG$")).match(files[0]).hasMatch()) << qPrintable(files[0]);
    const QByteArray bytes = test::ReadFile(frame.folder + QStringLiteral("Logs/") + files[0]);
    // 19 stamp characters, a tab, 4 of text and CR LF make 26, so 52 bytes; the -1 drops the
    // literal's terminating zero.
    EXPECT_EQ(bytes.size(), 2 * qsizetype(sizeof("dd-mm-yyyy hh:mm:ss\tkept\r\n") - 1));
    EXPECT_TRUE(bytes.endsWith(Utf16Le(QStringLiteral("\tkept\r\n"))));
}
