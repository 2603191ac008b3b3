// The traffic light over real chart objects with alerts whose condition the test sets: which mark
// decides the light, marks that follow their alerts when one goes, rows that go with their
// objects, and the row and colour dialogs.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "tests/chart/model/chartfixtures.h"
#include "platform/msgbox.h"
#include "tests/support/window_host.h"
#include "windows/quotes/trafficlight.h"

#include <gtest/gtest.h>

namespace kh {
namespace {

using test::CTestSeries;
using test::FakeAlert;

// The chart model's calls reach the light as the main frame passes them on.
class LightHost : public test::TestHost {
public:
    void ForgetAlert(CBaseAlert* alert) override
    {
        TestHost::ForgetAlert(alert);
        if (light)
            light->OnAlertRemoved(alert);
    }
    void RemoveFromTrafficLight(CChartObject* object) override
    {
        if (light)
            light->RemoveRowsOf(object);
    }
    CTLightFrame* light = nullptr;
};

class TrafficLight : public ::testing::Test {
protected:
    TrafficLight() : windows(nullptr, QString()), light(windows)
    {
        host.light = &light;
        object = std::make_unique<CTestSeries>(host);
        for (int i = 0; i < 3; ++i) {
            auto a = std::make_unique<FakeAlert>();
            alerts.push_back(a.get());
            object->AttachAlert(std::move(a));
        }
    }
    ~TrafficLight() override { host.light = nullptr; }
    void Fires(std::initializer_list<bool> fires)
    {
        size_t i = 0;
        for (bool f : fires)
            alerts[i++]->fires = f;
    }

    LightHost host;
    test::TestWindowHost windows;
    CTLightFrame light;
    std::unique_ptr<CTestSeries> object;
    std::vector<FakeAlert*> alerts;
};

TEST_F(TrafficLight, TheLastMarkWhoseAlertExistsDecides)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> marks;
        std::initializer_list<bool> fires;
        uint32_t light;
    };
    const Case cases[] = {
        {"red holds, then green does not: no light", {MarkCode(kMarkRed, 0), MarkCode(kMarkGreen, 1)}, {true, false}, kMarkNone},
        {"green does not, then red holds: red", {MarkCode(kMarkGreen, 1), MarkCode(kMarkRed, 0)}, {true, false}, kMarkRed},
        {"an alert past the list is skipped", {MarkCode(kMarkYellow, 0), MarkCode(kMarkGreen, 9)}, {true}, kMarkYellow},
        {"a None mark that holds puts the light out", {MarkCode(kMarkRed, 0), MarkCode(kMarkNone, 1)}, {true, true}, kMarkNone},
        {"a mark above green shows none", {MarkCode(7, 0)}, {true}, kMarkNone},
    };
    for (const Case& c : cases) {
        light.Clear();
        light.AddRow({object.get(), 0, QStringLiteral("row"), c.marks});
        Fires(c.fires);
        EXPECT_EQ(light.UpdateSymbolRows(QStringLiteral("TEST")), 1) << c.what;
        EXPECT_EQ(light.Light(0), c.light) << c.what;
    }
    // Symbols are matched by case; an empty name updates every row.
    EXPECT_EQ(light.UpdateSymbolRows(QStringLiteral("test")), 0);
    EXPECT_EQ(light.UpdateSymbolRows(QString()), 1);
    EXPECT_EQ(light.List()->topLevelItem(0)->text(2), QStringLiteral("TEST, 1 min"));
}

// The list is made only when the light is first shown: what came before it shows then.
TEST_F(TrafficLight, AListMadeLateShowsTheRowsLightsAndWidthsKeptBeforeIt)
{
    light.SetColumnWidths({120, 0x10000 + 71, 82});
    EXPECT_EQ(light.ColumnWidths(), (std::array<uint32_t, 3>{120, 71, 82})) << "16 bits apply, as in the list";
    light.AddRow({object.get(), 0, QStringLiteral("Lamp"), {MarkCode(kMarkRed, 0)}});
    light.AddRow({object.get(), 0, QStringLiteral("Torch"), {}});
    Fires({true});
    light.UpdateSymbolRows(QStringLiteral("TEST"));
    EXPECT_EQ(light.Light(0), kMarkRed);

    light.resize(300, 400);
    light.show();
    QTreeWidget* list = light.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(light.EmptyNote()->isVisible());
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Lamp"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("TEST, 1 min"));
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toUInt(), kMarkRed);
    EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole).toUInt(), kMarkNone);
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(list->columnWidth(1), 71);
    EXPECT_EQ(light.Light(0), kMarkRed);
}

