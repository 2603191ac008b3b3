// The Alerts page of object sheets and the settings dialogs of indicator, tool and KAlert alerts,
// over objects that make real alert kinds.

#include "alerts/alertdlgs.h"
#include "alerts/alertspage.h"
#include "alerts/alertswindow.h"
#include "alerts/objectalerts.h"
#include "indicators/sheetkit/levels.h"
#include "platform/msgbox.h"
#include "shell/kpaint/kpaintsheet.h"
#include "tests/alerts/alerts_shell.h"
#include "tests/alerts/owners.h"
#include "tests/alerts/recording_services.h"
#include "tests/shell/login_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kh;
using namespace kh::alerts;
using kh::alerts::test::CLines;
using kh::alerts::test::CLineTool;
using kh::alerts::test::Control;
using kh::alerts::test::RecordingServices;

namespace {

// Objects made by this host carry the alert kinds of the program.
class AlertsHost : public kh::test::TestHost {
public:
    std::unique_ptr<kh::CBaseAlert> CreateObjectAlert(CChartObject* owner) override
    {
        // The alert gets this host's recording services, so a test can steer the dialogs through
        // services.confirm and read the effects afterwards.
        return MakeObjectAlert(owner, services);
    }
    RecordingServices services;
};

// The order of the members matters: the page refers to the owner, the owner to the host, and the
// page's callback writes to refreshed, so each is built before what uses it and destroyed after
// it.
struct AlertsPage : ::testing::Test {
    AlertsHost host;
    CLines owner{host, {{10, 20}, {15, 15}}};
    std::vector<QString> refreshed;
    CAlertsIndicator page{owner, Services()};

