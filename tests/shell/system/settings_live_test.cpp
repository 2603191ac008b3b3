// The settings command of a running program against local quote servers: Cancel changes
// nothing, and another server chosen on OK takes the connection at once.

#include "platform/keyring.h"
#include "resources/commands.h"
#include "shell/frame/frameui.h"
#include "shell/settings/lcdsettings.h"
#include "tests/shell/login_support.h"
#include "tests/shell/mainframe_live.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTabWidget>

using namespace kh;
using namespace kh::test;

namespace {

// Runs a whole frame against two quote servers and changes its settings as a user would, through
// the command router. The frame must have logged in on the first server before the command is
// sent, because the checks count requests from there. The command opens the sheet and returns when
// it closes, so each script is queued before Dispatch. Afterwards the effect is looked for where
// it should land: in the feed, the running settings, the LCD file, the registry and the request
// logs of both servers.
constexpr int kSheet = 32837;

// Pages are found by object name, which is the dialog number as text, so 385 looks for a child
// named "385". The page has to be in front before its controls are used.
void ShowPage(QDialog* sheet, int dialog)
{
    auto* pages = sheet->findChild<QTabWidget*>();
    pages->setCurrentWidget(pages->findChild<QWidget*>(QString::number(dialog)));
}

} // namespace

TEST(SettingsCommandLive, CancelChangesNothingAndANewServerTakesTheConnectionOnOk)
{
    // Comes first so that it is destroyed last, after the frame and the servers that run inside
    // this environment.
    TempEnv env;
    keyring::KeyringRecorder keyring;
    LoggingQuoteServer first(QStringList{});
    LoggingQuoteServer second(QStringList{});
    ASSERT_NE(first.Port(), 0) << "kh-quoteserver did not start";
    ASSERT_NE(second.Port(), 0) << "kh-quoteserver did not start";
    LiveFrame run(QStringLiteral("Sheet"), first.Port());
    ASSERT_TRUE(run.Start());
    // Without this wait the first server's log might still be empty, and the later count of
    // exactly one request would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return run->logins() >= 1; }, 30000)) << "no login on the first server";
    CCommandRouter& router = run->Ui().Router();
    const int32_t bars = run->Settings().ChartMaxBars;

    // Cancel after edits on every page.
    {
        ModalDriver driver;
        driver.Then(kSheet, [&](QDialog* sheet) {
            ShowPage(sheet, 260);
            Type(sheet, 1120, QString::number(second.Port()));
            ShowPage(sheet, 385);
            // Both edits would show if Cancel let them through: the port would move the
            // connection, and the bar limit would differ from the value remembered above.
            Type(sheet, 1635, QStringLiteral("50"));
            Click(sheet, 2);
        });
        router.Dispatch(res::cmd::Settings);
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(run->Core()->DataFeed()->ManualPort(), first.Port());
    EXPECT_EQ(run->Settings().ChartMaxBars, bars);
    EXPECT_TRUE(second.Requests().empty());
    // A feed that had dropped and reopened its connection would have left a second request here.
    EXPECT_EQ(first.Requests().size(), 1u) << "the connection stayed";

    // OK with the second server's port and another symbol on the display's first line: the
    // feed leaves the first server and logs in on the second; the lines reach "LCD.DAT".
    {
        ModalDriver driver;
        driver.Then(kSheet, [&](QDialog* sheet) {
            EXPECT_EQ(sheet->windowTitle(), QStringLiteral("System Settings"));
            ShowPage(sheet, 260);
            // The frame was started on a manual port, so the manual choice is already set and the
            // port edit can be typed into at once.
            EXPECT_TRUE(Control<QRadioButton>(sheet, 1115)->isChecked());
            EXPECT_EQ(Control<QLineEdit>(sheet, 1120)->text(), QString::number(first.Port()));
            Type(sheet, 1120, QString::number(second.Port()));
            ShowPage(sheet, 385);
            // Lies above the upper limit on purpose; the running settings must end up with 15000.
            Type(sheet, 1635, QStringLiteral("20000"));
            ShowPage(sheet, 306);
            // Opens the symbol chooser on top of the sheet. The second script answers it with
            // EURJPY, and only then does this script go on to press OK.
            Click(sheet, 1380);
            Click(sheet, 1);
        });
        driver.Then(254, [](QDialog* choose) {
            EXPECT_EQ(Control<QLineEdit>(choose, 1022)->text(), QStringLiteral("GBPCHF"));
            EXPECT_TRUE(Control<QLineEdit>(choose, 1630)->isReadOnly());
            Type(choose, 1022, QStringLiteral("EURJPY"));
            Click(choose, 1);
        });
        router.Dispatch(res::cmd::Settings);
        EXPECT_TRUE(driver.Done());
    }
    sLcdSettings lcd;
    EXPECT_EQ(LoadLcdSettings(run->DataFolder(), lcd), LcdLoad::Read);
    // Only the first line was changed, from GBPCHF to EURJPY; the other three keep their symbols
    // and places.
    EXPECT_EQ(lcd.symbols, (QStringList{"EURJPY", "USDCHF", "AUDUSD", "EURCAD"}));
    EXPECT_EQ(run->Settings().ChartMaxBars, 15000);
    EXPECT_EQ(run->Core()->DataFeed()->ManualPort(), second.Port());
    // The feed has the new port as soon as the command returns, but the login follows in its own
    // time and has to be waited for.
    EXPECT_TRUE(WaitFor([&] { return CountOf(second.LastClientRequests(), 55) >= 1; }, 30000))
        << "no login on the second server";
    // Checks the stored port as well as the one in memory, so the choice would survive a restart.
    auto key = reg::Key::Open(QStringLiteral("Software\\Kavel Group\\Corvane4\\DataFeed"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryDword(QStringLiteral("PS_Port")), uint32_t(second.Port())) << "the feed saves its own values";
    run.Close();
}
