// The alerts window: the quote and trade paths, the one-second tick, row colours, the menu's
// commands, the store across a restart and a damaged store, and firings from a worker while
// the UI thread waits for it.

#include "alerts/alertswindow.h"
#include "alerts/sound.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "tests/alerts/alerts_shell.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

#include <cerrno>
#include <thread>

using namespace kh;
using namespace kh::alerts;
using kh::alerts::test::ShellRecorder;

namespace {

// An alert of a chart object as the window sees it: kind 2, owned elsewhere.
class ChartAlert : public alerts::CBaseAlert {
public:
    explicit ChartAlert(IAlertServices& s, bool holds = true) : alerts::CBaseAlert(s, kIndicatorAlert), holds(holds) {}
    QString GetConditionText() const override { return QStringLiteral("MA > 1"); }
    QString GetValueText() const override { return QStringLiteral("1.5"); }
    QString GetMessageText() const override { return QStringLiteral("MA crossed"); }
    int Check(int onlyEnabled) override { return holds && (!onlyEnabled || IsEnabled()) ? 1 : 0; }
    void DetachFromOwner() override { ++detached; }
    bool holds;
    int detached = 0;
};

// An alert of a kind this layer does not know.
class ForeignAlert : public kh::CBaseAlert {
public:
    bool Write(QIODevice&) const override { return true; }
    bool Read(QIODevice&, int) override { return true; }
    int Check(int) override { return 0; }
    void Fire() override {}
    bool EditSettings() override { return false; }
};

class AlertsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void Open()
    {
        view.reset();
        services.reset();
        services = std::make_unique<CAlertServices>(shell.Shell());
        view = std::make_unique<CAlertsView>(*services, StorePath());
        view->resize(520, 200);
        view->show();
        QCoreApplication::processEvents();
    }
    QString StorePath() const { return QDir(env.DataHome()).filePath(QStringLiteral("KALERTS.DAT")); }
    CPriceAlert* AddPrice(const QString& symbol, float value, uint32_t condition = CPriceAlert::kAbove)
    {
        auto a = std::make_unique<CPriceAlert>(*services);
        a->SetSymbol(symbol);
        a->value = value;
        a->condition = condition;
        CPriceAlert* raw = a.get();
        view->AddOwnedAlert(std::move(a));
        return raw;
    }
    QColor RowColour(int row) const { return view->Model().data(view->Model().index(row, 1), int(Qt::BackgroundRole)).value<QColor>(); }
    QString Cell(int row, int column) const { return view->Model().data(view->Model().index(row, column), Qt::DisplayRole).toString(); }

    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    ScopedSoundRecorder sounds;
    ShellRecorder shell;
    std::unique_ptr<CAlertServices> services;
    std::unique_ptr<CAlertsView> view;
};

const QColor kWhite(255, 255, 255);
const QColor kLightRed(255, 155, 155);

} // namespace

TEST_F(AlertsWindowTest, QuoteTestsEveryPriceAlertAndAnswersForItsSymbol)
{
    CPriceAlert* eur = AddPrice(QStringLiteral("EURUSD"), 1.2f);
    CPriceAlert* gbp = AddPrice(QStringLiteral("GBPUSD"), 1.3f, CPriceAlert::kBelow);
    ChartAlert chart(*services);
    view->AddAlert(&chart);
    shell.Quote(QStringLiteral("GBPUSD"), 1.25f);

    // A quote of a symbol no price alert watches still tests them all.
    EXPECT_FALSE(view->CheckPriceAlerts(QStringLiteral("USDJPY")));
    EXPECT_TRUE(eur->IsEnabled());
    EXPECT_FALSE(gbp->IsEnabled()) << "its own test decides";
    EXPECT_TRUE(chart.IsEnabled()) << "only price alerts are tested here";

    shell.Quote(QStringLiteral("EURUSD"), 1.2050f);
    EXPECT_TRUE(view->CheckPriceAlerts(QStringLiteral("EURUSD")));
    EXPECT_FALSE(eur->IsEnabled());
    EXPECT_EQ(RowColour(0), kLightRed);
    EXPECT_EQ(RowColour(2), kWhite);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("1.2051"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("Price > 1.2000"));

    // Its pop-up and sound come through the event loop; the second quote fires nothing more.
    ASSERT_TRUE(kh::test::WaitFor([] { return alerts::test::Popups().size() == 2; }));
    EXPECT_TRUE(view->CheckPriceAlerts(QStringLiteral("EURUSD")));
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts::test::Popups().size(), 2u);
    const auto played = sounds->Calls();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_TRUE(played[0].file.endsWith(QStringLiteral("Sounds/KavelAlert.wav")));
    EXPECT_TRUE(sounds->Playing());
    // Closing a pop-up stops every sound.
    alerts::test::Popups().front()->done(QMessageBox::Ok);
    EXPECT_FALSE(sounds->Playing());
    alerts::test::CloseAllPopups();
}

