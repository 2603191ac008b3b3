#pragma once
// A private temporary world for one test: data and config folders under a temporary directory,
// the registry pointed at a file there, and a fixed time zone or locale where asked.

#include <string>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include "platform/filetime.h"

namespace kh::test {

class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    QString Root() const { return m_dir.path(); }
    QString RegistryFile() const;
    QString DataHome() const;   // XDG_DATA_HOME
    QString ConfigHome() const; // XDG_CONFIG_HOME

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData, m_oldConfig;
    bool m_hadData, m_hadConfig;
};

// Sets TZ for the scope of a test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();

private:
    QByteArray m_old;
    bool m_had;
};

// Puts the process in a locale for the scope of a test, as a user's session does: the C
// library's (every category) and Qt's default. Available() is false, and nothing changed, when
// the system lacks that locale.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    bool Available() const { return m_available; }

private:
    bool m_available = false;
    std::string m_old;
    QLocale m_oldDefault;
};

QByteArray ReadFile(const QString& path);

// A UTC FILETIME from calendar fields (valid fields only).
FILETIME UtcTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

} // namespace kh::test
