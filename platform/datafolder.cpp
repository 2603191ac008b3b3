#include "platform/datafolder.h"

#include <QDir>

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

} // namespace kh
