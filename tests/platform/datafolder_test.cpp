/*
 * Checks that creating the data folder returns a slash-terminated path under the data home, named
 * after the profile or the default, with each listed sub-folder in place.
 */
#include "platform/datafolder.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace kh;

TEST(DataFolder, ProfileReplacesTheDefaultNameAndAllSubFoldersExist)
{
    test::TempEnv env;
    struct Case {
        QString profile;
        QString folder;
    };
    const Case cases[] = {{QString(), QStringLiteral("KavelHalvora")}, {QStringLiteral("Test"), QStringLiteral("Test")}};
    for (const Case& c : cases) {
        QString path = CreateDataFolder(c.profile);
        EXPECT_EQ(path, env.DataHome() + u'/' + c.folder + u'/');
        for (const QString& sub : DataSubFolders())
            EXPECT_TRUE(QDir(path + sub).exists()) << qPrintable(path + sub);
    }
    EXPECT_EQ(DataSubFolders().size(), 9);
    // The first case has already created the default folder, so this shows that no Logs folder
    // comes with it.
    EXPECT_FALSE(QDir(env.DataHome() + QStringLiteral("/KavelHalvora/Logs")).exists());
    // A second start finds them all in place.
    EXPECT_EQ(CreateDataFolder(QString()), env.DataHome() + QStringLiteral("/KavelHalvora/"));
}
