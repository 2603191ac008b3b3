// What the settings command applies after OK, on the real application core: the feed's values
// and their key, the server of the list, the main frame's settings and the LCD's lines; an
// unchanged sheet writes nothing.

#include "core/login/login.h"
#include "platform/codepage.h"
#include "platform/keyring.h"
#include "platform/registry.h"
#include "shell/settings/settings.h"
#include "shell/system/systemsettings.h"
#include "tests/support/core_host.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kh;

namespace {

// The feed's settings live in a subkey of their own under the test application's key. The subkey
// does not exist until they are saved, so its absence proves that nothing was saved.
const QString kFeedKey = test::kTestAppKey + QStringLiteral("\\DataFeed");

// The record is zeroed first, so a field the tests leave alone is 0. The address goes into a fixed
// field, and the field's own size is the limit for the conversion.
sServerRecord Server(const char* address, uint32_t port)
{
    sServerRecord r{};
    cp::QStringToField(cp::Ansi, QString::fromLatin1(address), r.address, sizeof r.address);
    r.port = port;
    return r;
}

// Each test starts with three servers, the first one selected, four LCD symbols, and `before`, the
// sheet as it would open. A test copies `before`, changes the copy and applies the pair.
struct ApplySettings : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(core.core.Servers().Replace({Server("10.0.0.1", 4001), Server("10.0.0.2", 4002),
                                                 Server("10.0.0.3", 4003)}, 0));
        int index = 0;
        core.core.SelectServer(index);
        // Nothing is stored under the test key yet, so the feed comes out of this with its default
        // settings.
        core.Feed().LoadSettings(test::kTestAppKey);
        lcd.symbols = {QStringLiteral("GBPCHF"), QStringLiteral("USDCHF"), QStringLiteral("AUDUSD"), QStringLiteral("EURCAD")};
        // Collected last, once the list, the feed and the LCD lines are in place, because the
        // tests compare against this state. The 8 is the processor count, passed in so that the
        // result does not depend on the machine.
        before = CollectSystemSettings(core.core, store.Settings(), lcd, 8);
    }
    // DataFolder() ends in '/', so the file name can follow directly.
    QString LcdPath() const { return core.host.DataFolder() + QStringLiteral("LCD.DAT"); }

    // The order of the members matters: the environment is made first and destroyed last, as the
    // core's folder lies inside it and the settings keys belong to its registry file.
    test::TempEnv env;
    keyring::KeyringRecorder keyring;
    test::CoreOnFolder core{env.Root() + QStringLiteral("/data")};
    CSettingsStore store{test::kTestAppKey};
    sLcdSettings lcd;
    sSystemSettings before;
};

} // namespace

