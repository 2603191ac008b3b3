// The guarded read of a store's file and the atomic write of one, against what may stand at
// its path: links, pipes, folders, files that grow while they are read.

#include "platform/atomicfile.h"
#include "platform/storefile.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace kh;
using namespace kh::test;

TEST(StoreFile, OnlyARegularFileWithinItsSizeIsRead)
{
    TempEnv env;
    const QString path = env.Root() + QStringLiteral("/store");
    QByteArray bytes("x");
    EXPECT_EQ(ReadStoreFile(path, 10, bytes), StoreFileOpen::Missing);
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_TRUE(WriteFileAtomically(path, "0123456789"));
    EXPECT_EQ(ReadStoreFile(path, 10, bytes), StoreFileOpen::Opened);
    EXPECT_EQ(bytes, QByteArray("0123456789"));
    QString why;
    EXPECT_EQ(ReadStoreFile(path, 9, bytes, &why), StoreFileOpen::Refused);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(why.isEmpty());
    // Sizes about the read's slices: read whole at their limit, refused one byte below it.
    for (const qsizetype size : {0, 1, 65535, 65536, 65537, 200001}) {
        SCOPED_TRACE(size);
        QByteArray content(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            content[i] = char(i * 7 + i / 251);
        ASSERT_TRUE(WriteFileAtomically(path, content));
        EXPECT_EQ(ReadStoreFile(path, size, bytes), StoreFileOpen::Opened);
        EXPECT_TRUE(bytes == content);
        if (size > 0)
            EXPECT_EQ(ReadStoreFile(path, size - 1, bytes), StoreFileOpen::Refused);
    }
    int n = 0;
    for (const HostileKind& k : HostileKinds()) {
        SCOPED_TRACE(k.what);
        const QString other = env.Root() + QStringLiteral("/hostile%1").arg(++n);
        k.make(other);
        FinishesSoon(k.what, [&] { EXPECT_EQ(ReadStoreFile(other, 1 << 20, bytes), StoreFileOpen::Refused); });
    }
}

TEST(StoreFile, ASaveReplacesALinkToWhatIsNoFileAndFollowsALinkToAFile)
{
    TempEnv env;
    const QString root = env.Root() + QStringLiteral("/");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("pipe")).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("folder")));
    ASSERT_TRUE(WriteFileAtomically(root + QStringLiteral("file"), "old"));
    struct Case {
        const char* target;
        bool followed;
    };
    const Case cases[] = {{"pipe", false}, {"folder", false}, {"nothing", false}, {"file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const QString link = root + QStringLiteral("link-") + QLatin1String(c.target);
        ASSERT_TRUE(QFile::link(root + QLatin1String(c.target), link));
        ASSERT_TRUE(WriteFileAtomically(link, "new"));
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.followed);
        EXPECT_EQ(ReadFile(link), QByteArray("new"));
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root + QStringLiteral("pipe")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe the link led to is untouched";
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("folder")).isDir());
    EXPECT_EQ(ReadFile(root + QStringLiteral("file")), QByteArray("new"));

    // Set aside: a link moves as a link, with a name of its own beside an earlier one.
    EXPECT_EQ(SetFileAside(root + QStringLiteral("link-file")), root + QStringLiteral("link-file.bad"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("file"), root + QStringLiteral("link-file")));
    EXPECT_EQ(SetFileAside(root + QStringLiteral("link-file")), root + QStringLiteral("link-file.bad1"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("link-file.bad1")).isSymLink());
    EXPECT_TRUE(SetFileAside(root + QStringLiteral("none")).isEmpty());
}

