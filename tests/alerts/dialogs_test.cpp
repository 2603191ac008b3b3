// The price and time alert dialogs, the action sheet and the order dialog: what OK and Cancel
// leave in the alert.

#include "alerts/alertdlgs.h"
#include "alerts/sound.h"
#include "platform/keyring.h"
#include "platform/msgbox.h"
#include "platform/msgbox_gui.h"
#include "platform/registry.h"
#include "shell/services/maildefaults.h"
#include "shell/services/orderfile.h"
#include "tests/alerts/alerts_shell.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <optional>
#include <string>

using namespace kh;
using namespace kh::alerts;
using kh::alerts::test::CloseAllPopups;
using kh::alerts::test::Control;
using kh::alerts::test::DialogAnswer;
using kh::alerts::test::Popups;
using kh::alerts::test::ShellRecorder;

namespace {

class DialogsTest : public ::testing::Test {
protected:
    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    ShellRecorder shell;
    CAlertServices services{shell.Shell()};
};

} // namespace

// The summary of the alert's actions shows whole in its read-only field, each set of actions
// from one to all of them: the field shows the same whichever end of the text its cursor is at
// (a text longer than the field was scrolled to its end: "IALOG, SOUND, EMAIL, TRADE").
TEST_F(DialogsTest, ActionsSummaryShowsWhole)
{
    const uint32_t sets[] = {kActionSound, kActionDialog | kActionSound | kActionEMail | kActionTrade,
                             kActionDialog | kActionSound | kActionPaint | kActionEMail | kActionTrade | kActionAuto};
    for (const uint32_t flags : sets) {
        CPriceAlert alert(services);
        alert.Actions().SetFlags(flags);
        CPriceAlertSettingsDlg dlg(alert, services);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto* field = Control<QLineEdit>(&dlg, 1164);
        SCOPED_TRACE(field->text().toStdString());
        field->setCursorPosition(0);
        const QImage start = field->grab().toImage();
        field->setCursorPosition(int(field->text().size()));
        EXPECT_EQ(field->grab().toImage(), start);
        dlg.OnCloseCmd(2);
    }
}

TEST_F(DialogsTest, PriceDialogReadsItsFieldsOnOkOnly)
{
    CPriceAlert alert(services);
    alert.SetSymbol(QStringLiteral("EURUSD"));
    alert.value = 1.2f;
    {
        CPriceAlertSettingsDlg dlg(alert, services);
        EXPECT_EQ(Control<QLineEdit>(&dlg, 1016)->text(), QStringLiteral("EURUSD"));
        EXPECT_EQ(Control<QLineEdit>(&dlg, 1273)->text(), QStringLiteral("1.2000"));
        EXPECT_EQ(Control<QLineEdit>(&dlg, 1164)->text(), QStringLiteral("DIALOG, SOUND"));
        Control<QLineEdit>(&dlg, 1273)->setText(QStringLiteral("9"));
        dlg.OnCloseCmd(2);
    }
    EXPECT_EQ(alert.value, 1.2f);

    shell.picked = QStringLiteral("gbpusd");
    CPriceAlertSettingsDlg dlg(alert, services);
    dlg.OnChangeAlertSymbol();
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1022)->text(), QStringLiteral("GBPUSD"));
    EXPECT_EQ(alert.GetSymbolName(), QStringLiteral("GBPUSD")) << "bound at once";
    Control<QLineEdit>(&dlg, 1016)->setText(QStringLiteral("Mine"));
    Control<QLineEdit>(&dlg, 1204)->setText(QStringLiteral("note"));
    Control<QLineEdit>(&dlg, 1273)->setText(QStringLiteral("12,5"));
    Control<QComboBox>(&dlg, 1469)->setCurrentIndex(1);
    dlg.OnCloseCmd(1);
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(alert.GetName(), QStringLiteral("Mine"));
    EXPECT_EQ(alert.GetComment(), QStringLiteral("note"));
    EXPECT_EQ(alert.value, 12.5f) << "a comma is a decimal mark";
    EXPECT_EQ(alert.condition, CPriceAlert::kBelow);
}