TEST_F(AlertsWindowTest, TradeShowsOnlyThatSymbolsRowsAgain)
{
    AddPrice(QStringLiteral("EURUSD"), 5.0f);
    AddPrice(QStringLiteral("GBPUSD"), 5.0f);
    std::vector<int> shown;
    QObject::connect(&view->Model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { shown.push_back(a.row() * 10 + b.row()); });
    EXPECT_TRUE(view->CheckSymbolAlerts(QStringLiteral("GBPUSD")));
    EXPECT_EQ(shown, std::vector<int>{11});
    shown.clear();
    view->CheckPriceAlerts(QStringLiteral("GBPUSD"));
    EXPECT_EQ(shown, std::vector<int>{1}) << "a quote shows every row again";
}

TEST_F(AlertsWindowTest, RowsAreColouredByState)
{
    CPriceAlert* a = AddPrice(QStringLiteral("EURUSD"), 1.0f);
    ForeignAlert foreign;
    view->AddAlert(&foreign);
    EXPECT_EQ(RowColour(0), kWhite);
    EXPECT_EQ(RowColour(1), kLightRed) << "a row without an alert of this layer";
    EXPECT_TRUE(Cell(1, 0).isEmpty());
    view->SelectRow(0);
    view->OnCommand(kCmdToggleAlert);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(RowColour(0), kLightRed);
    // A double click is "Enable/Disable Alert".
    const QRect cell = view->List()->visualRect(view->Model().index(0, 0));
    QTest::mouseClick(view->List()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->List()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_EQ(RowColour(0), kWhite);
    view->RemoveAlert(&foreign);
}

TEST_F(AlertsWindowTest, MenuCommands)
{
    std::vector<std::pair<uint32_t, bool>> offered;
    view->RunMenu = [&](const std::vector<std::pair<uint32_t, bool>>& items) {
        offered = items;
        return 0u;
    };
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view.get(), &e);
    for (const auto& [id, enabled] : offered)
        EXPECT_EQ(enabled, id == kCmdAddPriceAlert || id == kCmdAddTimeAlert) << id;

    // Adding runs the alert's dialog; Cancel keeps nothing, OK keeps the alert.
    {
        alerts::test::DialogAnswer cancel([](QDialog* d) { d->reject(); });
        view->OnCommand(kCmdAddTimeAlert);
        EXPECT_EQ(cancel.SeenId(), QStringLiteral("474"));
    }
    EXPECT_EQ(view->Model().rowCount(), 0);
    {
        alerts::test::DialogAnswer ok([](QDialog* d) {
            alerts::test::Control<QLineEdit>(d, 1022)->setText(QStringLiteral("eurusd"));
            alerts::test::Control<QLineEdit>(d, 1273)->setText(QStringLiteral("1.5"));
            alerts::test::Control<QPushButton>(d, 1)->click();
        });
        view->OnCommand(kCmdAddPriceAlert);
        EXPECT_EQ(ok.SeenId(), QStringLiteral("473"));
    }
    ASSERT_EQ(view->Model().rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("EURUSD"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("Price > 1.5000"));

    // With a row selected every command is offered; "Open Chart" presets the alert's symbol.
    ChartAlert chart(*services);
    view->AddAlert(&chart);
    view->SelectRow(0);
    QCoreApplication::sendEvent(view.get(), &e);
    for (const auto& [id, enabled] : offered)
        EXPECT_TRUE(enabled) << id;
    view->OnCommand(kCmdOpenChart);
    view->SelectRow(1);
    view->OnCommand(kCmdOpenChart);
    EXPECT_EQ(shell.openedCharts, (std::vector<QString>{QStringLiteral("EURUSD"), QString()}));

    // Deleting a chart object's alert asks its owner; deleting a price alert removes and
    // destroys it and refreshes the charts.
    view->OnCommand(kCmdDeleteAlert);
    EXPECT_EQ(chart.detached, 1);
    EXPECT_EQ(view->Model().rowCount(), 2);
    view->SelectRow(0);
    view->OnCommand(kCmdDeleteAlert);
    EXPECT_EQ(view->Model().rowCount(), 1);
    EXPECT_EQ(shell.refreshed, std::vector<QString>{QString()});
    view->RemoveAlert(&chart);
    EXPECT_EQ(view->Model().rowCount(), 0);
}

TEST_F(AlertsWindowTest, TimeAlertFiresWithinOneTickAndAutoRearms)
{
    auto t = std::make_unique<CTimeAlert>(*services);
    t->SetTargetTime(shell.now + 60 * kFileTimePerSecond);
    // Not back within the hour before it fires.
    t->Actions().Change([](sActionSettings& s) {
        s.flags = kActionAuto;
        s.rearmInterval = 3600;
    });
    t->Actions().RestartRearm();
    CTimeAlert* alert = t.get();
    view->AddOwnedAlert(std::move(t));
    view->OnTimer();
    EXPECT_TRUE(alert->IsEnabled());
    shell.now += 60 * kFileTimePerSecond;
    view->OnTimer();
    EXPECT_FALSE(alert->IsEnabled()) << "fired at its minute";
    // The first tick after its re-arm time brings it back.
    alert->Actions().Change([](sActionSettings& s) { s.rearmInterval = 30; });
    alert->Actions().RestartRearm();
    shell.now += 29 * kFileTimePerSecond;
    view->OnTimer();
    EXPECT_FALSE(alert->IsEnabled());
    shell.now += 1 * kFileTimePerSecond;
    view->OnTimer();
    EXPECT_TRUE(alert->IsEnabled());
}

// "Add New Time Alert" through its dialog: the picker shows whole seconds, so the time it comes
// with (now) is already a moment past when OK is pressed; that time, and any that passed while
// the dialog stayed open, fire at the next tick. A time before the dialog opened stays in the
// past, also after a restart.
TEST_F(AlertsWindowTest, ATimeSetInTheDialogFiresAtTheNextTickOnceDue)
{
    const struct {
        const char* name;
        int pickedSecs;  // from the time the picker comes with
        int openSecs;    // how long the dialog stays open
        uint32_t repeat;
        bool fires;
    } cases[] = {
        {"the time the dialog comes with", 0, 0, CTimeAlert::kNoRepeat, true},
        {"the same, a while later", 0, 40, CTimeAlert::kNoRepeat, true},
        {"a time that passed while the dialog was open", 30, 90, CTimeAlert::kNoRepeat, true},
        {"each day at the time the dialog comes with", 0, 5, CTimeAlert::kEachDay, true},
        {"a minute before the dialog opened", -60, 0, CTimeAlert::kNoRepeat, false},
        {"a time still to come", 120, 10, CTimeAlert::kNoRepeat, false},
    };
    const FILETIME start = shell.now.load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        QFile::remove(StorePath());
        Open();
        // Opened in the middle of a second.
        shell.now = start + 4 * kFileTimePerSecond / 10;
        {
            alerts::test::DialogAnswer ok([&](QDialog* d) {
                auto* picker = alerts::test::Control<QDateTimeEdit>(d, 1395);
                picker->setDateTime(picker->dateTime().addSecs(c.pickedSecs));
                alerts::test::Control<QComboBox>(d, 1469)->setCurrentIndex(int(c.repeat));
                shell.now += FILETIME(c.openSecs) * kFileTimePerSecond;
                alerts::test::Control<QPushButton>(d, 1)->click();
            });
            view->OnCommand(kCmdAddTimeAlert);
            ASSERT_TRUE(ok.Answered());
        }
        ASSERT_EQ(view->Model().rowCount(), 1);
        auto* alert = dynamic_cast<CTimeAlert*>(view->Model().Rows()[0].alert);
        ASSERT_TRUE(alert);
        shell.now += kFileTimePerSecond;
        view->OnTimer();
        EXPECT_EQ(!alert->IsEnabled(), c.fires);
        alerts::test::CloseAllPopups();
        if (c.fires)
            continue;
        view->SaveAlerts();
        Open();
        shell.now += kFileTimePerSecond;
        view->OnTimer();
        ASSERT_EQ(view->Model().rowCount(), 1);
        auto* restored = dynamic_cast<CTimeAlert*>(view->Model().Rows()[0].alert);
        ASSERT_TRUE(restored);
        EXPECT_TRUE(restored->IsEnabled()) << "not fired after a restart either";
    }
}