// What a writer killed between writing its temporary file and renaming it leaves: only those go,
// in the folder and (when asked) below it; links, folders and other names stay.
TEST(StoreFile, TheTemporaryFilesOfCutSavesAreRemoved)
{
    TempEnv env;
    const QString root = env.Root() + QStringLiteral("/data/");
    const struct {
        const char* path;
        bool removed;        // by a walk of the folder and its sub-folders
        bool removedFlat;    // by a walk of the folder alone
    } cases[] = {
        {".EURUSD_1_0.KHHM.1a2b3c.tmp", true, true},
        {".F1.DAT.1z141z3.tmp", true, true},
        {"Histories/.GBPUSD_5_0.KHHM.x.tmp", true, false},
        {"EURUSD_1_0.KHHM", false, false},
        {"notes.tmp", false, false},
        {".hidden.tmp", false, false},
        {".x.ABC.tmp", false, false},
        {".x.12345678.tmp", false, false},
        {".x.abc.tmp.bak", false, false},
        {".x..tmp", false, false},
        {"..abc.tmp", false, false},
    };
    for (bool recursive : {false, true}) {
        SCOPED_TRACE(recursive ? "with sub-folders" : "the folder alone");
        QDir(root).removeRecursively();
        for (const auto& c : cases) {
            QDir().mkpath(QFileInfo(root + QLatin1String(c.path)).absolutePath());
            ASSERT_TRUE(WriteFileAtomically(root + QLatin1String(c.path), "bytes"));
        }
        // A folder and a link of a temporary file's name, the link to a file outside.
        QDir().mkpath(root + QStringLiteral(".dir.abc.tmp"));
        const QString outside = env.Root() + QStringLiteral("/outside.tmp");
        ASSERT_TRUE(WriteFileAtomically(outside, "mine"));
        ASSERT_TRUE(QFile::link(outside, root + QStringLiteral(".link.abc.tmp")));
        int expected = 0;
        for (const auto& c : cases)
            expected += recursive ? c.removed : c.removedFlat;
        EXPECT_EQ(RemoveLeftTempFiles(root, recursive), expected);
        for (const auto& c : cases)
            EXPECT_EQ(QFileInfo::exists(root + QLatin1String(c.path)), !(recursive ? c.removed : c.removedFlat)) << c.path;
        EXPECT_TRUE(QFileInfo(root + QStringLiteral(".dir.abc.tmp")).isDir());
        EXPECT_TRUE(QFileInfo(root + QStringLiteral(".link.abc.tmp")).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(outside));
    }
}

// QSaveFile's "NAME.XXXXXX", left by earlier runs killed mid-save: it goes only beside a file of
// a kind the program's stores write; whatever could be a user's file stays.
TEST(StoreFile, WhatQSaveFileLeftGoesOnlyBesideAStoreFile)
{
    TempEnv env;
    const QString root = env.Root() + QStringLiteral("/data/");
    const struct {
        const char* leftover;
        const char* beside;  // made before the walk; empty: none
        bool removed;
    } cases[] = {
        {"Pages/Backup/20240105_101112013.kpg.mqtUrl", "Pages/Backup/20240105_101112013.kpg", true},
        {"Pages/Pages.idx.AbCdEf", "Pages/Pages.idx", true},
        {"Histories/EURUSD_1_0.KHHM.zzzzzz", "Histories/EURUSD_1_0.KHHM", true},
        {"KALERTS.DAT.QWERTY", "KALERTS.DAT", true},
        {"registry.reg.aBcDeF", "registry.reg", true},
        {"Pages/X.kpg.abCDef", "", false},            // no file of that name beside it
        {"notes.txt.Backup", "notes.txt", false},      // not a kind of ours
        {"Pages/Y.kpg.abc12Z", "Pages/Y.kpg", false},  // not six letters
        {"Pages/Z.kpg.abcdefg", "Pages/Z.kpg", false},
        {"Pages/W.kpg.abcde", "Pages/W.kpg", false},
        {"kpg.abcdef", "kpg", false},
    };
    for (const auto& c : cases) {
        for (const char* name : {c.leftover, c.beside}) {
            if (*name == 0)
                continue;
            QDir().mkpath(QFileInfo(root + QLatin1String(name)).absolutePath());
            ASSERT_TRUE(WriteFileAtomically(root + QLatin1String(name), "bytes"));
        }
    }
    // A link of a store file's name does not make what stands beside it ours.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("notes.txt"), root + QStringLiteral("L.DAT")));
    ASSERT_TRUE(WriteFileAtomically(root + QStringLiteral("L.DAT.abcdef"), "bytes"));
    int expected = 0;
    for (const auto& c : cases)
        expected += c.removed;
    EXPECT_EQ(RemoveLeftTempFiles(root, true), expected);
    for (const auto& c : cases) {
        EXPECT_EQ(QFileInfo::exists(root + QLatin1String(c.leftover)), !c.removed) << c.leftover;
        if (*c.beside)
            EXPECT_TRUE(QFileInfo::exists(root + QLatin1String(c.beside))) << c.beside;
    }
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("L.DAT.abcdef")));

    // The settings file, in a folder copies of other profiles write too: only its own
    // leftovers, and only those older than the bound.
    const QString settings = root + QStringLiteral("registry.reg");
    const QString fresh = root + QStringLiteral(".registry.reg.1a2b.tmp");
    const QString old = root + QStringLiteral(".registry.reg.3c4d.tmp");
    const QString oldQt = root + QStringLiteral("registry.reg.xYzAbC");
    const QString other = root + QStringLiteral(".notes.1a2b.tmp");
    for (const QString& path : {fresh, old, oldQt, other})
        ASSERT_TRUE(WriteFileAtomically(path, "bytes"));
    for (const QString& path : {old, oldQt, other}) {
        QFile aged(path);
        ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(RemoveLeftTempFilesOf(settings, 60), 2);
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(oldQt));
    EXPECT_TRUE(QFileInfo::exists(other));
}