// A price alert on a name no symbol has, or at no price, could never fire: OK refuses it with
// the field's message, the dialog stays open and the alert is left as it was.
TEST_F(DialogsTest, PriceDialogRefusesAnUnknownSymbolAndAPriceThatIsNoNumber)
{
    sAlertsShell s = shell.Shell();
    s.knownSymbol = [](const QString& name) { return name == QStringLiteral("EURUSD"); };
    CAlertServices services(s);
    const struct {
        const char* symbol;
        const char* price;
        const char* message;  // null: accepted
    } cases[] = {
        {"2 PIPS ABOVE", "", "Symbol: \"2 PIPS ABOVE\" is not a known symbol; choose one with \"Change\u2026\"."},
        {"gbpjpy", "1.5", "Symbol: \"GBPJPY\" is not a known symbol; choose one with \"Change\u2026\"."},
        {"", "1.5", "Enter the Symbol's name"},
        {"EURUSD", "", "Price: enter a number."},
        {"EURUSD", "above 1.2", "Price: enter a number."},
        {"eurusd", " 1,0850 ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        boxes.Clear();
        CPriceAlert alert(services);
        CPriceAlertSettingsDlg dlg(alert, services);
        Control<QLineEdit>(&dlg, 1016)->setText(QStringLiteral("named"));
        Control<QLineEdit>(&dlg, 1022)->setText(QString::fromUtf8(c.symbol));
        Control<QLineEdit>(&dlg, 1273)->setText(QString::fromUtf8(c.price));
        dlg.OnCloseCmd(1);
        if (c.message) {
            EXPECT_EQ(dlg.result(), 0);
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QString::fromUtf8(c.message));
            EXPECT_TRUE(alert.GetSymbolName().isEmpty());
            EXPECT_EQ(alert.GetName(), QString()) << "nothing of the dialog reaches the alert";
            EXPECT_EQ(alert.value, 0.0f);
        } else {
            EXPECT_EQ(dlg.result(), 1);
            EXPECT_TRUE(boxes.Calls().empty());
            EXPECT_EQ(alert.GetSymbolName(), QStringLiteral("EURUSD"));
            EXPECT_EQ(alert.value, 1.085f);
        }
    }
}