    // Runs while the fixture is still being built, to initialise the page. The callback keeps the
    // fixture's address and only fills the list, which exists by then.
    sSheetServices Services()
    {
        sSheetServices s;
        s.refreshSymbolCharts = [this](const QString& symbol) { refreshed.push_back(symbol); };
        return s;
    }
    void Select(int row) { page.List()->selectRow(row); }
    QString Cell(int row, int column) { return page.Model().index(row, column).data().toString(); }
    QColor Background(int row) { return page.Model().index(row, 0).data(Qt::BackgroundRole).value<QColor>(); }
};

TEST_F(AlertsPage, AddModifyToggleAndDeleteWorkOnTheObjectAtOnce)
{
    // Nothing to act on: the buttons that need a row do nothing.
    EXPECT_EQ(page.Model().rowCount(), 0);
    // With no row selected these must return without opening a dialog or marking the page as
    // changed.
    page.OnModify();
    page.OnDelete();
    page.OnToggle();
    EXPECT_FALSE(page.IsChanged());

    // "Add…" cancelled leaves the list; confirmed, the object holds a new indicator alert that
    // the alerts window lists.
    host.services.confirm = false;
    page.OnAdd();
    EXPECT_EQ(owner.GetAlertCount(), 0);
    EXPECT_EQ(page.Model().rowCount(), 0);
    host.services.confirm = true;
    page.OnAdd();
    ASSERT_EQ(owner.GetAlertCount(), 1);
    ASSERT_EQ(page.Model().rowCount(), 1);
    // The cast fixes the kind: an object of this sort must get an indicator alert. The pointer
    // belongs to the owner and is used only until the row is deleted.
    auto* alert = dynamic_cast<CIndicatorAlert*>(owner.GetAlert(0));
    ASSERT_TRUE(alert);
    EXPECT_EQ(host.alertsWindow.size(), 1u);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Osc"));
    EXPECT_EQ(page.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Condition"));

    // Modify runs the alert's own dialog and shows its new texts.
    Select(0);
    // The fields are changed behind the page's back. Its text can only become right if OnModify
    // refreshes the row after the dialog is confirmed.
    alert->line = 0;
    alert->value = 12;
    page.OnModify();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Osc[L0] above > 12.0000"));

    // On / Off twice: the flag and the row colour come back; the Apply button keeps its state.
    const QColor on = Background(0);
    page.OnToggle();
    EXPECT_FALSE(alert->IsEnabled());
    EXPECT_EQ(Background(0), RowColour(false));
    page.OnToggle();
    EXPECT_TRUE(alert->IsEnabled());
    EXPECT_EQ(Background(0), on);
    // Adding, modifying and toggling have already reached the object, and none of them marks the
    // page as changed; deleting below does.
    EXPECT_FALSE(page.IsChanged());
    // The count covers the effects since the start of the test: one redraw for each of the two
    // toggles and none for adding or modifying.
    EXPECT_EQ(std::count(host.services.effects.begin(), host.services.effects.end(), QStringLiteral("redraw")), 2);

    // Delete takes it off the object and the alerts window at once and lights Apply.
    Select(0);
    page.OnDelete();
    EXPECT_EQ(owner.GetAlertCount(), 0);
    EXPECT_EQ(page.Model().rowCount(), 0);
    EXPECT_TRUE(host.alertsWindow.empty());
    EXPECT_TRUE(page.IsChanged());
    // The list has exactly one entry, so the charts are refreshed by Apply and were not refreshed
    // by the steps before it.
    page.Apply();
    EXPECT_EQ(refreshed, std::vector<QString>{QString()});
}

// A KPaint sheet over a fiber carries the Levels and Alerts pages after its own two.
struct FiberSheetHost : IKPaintSheetHost {
    // Not owned. The test points it at the fixture's object before it builds the sheet, which asks
    // Fiber() for the object its Levels and Alerts pages work on.
    CChartObject* fiber = nullptr;
    void ReleaseSourceRefs() override {}
    bool SetConditionBlock(const sKPaintConditions&) override { return true; }
    void SetLineAppearance(const sKPaintLine&) override {}
    void RecalcAllCharts() override {}
    void RefreshSymbolCharts() override {}
    QString OperandText(const sKPaintOperand&) const override { return {}; }
    bool HasChartView() const override { return false; }
    bool PickIndicator(sKPaintOperand&, bool&, int, QWidget*) override { return false; }
    bool ChooseColour(uint32_t&, QWidget*) override { return false; }
    CChartObject* Fiber() const override { return fiber; }
    void ShowHelp(uint32_t context) override { helps.push_back(context); }
    std::vector<uint32_t> helps;
};

TEST_F(AlertsPage, TheKPaintSheetHasLevelsAndAlertsPagesAndOneHelpForAll)
{
    FiberSheetHost sheetHost;
    sheetHost.fiber = &owner;
    // The sheet is given a reference to the block, so the block is declared first and outlives it.
    auto block = std::make_unique<sKPaintConditions>();
    CKPaintProp sheet(sheetHost, *block, {}, 0);
    QTabWidget* tabs = sheet.Tabs();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("  Conditions  "), QStringLiteral("  Appearance  "),
                                   QStringLiteral("  Levels  "), QStringLiteral("  Alerts  ")}));
    EXPECT_TRUE(sheet.findChild<CLevelsIndicator*>());
    EXPECT_TRUE(sheet.findChild<CAlertsIndicator*>());
    // Help on every page opens the sheet's topic.
    QPushButton* help = sheet.ButtonById(CPropertySheet::kHelp);
    ASSERT_TRUE(help);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        EXPECT_TRUE(help->isEnabled()) << i;
        help->click();
    }
    // One entry for each of the four pages, with the same topic. The two pages added for the fiber
    // must not disable Help or bring a topic of their own.
    EXPECT_EQ(sheetHost.helps, std::vector<uint32_t>(4, 137u));
    // A level added on its page is the fiber's at once.
    auto* levels = sheet.findChild<CLevelsIndicator*>();
    kh::test::ModalDriver driver;
    // The step has to be set up before OnAdd, which runs a modal dialog and does not return until
    // the driver has closed it.
    driver.Then(483, [](QDialog* d) { d->accept(); });
    levels->OnAdd();
    EXPECT_TRUE(driver.Done());
    // Nothing was applied or closed on the sheet; the new level is already linked to the object.
    EXPECT_EQ(owner.GetLinkedObjectCount(), 1);
}

// These alerts use CAlertServices over a recorded shell, not the host's recording services. The
// shell is declared first because the services are built from it.
struct Dialogs : ::testing::Test {
    AlertsHost host;
    alerts::test::ShellRecorder shell;
    CAlertServices services{shell.Shell()};
};

