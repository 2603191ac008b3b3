// The "System Settings" sheet driven offscreen: what each page shows and enables, what OK reads
// back (the numeric edits as a table), Cancel, the LCD lines and the order folder.

#include "platform/msgbox.h"
#include "shell/services/setupitdlg.h"
#include "shell/system/settingsdlg.h"
#include "tests/shell/login_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include <optional>
#include <string>
#include <vector>

using namespace kh;
using test::Click;
using test::Control;
using test::ModalDriver;
using test::Type;

namespace {

// The sheet is given a settings block by reference, keeps all edits in its own controls and writes
// the block only when OK accepts them. Each test therefore starts from this sample, drives the
// sheet through the Sheet helper, and compares the block with a fresh sample or with one changed
// field by field. Sheet brings the right page to the front before touching a control and stands in
// for the symbol chooser and the help viewer. The order-folder dialog is used for real in the last
// two tests, under a ModalDriver.
sSystemSettings Sample()
{
    sSystemSettings v;
    v.login = QStringLiteral("trader");
    v.manualServer = false;
    v.serverAddress = QStringLiteral("quotes.example");
    v.serverPort = 4003;
    v.servers = {QStringLiteral("10.0.0.1 : 4001"), QStringLiteral("10.0.0.2 : 4002"), QStringLiteral("10.0.0.3 : 4003")};
    v.currentServer = 1;
    v.savePassword = true;
    v.useProxy = false;
    v.proxyAddress = QStringLiteral("proxy.example");
    v.proxyPort = 1080;
    v.proxyType = 1;
    v.showToasts = true;
    v.processorCount = 8;
    v.useProcessors = 2;
    v.maxBars = 2500;
    v.magnet = true;
    v.syncCrossHairs = false;
    v.msExport = false;
    v.msEachQuote = false;
    v.msFolder = QStringLiteral("/srv/ms");
    v.lcd.lineMode = 3;
    v.lcd.symbols = {QStringLiteral("GBPCHF"), QStringLiteral("USDCHF"), QStringLiteral("AUDUSD"), QStringLiteral("EURCAD")};
    v.enableTrade = true;
    v.tradeCompany = 1;
    v.tradeFolder = QStringLiteral("/srv/orders");
    return v;
}

// The sheet shown, on the page of `dialog` (clicks reach only what is shown).
struct Sheet {
    // The two callbacks capture this, so the object has to stay where it was built. The sheet is
    // shown in the body, when the members declared after dlg exist too.
    explicit Sheet(sSystemSettings& v) : dlg(v, [this](QString& s, QWidget*) { return Choose(s); }, [this](uint32_t c) { help.push_back(c); })
    {
        dlg.show();
    }
    // Finds the page by its dialog number as object name and brings it to the front. Callers rely
    // on that side effect, since even a plain look at a control changes the current page.
    QWidget* Page(uint32_t dialog)
    {
        QWidget* page = dlg.Pages()->findChild<QWidget*>(QString::number(dialog));
        dlg.Pages()->setCurrentWidget(page);
        return page;
    }
    // Searches inside the one page and not the whole sheet because ids repeat: 1019 is the server
    // list on Connection and the symbol list on LCD.
    template <class W = QWidget>
    W* On(uint32_t dialog, int id)
    {
        return Page(dialog)->findChild<W*>(QString::number(id));
    }
    // Near the left edge: a check box or radio button takes clicks on its mark and text only.
    void ClickOn(uint32_t dialog, int id)
    {
        auto* b = On<QAbstractButton>(dialog, id);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Brings the page forward first, then leaves the typing to Type, which looks the id up in the
    // whole sheet.
    void TypeOn(uint32_t dialog, int id, const QString& text)
    {
        Page(dialog);
        Type(&dlg, id, text);
    }
    // Plays the symbol chooser. It notes the symbol it was preset with, then either cancels, when
    // answer holds no value, or hands the answer back.
    bool Choose(QString& symbol)
    {
        asked.push_back(symbol);
        if (!answer)
            return false;
        symbol = *answer;
        return true;
    }

    CSettingsDlg dlg;
    std::vector<uint32_t> help;
    std::vector<QString> asked;
    // No value means the chooser is cancelled. A value, even a blank one, means it was accepted
    // with that text.
    std::optional<QString> answer;
};

constexpr uint32_t kConnection = 260, kCharts = 385, kLcd = 306, kTrade = 417;

// Goes through On, so asking also brings the page to the front.
bool Enabled(Sheet& s, uint32_t page, int id)
{
    return s.On(page, id)->isEnabled();
}

// Keeps empty lines as empty strings, so a list with unfilled places can be compared line by line.
QStringList Rows(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(SettingsSheet, PagesShowTheValuesAndEnableByTheirChoices)
{
    sSystemSettings v = Sample();
    Sheet s(v);
    EXPECT_EQ(s.dlg.windowTitle(), QStringLiteral("System Settings"));
    ASSERT_EQ(s.dlg.Pages()->count(), 4);
    EXPECT_EQ(s.dlg.Pages()->tabText(0), QStringLiteral("  Connection  "));
    EXPECT_EQ(s.dlg.Pages()->tabText(1), QStringLiteral("  Charts  "));
    EXPECT_EQ(s.dlg.Pages()->tabText(2), QStringLiteral("  LCD Keyboard  "));
    EXPECT_EQ(s.dlg.Pages()->tabText(3), QStringLiteral("  Trading  "));

    // Connection: "Auto" with the list, the current server selected; no proxy, its controls off.
    auto* list = s.On<QListWidget>(kConnection, 1019);
    EXPECT_EQ(Rows(list), v.servers);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(s.On<QRadioButton>(kConnection, 1116)->isChecked());
    EXPECT_FALSE(Enabled(s, kConnection, 1118));
    EXPECT_FALSE(Enabled(s, kConnection, 1120));
    EXPECT_TRUE(Enabled(s, kConnection, 1019));
    for (int id : {1125, 1127, 1128, 1129, 1124, 1126})
        EXPECT_FALSE(Enabled(s, kConnection, id)) << id;
    // The stored proxy type stays visible while the proxy is off: type 1 is button 1128, and type
    // 2 is 1129.
    EXPECT_TRUE(s.On<QRadioButton>(kConnection, 1128)->isChecked());
    EXPECT_EQ(s.On<QLineEdit>(kConnection, 1000)->text(), QStringLiteral("trader"));
    EXPECT_EQ(s.On<QLineEdit>(kConnection, 1000)->maxLength(), 14) << "the login record's field";
    EXPECT_TRUE(s.On<QCheckBox>(kConnection, 1123)->isChecked());
    EXPECT_TRUE(s.On<QCheckBox>(kConnection, 1716)->isChecked());

    // Choosing the manual server swaps the two groups: address and port become editable and the
    // server list is switched off.
    s.ClickOn(kConnection, 1115);
    EXPECT_TRUE(Enabled(s, kConnection, 1118));
    EXPECT_TRUE(Enabled(s, kConnection, 1120));
    EXPECT_FALSE(Enabled(s, kConnection, 1019));
    s.ClickOn(kConnection, 1121);
    for (int id : {1125, 1127, 1128, 1129, 1124, 1126})
        EXPECT_TRUE(Enabled(s, kConnection, id)) << id;

    // Charts: the processor text, the MetaStock controls off while the export is off.
    EXPECT_EQ(s.On<QLabel>(kCharts, 1433)->text(), QStringLiteral("This computer has: 8 processors"));
    EXPECT_EQ(s.On<QLineEdit>(kCharts, 1635)->text(), QStringLiteral("2500"));
    EXPECT_TRUE(s.On<QCheckBox>(kCharts, 1431)->isChecked());
    EXPECT_FALSE(s.On<QCheckBox>(kCharts, 1287)->isChecked());
    for (int id : {1652, 1575, 1539})
        EXPECT_FALSE(Enabled(s, kCharts, id)) << id;
    s.ClickOn(kCharts, 1651);
    for (int id : {1652, 1575, 1539})
        EXPECT_TRUE(Enabled(s, kCharts, id)) << id;

    // Trading: the one terminal, selected by its code.
    auto* company = s.On<QComboBox>(kTrade, 1146);
    // The sample's company code is 1 while the only row has index 0, so the row must be found by
    // its code and not by using the code as an index.
    ASSERT_EQ(company->count(), 1);
    EXPECT_EQ(company->itemText(0), QStringLiteral("SmartTrade"));
    EXPECT_EQ(company->currentIndex(), 0);
    EXPECT_TRUE(s.On<QCheckBox>(kTrade, 1472)->isChecked());
}

TEST(SettingsSheet, OkReadsEveryPageBack)
{
    sSystemSettings v = Sample();
    Sheet s(v);
    // Comes before the address and port are typed, because it switches those edits on. The click
    // on 1121 does the same for the proxy.
    s.ClickOn(kConnection, 1115);
    s.TypeOn(kConnection, 1118, QStringLiteral("127.0.0.2"));
    s.TypeOn(kConnection, 1120, QStringLiteral("4010"));
    // The list is switched off in manual mode, so the row is set from code. OK still reads it, and
    // currentServer becomes 2.
    s.On<QListWidget>(kConnection, 1019)->setCurrentRow(2);
    s.ClickOn(kConnection, 1121);
    s.TypeOn(kConnection, 1125, QStringLiteral("socks.example"));
    s.TypeOn(kConnection, 1127, QStringLiteral("1081"));
    s.ClickOn(kConnection, 1129);
    // The edit holds 14 characters, so this text of 21 is cut to "a-much-too-lon", the login
    // expected below.
    s.TypeOn(kConnection, 1000, QStringLiteral("a-much-too-long-login"));
    // A click flips the box, so the expected value is the opposite of the sample's: the password
    // was saved and now is not. The other boxes clicked here follow the same rule.
    s.ClickOn(kConnection, 1123);
    s.ClickOn(kConnection, 1716);
    s.ClickOn(kCharts, 1431);
    s.ClickOn(kCharts, 1287);
    s.TypeOn(kCharts, 1432, QStringLiteral("6"));
    s.TypeOn(kCharts, 1635, QStringLiteral("5000"));
    s.ClickOn(kCharts, 1651);
    s.TypeOn(kCharts, 1575, QStringLiteral("/data/ms"));
    s.ClickOn(kCharts, 1539);
    s.ClickOn(kTrade, 1472);
    Click(&s.dlg, 1);
    EXPECT_EQ(s.dlg.result(), QDialog::Accepted);

    // Built from the sample, so what was not touched, such as the LCD lines and the order folder,
    // must come back unchanged.
    sSystemSettings want = Sample();
    want.manualServer = true;
    want.serverAddress = QStringLiteral("127.0.0.2");
    want.serverPort = 4010;
    want.currentServer = 2;
    want.useProxy = true;
    want.proxyAddress = QStringLiteral("socks.example");
    want.proxyPort = 1081;
    want.proxyType = 2;
    want.login = QStringLiteral("a-much-too-lon");
    want.savePassword = false;
    want.showToasts = false;
    want.magnet = false;
    want.syncCrossHairs = true;
    want.useProcessors = 6;
    want.maxBars = 5000;
    want.msExport = true;
    want.msFolder = QStringLiteral("/data/ms");
    want.msEachQuote = true;
    want.enableTrade = false;
    EXPECT_EQ(v, want);
}

TEST(SettingsSheet, NumericEditsReadWholeNumbersOrRefuseThem)
{
    // Maximum bars are clamped to 100..15,000; the processor count is stored as typed; a port
    // is 1..65535. Anything that is not a whole number keeps the sheet open with the field's
    // message and changes nothing.
    constexpr const char* kBars = "Maximum Bars in Charts: enter a whole number.";
    constexpr const char* kCount = "[0 - Max available]: enter a whole number.";
    constexpr const char* kPort = "Port: enter a whole number from 1 to 65535.";
    // Each row types one text into one edit. Exactly one of the three member pointers is set,
    // matching the type of the field the edit fills, and want is that field's value afterwards.
    // For a refused text, want is the sample's own value.
    const struct {
        uint32_t page;
        int id;
        const char* typed;
        int32_t sSystemSettings::*field32;
        uint32_t sSystemSettings::*fieldU;
        uint16_t sSystemSettings::*field16;
        int64_t want;
        // Rows that leave this out expect OK to succeed; the others name the message that must
        // appear.
        const char* refused = nullptr;
    } cases[] = {
        {kCharts, 1635, "50", &sSystemSettings::maxBars, nullptr, nullptr, 100},
        {kCharts, 1635, "20000", &sSystemSettings::maxBars, nullptr, nullptr, 15000},
        {kCharts, 1635, "100", &sSystemSettings::maxBars, nullptr, nullptr, 100},
        {kCharts, 1635, "15000", &sSystemSettings::maxBars, nullptr, nullptr, 15000},
        {kCharts, 1635, " 7777 ", &sSystemSettings::maxBars, nullptr, nullptr, 7777},
        {kCharts, 1635, "-5", &sSystemSettings::maxBars, nullptr, nullptr, 100},
        {kCharts, 1635, "999999999", &sSystemSettings::maxBars, nullptr, nullptr, 15000},
        {kCharts, 1635, "lots", &sSystemSettings::maxBars, nullptr, nullptr, 2500, kBars},
        {kCharts, 1635, "", &sSystemSettings::maxBars, nullptr, nullptr, 2500, kBars},
        {kCharts, 1635, "5000,5", &sSystemSettings::maxBars, nullptr, nullptr, 2500, kBars},
        {kCharts, 1635, "5000x", &sSystemSettings::maxBars, nullptr, nullptr, 2500, kBars},
        {kCharts, 1432, "64", nullptr, &sSystemSettings::useProcessors, nullptr, 64},
        {kCharts, 1432, "0", nullptr, &sSystemSettings::useProcessors, nullptr, 0},
        {kCharts, 1432, "four", nullptr, &sSystemSettings::useProcessors, nullptr, 2, kCount},
        {kCharts, 1432, "-1", nullptr, &sSystemSettings::useProcessors, nullptr, 2, kCount},
        {kConnection, 1120, "4004", nullptr, nullptr, &sSystemSettings::serverPort, 4004},
        {kConnection, 1120, "65535", nullptr, nullptr, &sSystemSettings::serverPort, 65535},
        {kConnection, 1120, "70000", nullptr, nullptr, &sSystemSettings::serverPort, 4003, kPort},
        {kConnection, 1120, "0", nullptr, nullptr, &sSystemSettings::serverPort, 4003, kPort},
        {kConnection, 1120, "", nullptr, nullptr, &sSystemSettings::serverPort, 4003, kPort},
        {kConnection, 1127, "1090", nullptr, nullptr, &sSystemSettings::proxyPort, 1090},
        {kConnection, 1127, "x", nullptr, nullptr, &sSystemSettings::proxyPort, 1080, kPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.typed + "\"");
        MessageBoxRecorder boxes;
        // Stands outside the inner block because it must outlive the sheet that refers to it, and
        // it is read again after the sheet is gone.
        sSystemSettings v = Sample();
        {
            Sheet s(v);
            // The port edits are read only while they are switched on, so the manual server and
            // the proxy are chosen first. Otherwise a bad port would pass unnoticed.
            if (c.page == kConnection) {
                s.ClickOn(kConnection, 1115);
                s.ClickOn(kConnection, 1121);
            }
            s.TypeOn(c.page, c.id, QString::fromLatin1(c.typed));
            // Moves away from the edited page, so the later check can tell that a refusal brought
            // the field's page back to the front.
            s.Page(kTrade);
            Click(&s.dlg, 1);
            // Rejected is 0, which is also the result of a sheet that has not ended. The recorded
            // message and the page in front show that the sheet is still open.
            EXPECT_EQ(s.dlg.result(), c.refused ? QDialog::Rejected : QDialog::Accepted);
            if (c.refused) {
                ASSERT_EQ(boxes.Calls().size(), 1u);
                EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(c.refused));
                EXPECT_EQ(s.dlg.Pages()->currentWidget(), s.dlg.Pages()->findChild<QWidget*>(QString::number(c.page)))
                    << "the field's page is in front";
                // Compares the whole block, so for the port rows it also shows that the clicks on
                // the server and proxy choices were not stored.
                EXPECT_EQ(v, Sample());
            }
        }
        // Reads the field through whichever pointer the row set and widens it to 64 bits, so one
        // comparison serves all three types. For "20000" that is maxBars at 15000, for "-5" it is
        // 100, and for a refused port "70000" it is still 4003.
        const int64_t got = c.field32 ? v.*c.field32 : c.fieldU ? int64_t(v.*c.fieldU) : int64_t(v.*c.field16);
        EXPECT_EQ(got, c.want);
    }
}

TEST(SettingsSheet, APortThatCannotBeEditedKeepsItsValue)
{
    // The server is chosen from the list and no proxy is used: the port edits are switched off
    // and what they hold is not read.
    MessageBoxRecorder boxes;
    sSystemSettings v = Sample();
    Sheet s(v);
    // The edit must be on to be typed into, so the manual choice is made for a moment. Going back
    // to the list leaves "none" in an edit that is now off, a text that would be refused if OK
    // read it.
    s.ClickOn(kConnection, 1115);
    s.TypeOn(kConnection, 1120, QStringLiteral("none"));
    s.ClickOn(kConnection, 1116);
    Click(&s.dlg, 1);
    EXPECT_EQ(s.dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(v.serverPort, 4003);
}

TEST(SettingsSheet, CancelLeavesTheBlockAsItWas)
{
    sSystemSettings v = Sample();
    Sheet s(v);
    s.answer = QStringLiteral("EURJPY");
    // Replaces the order-folder dialog with one that accepts another folder at once, so that
    // Cancel has a changed folder to discard.
    s.dlg.EditFolder = [](QString& folder, QWidget*) {
        folder = QStringLiteral("/elsewhere");
        return true;
    };
    s.ClickOn(kConnection, 1115);
    s.TypeOn(kConnection, 1000, QStringLiteral("someone"));
    s.TypeOn(kCharts, 1635, QStringLiteral("50"));
    // Goes to four lines and then changes the first symbol to EURJPY, so the LCD page too holds
    // edits when Cancel is clicked.
    s.ClickOn(kLcd, 1328);
    s.ClickOn(kLcd, 1380);
    s.ClickOn(kTrade, 1048);
    s.ClickOn(kTrade, 1472);
    Click(&s.dlg, 2);
    EXPECT_EQ(s.dlg.result(), QDialog::Rejected);
    // Edits were made on all four pages, and comparing the whole block shows that none of them was
    // written early.
    EXPECT_EQ(v, Sample());
}

TEST(SettingsSheet, LcdLinesAndChangeWaitForOk)
{
    sSystemSettings v = Sample();
    Sheet s(v);
    auto* list = s.On<QListWidget>(kLcd, 1019);
    // Mode 3 is button 1326 and shows three lines, although the sample holds four symbols. Button
    // 1328 is the mode with four.
    EXPECT_TRUE(s.On<QRadioButton>(kLcd, 1326)->isChecked());
    EXPECT_EQ(Rows(list), (QStringList{"GBPCHF", "USDCHF", "AUDUSD"}));
    EXPECT_EQ(list->currentRow(), 0);

    // Four lines bring the fourth symbol back; three take it off the list, not off the LCD.
    s.ClickOn(kLcd, 1328);
    EXPECT_EQ(Rows(list), (QStringList{"GBPCHF", "USDCHF", "AUDUSD", "EURCAD"}));
    s.ClickOn(kLcd, 1326);
    EXPECT_EQ(Rows(list), (QStringList{"GBPCHF", "USDCHF", "AUDUSD"}));
    s.ClickOn(kLcd, 1328);
    EXPECT_EQ(Rows(list), (QStringList{"GBPCHF", "USDCHF", "AUDUSD", "EURCAD"}));

    // "Change" asks preset with the selected line's symbol; a cancelled or empty answer keeps it.
    list->setCurrentRow(3);
    // Three answers follow on the same line: no value, which cancels; two blanks, accepted but
    // empty; then EURJPY. The third request is still preset with EURCAD, which shows that the
    // first two changed nothing.
    s.ClickOn(kLcd, 1380);
    s.answer = QStringLiteral("  ");
    s.ClickOn(kLcd, 1380);
    s.answer = QStringLiteral("EURJPY");
    s.ClickOn(kLcd, 1380);
    EXPECT_EQ(s.asked, (std::vector<QString>{"EURCAD", "EURCAD", "EURCAD"}));
    EXPECT_EQ(Rows(list), (QStringList{"GBPCHF", "USDCHF", "AUDUSD", "EURJPY"}));
    EXPECT_EQ(v, Sample()) << "nothing reaches the block before OK";

    Click(&s.dlg, 1);
    EXPECT_EQ(v.lcd.lineMode, 4u);
    // In four-line mode the list and the stored symbols agree, with only the fourth replaced.
    EXPECT_EQ(v.lcd.symbols, (QStringList{"GBPCHF", "USDCHF", "AUDUSD", "EURJPY"}));
}

// A short list (a damaged "LCD.DAT" keeps the names before the damage) shows every line in use
// and lets the user fill an empty one.
TEST(SettingsSheet, AnLcdLineWithoutASymbolCanBeFilled)
{
    sSystemSettings v = Sample();
    v.lcd.symbols = {QStringLiteral("GBPCHF")};
    Sheet s(v);
    auto* list = s.On<QListWidget>(kLcd, 1019);
    // Mode 3 needs three lines and there is one symbol, so two empty lines are added and can be
    // selected.
    EXPECT_EQ(Rows(list), (QStringList{"GBPCHF", "", ""}));
    list->setCurrentRow(2);
    s.answer = QStringLiteral("EURJPY");
    s.ClickOn(kLcd, 1380);
    EXPECT_EQ(s.asked, (std::vector<QString>{""}));
    EXPECT_EQ(Rows(list), (QStringList{"GBPCHF", "", "EURJPY"}));
    Click(&s.dlg, 1);
    // The untouched middle line is stored as an empty string. Dropping it would move EURJPY from
    // the third line to the second.
    EXPECT_EQ(v.lcd.symbols, (QStringList{"GBPCHF", "", "EURJPY"}));
}

TEST(SettingsSheet, HelpOnlyOnTheChartsAndLcdPages)
{
    sSystemSettings v = Sample();
    Sheet s(v);
    // Looked up in the whole sheet, since the one button serves all pages and changes its state
    // with the page in front.
    auto* help = Control<QPushButton>(&s.dlg, 9);
    ASSERT_TRUE(help);
    const std::pair<uint32_t, bool> pages[] = {{kConnection, false}, {kCharts, true}, {kLcd, true}, {kTrade, false}};
    for (auto [page, has] : pages) {
        s.Page(page);
        EXPECT_EQ(help->isEnabled(), has) << page;
        // Clicks only where help is offered, so the recorded list must hold exactly one topic for
        // each of those pages, in the order visited: 126 for Charts, then 127 for LCD.
        if (has)
            QTest::mouseClick(help, Qt::LeftButton);
    }
    EXPECT_EQ(s.help, (std::vector<uint32_t>{126, 127}));
}

TEST(SettingsSheet, SetupEditsTheOrderFolderWhichOkKeeps)
{
    sSystemSettings v = Sample();
    Sheet s(v);
    // The real order-folder dialog, answered as a user does.
    ModalDriver driver;
    // EditFolder is not replaced in this test, so the Setup button opens the real dialog 418, and
    // this script answers it during the click.
    driver.Then(418, [](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("IT Invest Settings..."));
        EXPECT_EQ(Control<QLineEdit>(dlg, 1575)->text(), QStringLiteral("/srv/orders"));
        Type(dlg, 1575, QStringLiteral("/home/trader/orders"));
        Click(dlg, 1);
    });
    s.ClickOn(kTrade, 1048);
    EXPECT_TRUE(driver.Done());
    // The folder was accepted in the inner dialog, but the sheet only holds it. The block keeps
    // the old folder until the sheet's own OK.
    EXPECT_EQ(v.tradeFolder, QStringLiteral("/srv/orders"));
    Click(&s.dlg, 1);
    EXPECT_EQ(v.tradeFolder, QStringLiteral("/home/trader/orders"));
}

TEST(OrderFolderDialog, BrowseReplacesTheFolderAndCancelKeepsTheCallers)
{
    QString folder = QStringLiteral("/srv/orders");
    std::vector<QString> offered;
    ModalDriver driver;
    driver.Then(418, [&](QDialog* dlg) {
        // The cast holds because dialog 418 is the CSetupITDlg that EditTradeFolder opens. It is
        // needed to reach the Browse hook.
        auto* setup = static_cast<CSetupITDlg*>(dlg);
        QString answer;
        // Takes the place of the folder browser. It captures answer by reference, so the later
        // assignment changes what the second click returns; while answer is empty the browser
        // counts as cancelled.
        setup->Browse = [&](QWidget*, const QString& current) {
            offered.push_back(current);
            return answer;
        };
        Click(dlg, 1023);  // browser cancelled: the edit keeps its text
        EXPECT_EQ(Control<QLineEdit>(dlg, 1575)->text(), QStringLiteral("/srv/orders"));
        answer = QStringLiteral("/mnt/terminal");
        Click(dlg, 1023);
        EXPECT_EQ(Control<QLineEdit>(dlg, 1575)->text(), QStringLiteral("/mnt/terminal"));
        Click(dlg, 2);
    });
    // The script runs inside this call, which returns the id of the button that closed the dialog,
    // here 2 for Cancel.
    EXPECT_EQ(EditTradeFolder(folder, nullptr), 2);
    EXPECT_TRUE(driver.Done());
    // Both requests start from the same folder because the cancelled first one left the edit
    // alone. The second put "/mnt/terminal" in the edit, yet Cancel keeps it from the caller's
    // string.
    EXPECT_EQ(offered, (std::vector<QString>{"/srv/orders", "/srv/orders"}));
    EXPECT_EQ(folder, QStringLiteral("/srv/orders"));
}