// Each kind of number field of the alerts' dialogs with the same typed texts: a decimal field
// (the price, the order's prices) takes a period or a comma and refuses anything that is not a
// number a float can hold; the order's amount takes only the whole lots an order file carries,
// written as any number; a whole field (the sound's duration) refuses anything but a whole number.
TEST_F(DialogsTest, NumberFieldsStoreWhatIsTypedOrRefuseIt)
{
    enum Kind { Decimal, Lots, Whole };
    struct Field {
        const char* name;
        Kind kind;
        // Types into the field, presses OK; the stored value, or nothing when the dialog stayed open.
        std::function<std::optional<double>(const QString& typed)> run;
    };
    auto order = [this](int id, float OrderRecord::*field) {
        return [this, id, field](const QString& typed) -> std::optional<double> {
            COrderDlg dlg(OrderRecord{}, services);
            Control<QLineEdit>(&dlg, id)->setText(typed);
            dlg.OnCloseCmd(1);
            return dlg.result() == 1 ? std::optional<double>(dlg.Order().*field) : std::nullopt;
        };
    };
    const Field fields[] = {
        {"price alert", Decimal,
         [this](const QString& typed) -> std::optional<double> {
             CPriceAlert alert(services);
             alert.SetSymbol(QStringLiteral("EURUSD"));
             CPriceAlertSettingsDlg dlg(alert, services);
             Control<QLineEdit>(&dlg, 1273)->setText(typed);
             dlg.OnCloseCmd(1);
             return dlg.result() == 1 ? std::optional<double>(alert.value) : std::nullopt;
         }},
        {"order price", Decimal, order(1273, &OrderRecord::price)},
        {"order stop", Decimal, order(1277, &OrderRecord::stopPrice)},
        {"order amount", Lots, order(1596, &OrderRecord::amount)},
        {"sound duration", Whole,
         [this](const QString& typed) -> std::optional<double> {
             AlertActionContext actions(services);
             actions.Change([](sActionSettings& s) { s.soundDuration = 9; });
             CActionProp sheet(actions, services);
             Control<QLineEdit>(sheet.findChild<CActionSound*>(), 1188)->setText(typed);
             sheet.accept();
             return sheet.result() == QDialog::Accepted ? std::optional<double>(actions.Settings().soundDuration) : std::nullopt;
         }},
    };
    const struct {
        const char* typed;
        std::optional<double> decimal, lots, whole;
    } cases[] = {
        {"1.5", 1.5, {}, {}},   {"1,5", 1.5, {}, {}},  {"1e3", 1000.0, 1000.0, {}}, {"", {}, {}, {}},
        {"1.5abc", {}, {}, {}}, {"-0", 0.0, 0.0, 0.0}, {"nan", {}, {}, {}},         {"1e39", {}, {}, {}},
        {"3.0", 3.0, 3.0, {}},  {"3e9", 3e9, {}, {}},
    };
    for (const Field& f : fields)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.name) + " \"" + c.typed + "\"");
            boxes.Clear();
            const std::optional<double> stored = f.run(QString::fromLatin1(c.typed));
            EXPECT_EQ(stored, f.kind == Whole ? c.whole : f.kind == Lots ? c.lots : c.decimal);
            EXPECT_EQ(boxes.Calls().size(), stored ? 0u : 1u) << "a refusal says why";
        }
}

