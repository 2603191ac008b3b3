// The chart dialogs driven offscreen over a real chart view: "Chart's Settings" into the view,
// the objects manager's rows and buttons, renaming a pane, choosing a main series, scrolling to a
// date, the price scales offered for a link, and the combo-box helper.

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "chart/view/chartlock.h"
#include "../../chart/model/testkind.h"
#include "../../chart/view/viewfixtures.h"
#include "chart/model/objectview.h"
#include "platform/msgbox.h"
#include "platform/msgbox_gui.h"
#include "shell/chartsettings/chartsettings.h"
#include "shell/chartsettings/objectsmanager.h"
#include "ui/swatch.h"
#include "shell/chartsettings/selectindicator.h"
#include "shell/chartsettings/viewdlgs.h"
#include "tests/shell/login_support.h"

namespace kh::test {
namespace {

// A drawing tool for the manager's lists.
class CTestTool final : public CTestKind {
public:
    using CTestKind::CTestKind;
    // Lists and commands tell tools from studies by these two answers: "Delete All" in the test
    // commands drops only objects that say true here.
    bool IsTool() const override { return true; }
    bool IsIndicator() const override { return false; }
};

// A KPaint fiber for the conditions dialog.
class CTestFiber final : public CTestKind {
public:
    using CTestKind::CTestKind;
    // Puts the object into the conditions dialog, which lists nothing but fibers.
    bool IsFiber() const override { return true; }
    // The text of the fiber's row; the dialog gets it through FiberCommands::ConditionName, and
    // adding or editing a fiber replaces it.
    QString condition = QStringLiteral("Cross up");
};

// Gives each test a chart view over a test host, message boxes that are recorded instead of shown,
// and a colour picker fed from a list. The helpers build series and indicators in the view and
// reach dialog controls by their numeric ids.
struct ChartSettingsDialogs : ::testing::Test {
    TestViewHost host;
    std::unique_ptr<CChartView> view;
    std::vector<std::unique_ptr<CHistory>> histories;
    MessageBoxRecorder boxes;
    ColourPicker oldPicker;
    // Colours the picker will hand out, first to last. An empty list makes the picker answer
    // false, as if it had been closed without a choice.
    std::vector<COLORREF> picks;

    ChartSettingsDialogs()
    {
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
        // The picker is shared by all dialogs and this one captures the fixture, so the destructor
        // has to put the old one back before the fixture is gone.
        oldPicker = SetColourPicker([this](COLORREF& c, QWidget*) {
            if (picks.empty())
                return false;
            c = picks.front();
            picks.erase(picks.begin());
            return true;
        });
    }
    ~ChartSettingsDialogs() override
    {
        // The series in the view point at histories owned by the fixture, and `histories` is
        // declared after `view`, so it would be destroyed first. Dropping the view here ends that
        // use in time.
        view.reset();
        SetColourPicker(oldPicker);
    }

