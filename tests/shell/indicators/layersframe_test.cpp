// The layers window over a real chart: groups per pane, rows with their texts and images, the
// info tips, the context menu's states and its commands on the row's view.

#include <algorithm>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "indfixtures.h"
#include "shell/indicators/addindicator.h"
#include "shell/indicators/layersframe.h"

namespace kh::test {
namespace {

struct LayersTest : ::testing::Test, ChartFixture {
    CChartView* chart = nullptr;
    std::vector<uint32_t> commands;
    std::unique_ptr<CLayersFrame> layers;

    LayersTest()
    {
        sLayersShell shell;
        shell.command = [this](CChartView& c, CChartObjectView& v, uint32_t id) {
            commands.push_back(id);
            if (id == CLayersFrame::kHide) {
                v.SetVisible(!v.IsVisible());
                layers->FillFromChart(&c);
            }
        };
        layers = std::make_unique<CLayersFrame>(std::move(shell));
        chart = NewChart();
    }
    // The chart's first main series, then two test indicators on panes of their own, and a
    // third in the pane of the first (its scale depends on that one's).
    void Build()
    {
        sAddIndicatorShell add;
        chart->Commands().AddIndicatorById(kTestKindId);
        chart->Commands().AddIndicatorById(kTestKindId);
        std::unique_ptr<CChartObject> third = host.factory.CreateChartObject(kTestKindId);
        third->SetSource(chart->GetObjectViewAt(0)->GetObject(), 3);
        PlaceIndicator(*chart, std::shared_ptr<CChartObject>(std::move(third)), 1, {}, add);
        chart->Panes().GetAt(1)->SetName(QStringLiteral("Volume"));
        chart->Panes().GetAt(2)->SetName(QString());
    }
    QStringList Groups() const
    {
        QStringList out;
        for (int i = 0; i < layers->List()->topLevelItemCount(); ++i)
            out << layers->List()->topLevelItem(i)->text(0);
        return out;
    }
    QTreeWidgetItem* Row(int group, int row) const { return layers->List()->topLevelItem(group)->child(row); }
    void Select(QTreeWidgetItem* item) const
    {
        layers->List()->setCurrentItem(item);
        item->setSelected(true);
    }
    static int Image(QTreeWidgetItem* item, int column) { return item->data(column, CLayersFrame::kImageRole).toInt(); }
};

TEST_F(LayersTest, GroupsAndRows)
{
    Build();
    layers->FillFromChart(chart);
    EXPECT_EQ(layers->Chart(), chart);
    EXPECT_EQ(Groups(), (QStringList{"Not named area 0", "Volume", "Not named area 1"}));
    ASSERT_EQ(layers->List()->topLevelItem(0)->childCount(), 1);
    ASSERT_EQ(layers->List()->topLevelItem(1)->childCount(), 2);
    ASSERT_EQ(layers->List()->topLevelItem(2)->childCount(), 1);

    QTreeWidgetItem* series = Row(0, 0);
    EXPECT_EQ(series->text(0), chart->GetObjectViewAt(0)->GetName());
    EXPECT_EQ(Image(series, 0), CLayersFrame::kShown);
    EXPECT_EQ(series->text(1), QStringLiteral("Linear"));
    EXPECT_EQ(Image(series, 1), CLayersFrame::kIndependent);
    EXPECT_EQ(Image(series, 2), CLayersFrame::kNotLinked);

    // The second view of pane 1 is chained to the first one's scale.
    QTreeWidgetItem* first = Row(1, 0);
    QTreeWidgetItem* chained = Row(1, 1);
    EXPECT_EQ(first->text(0), QStringLiteral("Test Sum"));
    EXPECT_EQ(Image(first, 1), CLayersFrame::kIndependent);
    EXPECT_EQ(Image(chained, 1), CLayersFrame::kDependent);
    EXPECT_EQ(chained->toolTip(0), QStringLiteral("Test Sum PriceScale is Dependent"));
    EXPECT_EQ(first->toolTip(0), QStringLiteral("Test Sum"));
}

TEST_F(LayersTest, HiddenAndLogarithmicRows)
{
    Build();
    auto* view = static_cast<CChartObjectView*>(nullptr);
    for (int i = 0; i < chart->GetObjectViewCount(); ++i)
        if (chart->Panes().IndexOf(chart->GetObjectViewAt(i)->GetPane()) == 2)
            view = chart->GetObjectViewAt(i);
    ASSERT_NE(view, nullptr);
    view->SetVisible(false);
    view->GetScale()->ToggleLogarithmic();
    layers->FillFromChart(chart);
    QTreeWidgetItem* row = Row(2, 0);
    EXPECT_EQ(row->text(0), QStringLiteral("Hidden"));
    EXPECT_EQ(Image(row, 0), CLayersFrame::kHidden);
    EXPECT_EQ(row->text(1), QStringLiteral("Log"));

    // "Hide/Show Object" runs on the row's view, and the refill shows the name again.
    Select(row);
    layers->RunCommand(CLayersFrame::kHide);
    EXPECT_EQ(commands, std::vector<uint32_t>{CLayersFrame::kHide});
    EXPECT_EQ(Row(2, 0)->text(0), QStringLiteral("Test Sum"));
    EXPECT_EQ(Image(Row(2, 0), 0), CLayersFrame::kShown);
}

TEST_F(LayersTest, MenuNeedsASelectedRowAndGraysByState)
{
    Build();
    layers->FillFromChart(chart);
    EXPECT_EQ(layers->BuildMenu(nullptr), nullptr);
    layers->RunCommand(CLayersFrame::kProperties);
    EXPECT_TRUE(commands.empty());

    Select(Row(1, 0));
    std::unique_ptr<QMenu> menu(layers->BuildMenu(nullptr));
    ASSERT_NE(menu, nullptr);
    auto action = [&](uint32_t id) { return menu->findChild<QAction*>(QString::number(id)); };
    ASSERT_NE(action(CLayersFrame::kProperties), nullptr);
    EXPECT_EQ(menu->defaultAction(), action(CLayersFrame::kProperties));
    EXPECT_FALSE(action(CLayersFrame::kClone)->isEnabled());  // an indicator
    EXPECT_TRUE(action(CLayersFrame::kLink)->isEnabled());
    EXPECT_FALSE(action(CLayersFrame::kUnlink)->isEnabled());
    EXPECT_FALSE(action(CLayersFrame::kDeleteAll)->isEnabled());
    EXPECT_TRUE(action(CLayersFrame::kDelete)->isEnabled());
    action(CLayersFrame::kToTop)->trigger();
    action(CLayersFrame::kDelete)->trigger();
    EXPECT_EQ(commands, (std::vector<uint32_t>{CLayersFrame::kToTop, CLayersFrame::kDelete}));
}

TEST_F(LayersTest, NullKeepsTheRowsAndClearEmpties)
{
    Build();
    layers->FillFromChart(chart);
    layers->FillFromChart(nullptr);
    EXPECT_EQ(layers->Chart(), nullptr);
    EXPECT_EQ(Groups().size(), 3);
    // No chart: commands go nowhere.
    Select(Row(0, 0));
    layers->RunCommand(CLayersFrame::kHide);
    EXPECT_TRUE(commands.empty());
    layers->ClearList();
    EXPECT_EQ(layers->List()->topLevelItemCount(), 0);
}

// Hidden, the window takes the active chart but fills only when it is shown; a chart closed
// before then leaves no rows that would name its views.
TEST_F(LayersTest, AHiddenWindowFillsWhenShown)
{
    Build();
    CChartView* other = NewChart(QStringLiteral("OTHER"));
    layers->FillWhenShown(chart);
    layers->FillWhenShown(other);
    EXPECT_EQ(layers->Chart(), other);
    EXPECT_EQ(layers->List()->topLevelItemCount(), 0);
    layers->FillWhenShown(chart);
    layers->show();
    EXPECT_EQ(Groups(), (QStringList{"Not named area 0", "Volume", "Not named area 1"}));
    // Shown, it fills at once.
    layers->FillWhenShown(other);
    EXPECT_EQ(Groups(), QStringList{"Not named area 0"});

    layers->hide();
    layers->FillWhenShown(chart);
    charts.erase(std::find_if(charts.begin(), charts.end(), [&](const auto& c) { return c.get() == chart; }));
    layers->show();
    EXPECT_EQ(layers->Chart(), nullptr);
    EXPECT_EQ(layers->List()->topLevelItemCount(), 0);
}

} // namespace
} // namespace kh::test