TEST_F(DialogsTest, TimeDialogTakesThePickersLocalTime)
{
    sAlertsShell s = shell.Shell();
    std::vector<int> help;
    s.showHelp = [&](int context) { help.push_back(context); };
    CAlertServices services(s);
    CTimeAlert alert(services);
    CTimeAlertSettingsDlg dlg(alert, services);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(&dlg, Qt::Key_F1);
    Control<QPushButton>(&dlg, 1084)->click();
    EXPECT_EQ(help, (std::vector<int>{136, 136}));
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1016)->text(), QStringLiteral("-time-"));
    auto* picker = Control<QDateTimeEdit>(&dlg, 1395);
    EXPECT_EQ(picker->displayFormat(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    EXPECT_EQ(picker->dateTime().time(), QTime(10, 0)) << "09:00 UTC in Berlin";
    picker->setDateTime(QDateTime(QDate(2026, 7, 1), QTime(8, 15, 30)));
    Control<QComboBox>(&dlg, 1469)->setCurrentIndex(4);
    dlg.OnCloseCmd(1);
    EXPECT_EQ(alert.repeat, CTimeAlert::kEachMonth);
    EXPECT_EQ(alert.TargetTime(), FileTimeFromDateTime(QDateTime(QDate(2026, 7, 1), QTime(6, 15, 30), QTimeZone::utc())));
    EXPECT_EQ(alert.GetName(), QStringLiteral("-time-"));
}

TEST_F(DialogsTest, ActionSheetClampsAndAppliesOnOk)
{
    struct Case {
        const char* interval;
        const char* duration;
        uint32_t appliedInterval;
        uint32_t appliedDuration;
    };
    const Case cases[] = {{"0", "-5", 1, 0}, {"50000", "5000", 10000, 1000}, {"90", "0", 90, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        AlertActionContext actions(services);
        CActionProp sheet(actions, services);
        auto* page = sheet.findChild<CActionSound*>();
        ASSERT_TRUE(page);
        Control<QLineEdit>(page, 1618)->setText(QString::fromLatin1(c.interval));
        Control<QLineEdit>(page, 1188)->setText(QString::fromLatin1(c.duration));
        Control<QCheckBox>(page, 1116)->setChecked(true);
        shell.now = shell.now + 1;
        sheet.accept();
        EXPECT_EQ(actions.Settings().rearmInterval, c.appliedInterval);
        EXPECT_EQ(actions.Settings().soundDuration, c.appliedDuration);
        EXPECT_TRUE(actions.Flags() & kActionAuto);
        EXPECT_EQ(actions.NextRearm(), shell.now + uint64_t(c.appliedInterval) * kFileTimePerSecond)
            << "the schedule starts again from now";
    }
}

TEST_F(DialogsTest, ActionSheetPagesFollowTheirBoxes)
{
    AlertActionContext actions(services);
    actions.SetFlags(kActionSound | kActionDialog | kActionPaint);
    CActionProp sheet(actions, services);
    auto* sound = sheet.findChild<CActionSound*>();
    auto* popup = Control<QCheckBox>(sound, 1540);
    auto* continuous = Control<QCheckBox>(sound, 1626);
    continuous->setChecked(true);
    popup->click();
    EXPECT_FALSE(continuous->isEnabled()) << "only while both are ticked";
    popup->click();
    EXPECT_TRUE(continuous->isEnabled());

    auto* trade = sheet.findChild<CActionTOrder*>();
    auto* place = Control<QCheckBox>(trade, 1611);
    auto* setup = Control<QPushButton>(trade, 1612);
    EXPECT_FALSE(setup->isEnabled());
    place->click();
    EXPECT_TRUE(setup->isEnabled());
    EXPECT_FALSE(actions.Flags() & kActionTrade) << "the flag changes on OK";
    auto* mail = sheet.findChild<CActionMail*>();
    Control<QLineEdit>(mail, 1528)->setText(QStringLiteral("to@example.com"));
    sheet.Tabs()->setCurrentIndex(2);
    sheet.Tabs()->setCurrentIndex(1);
    sheet.accept();
    EXPECT_TRUE(actions.Flags() & kActionTrade);
    EXPECT_TRUE(actions.Flags() & kActionPaint) << "no page edits the paint and mark flags";
    EXPECT_EQ(actions.Settings().continuous, 1u);
    EXPECT_EQ(actions.GetMailTo(), QStringLiteral("to@example.com"));

    // Cancel leaves what the pages apply.
    CActionProp again(actions, services);
    Control<QCheckBox>(again.findChild<CActionTOrder*>(), 1611)->click();
    again.reject();
    EXPECT_TRUE(actions.Flags() & kActionTrade);
}

TEST_F(DialogsTest, TestMessageGoesOutOnItsOwnThread)
{
    AlertActionContext actions(services);
    CActionProp sheet(actions, services);
    auto* mail = sheet.findChild<CActionMail*>();
    Control<QLineEdit>(mail, 1208)->setText(QStringLiteral("Check"));
    mail->OnSendTest();
    EXPECT_EQ(actions.GetMailSubject(), QStringLiteral("Check")) << "the page is applied first";
    ASSERT_TRUE(kh::test::WaitFor([&] { return !boxes.Calls().empty(); }));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Notification"));
    std::lock_guard g(shell.lock);
    ASSERT_EQ(shell.mails.size(), 1u);
    EXPECT_TRUE(shell.mails[0].endsWith(QStringLiteral("\r\n\r\nKavel Halvora alert - Test Message")));
}

TEST_F(DialogsTest, OrderDialogEditsItsCopy)
{
    OrderRecord order{};
    SetFieldText(order.portfolio, QStringLiteral("P1"));
    order.validity = 2;
    order.tradeVia = 0;
    order.amount = 2.5f;
    {
        COrderDlg dlg(order, services);
        EXPECT_FALSE(Control<QRadioButton>(&dlg, 1025)->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(&dlg, 1471)->isChecked());
        EXPECT_TRUE(Control<QLineEdit>(&dlg, 1146)->text().isEmpty());
        EXPECT_EQ(Control<QLineEdit>(&dlg, 1596)->text(), QStringLiteral("2.5"));
        Control<QLineEdit>(&dlg, 1419)->setText(QStringLiteral("Other"));
        dlg.OnCloseCmd(2);
        EXPECT_EQ(FieldText(dlg.Order().portfolio), QStringLiteral("P1"));
    }
    EXPECT_TRUE(shell.defaults.empty()) << "Cancel stores no default portfolio";

    order.tradeVia = 1;
    COrderDlg dlg(order, services);
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1146)->text(), QStringLiteral("Ай-Ти Инвест"));
    Control<QLineEdit>(&dlg, 1419)->setText(QStringLiteral("Main"));
    Control<QLineEdit>(&dlg, 1022)->setText(QStringLiteral("SBER"));
    Control<QComboBox>(&dlg, 1164)->setCurrentIndex(3);
    Control<QComboBox>(&dlg, 1546)->setCurrentIndex(2);
    Control<QLineEdit>(&dlg, 1273)->setText(QStringLiteral("  101,25 "));
    Control<QLineEdit>(&dlg, 1277)->setText(QStringLiteral("0"));
    // Neither the half lot it was shown with nor a negative amount would reach the order file
    // as typed: each is refused and the dialog stays.
    for (const QString& typed : {QStringLiteral("2.5"), QStringLiteral("-2")}) {
        boxes.Clear();
        Control<QLineEdit>(&dlg, 1596)->setText(typed);
        dlg.OnCloseCmd(1);
        EXPECT_EQ(dlg.result(), 0) << typed.toStdString();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Amount (Lots): enter a whole number from 0 to 2147483520."));
    }
    Control<QLineEdit>(&dlg, 1596)->setText(QStringLiteral("3"));
    dlg.OnCloseCmd(1);
    EXPECT_EQ(dlg.result(), 1);
    const OrderRecord& o = dlg.Order();
    EXPECT_EQ(FieldText(o.portfolio), QStringLiteral("Main"));
    EXPECT_EQ(FieldText(o.security), QStringLiteral("SBER"));
    EXPECT_EQ(o.action, 3u);
    EXPECT_EQ(o.type, 2u);
    EXPECT_EQ(o.validity, 1u) << "not Day";
    EXPECT_EQ(o.price, 101.25f);
    EXPECT_EQ(o.stopPrice, 0.0f);
    EXPECT_EQ(o.amount, 3.0f);
    ASSERT_EQ(shell.defaults[QStringLiteral("TradePortfolio")].size(), 1024u);
    // A new alert starts with that portfolio.
    AlertActionContext fresh(services);
    EXPECT_EQ(FieldText(fresh.Settings().order.portfolio), QStringLiteral("Main"));
}