    CBaseData* Series(const QString& symbol = QStringLiteral("TEST"))
    {
        auto* s = static_cast<CBaseData*>(view->CreateMainSeries(symbol, 1, 0));
        // The series gets only a raw pointer, so the fixture keeps the history. Growing the vector
        // moves the owning pointers and not the histories, so earlier series keep valid sources.
        histories.push_back(MakeHistory(RisingBars(30), SymbolRecord(3, 4)));
        s->SetDataSource(histories.back().get());
        s->SetSymbolAndPeriod(symbol, 1);
        s->Calculate();
        return s;
    }
    // Finds the view by comparing addresses and never reads the object, so a test may pass a
    // pointer to an object already dropped; null then means that its view has gone.
    CChartObjectView* ViewOf(const CChartObject* o) const
    {
        for (int i = 0; i < view->GetObjectViewCount(); ++i)
            if (view->GetObjectViewAt(i)->GetObject() == o)
                return view->GetObjectViewAt(i);
        return nullptr;
    }
    // An indicator of `source` in its own pane, or in `pane`.
    template <class K = CTestKind>
    K* Add(CChartObject* source, CChartArea* pane = nullptr)
    {
        auto o = std::make_shared<K>(host.host);
        // The registry shares the ownership, and the raw pointer is what the tests keep. The
        // source is set before registration, and a null source, as drawing tools have, is left
        // unset.
        K* raw = o.get();
        if (source)
            raw->SetSource(source, 0);
        host.registry.RegisterChartObject(o);
        view->AddObjectView(raw, pane);
        return raw;
    }
    CChartArea* PaneOfSeries(const CChartObject* s) const
    {
        // The object must have a view in this chart: the result of ViewOf is used without a null
        // check.
        return static_cast<CChartArea*>(ViewOf(s)->GetPane());
    }
    template <class W>
    static W* In(QWidget* w, int id)
    {
        // Controls carry their id in decimal as the Qt object name. The result is null when no
        // child has both that name and the type W.
        return w->findChild<W*>(QString::number(id));
    }
    // Qt ignores click() on a disabled button, so a press on one changes nothing and reports
    // nothing.
    static void Press(QWidget* w, int id) { In<QAbstractButton>(w, id)->click(); }
    static void Type(QWidget* w, int id, const QString& text)
    {
        auto* e = In<QLineEdit>(w, id);
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(e) << id;
        // With everything selected, the first key typed replaces the old text. Real key events are
        // used, so the field's own limits on typing apply.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    static QColor Centre(QWidget* w)
    {
        // Renders the widget without needing a screen. The middle pixel lies away from the frame,
        // so it shows the swatch's fill.
        const QImage img = w->grab().toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    }
};

// ---------------------------------------------------------------- Chart's Settings

TEST_F(ChartSettingsDialogs, ChartSettingsGoIntoTheChartOnOk)
{
    Series();
    // Seven different values, handed out in the order in which the swatches are clicked below, so
    // a colour that lands in the wrong field is noticed.
    picks = {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707};
    sChartAppearance a = ChartAppearanceOf(*view);
    CChartPropDlg dlg(a);
    dlg.show();
    // Gradient swatches are enabled only while their check box is on. A click on a disabled one
    // would take no colour, and every later swatch would get its neighbour's.
    if (!In<QCheckBox>(&dlg, 1562)->isChecked())
        Press(&dlg, 1562);
    if (!In<QCheckBox>(&dlg, 1293)->isChecked())
        Press(&dlg, 1293);
    for (int id : {1561, 1568, 1563, 1564, 1093, 1579, 1583})
        QTest::mouseClick(dlg.Swatch(id), Qt::LeftButton);
    Press(&dlg, 1297);  // grid off
    Press(&dlg, 1713);  // paper on
    Press(&dlg, 1545);  // no vertical shift
    // This mode has to be chosen before typing: the seconds field is enabled only in it.
    Press(&dlg, 1256);  // show on hold
    EXPECT_TRUE(In<QLineEdit>(&dlg, 1200)->isEnabled());
    Type(&dlg, 1200, QStringLiteral("-5"));
    Type(&dlg, 1187, QStringLiteral("My chart"));
    // Button 1 is OK and button 2 is Cancel in all of these dialogs.
    Press(&dlg, 1);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // OK writes only into the record `a`; the view changes here. The checks that follow therefore
    // cover both the dialog and the transfer.
    ApplyChartAppearance(*view, a);

    EXPECT_EQ(view->Look().background, 0x010101u);
    EXPECT_EQ(view->Look().secondary, 0x020202u);
    EXPECT_TRUE(view->Look().gradient);
    EXPECT_EQ(view->Look().crossColour, 0x030303u);
    EXPECT_EQ(view->Look().crossTextColour, 0x040404u);
    // One swatch sets the text, the pane frames and the axis together, so the fifth colour has to
    // turn up in all three places.
    EXPECT_EQ(view->Panes().TextColour(), 0x050505u);
    EXPECT_EQ(view->Panes().GetAt(0)->FrameColour(), 0x050505u);
    EXPECT_EQ(view->Axis().Colour(), 0x050505u);
    EXPECT_TRUE(view->Panes().GradientFlag());
    EXPECT_EQ(view->Panes().GradientColour1(), 0x060606u);
    EXPECT_EQ(view->Panes().GradientColour2(), 0x070707u);
    EXPECT_FALSE(view->Panes().GridFlag());
    EXPECT_TRUE(view->Look().paper);
    EXPECT_TRUE(view->Look().vshiftOff);
    EXPECT_EQ(view->Look().scrollBarMode, kScrollBarOnHold);
    // The stored delay is read as a signed number, so that -5 compares equal to what was typed.
    EXPECT_EQ(int32_t(view->Look().scrollBarDelay), -5) << "a negative number of seconds is kept as typed";
    EXPECT_EQ(view->Look().label, QStringLiteral("My chart"));
}

TEST_F(ChartSettingsDialogs, ScrollBarModesShowTheScrollerOnlyWhenAlways)
{
    Series();
    const struct {
        int button;
        int mode;
        bool shown;
    } cases[] = {{1258, kScrollBarAlwaysShown, true}, {1255, kScrollBarNone, false}, {1256, kScrollBarOnHold, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ModalDriver driver;
        // The steps are queued before the dialog is run, because the call that runs it returns
        // only after it has closed. The number selects the dialog the steps are meant for.
        driver.Then(248, [&](QDialog* dlg) {
            Press(dlg, c.button);
            EXPECT_EQ(In<QLineEdit>(dlg, 1200)->isEnabled(), c.button == 1256);
            EXPECT_EQ(In<QWidget>(dlg, 1259)->isEnabled(), c.button == 1256);
            Press(dlg, 1);
        });
        EXPECT_TRUE(RunChartSettingsDialog(*view));
        // Proves that the queued steps did run; otherwise the checks inside them could be skipped
        // without a failure.
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(view->Look().scrollBarMode, c.mode);
        // The view itself is never shown, so isVisible() would be false in every case.
        // isVisibleTo() tells whether the scroller would appear if the view did.
        EXPECT_EQ(view->findChild<QScrollBar*>()->isVisibleTo(view.get()), c.shown);
    }
}

TEST_F(ChartSettingsDialogs, SecondsThatAreNoWholeNumberAreRefusedWhileTheyCanBeEdited)
{
    const struct {
        int mode;
        const char* typed;
        bool refused;
        // The third case shows that spaces around the number are dropped. In the last one the mode
        // disables the field, so "x" is not looked at and the old 7 stays.
        int32_t seconds;
    } cases[] = {{1256, "2.5", true, 7}, {1256, "", true, 7}, {1256, " 12 ", false, 12}, {1255, "x", false, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorder belongs to the fixture and lives through all cases, so the counts have to
        // start from nothing each time.
        boxes.Clear();
        sChartAppearance a;
        a.scrollBarMode = kScrollBarOnHold;
        a.seconds = 7;
        CChartPropDlg dlg(a);
        dlg.show();
        In<QLineEdit>(&dlg, 1200)->setText(QString::fromLatin1(c.typed));
        Press(&dlg, c.mode);
        Press(&dlg, 1);
        // A refused OK leaves the dialog open. Its result is then still the initial 0, which
        // equals QDialog::Rejected.
        EXPECT_EQ(dlg.result(), c.refused ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(boxes.Calls().size(), c.refused ? 1u : 0u);
        if (c.refused)
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Seconds: enter a whole number."));
        EXPECT_EQ(a.seconds, c.seconds);
    }
}

TEST_F(ChartSettingsDialogs, ChartSettingsCancelChangesNothing)
{
    Series();
    view->Look().label = QStringLiteral("kept");
    const sChartAppearance before = ChartAppearanceOf(*view);
    picks = {0x112233};
    ModalDriver driver;
    driver.Then(248, [&](QDialog* dlg) {
        // The driver hands over a plain QDialog, which has no Swatch(), so the swatch is looked up
        // by its id.
        QTest::mouseClick(In<QWidget>(dlg, 1561), Qt::LeftButton);
        Press(dlg, 1297);
        Press(dlg, 1258);
        Type(dlg, 1187, QStringLiteral("changed"));
        Press(dlg, 2);
    });
    EXPECT_FALSE(RunChartSettingsDialog(*view));
    const sChartAppearance after = ChartAppearanceOf(*view);
    EXPECT_EQ(after.background, before.background);
    EXPECT_EQ(after.showGrid, before.showGrid);
    EXPECT_EQ(after.scrollBarMode, before.scrollBarMode);
    EXPECT_EQ(after.label, QStringLiteral("kept"));
}

TEST_F(ChartSettingsDialogs, GradientCheckBoxesPaintAndEnableTheirSwatches)
{
    sChartAppearance a;
    // A COLORREF keeps red in the lowest byte: 0x0000FF is red, 0x00FF00 green and 0xFF0000 blue,
    // which is why pane2 is expected below as QColor(0, 0, 255).
    a.secondary = 0x0000FF;  // red
    a.pane1 = 0x00FF00;
    a.pane2 = 0xFF0000;
    a.gradient = 1;
    a.paneGradient = 0;
    a.scrollBarMode = 7;  // checks no mode
    CChartPropDlg dlg(a);
    dlg.show();
    EXPECT_EQ(Centre(dlg.Swatch(1568)), QColor(255, 0, 0));
    EXPECT_TRUE(dlg.Swatch(1568)->isEnabled());
    EXPECT_FALSE(dlg.Swatch(1579)->isEnabled());
    // pane1 is green, but with the pane gradient off its swatch must not show it.
    EXPECT_NE(Centre(dlg.Swatch(1579)), QColor(0, 255, 0));
    EXPECT_FALSE(In<QLineEdit>(&dlg, 1200)->isEnabled());
    for (int id : {1255, 1256, 1258})
        EXPECT_FALSE(In<QRadioButton>(&dlg, id)->isChecked());

    Press(&dlg, 1562);  // gradient off: the secondary swatch shows the dialog's background
    EXPECT_FALSE(dlg.Swatch(1568)->isEnabled());
    EXPECT_EQ(Centre(dlg.Swatch(1568)), dlg.palette().color(QPalette::Window));
    Press(&dlg, 1293);
    EXPECT_TRUE(dlg.Swatch(1583)->isEnabled());
    EXPECT_EQ(Centre(dlg.Swatch(1583)), QColor(0, 0, 255));
}

TEST_F(ChartSettingsDialogs, LongLabelsAreCut)
{
    Series();
    sChartAppearance a = ChartAppearanceOf(*view);
    // Two limits apply one after the other: the edit field cuts 300 characters to 256, and
    // applying the record to the chart cuts these to 255.
    a.label = QString(300, u'x');
    CChartPropDlg dlg(a);
    EXPECT_EQ(In<QLineEdit>(&dlg, 1187)->text().size(), 256);
    dlg.accept();
    EXPECT_EQ(a.label.size(), 256);
    ApplyChartAppearance(*view, a);
    EXPECT_EQ(view->Look().label.size(), 255) << "the chart record holds 255 characters";
}

TEST_F(ChartSettingsDialogs, RenameAreaGivesTheNameOnOkOnly)
{
    const struct {
        int button;
        const char* result;
    } cases[] = {{1, "Volume pane"}, {2, "Old"}};
    for (const auto& c : cases) {
        QString name = QStringLiteral("Old");
        ModalDriver driver;
        driver.Then(269, [&](QDialog* dlg) {
            EXPECT_EQ(In<QLineEdit>(dlg, 1016)->text(), QStringLiteral("Old"));
            // The new name is typed in both cases, so the Cancel case shows that it is thrown away
            // and not merely missing.
            Type(dlg, 1016, QStringLiteral("Volume pane"));
            Press(dlg, c.button);
        });
        EXPECT_EQ(RunRenameAreaDialog(name), c.button == 1);
        EXPECT_EQ(name, QString::fromLatin1(c.result));
    }
}

// ---------------------------------------------------------------- Objects Manager

// The chart commands as the chart window runs them, over the test chart.
struct Commands : IObjectsManagerCommands {
    ChartSettingsDialogs& t;
    std::vector<CChartObjectView*> properties;
    int adds = 0;
    int removeAll = 0;
    explicit Commands(ChartSettingsDialogs& test) : t(test) {}
    void AddStudy() override
    {
        ++adds;
        // The first view holds the main series, so the new study is built on it and gets a pane of
        // its own.
        t.Add(t.view->GetObjectViewAt(0)->GetObject());
    }
    // Only notes the view; no property sheet opens, so the tests can compare which views were
    // asked for.
    void ObjectProperties(CChartObjectView* v) override { properties.push_back(v); }
    void DeleteObject(CChartObjectView* v) override { t.view->DropObject(v->GetObject()); }
    void RemoveRemovableObjects() override
    {
        ++removeAll;
        // Goes from the last view to the first, since each drop shortens the list. Counting
        // upwards would skip the view that moves into the freed place.
        for (int i = t.view->GetObjectViewCount() - 1; i >= 0; --i)
            if (CChartObjectView* v = t.view->GetObjectViewAt(i); v->GetObject()->IsTool())
                t.view->DropObject(v->GetObject());
    }
};

// Collects one column from top to bottom, so that a single comparison checks the number, the order
// and the text of the rows.
QStringList Column(QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

TEST_F(ChartSettingsDialogs, ObjectsManagerListsEveryObjectWithLabelSourceAndImage)
{
    CBaseData* s = Series();
    CTestKind* sum = Add(s);
    CTestTool* tool = Add<CTestTool>(nullptr, PaneOfSeries(s));
    // Hidden before the dialog is built, so its row has to start with image 1, the one for hidden
    // objects, while the series starts with 0.
    ViewOf(tool)->SetVisible(false);
    Commands cmd(*this);
    CShowHideIndicatorsDlg dlg(*view, cmd, false);
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(Column(list, 0), (QStringList{ViewOf(s)->GetName(), ViewOf(sum)->GetName(), ViewOf(tool)->GetName()}));
    EXPECT_EQ(Column(list, 1), (QStringList{s->GetLabel(), QStringLiteral("Len: 3"), tool->GetLabel()}));
    // A main series shows its own title, an indicator shows its source's name with the source line
    // in brackets, and an object without a source shows nothing.
    EXPECT_EQ(Column(list, 3), (QStringList{s->GetTitle(), s->GetName() + QStringLiteral(" [Open]"), QString()}));
    EXPECT_EQ(list->topLevelItem(0)->data(0, CShowHideIndicatorsDlg::kImageRole).toInt(), 0);
    EXPECT_EQ(list->topLevelItem(2)->data(0, CShowHideIndicatorsDlg::kImageRole).toInt(), 1);
    EXPECT_EQ(list->columnWidth(0), 170);
    EXPECT_GE(list->columnWidth(2), 20) << "the swatch's 20 pixels, more where its header needs them";
    EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("Applied to:"));
    const COLORREF c = s->GetColor();
    if (c != kNoColor) {
        EXPECT_EQ(list->topLevelItem(0)->background(2).color(), ToQColor(c)) << "the colour column shows the object's colour";
    }

    // Hide/Show flips the view and the image.
    list->setCurrentItem(list->topLevelItem(1));
    // Pressed twice in all: the first press hides the view and sets image 1, the second brings the
    // view back.
    Press(&dlg, 1060);
    EXPECT_FALSE(ViewOf(sum)->IsVisible());
    EXPECT_EQ(list->topLevelItem(1)->data(0, CShowHideIndicatorsDlg::kImageRole).toInt(), 1);
    Press(&dlg, 1060);
    EXPECT_TRUE(ViewOf(sum)->IsVisible());

    // Properties runs the chart's command on the selected view.
    list->setCurrentItem(list->topLevelItem(1));
    Press(&dlg, 1426);
    EXPECT_EQ(cmd.properties, std::vector<CChartObjectView*>{ViewOf(sum)});
    // The dialog opens wide enough for every column: a double click anywhere on a row, its
    // middle too, opens that row's object.
    dlg.show();
    // Row positions are only settled once the dialog is laid out and on screen, and the mouse
    // events below are aimed at them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_GE(list->viewport()->width(), list->header()->length());
    const QPoint middle = list->visualItemRect(list->topLevelItem(0)).center();
    // Qt's item views take a double click as one only on the row that was pressed before, so a
    // single click goes first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, middle);
    // The second entry comes from the double click on row 0, after the one from the Properties
    // button.
    EXPECT_EQ(cmd.properties, (std::vector<CChartObjectView*>{ViewOf(sum), ViewOf(s)}));
    dlg.hide();

    // Delete removes the selected object and the rows are built again.
    list->setCurrentItem(list->topLevelItem(2));
    Press(&dlg, 1385);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_FALSE(ViewOf(tool));

    // Add runs the chart's add command; in the refill only indicators get their label.
    Press(&dlg, 1067);
    EXPECT_EQ(cmd.adds, 1);
    // Two rows were left after the delete, and the study made by Commands::AddStudy is the third.
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(Column(list, 1).last(), QStringLiteral("Len: 3"));
    EXPECT_FALSE(In<QWidget>(&dlg, 1365)->isEnabled()) << "Help does nothing";
}

TEST_F(ChartSettingsDialogs, StampedChartsShowLockedAndHidden)
{
    CBaseData* s = Series();
    CTestKind* sum = Add(s);
    ViewOf(sum)->SetVisible(false);
    // Stamp and own level are both 2, so IsChartLocked is false and the dialog opens unlocked; yet
    // the stamp alone is enough to mask the rows.
    view->SetLockStamp(2);
    host.ownLevel = 2;  // the account's own lock: the chart is not locked for it
    Commands cmd(*this);
    CShowHideIndicatorsDlg dlg(*view, cmd, IsChartLocked(*view));
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("Locked"), QStringLiteral("Locked")}));
    // A hidden view's name is masked too, but only on a stamped chart: in the list of the
    // unstamped chart a hidden tool keeps its name.
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Hidden"));
    list->setCurrentItem(list->topLevelItem(1));
    Press(&dlg, 1426);
    EXPECT_EQ(cmd.properties.size(), 1u) << "properties work on the owner's stamped chart";
    EXPECT_TRUE(boxes.Calls().empty());
    // After Properties the row is filled with the study's real label in place of "Locked".
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Len: 3"));
}

TEST_F(ChartSettingsDialogs, ChartsLockedForTheUserListOnlyToolsAndRefuseStudyProperties)
{
    CBaseData* s = Series();
    Add(s);
    CTestTool* tool = Add<CTestTool>(nullptr, PaneOfSeries(s));
    // Stamp 5 against the user's own level 2: the two differ, so the chart counts as locked,
    // unlike the one stamped with the user's own level.
    view->SetLockStamp(5);
    host.ownLevel = 2;
    ASSERT_TRUE(IsChartLocked(*view));
    Commands cmd(*this);
    {
        CShowHideIndicatorsDlg dlg(*view, cmd, true);
        ASSERT_EQ(dlg.List()->topLevelItemCount(), 1);
        // The rows no longer match the chart's view order, since the series and its study are left
        // out, so the view is asked of the row and not taken by index.
        EXPECT_EQ(dlg.ViewOfRow(dlg.List()->topLevelItem(0)), ViewOf(tool));
        Press(&dlg, 1427);
        EXPECT_EQ(cmd.removeAll, 1);
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    }
    // Opened without the flag, a study's properties are still refused.
    CShowHideIndicatorsDlg dlg(*view, cmd, false);
    // The tool has gone, so the list holds the series in row 0 and the study in row 1.
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    Press(&dlg, 1426);
    EXPECT_TRUE(cmd.properties.empty());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You cannot change studies on locked chart"));
    EXPECT_TRUE(boxes.Calls()[0].caption.isEmpty());
    // "Delete All" leaves the series and the indicators.
    Press(&dlg, 1427);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 2);
}

// ---------------------------------------------------------------- choose data, go to, link

TEST_F(ChartSettingsDialogs, ChooseDataListsOnlyMainSeries)
{
    CBaseData* s = Series();
    Add(s);
    Add(s);
    std::vector<CChartObjectView*> views;
    // All three views are passed in, the series and two indicators; the dialog has to pick out the
    // one main series by itself.
    for (int i = 0; i < view->GetObjectViewCount(); ++i)
        views.push_back(view->GetObjectViewAt(i));
    const struct {
        int action;  // 1 OK, 2 Cancel, 3 double click
        bool chosen;
    } cases[] = {{1, true}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        ModalDriver driver;
        driver.Then(258, [&](QDialog* dlg) {
            auto* list = In<QTreeWidget>(dlg, 1019);
            ASSERT_EQ(list->topLevelItemCount(), 1);
            EXPECT_EQ(list->topLevelItem(0)->text(0), s->GetTitle());
            list->setCurrentItem(list->topLevelItem(0));
            if (c.action == 3)
                Q_EMIT list->itemDoubleClicked(list->topLevelItem(0), 0);
            else
                Press(dlg, c.action);
        });
        EXPECT_EQ(RunChooseDataDialog(views), c.chosen ? s : nullptr);
        EXPECT_TRUE(driver.Done());
    }
}

TEST_F(ChartSettingsDialogs, GoToShowsTheLocalTimeAndGivesUtc)
{
    // Local time is UTC plus 2 hours: the picker shows 14:30 and OK gives 12:30.
    host.host.offsetHours = 2;
    const FILETIME local = Utc(3, 14, 30);
    const struct {
        int button;
        FILETIME result;
    } cases[] = {{1, Utc(3, 12, 30)}, {2, local}};
    for (const auto& c : cases) {
        // The time goes in as local and comes out as UTC, in the same variable. Cancel must leave
        // it alone, so the second case still holds the local value.
        FILETIME t = local;
        ModalDriver driver;
        driver.Then(391, [&](QDialog* dlg) {
            auto* picker = In<QDateTimeEdit>(dlg, 1450);
            EXPECT_EQ(picker->displayFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
            EXPECT_EQ(picker->time(), QTime(14, 30));
            EXPECT_TRUE(picker->text().endsWith(QStringLiteral(" 14:30")));
            Press(dlg, c.button);
        });
        // The dialog is given only the way from UTC to local time and has to invert it on OK.
        CGoToDlg dlg(t, [&](FILETIME utc) { return host.host.FileTimeToLocalTime(utc); });
        EXPECT_EQ(dlg.exec() == QDialog::Accepted, c.button == 1);
        EXPECT_EQ(t, c.result);
    }
}

// The window manager cuts a caption the dialog is too narrow for ("Scroll C…te/Time"): each small
// dialog is wide enough for its caption in a bold face beside the title bar's icon and buttons.
TEST_F(ChartSettingsDialogs, SmallDialogsAreWideEnoughForTheirCaption)
{
    FILETIME t = Utc(3, 14, 30);
    QString name = QStringLiteral("A");
    const std::vector<CChartObjectView*> none;
    CGoToDlg goTo(t, nullptr);
    CChooseDataDlg choose(none);
    CRenameAreaDlg rename(name);
    // The three classes differ, so the list is typed as pointers to their common base; without the
    // explicit type the braces would not deduce one.
    for (QDialog* dlg : std::initializer_list<QDialog*>{&goTo, &choose, &rename}) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        dlg->show();
        QFont bold = dlg->font();
        bold.setBold(true);
        EXPECT_GE(dlg->width(), QFontMetrics(bold).horizontalAdvance(dlg->windowTitle()) + kTitleBarRoom);
        dlg->reject();
    }
}

TEST(LocalToUtc, InvertsTheDisplayZone)
{
    // One zone ahead of UTC and one behind, so a wrong sign in the inversion fails. For 06:00 UTC,
    // plus3 gives 09:00 and the inversion must return 06:00.
    const auto plus3 = [](FILETIME t) { return t + 3 * 3600 * kFileTimePerSecond; };
    const auto minus5 = [](FILETIME t) { return t - 5 * 3600 * kFileTimePerSecond; };
    const FILETIME t = Utc(10, 6, 0);
    EXPECT_EQ(LocalToUtc(plus3(t), plus3), t);
    EXPECT_EQ(LocalToUtc(minus5(t), minus5), t);
    // Without a conversion function the time is returned unchanged.
    EXPECT_EQ(LocalToUtc(t, nullptr), t);
}

TEST_F(ChartSettingsDialogs, LinkScaleOffersTheFreeScalesOfThePane)
{
    CBaseData* s = Series();
    CChartArea* pane = PaneOfSeries(s);
    // Shares the series' pane while having a scale of its own, which makes it the one candidate
    // for a link.
    CTestKind* a = Add(s, pane);
    CTestKind* other = Add(s);  // its own pane: not offered
    (void)other;
    {
        CLinkPriceScaleDlg dlg(*view, ViewOf(s), nullptr);
        ASSERT_EQ(dlg.List()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), ViewOf(a)->GetName());
        EXPECT_TRUE(dlg.List()->topLevelItem(0)->isSelected()) << "the first row is selected";
        EXPECT_TRUE(In<QWidget>(&dlg, 1)->isEnabled());
        dlg.List()->clearSelection();
        EXPECT_FALSE(In<QWidget>(&dlg, 1)->isEnabled()) << "OK needs a row";
        dlg.List()->topLevelItem(0)->setSelected(true);
        dlg.accept();
        EXPECT_EQ(dlg.Result(), ViewOf(a));
    }
    // A scale whose root is the one to leave out is not offered.
    {
        CLinkPriceScaleDlg dlg(*view, ViewOf(s), ViewOf(a)->GetScale()->GetRoot());
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    }
    // The box comes from the second dialog, which found nothing to offer; the first had a row and
    // stayed silent.
    EXPECT_TRUE(boxes.Calls().size() == 1);
}

TEST_F(ChartSettingsDialogs, TheOnlyViewOfAPaneHasNoScalesToLink)
{
    CBaseData* s = Series();
    ModalDriver driver;
    driver.Then(377, [&](QDialog* dlg) {
        EXPECT_FALSE(In<QWidget>(dlg, 1)->isEnabled());
        // The OK button is disabled, so accept() is called directly to show that the dialog itself
        // also refuses to close without a row.
        dlg->accept();  // refused without a row
        EXPECT_TRUE(dlg->isVisible());
        Press(dlg, 2);
    });
    EXPECT_EQ(RunLinkPriceScaleDialog(*view, ViewOf(s), nullptr), nullptr);
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("There are no scales to link"));
    EXPECT_TRUE(boxes.Calls()[0].caption.isEmpty());
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK));
}