// A new list's Condition column holds a time alert's condition whole, whatever its repeat ("at
// 20:58:58 on 28 Aug 2…" was cut at the column's 180 pixels); a width stored with the alerts
// still holds (StoreSurvivesARestart).
TEST_F(AlertsWindowTest, TimeAlertConditionsShowWholeInANewList)
{
    const uint32_t repeats[] = {CTimeAlert::kNoRepeat, CTimeAlert::kWorkDays, CTimeAlert::kEachDay,
                                CTimeAlert::kEachWeek, CTimeAlert::kEachMonth};
    for (const uint32_t repeat : repeats) {
        auto t = std::make_unique<CTimeAlert>(*services);
        t->SetTargetTime(FileTimeFromDateTime(QDateTime(QDate(2028, 8, 28), QTime(20, 58, 58), QTimeZone::utc())));
        t->repeat = repeat;
        view->AddOwnedAlert(std::move(t));
    }
    QTableView* list = view->List();
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    for (int row = 0; row < int(std::size(repeats)); ++row) {
        const QModelIndex cell = view->Model().index(row, 2);
        // The grid line takes the cell's last pixel.
        EXPECT_GE(list->columnWidth(2) - 1, list->itemDelegate()->sizeHint(option, cell).width())
            << cell.data().toString().toStdString();
    }
}