TEST_F(Dialogs, IndicatorDialogChoosesALevelOrASecondLine)
{
    CLines price(host, {{1, 2}}, nullptr, 1, QStringLiteral("EURUSD"));
    // The owner is built over price, and that source supplies the last entry of the condition
    // list, "Below < EURUSD".
    CLines owner(host, {{10, 20}, {15, 15}}, &price);
    CIndicatorAlert alert(services, &owner);
    {
        CIndicatorAlertSettingsDlg dlg(alert, services);
        auto* condition = Control<QComboBox>(&dlg, 1469);
        ASSERT_EQ(condition->count(), 6);
        EXPECT_EQ(condition->itemText(5), QStringLiteral("Below < EURUSD"));
        auto* value2 = Control<QComboBox>(&dlg, 1603);
        EXPECT_EQ(value2->count(), 2) << "an owner of two lines lists them";
        EXPECT_EQ(Control<QComboBox>(&dlg, 1602)->currentIndex(), 0) << "the owner's default line";
        // Condition 4 compares with the source, so there is no second value to choose. Condition 2
        // is a crossing and makes "Value 2" available again.
        condition->setCurrentIndex(4);
        EXPECT_FALSE(value2->isEnabled());
        condition->setCurrentIndex(2);
        EXPECT_TRUE(value2->isEnabled());
        value2->setCurrentIndex(1);
        dlg.OnCloseCmd(1);
    }
    EXPECT_EQ(alert.condition, CIndicatorAlert::kCrossUp);
    EXPECT_EQ(alert.line, 0);
    // Picking a list entry stores the index of the line; entry 1 is the owner's second line.
    EXPECT_EQ(alert.compareLine, 1);
    {
        // Takes the message box in place of a real one, which would wait for a click and hang the
        // test.
        MessageBoxRecorder boxes;
        CIndicatorAlertSettingsDlg dlg(alert, services);
        // The text starts with a valid number on purpose: the whole of it has to be a number, so
        // 55.5 must not be picked out of it.
        Control<QComboBox>(&dlg, 1603)->setEditText(QStringLiteral("55.5 and more"));
        dlg.OnCloseCmd(1);
        EXPECT_EQ(dlg.result(), 0) << "a level that is no number keeps the dialog open";
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Value 2: enter a number."));
        EXPECT_EQ(alert.compareLine, 1) << "and the alert as it was";
        // The same dialog is still open and usable after the refusal. A decimal comma is accepted,
        // so "55,5" is read as 55.5.
        Control<QComboBox>(&dlg, 1603)->setEditText(QStringLiteral("55,5"));
        dlg.OnCloseCmd(1);
        EXPECT_EQ(dlg.result(), 1);
    }
    EXPECT_EQ(alert.compareLine, -1) << "a typed number is a level";
    EXPECT_FLOAT_EQ(alert.value, 55.5f);
    {
        // Against the source "Value 2" cannot be edited: what it holds is not read.
        CIndicatorAlertSettingsDlg dlg(alert, services);
        Control<QComboBox>(&dlg, 1603)->setEditText(QStringLiteral("junk"));
        Control<QComboBox>(&dlg, 1469)->setCurrentIndex(4);
        dlg.OnCloseCmd(1);
        EXPECT_EQ(dlg.result(), 1);
    }
    // The dialog closed without complaint and the level typed earlier is still there: "junk" was
    // neither checked nor stored.
    EXPECT_FLOAT_EQ(alert.value, 55.5f);
}

TEST_F(Dialogs, ToolAndKAlertDialogs)
{
    CLineTool line(host, 1.5f);
    CToolAlert tool(services, &line);
    {
        CToolAlertSettingsDlg dlg(tool, services);
        EXPECT_FALSE(dlg.findChild<QLineEdit*>(QStringLiteral("1273"))) << "no price row";
        EXPECT_EQ(Control<QComboBox>(&dlg, 1606)->count(), 1);
        // The symbol typed here is stored with the tool alert by name, as the check after the
        // block shows.
        Control<QLineEdit>(&dlg, 1022)->setText(QStringLiteral("GBPUSD"));
        Control<QComboBox>(&dlg, 1469)->setCurrentIndex(1);
        dlg.OnCloseCmd(1);
    }
    EXPECT_EQ(tool.GetSymbolName(), QStringLiteral("GBPUSD"));
    EXPECT_EQ(tool.condition, CToolAlert::kBelow);
    EXPECT_EQ(tool.line, 0u);

    CLines fiber(host, {{0, 1}});
    CKAlert k(services, &fiber);
    k.value = 3.0f;
    MessageBoxRecorder boxes;
    CKAlertSettingsDlg dlg(k, services);
    auto* value = Control<QLineEdit>(&dlg, 1195);
    EXPECT_FALSE(value->isEnabled()) << "TRUE takes no value";
    // The enum value serves as the list index, so the entries have to stay in the order of the
    // enum.
    Control<QComboBox>(&dlg, 1469)->setCurrentIndex(CKAlert::kCrossDown);
    EXPECT_TRUE(value->isEnabled());
    value->setText(QStringLiteral("0.25 or so"));
    dlg.OnCloseCmd(1);
    EXPECT_EQ(dlg.result(), 0);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Value: enter a number."));
    // A refused value leaves the alert untouched: it still has the 3 set before the dialog was
    // built.
    EXPECT_FLOAT_EQ(k.value, 3.0f);
    // Corrected in the same dialog, which now closes and stores both the condition and the value.
    value->setText(QStringLiteral("0,25"));
    dlg.OnCloseCmd(1);
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(k.condition, CKAlert::kCrossDown);
    EXPECT_FLOAT_EQ(k.value, 0.25f);
}

} // namespace