// The KPaint layer's part, as the chart window will run it over the test chart.
struct FiberCommands : IFiberCommands {
    ChartSettingsDialogs& t;
    // Stands for the button that closes the condition sheet: true for OK, false for Cancel. Adding
    // then gives null, and editing leaves the condition as it was.
    bool sheetOk = true;
    bool deleteRefused = false;
    int edits = 0;
    int layers = 0;
    explicit FiberCommands(ChartSettingsDialogs& test) : t(test) {}
    // The cast holds because the dialog passes only objects that it lists, and those are fibers,
    // all made as CTestFiber in these tests.
    QString ConditionName(const CChartObject* f) const override { return static_cast<const CTestFiber*>(f)->condition; }
    CChartObject* AddFiber() override
    {
        if (!sheetOk)
            return nullptr;
        auto* f = t.Add<CTestFiber>(t.view->GetObjectViewAt(0)->GetObject(), t.PaneOfSeries(t.view->GetObjectViewAt(0)->GetObject()));
        f->condition = QStringLiteral("New one");
        return f;
    }
    bool EditFiber(CChartObject* f) override
    {
        // Counted before the answer is looked at, so the number tells how often the sheet was
        // opened, cancelled or not.
        ++edits;
        if (sheetOk)
            static_cast<CTestFiber*>(f)->condition = QStringLiteral("Edited");
        return sheetOk;
    }
    void DeleteObject(CChartObjectView* v) override
    {
        if (!deleteRefused)
            t.view->DropObject(v->GetObject());
    }
    void RefreshLayers() override { ++layers; }
};