// A user of a comma-decimal locale sees the order's numbers with a period, may type either mark,
// and the line handed to the trading terminal is the one a C locale writes.
TEST_F(DialogsTest, AnOrderTypedUnderACommaLocaleWritesTheSameLine)
{
    kh::test::ScopedLocale german("de_DE.UTF-8");
    if (!german.Available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/install-deps.sh generates it)";
    OrderRecord order{};
    SetFieldText(order.portfolio, QStringLiteral("P1"));
    SetFieldText(order.security, QStringLiteral("XYZ"));
    order.type = 1;
    order.price = 0.5f;
    COrderDlg dlg(order, services);
    EXPECT_EQ(Control<QLineEdit>(&dlg, 1273)->text(), QStringLiteral("0.5000"));
    Control<QLineEdit>(&dlg, 1273)->setText(QStringLiteral("101,25"));
    Control<QLineEdit>(&dlg, 1277)->setText(QStringLiteral("99.5"));
    Control<QLineEdit>(&dlg, 1596)->setText(QStringLiteral("10"));
    dlg.OnCloseCmd(1);
    ASSERT_EQ(dlg.result(), 1);
    QByteArray line;
    ASSERT_TRUE(COrderFileWriter::OrderLine(dlg.Order(), &line));
    EXPECT_EQ(line, QByteArray("place_order?portfolio=P1&security=XYZ&action=BUY&type=LIMIT&validity=DAY&price=101.2500"
                               "&stop_price=99.5000&amount=10"));
}

