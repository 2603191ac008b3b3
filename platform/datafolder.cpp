/*
 * Works out the per-user data path, creates its folder tree, and remembers for each kind of file
 * dialog the folder last used. CreateDataFolder builds on DataFolderPath, which builds on
 * AppDataFolder; the environment is read again at each call. The dialog folders live only in
 * memory, in one unlocked static array.
 */
#include "platform/datafolder.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace kh {

const QStringList& DataSubFolders()
{
    static const QStringList folders = {
        QStringLiteral("Pages"),     QStringLiteral("Pages/Backup"), QStringLiteral("Histories"),
        QStringLiteral("Defaults"),  QStringLiteral("Updates"),      QStringLiteral("Portfolios"),
        QStringLiteral("DHistories"), QStringLiteral("DayProfiles"), QStringLiteral("Toasts"),
    };
    return folders;
}

QString AppDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    // "/srv/data//" becomes "/srv/data"; a lone "/" is kept, so the result is never emptied.
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString DataFolderPath(const QString& profile)
{
    return AppDataFolder() + u'/' + (profile.isEmpty() ? QStringLiteral("KavelHalvora") : profile) + u'/';
}

QString CreateDataFolder(const QString& profile)
{
    QString path = DataFolderPath(profile);
    QDir dir;
    dir.mkpath(path);
    for (const QString& sub : DataSubFolders())
        dir.mkpath(path + sub);
    return path;
}

namespace {

std::array<QString, 2>& DialogFolders()
{
    // Indexed by the value of eDialogFiles, so the size must grow with any enumerator added there.
    static std::array<QString, 2> folders;
    return folders;
}

} // namespace

QString DialogFolder(eDialogFiles kind, const QString& first)
{
    const QString& last = DialogFolders()[size_t(kind)];
    // A folder removed since opens the first one rather than wherever the system falls back to.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : first;
}

void RememberDialogFolder(eDialogFiles kind, const QString& chosen)
{
    if (!chosen.isEmpty())
        DialogFolders()[size_t(kind)] = QFileInfo(chosen).absolutePath();
}

} // namespace kh