TEST_F(ChartSettingsDialogs, KPaintConditionsAddModifyAndRemove)
{
    CBaseData* s = Series();
    Add(s);
    CTestFiber* first = Add<CTestFiber>(s, PaneOfSeries(s));
    FiberCommands cmd(*this);
    CFibersDlg dlg(*view, cmd);
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 1) << "only fibers are listed";
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Cross up"));
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(list->columnWidth(0), 400);

    // Add: OK appends a row, Cancel leaves nothing.
    const int views = view->GetObjectViewCount();
    cmd.sheetOk = false;
    Press(&dlg, 1067);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(view->GetObjectViewCount(), views);
    cmd.sheetOk = true;
    Press(&dlg, 1067);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("New one"));

    // Modify: the row takes the new condition name and the layers window is told.
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    Press(&dlg, 1380);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Edited"));
    EXPECT_EQ(cmd.layers, 1);
    cmd.sheetOk = false;
    // A double click runs the same edit as the Modify button: the sheet opens a second time, but
    // being cancelled it does not reach the layers window.
    Q_EMIT list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(cmd.edits, 2);
    EXPECT_EQ(cmd.layers, 1) << "a cancelled sheet changes nothing";

    // A locked chart refuses Modify; Add is still offered.
    view->SetLockStamp(9);
    Press(&dlg, 1380);
    // Still 2: the refusal comes before the sheet is opened.
    EXPECT_EQ(cmd.edits, 2);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You cannot change studies on locked chart"));
    // The stamp is taken off so that the removals below are not affected by the lock.
    view->SetLockStamp(0);

    // Remove: a refused delete keeps the row; otherwise the fiber and its row go.
    cmd.deleteRefused = true;
    Press(&dlg, 1384);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    cmd.deleteRefused = false;
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    Press(&dlg, 1384);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // `first` may be deleted by now; ViewOf compares only its address.
    EXPECT_FALSE(ViewOf(first));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("New one"));
}