// The password of an alert's mail lives in the keyring with the default settings: a send fills
// it in when the alert names the default's server and login, and for no other server.
TEST_F(DialogsTest, MailPasswordComesFromTheKeyringForTheDefaultsServerOnly)
{
    keyring::KeyringRecorder keys;
    const QString appKey = QStringLiteral("Software\\Kavel Group\\Corvane4");
    reg::Key::Create(appKey);
    sMailSettings def{};
    def.port = 25;
    SetFieldText(def.server, QStringLiteral("smtp.example.com"));
    SetFieldText(def.login, QStringLiteral("me"));
    SetFieldText(def.password, QStringLiteral("pw"));
    ASSERT_EQ(SaveDefaultMailSettings(appKey, def), MailSaveResult::Saved);

    sAlertsShell s = shell.Shell();
    s.appKey = appKey;
    std::vector<QString> passwords;
    s.sendEMail = [&](const QString&, QString&, const sMailSettings& m) {
        passwords.push_back(FieldText(m.password));
        return true;
    };
    CAlertServices withKey(s);
    // A new alert starts from the saved defaults; the password stays in the keyring.
    AlertActionContext actions(withKey);
    EXPECT_EQ(FieldText(actions.Settings().mail.server), QStringLiteral("smtp.example.com"));
    EXPECT_EQ(actions.Settings().mail.password[0], u'\0');
    for (const char* server : {"smtp.example.com", "other.example.com"}) {
        sMailJob job;
        job.lane = std::make_shared<kh::Mutex>();
        job.mail = def;
        std::fill(std::begin(job.mail.password), std::end(job.mail.password), u'\0');
        SetFieldText(job.mail.server, QString::fromLatin1(server));
        QString error;
        withKey.FillPassword(job);
        EXPECT_TRUE(withKey.SendNow(job, error));
    }
    EXPECT_EQ(passwords, (std::vector<QString>{QStringLiteral("pw"), QString()}));
}

// A pop-up of a short alert text ("Time is now!"): the window manager writes its caption beside
// the window's icon and buttons, and the box is wide enough for it to show whole.
TEST_F(DialogsTest, NotificationIsWideEnoughForItsCaption)
{
    services.ShowNotification(NotificationText(QStringLiteral("Time is now!")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Popups().empty(); }, 5000));
    QMessageBox* box = Popups().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + kTitleBarRoom)
        << box->windowTitle().toStdString();
    CloseAllPopups();
}

// A firing while a modal window is up (a settings sheet the user has open, a box that asks), or
// a modal window that opens after it: the pop-up still closes from its own OK, as without one.
TEST_F(DialogsTest, NotificationAnswersBesideAModalWindow)
{
    enum class Modal { None, Before, After };
    for (const Modal when : {Modal::None, Modal::Before, Modal::After}) {
        SCOPED_TRACE(int(when));
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        auto notification = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("AlertNotification") && w->isVisible())
                    return qobject_cast<QMessageBox*>(w);
            return static_cast<QMessageBox*>(nullptr);
        };
        auto showModal = [&] {
            modal.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
        };
        if (when == Modal::Before)
            showModal();
        services.ShowNotification(QStringLiteral("Alert executed"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return notification() != nullptr; }, 5000));
        QPointer<QMessageBox> box = notification();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data()));
        if (when == Modal::After)
            showModal();
        // Through the window, as the user's click comes: a window held up by a modal one drops
        // it. Clicked again while it stays, as a user would.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (box && box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed()) {
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box.data(), ok->rect().center()));
            }
            return !box || !box->isVisible();
        }, 3000));
        EXPECT_EQ(modal.isVisible(), when != Modal::None);
        if (box)
            box->close();
    }
}