TEST_F(TrafficLight, MarksFollowTheirAlertsWhenOneGoes)
{
    light.AddRow({object.get(), 0, QStringLiteral("row"),
                  {MarkCode(kMarkRed, 0), MarkCode(kMarkYellow, 1), MarkCode(kMarkGreen, 2)}});
    Fires({false, true, true});
    light.UpdateSymbolRows(QStringLiteral("TEST"));
    EXPECT_EQ(light.Light(0), kMarkGreen);

    // The middle alert goes: its mark with it, the last alert's mark moves down with its alert.
    object->RemoveAlert(alerts[1]);
    EXPECT_EQ(light.Rows()[0].marks, (std::vector<uint32_t>{MarkCode(kMarkRed, 0), MarkCode(kMarkGreen, 1)}));
    EXPECT_EQ(light.Light(0), kMarkNone) << "every light goes out until the next price";
    light.UpdateSymbolRows(QStringLiteral("TEST"));
    EXPECT_EQ(light.Light(0), kMarkGreen) << "the green mark still names the alert that holds";

    // An alert added later takes the next position; removing it leaves the others alone.
    auto added = std::make_unique<FakeAlert>();
    FakeAlert* extra = added.get();
    object->AttachAlert(std::move(added));
    light.OnAlertAdded(extra);
    object->RemoveAlert(extra);
    EXPECT_EQ(light.Rows()[0].marks.size(), 2u);
}

TEST_F(TrafficLight, RowsComeWithTheirDialogAndGoWithTheirObjects)
{
    // The empty light says how rows come, with the words of the object menu's item.
    light.resize(300, 400);
    light.show();
    QLabel* note = light.EmptyNote();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("\"Place Object to TrafficLight\"")));
    // In the list's place, whole, until the first row.
    EXPECT_FALSE(light.List()->isVisible());
    EXPECT_TRUE(light.rect().contains(note->geometry()));
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));

    // Cancel in the row dialog still adds the row, named after the object.
    int dialogs = 0;
    light.SetRowDialog([&](sTLightRow&, QWidget*) { ++dialogs; });
    light.AddIndicatorRow(object.get());
    ASSERT_EQ(light.Rows().size(), 1u);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(light.List()->isVisible());
    EXPECT_EQ(light.Rows()[0].alias, object->GetName());
    EXPECT_EQ(light.Rows()[0].line, uint32_t(object->GetDefaultLine()));

    // "Settings…" edits a copy that the row takes.
    light.SetRowDialog([](sTLightRow& row, QWidget*) {
        row.alias = QStringLiteral("Renamed");
        SetAlertMark(row, 1, kMarkYellow);
    });
    light.List()->setCurrentItem(light.List()->topLevelItem(0));
    light.OnCommand(CTLightFrame::kSettings);
    EXPECT_EQ(light.List()->topLevelItem(0)->text(0), QStringLiteral("Renamed"));
    EXPECT_EQ(light.Rows()[0].marks, std::vector<uint32_t>{MarkCode(kMarkYellow, 1)});

    light.AddIndicatorRow(object.get());
    auto other = std::make_unique<CTestSeries>(host);
    // An object that goes while its new row's dialog is open adds no row.
    auto going = std::make_unique<CTestSeries>(host);
    light.SetRowDialog([&](sTLightRow&, QWidget*) { going.reset(); });
    light.AddIndicatorRow(going.get());
    ASSERT_EQ(light.Rows().size(), 2u);
    light.SetRowDialog([](sTLightRow&, QWidget*) {});
    light.AddIndicatorRow(other.get());
    ASSERT_EQ(light.Rows().size(), 3u);
    other.reset();
    ASSERT_EQ(light.Rows().size(), 2u) << "a destroyed object takes its rows";
    light.List()->setCurrentItem(light.List()->topLevelItem(1));
    light.OnCommand(CTLightFrame::kRemove);
    EXPECT_EQ(light.Rows().size(), 1u);
    int help = 0;
    light.SetHelp([&](int context) { help = context; });
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&light, &f1);
    EXPECT_EQ(help, CTLightFrame::kHelpContext);
    object.reset();
    EXPECT_TRUE(light.Rows().empty());
    EXPECT_TRUE(note->isVisible());
}