TEST_F(AlertsWindowTest, StoreSurvivesARestart)
{
    CPriceAlert* a = AddPrice(QStringLiteral("EURUSD"), 1.1f);
    a->SetName(QStringLiteral("kept"));
    auto t = std::make_unique<CTimeAlert>(*services);
    t->repeat = CTimeAlert::kEachWeek;
    view->AddOwnedAlert(std::move(t));
    ChartAlert chart(*services);
    view->AddAlert(&chart);
    view->List()->setColumnWidth(2, 222);
    // Saved soon after the change, without waiting for the program's end.
    ASSERT_TRUE(kh::test::WaitFor([&] { return QFile::exists(StorePath()); }));
    view->RemoveAlert(&chart);
    view->SaveAlerts();
    Open();
    ASSERT_EQ(view->Model().rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("kept"));
    EXPECT_EQ(view->Model().Rows()[1].alert->Kind(), uint32_t(kTimeAlert));
    EXPECT_EQ(view->List()->columnWidth(2), 222);
    EXPECT_TRUE(boxes.Calls().empty());
}

// An alert added while the disk refuses the store reaches it once the disk takes files again,
// without another change: the refused save is tried again on its own.
TEST_F(AlertsWindowTest, AnAlertTheDiskRefusedReachesTheStoreOnceTheDiskTakesIt)
{
    AddPrice(QStringLiteral("EURUSD"), 1.1f)->SetName(QStringLiteral("before"));
    ASSERT_TRUE(view->SaveAlerts());
    const QByteArray before = kh::test::ReadFile(StorePath());
    {
        WriteFault was = SetWriteFault([&](const QString& path) { return path == StorePath() ? ENOSPC : 0; });
        AddPrice(QStringLiteral("GBPUSD"), 1.3f)->SetName(QStringLiteral("added"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->SaveAlerts());
        SetWriteFault(std::move(was));
    }
    EXPECT_EQ(kh::test::ReadFile(StorePath()), before) << "the store as it was";
    ASSERT_TRUE(view->RetryTimer()->isActive());
    view->RetryTimer()->start(0);
    ASSERT_TRUE(kh::test::WaitFor([&] { return kh::test::ReadFile(StorePath()) != before; }));
    EXPECT_FALSE(view->RetryTimer()->isActive());
    Open();
    ASSERT_EQ(view->Model().rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("added"));
}

// A damaged store: the alerts read before the damage are listed, the user is told once how many,
// the damaged file stays beside as ".bad", and the next save writes what was kept without
// touching it.
TEST_F(AlertsWindowTest, DamagedStoreKeepsWhatWasReadAndIsToldOnce)
{
    CPriceAlert* a = AddPrice(QStringLiteral("EURUSD"), 1.1f);
    a->SetName(QStringLiteral("kept"));
    AddPrice(QStringLiteral("GBPUSD"), 1.3f)->SetName(QStringLiteral("cut"));
    ASSERT_TRUE(view->SaveAlerts());
    view.reset();
    QFile f(StorePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray cut = f.readAll().chopped(100);
    f.resize(0);
    f.write(cut);
    f.close();

    Open();
    ASSERT_TRUE(kh::test::WaitFor([&] { return !boxes.Calls().empty(); }));
    ASSERT_EQ(view->Model().rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("kept"));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("1 of its 2 alerts were read"))) << boxes.Calls()[0].text.toStdString();
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral(".bad")));
    ASSERT_TRUE(view->SaveAlerts());
    QFile aside(StorePath() + QStringLiteral(".bad"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), cut) << "the only copy of the unread alert stays";
    Open();
    EXPECT_EQ(view->Model().rowCount(), 1);
    EXPECT_EQ(boxes.Calls().size(), 1u) << "the saved store is whole";
}