// ---------------------------------------------------------------- Select Indicator

TEST_F(ChartSettingsDialogs, IndicatorPickerOffersTheChartsObjectsBeforeTheCount)
{
    CBaseData* s = Series();
    Add(s);
    CTestKind* first = Add(s);
    CTestKind* late = Add(s);
    // Registered but not drawn in this chart: never offered.
    auto hidden = std::make_shared<CTestKind>(host.host);
    host.registry.RegisterChartObject(hidden);
    view->Look().label = QStringLiteral("majors");
    auto& registry = host.registry;
    // Positions are asked of the registry and not counted by hand. Here the series is 0, the
    // unnamed study 1, `first` 2 and `late` 3.
    const int firstAt = registry.IndexOfChartObject(first);
    const int lateAt = registry.IndexOfChartObject(late);
    ASSERT_GT(lateAt, firstAt);

    {
        // With lateAt as the count, `late` and everything registered after it are left out: a
        // count of 3 gives rows for the objects 0, 1 and 2. firstAt names the row to select at the
        // start.
        CSelectIndicatorDlg dlg(registry, view.get(), firstAt, 0, lateAt, view.get());
        QTreeWidget* list = dlg.List();
        ASSERT_EQ(list->topLevelItemCount(), lateAt) << "the series and the objects before the count";
        EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Chart"));
        EXPECT_EQ(list->columnWidth(0), 150);
        EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("majors"));
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems().front()->text(0), first->GetName());
        EXPECT_EQ(dlg.Lines()->count(), 1);
        EXPECT_EQ(dlg.Lines()->currentText(), QStringLiteral("Value"));
        dlg.OnCloseCmd(1);
        EXPECT_EQ(dlg.objectIndex, firstAt);
        EXPECT_EQ(dlg.chosen, first);
        EXPECT_EQ(dlg.line, 0);
    }
    {
        // Choosing the series lists its lines and proposes its default one.
        CSelectIndicatorDlg dlg(registry, view.get(), -1, 0, lateAt, view.get());
        EXPECT_TRUE(dlg.List()->selectedItems().isEmpty());
        EXPECT_EQ(dlg.Lines()->count(), 0);
        // Selecting the row fills the line list at once; no button is needed for that.
        dlg.List()->topLevelItem(0)->setSelected(true);
        EXPECT_EQ(dlg.Lines()->count(), s->GetLineCount());
        EXPECT_EQ(dlg.Lines()->currentIndex(), s->GetDefaultLine());
        dlg.Lines()->setCurrentIndex(1);
        // Cancel fills the fields as well, so a caller has to look at result() before using them.
        dlg.OnCloseCmd(2);
        EXPECT_EQ(dlg.result(), 2);
        EXPECT_EQ(dlg.chosen, s) << "the fields follow the rows whatever the button";
        EXPECT_EQ(dlg.line, 1);
    }
    // A count of 0 lists nothing; OK gives no object.
    CSelectIndicatorDlg none(registry, view.get(), firstAt, 0, 0, view.get());
    EXPECT_EQ(none.List()->topLevelItemCount(), 0);
    none.OnCloseCmd(1);
    EXPECT_EQ(none.objectIndex, -1);
    EXPECT_EQ(none.chosen, nullptr);
}

} // namespace
} // namespace kh::test
