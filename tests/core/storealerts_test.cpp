// What the user hears of failed saves: one message per store naming the file and the system's
// reason, posted and never over another box, said again only after a save of the store has
// worked; a data folder that cannot be written said once at start, its stores quiet after it.

#include "core/kit/storealerts.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <thread>

using namespace kh;
using namespace kh::test;

namespace {

class StoreAlerts : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = env.Root() + QStringLiteral("/data/");
        for (const char* sub : {"Histories", "Pages/Backup"})
            ASSERT_TRUE(QDir().mkpath(data + QLatin1String(sub)));
        m_previousFault = SetWriteFault([this](const QString& path) {
            for (const auto& [prefix, err] : faults)
                if (path.startsWith(prefix))
                    return err;
            return 0;
        });
    }
    void TearDown() override { SetWriteFault(std::move(m_previousFault)); }

    bool Save(const QString& name) { return WriteFileAtomically(data + name, "bytes"); }
    QStringList Texts()
    {
        QCoreApplication::processEvents();
        QStringList out;
        for (const MessageBoxCall& c : boxes.Calls())
            out << c.text;
        return out;
    }

    TempEnv env;
    QString data;
    std::vector<std::pair<QString, int>> faults;  // path prefix, error
    MessageBoxRecorder boxes;

private:
    WriteFault m_previousFault;
};

} // namespace

TEST_F(StoreAlerts, AStoreThatCannotSaveIsToldOnceUntilASaveOfItWorks)
{
    CStoreAlerts alerts(nullptr, nullptr, data);
    faults = {{data + QStringLiteral("Histories/"), ENOSPC}};
    // The saver thread writes every history again and again.
    std::thread saver([&] {
        for (int round = 0; round < 20; ++round)
            for (const char* name : {"EURUSD_1_0.KHHM", "GBPUSD_5_0.KHHM", "USDJPY_60_0.KHHM"})
                EXPECT_FALSE(Save(QStringLiteral("Histories/") + QLatin1String(name)));
    });
    saver.join();
    EXPECT_TRUE(boxes.Calls().empty()) << "posted, never shown on the saving thread";
    const QStringList first = Texts();
    ASSERT_EQ(first.size(), 1) << first.join(u'\n').toStdString();
    EXPECT_TRUE(first[0].startsWith(QStringLiteral("Cannot save \"%1Histories/EURUSD_1_0.KHHM\": %2.")
                                        .arg(data, SystemErrorText(ENOSPC))))
        << first[0].toStdString();
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Kavel Halvora"));
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_FALSE(first[0].contains(QLatin1String("Code")));

    // Another store is told on its own.
    faults.push_back({data + QStringLiteral("KALERTS.DAT"), EROFS});
    EXPECT_FALSE(Save(QStringLiteral("KALERTS.DAT")));
    EXPECT_FALSE(Save(QStringLiteral("KALERTS.DAT")));
    ASSERT_EQ(Texts().size(), 2);
    EXPECT_TRUE(Texts()[1].contains(data + QStringLiteral("KALERTS.DAT\": ") + SystemErrorText(EROFS)));

    // A save of the store works: its next failure is told again, the other store's is not.
    faults.erase(faults.begin());
    EXPECT_TRUE(Save(QStringLiteral("Histories/GBPUSD_5_0.KHHM")));
    faults.push_back({data + QStringLiteral("Histories/"), ENOSPC});
    EXPECT_FALSE(Save(QStringLiteral("Histories/USDJPY_60_0.KHHM")));
    EXPECT_FALSE(Save(QStringLiteral("KALERTS.DAT")));
    const QStringList all = Texts();
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[2].contains(QStringLiteral("USDJPY_60_0.KHHM")));
}

TEST_F(StoreAlerts, WhatTheCallerTellsItselfAddsNoMessageOfItsOwn)
{
    CStoreAlerts alerts(nullptr, nullptr, data);
    faults = {{data + QStringLiteral("Pages/"), ENOSPC}};
    {
        CCallerTellsSaveFailure tells;
        EXPECT_FALSE(Save(QStringLiteral("Pages/Pages.idx")));
        EXPECT_FALSE(Save(QStringLiteral("Pages/Pages.idx")));
    }
    EXPECT_TRUE(Texts().isEmpty()) << "the user heard it from the command";
    // The store's own saves are told as ever.
    EXPECT_FALSE(Save(QStringLiteral("Pages/1.kpg")));
    EXPECT_FALSE(Save(QStringLiteral("Pages/1.kpg")));
    EXPECT_EQ(Texts().size(), 1);
}

TEST_F(StoreAlerts, ABoxIsNeverOpenedOverAnotherAndWhatFailsMeanwhileComesNext)
{
    CStoreAlerts alerts(nullptr, nullptr, data);
    faults = {{data, ENOSPC}};
    int open = 0, deepest = 0;
    QStringList shown;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](void*, const MessageBoxCall& call) {
        ++open;
        deepest = std::max(deepest, open);
        shown << call.text;
        if (shown.size() == 1) {
            // While the first box is up, two more stores fail and the loop runs.
            Save(QStringLiteral("SERVERS.DAT"));
            Save(QStringLiteral("Pages/Pages.idx"));
            QCoreApplication::processEvents();
        }
        --open;
        return IDOK;
    });
    Save(QStringLiteral("KALERTS.DAT"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SetMessageBoxPresenter(previous);
    EXPECT_EQ(deepest, 1);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("SERVERS.DAT")));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Pages.idx"))) << "both in the one box that follows";
}

TEST_F(StoreAlerts, AFolderThatCannotBeWrittenIsToldOnceAtStartAndItsStoresSayNoMore)
{
    CStoreAlerts alerts(nullptr, nullptr, data);
    faults = {{data, EROFS}};
    const QString other = env.Root() + QStringLiteral("/elsewhere/");
    ASSERT_TRUE(QDir().mkpath(other));
    alerts.CheckFolders({data, other});
    for (const char* name : {"SERVERS.DAT", "Pages/Pages.idx", "Histories/EURUSD_1_0.KHHM"})
        EXPECT_FALSE(Save(QLatin1String(name)));
    QStringList texts = Texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith(CStoreAlerts::FolderText(data, SystemErrorText(EROFS)))) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains(other));

    // Once a save in it works, its stores are told again.
    faults.clear();
    EXPECT_TRUE(Save(QStringLiteral("LCD.DAT")));
    faults = {{data, ENOSPC}};
    EXPECT_FALSE(Save(QStringLiteral("Pages/Pages.idx")));
    texts = Texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Pages.idx\": ") + SystemErrorText(ENOSPC)));
}