TEST_F(AlertsWindowTest, FiringOnAWorkerNeverWaitsForTheUiThread)
{
    ChartAlert chart(*services);
    chart.Actions().SetFlags(kActionDialog | kActionSound | kActionTrade | kActionEMail);
    view->AddAlert(&chart);
    // The UI thread blocks until the worker is done, as it does while the pool recalculates.
    std::thread worker([&] {
        if (chart.Check(1))
            chart.Fire();
    });
    worker.join();
    EXPECT_FALSE(chart.IsEnabled());
    EXPECT_EQ(shell.orders.size(), 1u) << "the order is written on the worker";
    EXPECT_TRUE(alerts::test::Popups().empty());
    EXPECT_TRUE(sounds->Calls().empty());
    ASSERT_TRUE(kh::test::WaitFor([&] { return alerts::test::Popups().size() == 1 && !sounds->Calls().empty(); }));
    ASSERT_TRUE(kh::test::WaitFor([&] { return !boxes.Calls().empty(); })) << "the mail's outcome";
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("EMail sent successfully"));
    EXPECT_EQ(RowColour(0), kLightRed);
    alerts::test::CloseAllPopups();
    view->RemoveAlert(&chart);
}

TEST_F(AlertsWindowTest, WhatStandsInPlaceOfTheStoreNeverHangsTheWindow)
{
    for (const kh::test::HostileKind& kind : kh::test::HostileKinds()) {
        SCOPED_TRACE(kind.what);
        view.reset();
        QDir(env.DataHome()).removeRecursively();
        QDir().mkpath(env.DataHome());
        kind.make(StorePath());
        boxes.Clear();
        kh::test::FinishesSoon(kind.what, [&] { Open(); });
        EXPECT_EQ(view->Model().rowCount(), 0);
        ASSERT_TRUE(kh::test::WaitFor([&] { return !boxes.Calls().empty(); })) << "told once";
        // The next save writes a whole store in its place.
        AddPrice(QStringLiteral("EURUSD"), 1.0f);
        ASSERT_TRUE(view->SaveAlerts());
        Open();
        EXPECT_EQ(view->Model().rowCount(), 1);
    }
}

TEST_F(AlertsWindowTest, SoundStopsAfterItsDurationWithThePopupStillOpen)
{
    ChartAlert chart(*services);
    chart.Actions().Change([](sActionSettings& s) {
        s.flags = kActionDialog | kActionSound;
        s.continuous = 1;
        s.soundDuration = 1;
    });
    view->AddAlert(&chart);
    chart.Fire();
    ASSERT_TRUE(kh::test::WaitFor([&] { return sounds->Playing(); }));
    EXPECT_TRUE(sounds->Calls().front().loop);
    ASSERT_TRUE(kh::test::WaitFor([&] { return !sounds->Playing(); }));
    EXPECT_EQ(alerts::test::Popups().size(), 1u);
    alerts::test::CloseAllPopups();
    view->RemoveAlert(&chart);
}