TEST_F(TrafficLight, DialogsStoreAliasLineAndMark)
{
    // A mark replaces the alert's first code in place; None stays as a code.
    sTLightRow row{object.get(), 0, QStringLiteral("A"), {MarkCode(kMarkRed, 0), MarkCode(kMarkGreen, 1)}};
    SetAlertMark(row, 0, kMarkNone);
    SetAlertMark(row, 2, kMarkYellow);
    EXPECT_EQ(row.marks, (std::vector<uint32_t>{MarkCode(kMarkNone, 0), MarkCode(kMarkGreen, 1), MarkCode(kMarkYellow, 2)}));
    EXPECT_EQ(AlertMark(row, 1), kMarkGreen);
    EXPECT_EQ(AlertMark(row, 5), kMarkNone);

    CTLObjectDlg dlg(row, nullptr);
    auto* alerts = dlg.findChild<QTreeWidget*>(QStringLiteral("1634"));
    ASSERT_NE(alerts, nullptr);
    EXPECT_EQ(alerts->topLevelItemCount(), 3);
    EXPECT_EQ(alerts->topLevelItem(1)->background(2).color(), QColor(0, 220, 0));
    dlg.findChild<QLineEdit*>(QStringLiteral("1585"))->setText(QStringLiteral("Alias"));
    dlg.accept();
    EXPECT_EQ(row.alias, QStringLiteral("Alias"));

    uint32_t mark = kMarkRed;
    CTLColorDlg colour(mark);
    EXPECT_TRUE(colour.findChild<QRadioButton*>(QStringLiteral("1638"))->isChecked());
    colour.findChild<QRadioButton*>(QStringLiteral("1639"))->setChecked(true);
    colour.accept();
    EXPECT_EQ(mark, kMarkYellow);
}

// A row keeps the marks of as many alerts as a page keeps for it: marking one more is refused
// with a message before the colour dialog; the marked alerts can still change their marks.
TEST_F(TrafficLight, ARowTakesNoMoreMarksThanAPageKeeps)
{
    while (alerts.size() < kMostAlertMarks + 1) {
        auto a = std::make_unique<FakeAlert>();
        alerts.push_back(a.get());
        object->AttachAlert(std::move(a));
    }
    sTLightRow row{object.get(), 0, QStringLiteral("A"), {}};
    for (uint32_t i = 0; i < kMostAlertMarks; ++i)
        ASSERT_TRUE(SetAlertMark(row, i, kMarkRed)) << i;
    EXPECT_FALSE(SetAlertMark(row, uint32_t(kMostAlertMarks), kMarkGreen));
    EXPECT_TRUE(SetAlertMark(row, 3, kMarkGreen)) << "a marked alert changes its mark";
    ASSERT_EQ(row.marks.size(), kMostAlertMarks);
    const std::vector<uint32_t> marks = row.marks;

    // The dialog: a colour dialog that did open is closed with Green chosen.
    MessageBoxRecorder boxes;
    CTLObjectDlg dlg(row, nullptr);
    int colourDialogs = 0;
    auto answer = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* colour = qobject_cast<CTLColorDlg*>(QApplication::activeModalWidget())) {
                ++colourDialogs;
                colour->findChild<QRadioButton*>(QStringLiteral("1640"))->setChecked(true);
                colour->accept();
            }
        });
    };
    answer();
    dlg.MarkAlert(int(kMostAlertMarks));
    EXPECT_EQ(colourDialogs, 0);
    EXPECT_EQ(row.marks, marks);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("at most 16 alerts"))) << boxes.Calls()[0].text.toStdString();
    answer();
    dlg.MarkAlert(5);
    EXPECT_EQ(colourDialogs, 1);
    EXPECT_EQ(AlertMark(row, 5), kMarkGreen);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

} // namespace
} // namespace kh