TEST_F(ApplySettings, CollectsWhatTheFeedTheListAndTheSettingsHold)
{
    EXPECT_EQ(before.servers, (QStringList{"10.0.0.1 : 4001", "10.0.0.2 : 4002", "10.0.0.3 : 4003"}));
    EXPECT_EQ(before.currentServer, 0);
    EXPECT_FALSE(before.manualServer);
    EXPECT_EQ(before.serverAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(before.serverPort, 4003);
    EXPECT_FALSE(before.useProxy);
    EXPECT_EQ(before.proxyPort, 3380);
    EXPECT_EQ(before.proxyType, 1u);
    EXPECT_EQ(before.processorCount, 8);
    // SetUp never calls Load on the store, so these are the values a new store starts with.
    EXPECT_EQ(before.maxBars, 2500);
    EXPECT_EQ(before.tradeFolder, QStringLiteral("C:/Program Files/SmartTrade"));
    EXPECT_EQ(before.lcd, lcd);
}

// The same object is passed as the old and the new state, so the comparison finds no difference.
// The registry key, both files and the keyring are then checked one by one.
TEST_F(ApplySettings, AnUnchangedSheetWritesNothing)
{
    const QByteArray servers = test::ReadFile(core.host.DataFolder() + QStringLiteral("SERVERS.DAT"));
    const sSettingsApplied done = ApplySystemSettings(before, before, core.core, store.Settings());
    EXPECT_FALSE(done.feedSaved);
    EXPECT_FALSE(done.lcdSaved);
    EXPECT_FALSE(reg::Key::Open(kFeedKey)) << "the feed's key was written";
    EXPECT_FALSE(QFile::exists(LcdPath()));
    EXPECT_EQ(test::ReadFile(core.host.DataFolder() + QStringLiteral("SERVERS.DAT")), servers);
    EXPECT_TRUE(keyring.Calls().empty());
    // Collecting again must give an equal sheet, which shows that the values in memory were left
    // alone too.
    EXPECT_EQ(CollectSystemSettings(core.core, store.Settings(), lcd, 8), before);
}

TEST_F(ApplySettings, ServerProxyAndLoginReachTheFeedAndItsKey)
{
    sSystemSettings after = before;
    after.manualServer = true;
    // The length is the point: the address has to come back uncut from the feed and, further down,
    // from the registry.
    after.serverAddress = QString(249, u'q');  // as long as the sheet lets it be
    after.serverPort = 4010;
    after.useProxy = true;
    after.proxyAddress = QStringLiteral("socks.example");
    after.proxyPort = 1081;
    after.proxyType = 2;
    after.login = QStringLiteral("alice");
    const sSettingsApplied done = ApplySystemSettings(before, after, core.core, store.Settings());
    EXPECT_TRUE(done.feedSaved);
    // CoreOnFolder builds the core without starting it, so there is no connection to renew.
    EXPECT_FALSE(done.reconnected) << "the reader was not running";

    CDataFeed& feed = core.Feed();
    EXPECT_TRUE(feed.IsManual());
    EXPECT_EQ(feed.ManualAddress(), after.serverAddress);
    EXPECT_EQ(feed.ManualPort(), 4010);
    EXPECT_TRUE(feed.UsesProxy());
    EXPECT_EQ(feed.ProxyAddress(), QStringLiteral("socks.example"));
    EXPECT_EQ(feed.ProxyPort(), 1081);
    EXPECT_EQ(feed.ProxyType(), 2u);
    EXPECT_EQ(feed.GetLogin(), QStringLiteral("alice"));

    // Saved at once, and read back whole by the next run.
    CFeedSettings next;
    // A second settings object reads the registry, so these checks cannot be met by values that
    // the running feed merely holds in memory.
    ASSERT_TRUE(next.Load(test::kTestAppKey));
    EXPECT_TRUE(next.Problems().isEmpty());
    EXPECT_TRUE(next.IsManual());
    EXPECT_EQ(next.ManualAddress(), after.serverAddress);
    EXPECT_EQ(next.ManualPort(), 4010);
    EXPECT_EQ(next.ProxyAddress(), QStringLiteral("socks.example"));
    EXPECT_EQ(next.ProxyType(), 2u);
    auto key = reg::Key::Open(kFeedKey);
    ASSERT_TRUE(key);
    login::LoginSettings login;
    // The login name is kept in the same key as the server and the proxy, but is read through the
    // login module's own loader.
    login::LoadLoginSettings(*key, login);
    EXPECT_EQ(login::LoginName(login.info), QStringLiteral("alice"));
}

TEST_F(ApplySettings, SavePasswordKeepsThePasswordInTheKeyringOnly)
{
    core.Feed().SetLogin(QStringLiteral("bob"), QStringLiteral("Secret-1"));
    // The login was set after SetUp took its snapshot. Collecting again puts it into both states,
    // which leaves the password option as the only difference.
    before = CollectSystemSettings(core.core, store.Settings(), lcd, 8);
    ASSERT_FALSE(before.savePassword);
    sSystemSettings after = before;
    after.savePassword = true;
    EXPECT_TRUE(ApplySystemSettings(before, after, core.core, store.Settings()).feedSaved);
    EXPECT_TRUE(core.Feed().SavePassword());
    auto key = reg::Key::Open(kFeedKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryDword(QStringLiteral("SavePswd")), 1u);
    ASSERT_EQ(keyring.Secrets().count(login::SecretKey(*key)), 1u);
    const QByteArray registry = test::ReadFile(env.RegistryFile());
    // Finding the option's name first shows that the file has been written and is the right one.
    // Without that, the missing password on the next line would prove nothing.
    ASSERT_TRUE(registry.contains("SavePswd"));
    EXPECT_FALSE(registry.contains("Secret-1"));

    // Turned off again: the keyring lets the secret go.
    before = after;
    // `before` was moved on to the applied state first: the command works on the difference
    // between the two, and the old snapshot had this option off already.
    after.savePassword = false;
    ApplySystemSettings(before, after, core.core, store.Settings());
    EXPECT_EQ(key->QueryDword(QStringLiteral("SavePswd")), 0u);
    EXPECT_EQ(keyring.Secrets().count(login::SecretKey(*key)), 0u);
}

TEST_F(ApplySettings, TheSelectedServerIsUsedWhileTheListFileStays)
{
    const QByteArray servers = test::ReadFile(core.host.DataFolder() + QStringLiteral("SERVERS.DAT"));
    sSystemSettings after = before;
    after.currentServer = 2;
    EXPECT_TRUE(ApplySystemSettings(before, after, core.core, store.Settings()).feedSaved);
    EXPECT_EQ(core.Feed().ServerAddress(), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(core.Feed().ServerPort(), 4003);
    EXPECT_EQ(core.Feed().ServerIndex(), 2);
    EXPECT_EQ(core.core.Servers().Current(), 2);
    EXPECT_EQ(test::ReadFile(core.host.DataFolder() + QStringLiteral("SERVERS.DAT")), servers)
        << "the file changes only with a list from the server";
}

TEST_F(ApplySettings, ChartTradeAndLcdValuesReachTheirStores)
{
    sSystemSettings after = before;
    after.showToasts = false;
    after.useProcessors = 6;
    after.maxBars = 7000;
    after.magnet = false;
    after.syncCrossHairs = false;
    after.msExport = true;
    after.msEachQuote = true;
    after.msFolder = QStringLiteral("/data/ms");
    after.enableTrade = false;
    after.tradeCompany = 1;
    after.tradeFolder = QStringLiteral("/home/trader/orders");
    after.lcd.lineMode = 4;
    after.lcd.symbols[3] = QStringLiteral("EURJPY");
    const sSettingsApplied done = ApplySystemSettings(before, after, core.core, store.Settings());
    // The server, proxy and login fields are equal in both states, so the feed's key is left alone
    // although much else has changed.
    EXPECT_FALSE(done.feedSaved);
    EXPECT_TRUE(done.lcdSaved);

    const sMainSettings& s = store.Settings();
    EXPECT_EQ(s.ShowToasts, 0u);
    EXPECT_EQ(s.UseProcessors, 6u);
    EXPECT_EQ(s.ChartMaxBars, 7000);
    EXPECT_EQ(core.core.ChartMaxBars, 7000) << "history requests of this run ask for the new count";
    EXPECT_EQ(s.Magnet, 0u);
    EXPECT_EQ(s.SyncCrossHairs, 0u);
    EXPECT_EQ(s.EnableExport, 1u);
    EXPECT_EQ(s.EachQuotes, 1u);
    EXPECT_EQ(s.MSFolder, QStringLiteral("/data/ms"));
    EXPECT_EQ(s.EnableTrade, 0u);
    EXPECT_EQ(s.TradeFolder, QStringLiteral("/home/trader/orders"));
    // Read back from LCD.DAT into a fresh object, so the comparison covers the file and not only
    // what was passed in.
    sLcdSettings back;
    EXPECT_EQ(LoadLcdSettings(core.host.DataFolder(), back), LcdLoad::Read);
    EXPECT_EQ(back, after.lcd);

    // The settings reach the registry when the program closes.
    store.Save();
    // A second store on the same key stands for the next run of the program and sees only what
    // Save wrote.
    CSettingsStore next(test::kTestAppKey);
    next.Load();
    EXPECT_EQ(next.Settings().ChartMaxBars, 7000);
    EXPECT_EQ(next.Settings().TradeFolder, QStringLiteral("/home/trader/orders"));
    EXPECT_EQ(next.Settings().MSFolder, QStringLiteral("/data/ms"));
    EXPECT_EQ(next.Settings().ShowToasts, 0u);
}
