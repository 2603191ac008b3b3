/*
 * Changes process-wide settings for one test and puts them back when the object goes out of scope:
 * the XDG folders and registry file, the TZ variable, and the C and Qt locales. Each constructor
 * saves the old state before it changes anything, and the destructor restores from that copy.
 * Because the settings belong to the whole process, nested objects of one kind must end in reverse
 * order of creation.
 */
#include "tests/support/temp_env.h"

#include "platform/registry.h"

#include <QDir>
#include <QFile>

#include <clocale>
#include <ctime>

namespace kh::test {

TempEnv::TempEnv()
{
    // The flags tell a variable that was unset from one set to an empty value, so the destructor
    // can unset the first and restore the second.
    m_hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(DataHome());
    QDir().mkpath(ConfigHome());
    qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome()));
    reg::Store::Instance().SetFile(RegistryFile());
}

TempEnv::~TempEnv()
{
    if (m_hadData)
        qputenv("XDG_DATA_HOME", m_oldData);
    else
        qunsetenv("XDG_DATA_HOME");
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
    // Leave no test pointing at a file about to vanish.
    reg::Store::Instance().SetFile(m_dir.path() + QStringLiteral("/gone.reg"));
}

QString TempEnv::RegistryFile() const { return m_dir.path() + QStringLiteral("/config/KavelHalvora/registry.reg"); }
QString TempEnv::DataHome() const { return m_dir.path() + QStringLiteral("/data"); }
QString TempEnv::ConfigHome() const { return m_dir.path() + QStringLiteral("/config"); }

ScopedTimeZone::ScopedTimeZone(const char* tz)
{
    m_had = qEnvironmentVariableIsSet("TZ");
    m_old = qgetenv("TZ");
    qputenv("TZ", tz);
    // Makes the C library take up the new TZ now; localtime_r, for one, need not read it again by
    // itself.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

ScopedLocale::ScopedLocale(const char* name)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the string it returned.
    m_old = old ? old : "C";
    if (!std::setlocale(LC_ALL, name))
        return;
    m_available = true;
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
}

ScopedLocale::~ScopedLocale()
{
    if (!m_available)
        return;
    std::setlocale(LC_ALL, m_old.c_str());
    // A default-constructed QLocale is a copy of the current default, so this member took the old
    // one before the constructor body ran.
    QLocale::setDefault(m_oldDefault);
}

FILETIME UtcTime(int y, int mo, int d, int h, int mi, int s)
{
    SYSTEMTIME st;
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(mo);
    st.wDay = uint16_t(d);
    st.wHour = uint16_t(h);
    st.wMinute = uint16_t(mi);
    st.wSecond = uint16_t(s);
    return *SystemTimeToFileTime(st);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace kh::test
