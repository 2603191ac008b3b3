// The add-indicator dialog over real charts: the tree with its "Recent/Useful" branch, the
// apply-to list, lines and panes, and adds through the program's factory that land on the
// chart, count a use and leave the object with one use per view.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "chart/model/atoms.h"
#include "chart/model/basedata.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "indfixtures.h"
#include "indicators/averages/moving.h"
#include "indicators/signals/bwalligator.h"
#include "indicators/structure/hlfibo.h"
#include "platform/record.h"
#include "shell/indicators/addindicator.h"

namespace kh::test {
namespace {

// Each test runs with real charts from ChartFixture, which also supplies the catalogue, the object
// registry in host and the data folder in dir. A test makes its charts first, builds the dialog on
// one of them with Shell(), then drives the dialog's own widgets and checks the registry, the
// panes and the use counts.
struct AddDialogTest : ::testing::Test, ChartFixture {
    CChartView* chart = nullptr;
    // Collects the charts passed to setLayersView, in call order, so a test can prove both which
    // chart was shown and how often.
    std::vector<CChartView*> layersShown;

    // The returned struct holds a pointer to the fixture's catalogue and lambdas that capture
    // this, so a dialog built from it must go before the fixture does. The charts are asked for at
    // each call, not fixed here.
    sAddIndicatorShell Shell()
    {
        sAddIndicatorShell s;
        s.catalogue = &catalogue;
        s.charts = [this] { return Charts(); };
        s.setLayersView = [this](CChartView* v) { layersShown.push_back(v); };
        return s;
    }
    // Takes the first entry with exactly this name under a branch with exactly this name. Hidden
    // entries are found too, so a caller that cares must ask isHidden() itself; a missing branch
    // or entry gives null.
    QTreeWidgetItem* FindItem(CAddIndicatorDlg& dlg, const QString& branch, const QString& name)
    {
        for (int i = 0; i < dlg.Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* b = dlg.Tree()->topLevelItem(i);
            if (b->text(0) != branch)
                continue;
            for (int j = 0; j < b->childCount(); ++j)
                if (b->child(j)->text(0) == name)
                    return b->child(j);
        }
        return nullptr;
    }
    QTreeWidgetItem* MovingAverage(CAddIndicatorDlg& dlg)
    {
        // The branch is named because a used indicator stands under the recent branch as well, and
        // a search by name alone could return that entry.
        return FindItem(dlg, QStringLiteral("Trend Following"), QStringLiteral("Moving Average"));
    }
    // Writes a usage file where the catalogue keeps its own, as (kind, uses) pairs in the given
    // order. Each kind must be known to the catalogue, since the result of FindById is used
    // without a null check. A catalogue sees these counts once it is built after this call.
    void WriteUsage(const std::vector<std::pair<uint32_t, int>>& uses)
    {
        RecordWriter w;
        w.U32(1).U32(uint32_t(uses.size()));
        for (auto [kind, n] : uses) {
            // The record is a copy, so changing its count leaves the fixture's own catalogue as it
            // was.
            sIndicatorUsage r = *catalogue.FindById(kind);
            r.uses = n;
            w.Raw(r);
        }
        // The file is closed when f goes out of scope, so the bytes are on disk before the caller
        // builds a catalogue from them.
        QFile f(catalogue.FilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.ToByteArray());
    }
};

TEST_F(AddDialogTest, TreeBranchesLabelAndRecentUseful)
{
    // Kind 2 with 6 uses must lead, the two kinds with 5 follow, and kind 11 with 0 uses must stay
    // out: four records are written and three names are expected in the recent branch.
    WriteUsage({{3, 5}, {16, 5}, {2, 6}, {11, 0}});
    AvailableIndicators fromFile;
    // Built after WriteUsage, so it reads the counts just written. The shell is pointed at this
    // catalogue before the dialog is made, because the fixture's own one does not hold them.
    fromFile.Build(dir.path());
    chart = NewChart();
    sAddIndicatorShell shell = Shell();
    shell.catalogue = &fromFile;
    CAddIndicatorDlg dlg(*chart, shell, nullptr);

    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Add Indicator"));
    EXPECT_EQ(dlg.CountLabel()->text(), QStringLiteral("Available Indicators (90):"));
    QStringList branches;
    int items = 0;
    for (int i = 0; i < dlg.Tree()->topLevelItemCount(); ++i) {
        branches << dlg.Tree()->topLevelItem(i)->text(0);
        // Branch 0 is skipped because its entries repeat ones from the other branches, and hidden
        // entries are the named settings that wait for a search. What remains must match the 90 in
        // the label.
        for (int j = 0; i > 0 && j < dlg.Tree()->topLevelItem(i)->childCount(); ++j)
            items += dlg.Tree()->topLevelItem(i)->child(j)->isHidden() ? 0 : 1;
    }
    EXPECT_EQ(branches, (QStringList{" Recent/Useful", "Trend Following", "Oscillators", "General", "Named",
                                     "Data from PIT", "Patterns", "Elliott Wave", "Bill Williams Profitunity",
                                     "Brisko Indicators"}));
    EXPECT_EQ(items, 90);
    QTreeWidgetItem* recent = dlg.Tree()->topLevelItem(0);
    EXPECT_TRUE(recent->isExpanded());
    QStringList top;
    for (int j = 0; j < recent->childCount(); ++j)
        top << recent->child(j)->text(0);
    EXPECT_EQ(top, (QStringList{"Moving Average", "RSI (Relative Strength Index)", "Bollinger Bands"}));
    // The entry carries its kind's id in the user role; 2 is the Moving Average, the most used
    // kind above.
    EXPECT_EQ(recent->child(0)->data(0, Qt::UserRole).toInt(), 2);
    // Order within a branch is the catalogue's.
    EXPECT_EQ(dlg.Tree()->topLevelItem(2)->child(11)->text(0), QStringLiteral("Williams %R"));
}

// Typing in the box above the tree leaves the entries whose names hold the text, in any case,
// under their opened branches; clearing it brings the whole tree back.
TEST_F(AddDialogTest, TypingFiltersTheEntries)
{
    chart = NewChart();
    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    dlg.show();
    // The branch and the entry are both asked, because isHidden() tells an item's own flag: a
    // child of a hidden branch can still report itself as not hidden.
    auto shownEntries = [&] {
        QStringList names;
        for (int i = 0; i < dlg.Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* b = dlg.Tree()->topLevelItem(i);
            for (int j = 0; j < b->childCount(); ++j)
                if (!b->isHidden() && !b->child(j)->isHidden())
                    names << b->child(j)->text(0);
        }
        return names;
    };
    const int all = int(shownEntries().size());
    // A full tree first, so that the later bound of fewer than 10 names shows a real narrowing.
    ASSERT_GT(all, 80);
    // Chosen before the typing, so the filter has a pending indicator to drop when its entry
    // disappears.
    dlg.Tree()->setCurrentItem(MovingAverage(dlg));
    ASSERT_TRUE(dlg.Pending());

    QTest::keyClicks(dlg.Filter(), QStringLiteral("rSi"));
    const QStringList found = shownEntries();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_LT(found.size(), 10);
    for (const QString& name : found)
        EXPECT_TRUE(name.contains(QStringLiteral("RSI"), Qt::CaseInsensitive)) << name.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("RSI (Relative Strength Index)")));
    for (int i = 0; i < dlg.Tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* b = dlg.Tree()->topLevelItem(i);
        if (!b->isHidden())
            EXPECT_TRUE(b->isExpanded()) << b->text(0).toStdString();
    }
    // The chosen Moving Average no longer shows: nothing is chosen, and "Add" waits.
    EXPECT_FALSE(dlg.Pending());
    EXPECT_FALSE(dlg.AddButton()->isEnabled());

    // The box is not cleared here, so the keys join the earlier ones and the filter becomes
    // "rSixyz", which no entry matches.
    QTest::keyClicks(dlg.Filter(), QStringLiteral("xyz"));
    EXPECT_TRUE(shownEntries().isEmpty());
    dlg.Filter()->clear();
    EXPECT_EQ(shownEntries().size(), all);
    EXPECT_TRUE(dlg.Tree()->topLevelItem(0)->isExpanded()) << "Recent/Useful is open again";
}

// The short names traders type find their indicators too, as the names do.
TEST_F(AddDialogTest, ShortNamesFindTheirIndicators)
{
    chart = NewChart();
    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    dlg.show();
    // Answers for the first entry of that name in tree order, and says false both for a hidden
    // entry and for a name the tree does not hold.
    auto shown = [&](const QString& name) {
        for (int i = 0; i < dlg.Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* b = dlg.Tree()->topLevelItem(i);
            for (int j = 0; j < b->childCount(); ++j)
                if (b->child(j)->text(0) == name)
                    return !b->isHidden() && !b->child(j)->isHidden();
        }
        return false;
    };
    // Names such as "Bollinger Bands" and "Williams %R" do not contain "BB" or "WPR", so a plain
    // search in the name could not find them. The third column guards the other side: "EMA" must
    // not bring the plain "Moving Average".
    const struct {
        const char* typed;
        const char* found;
        const char* notFound;
    } cases[] = {{"EMA", "EMA (Exponential Moving Average)", "Moving Average"},
                 {"sma", "SMA (Simple Moving Average)", "EMA (Exponential Moving Average)"},
                 {"MA", "Moving Average", "Bollinger Bands"},
                 {"BB", "Bollinger Bands", "Moving Average"},
                 {"BB", "Bollinger Bands Width", "RSI (Relative Strength Index)"},
                 {"PSAR", "Parabolic SAR", "Moving Average"},
                 {"WPR", "Williams %R", "Moving Average"},
                 {"rsi", "RSI (Relative Strength Index)", "Moving Average"}};
    for (const auto& c : cases) {
        // Key clicks add to what the box holds, so without this the second case would search for
        // "EMAsma".
        dlg.Filter()->clear();
        QTest::keyClicks(dlg.Filter(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(shown(QString::fromLatin1(c.found))) << c.typed << " finds " << c.found;
        EXPECT_FALSE(shown(QString::fromLatin1(c.notFound))) << c.typed << " leaves out " << c.notFound;
    }
}

// Every name the tree can list shows whole where it stands when the dialog opens, the named
// settings a search brings ("EMA (Exponential Moving Average)") among them: none is cut short.
TEST_F(AddDialogTest, EveryNameShowsWhole)
{
    chart = NewChart();
    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    dlg.show();
    QTreeWidget* tree = dlg.Tree();
    const QFontMetrics fm(tree->font());
    // Item views pad the text on both sides by the style's focus margin plus one pixel. With a
    // margin of 2 that makes 2 * (2 + 1) = 6 pixels a name needs beyond its own width.
    const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    // The empty text leaves the whole tree, "Moving" brings up the long named settings, and "a"
    // matches a wide mix of names.
    for (const QString& typed : {QString(), QStringLiteral("Moving"), QStringLiteral("a")}) {
        dlg.Filter()->clear();
        QTest::keyClicks(dlg.Filter(), typed);
        // Items under a closed branch have no visual rectangle, so the branches are opened before
        // measuring.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tree->topLevelItem(i)->setExpanded(true);
        for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
            QTreeWidgetItem* item = *it;
            // The iterator's NotHidden flag looks at the item itself, so entries under a hidden
            // branch still come through and are passed over here.
            if (item->parent() && item->parent()->isHidden())
                continue;
            tree->scrollToItem(item);
            const QRect r = tree->visualItemRect(item);
            EXPECT_GE(r.width(), fm.horizontalAdvance(item->text(0)) + margin)
                << typed.toStdString() << ": " << item->text(0).toStdString();
            // A row can be wide enough and still run past the edge of the view, so its right end
            // is checked as well.
            EXPECT_LE(r.right(), tree->viewport()->width()) << item->text(0).toStdString();
        }
    }
}

// A named setting of a kind is listed only while a search finds it, and adds the kind so set,
// whatever the stored default says: "EMA" and "exponential" an exponential moving average.
TEST_F(AddDialogTest, NamedSettingsAddTheKindSoSet)
{
    // The fixture's factory makes a CTestKind for the Moving Average. Emptying the kinds and
    // registering the real classes lets the test read the true parameters and labels; this has to
    // come before the chart and the dialog are made.
    host.kinds = CChartObjectKinds();
    host.kinds.Add<CBaseData>(CBaseData::kTypeId);
    host.kinds.Add<CMoving>(CMoving::kTypeId);
    sMovingParam stored;
    // The stored default differs from the types the EMA and SMA cases expect (1 and 0), so a
    // dialog that let the default win would add type 3 and fail there.
    stored.type = 3;
    host.host.WriteDefaultValue(QStringLiteral("MovingParam"), &stored, sizeof stored);
    chart = NewChart();
    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    dlg.show();
    const QString ema = QStringLiteral("EMA (Exponential Moving Average)");
    // The entry is in the tree from the start and merely hidden, which is why FindItem returns it
    // before anything is typed.
    ASSERT_TRUE(FindItem(dlg, QStringLiteral("Trend Following"), ema));
    EXPECT_TRUE(FindItem(dlg, QStringLiteral("Trend Following"), ema)->isHidden()) << "not listed without a search";

    // An entry is reached by its short name, by a word of its full name, or by part of it: "wma"
    // finds "LWMA". The label checks the type a second time, through the text the indicator shows.
    const struct {
        const char* typed;
        const char* entry;
        int32_t type;
        const char* label;
    } cases[] = {{"EMA", "EMA (Exponential Moving Average)", 1, "E: 21.000"},
                 {"exponential", "EMA (Exponential Moving Average)", 1, "E: 21.000"},
                 {"SMA", "SMA (Simple Moving Average)", 0, "S: 21"},
                 {"wma", "LWMA (Linear Weighted Moving Average)", 3, "W: 21"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.Filter()->clear();
        QTest::keyClicks(dlg.Filter(), QString::fromLatin1(c.typed));
        QTreeWidgetItem* item = FindItem(dlg, QStringLiteral("Trend Following"), QString::fromLatin1(c.entry));
        ASSERT_TRUE(item && !item->isHidden());
        // The click goes to a point in the viewport, so the row must be scrolled into view first;
        // the check after the click proves it hit this row.
        dlg.Tree()->scrollToItem(item);
        QTest::mouseClick(dlg.Tree()->viewport(), Qt::LeftButton, {}, dlg.Tree()->visualItemRect(item).center());
        ASSERT_EQ(dlg.Tree()->currentItem(), item);
        // The registry already holds the chart's series and what earlier cases added, so the test
        // compares sizes and takes the last object as the new one.
        const size_t before = host.registry.objects.size();
        dlg.AddButton()->click();
        ASSERT_EQ(host.registry.objects.size(), before + 1);
        auto* added = dynamic_cast<CMoving*>(host.registry.objects.back().get());
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Param().type, c.type);
        EXPECT_EQ(added->GetLabel(), QString::fromLatin1(c.label));
    }
    // Adding a named setting does not make it a permanent entry: with the search gone it is hidden
    // again.
    dlg.Filter()->clear();
    EXPECT_TRUE(FindItem(dlg, QStringLiteral("Trend Following"), ema)->isHidden());
}

TEST_F(AddDialogTest, ApplyToListLinesAndPanes)
{
    chart = NewChart();
    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    ASSERT_EQ(dlg.ApplyTo()->topLevelItemCount(), 1);
    CChartObject* series = chart->GetObjectViewAt(0)->GetObject();
    QTreeWidgetItem* row = dlg.ApplyTo()->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("Base Data"));
    EXPECT_EQ(row->text(1), series->GetLabel());
    EXPECT_EQ(dlg.ApplyTo()->currentItem(), row);
    ASSERT_EQ(dlg.Lines()->count(), series->GetLineCount());
    EXPECT_EQ(dlg.Lines()->currentText(), QStringLiteral("Close"));
    // One entry for the chart's single pane and a last one that asks for a new pane.
    EXPECT_EQ(dlg.Panes()->count(), 2);
    EXPECT_EQ(dlg.Panes()->itemText(0), QStringLiteral("Not named area"));
    EXPECT_EQ(dlg.Panes()->itemText(1), QStringLiteral("New area"));
    EXPECT_EQ(dlg.Charts()->count(), 1);

    // Nothing chosen, a branch, or a kind the factory cannot make: nothing to add.
    EXPECT_FALSE(dlg.AddButton()->isEnabled());
    EXPECT_FALSE(dlg.SettingsButton()->isEnabled());
    dlg.Tree()->setCurrentItem(MovingAverage(dlg));
    EXPECT_TRUE(dlg.AddButton()->isEnabled());
    EXPECT_TRUE(dlg.SettingsButton()->isEnabled());
    // Item 1 is the first branch after the recent one. Moving from an indicator to a branch has to
    // drop the pending object and disable both buttons again.
    dlg.Tree()->setCurrentItem(dlg.Tree()->topLevelItem(1));
    EXPECT_EQ(dlg.Pending(), nullptr);
    EXPECT_FALSE(dlg.AddButton()->isEnabled());
    EXPECT_FALSE(dlg.SettingsButton()->isEnabled());
    EXPECT_TRUE(dlg.AddState()->text().isEmpty()) << "a branch is no indicator";
    dlg.Tree()->setCurrentItem(FindItem(dlg, QStringLiteral("Trend Following"), QStringLiteral("ADMI (ADX)")));
    EXPECT_EQ(dlg.Pending(), nullptr);
    EXPECT_FALSE(dlg.AddButton()->isEnabled());
    // The grey button says why.
    EXPECT_EQ(dlg.AddState()->text(), QStringLiteral("\"ADMI (ADX)\" is not available in this version yet."));
    EXPECT_EQ(dlg.AddButton()->toolTip(), dlg.AddState()->text());
    dlg.Tree()->setCurrentItem(MovingAverage(dlg));
    EXPECT_TRUE(dlg.AddState()->text().isEmpty());
    dlg.Tree()->setCurrentItem(FindItem(dlg, QStringLiteral("Trend Following"), QStringLiteral("ADMI (ADX)")));
    // Called directly, because click() on a disabled button does nothing. OnAdd itself must refuse
    // when no indicator is pending.
    dlg.OnAdd();
    EXPECT_TRUE(Added().empty());
}

TEST_F(AddDialogTest, AddPutsTheIndicatorOnTheChart)
{
    chart = NewChart();
    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    dlg.Tree()->setCurrentItem(MovingAverage(dlg));
    // Kept to show later that the very object previewed goes onto the chart, not a second one made
    // from its settings.
    CChartObject* pending = dlg.Pending();
    ASSERT_NE(pending, nullptr);
    // The kind wants a pane of its own: "New area"; the preview holds no use.
    EXPECT_EQ(dlg.Panes()->currentText(), QStringLiteral("New area"));
    EXPECT_EQ(pending->GetUseCount(), 0);
    dlg.Lines()->setCurrentIndex(6);  // HLC/3
    // The chosen line reaches the pending object at once, not just when it is added.
    EXPECT_EQ(static_cast<CTestKind*>(pending)->Param().series, 6);
    // The preview's appearance is what the added view gets.
    std::vector<uint8_t> look = dlg.Preview()->Appearance();
    look[16] = 0x12;  // the line colour's low byte
    dlg.Preview()->SetAppearance(look.data(), uint32_t(look.size()));

    dlg.AddButton()->click();
    ASSERT_EQ(Added().size(), 1u);
    CChartObject* added = Added()[0];
    EXPECT_EQ(added, pending);
    EXPECT_EQ(added->GetSource(), chart->GetObjectViewAt(0)->GetObject());
    EXPECT_EQ(static_cast<CTestKind*>(added)->Param().series, 6);
    EXPECT_EQ(added->GetUseCount(), 1);  // its one view
    // "New area" has made a second pane, and it takes its name from the indicator.
    ASSERT_EQ(chart->Panes().Count(), 2);
    EXPECT_EQ(chart->Panes().GetAt(1)->GetName(), QStringLiteral("Test Sum"));
    CChartObjectView* view = chart->GetObjectViewAt(chart->GetObjectViewCount() - 1);
    EXPECT_EQ(view->GetObject(), added);
    EXPECT_EQ(view->Appearance(), look);
    EXPECT_EQ(catalogue.FindById(2)->uses, 1);
    EXPECT_EQ(layersShown, std::vector<CChartView*>{chart});
    EXPECT_FALSE(host.registry.recalcs.empty());

    // A fresh indicator of the same kind waits; the pane list knows the new pane; the new
    // indicator can be the source of the next one.
    ASSERT_NE(dlg.Pending(), nullptr);
    EXPECT_NE(dlg.Pending(), added);
    // The old pane, the new "Test Sum" pane and "New area" at the end.
    EXPECT_EQ(dlg.Panes()->count(), 3);
    EXPECT_EQ(dlg.Panes()->itemText(1), QStringLiteral("Test Sum"));
    ASSERT_EQ(dlg.ApplyTo()->topLevelItemCount(), 2);
    QTreeWidgetItem* row = dlg.ApplyTo()->topLevelItem(1);
    EXPECT_EQ(row->text(0), QStringLiteral("TSum"));
    EXPECT_EQ(row->text(2), static_cast<CIndicator*>(chart->GetObjectViewAt(0)->GetObject())->GetTitle());

    // Chained: computed from the indicator just added, into its pane.
    dlg.ApplyTo()->setCurrentItem(row);
    EXPECT_EQ(dlg.Lines()->currentText(), QStringLiteral("Value"));
    // Index 1 is now the "Test Sum" pane, so this add must leave the chart at two panes.
    dlg.Panes()->setCurrentIndex(1);
    dlg.AddButton()->click();
    ASSERT_EQ(Added().size(), 2u);
    EXPECT_EQ(Added()[1]->GetSource(), added);
    EXPECT_EQ(chart->Panes().Count(), 2);
    EXPECT_EQ(chart->Panes().IndexOf(chart->GetObjectViewAt(chart->GetObjectViewCount() - 1)->GetPane()), 1);
    EXPECT_EQ(catalogue.FindById(2)->uses, 2);
}

// A new Alligator asks its source for HL/2 and a new High/Low Fibonacci for the highs, through
// the add-indicator dialog and the toolbar's add alike (the program's own kinds).
TEST_F(AddDialogTest, NewKindsTakeTheSourceLineTheyAskFor)
{
    // These real classes join the fixture's kinds, because the preferred source line is a property
    // of the kind's own code.
    host.kinds.Add<CBWAlligator>(CBWAlligator::kTypeId);
    host.kinds.Add<CHLFibo>(CHLFibo::kTypeId);
    // Walks the whole registry and keeps the last match, which is the newest object of that kind
    // since new ones go to the end. Returns null when there is none.
    auto lastOf = [&](uint32_t kind) {
        CIndicator* last = nullptr;
        for (const auto& o : host.registry.objects)
            if (o->GetTypeId() == kind)
                last = dynamic_cast<CIndicator*>(o.get());
        return last;
    };
    struct Case {
        const char* name;
        uint32_t kind;
        int line;
    };
    // The numbers are indexes into the dialog's list of lines, counted from 0, and the same index
    // is read back from the indicator as its source series.
    const Case cases[] = {{"BW Alligator", CBWAlligator::kTypeId, 5}, {"High/Low Fibonacci", CHLFibo::kTypeId, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart = NewChart();
        CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
        QTreeWidgetItem* item = nullptr;
        // The test does not depend on which branch lists the kind: it tries each branch until one
        // has the name.
        for (int i = 0; i < dlg.Tree()->topLevelItemCount() && !item; ++i)
            item = FindItem(dlg, dlg.Tree()->topLevelItem(i)->text(0), QString::fromLatin1(c.name));
        ASSERT_TRUE(item);
        dlg.Tree()->setCurrentItem(item);
        ASSERT_NE(dlg.Pending(), nullptr);
        EXPECT_EQ(dlg.Lines()->currentIndex(), c.line);
        dlg.AddButton()->click();
        CIndicator* added = lastOf(c.kind);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetSourceSeries(0), c.line) << "through the dialog";

        chart->Commands().AddIndicatorById(c.kind);
        CIndicator* fromToolbar = lastOf(c.kind);
        // If the toolbar's add had made nothing, lastOf would return the dialog's indicator again,
        // so this also proves a second object exists.
        ASSERT_NE(fromToolbar, added);
        EXPECT_EQ(fromToolbar->GetSourceSeries(0), c.line) << "through the toolbar";
    }
}

TEST_F(AddDialogTest, AnotherChartGetsItButTheListDoesNot)
{
    chart = NewChart();
    CChartView* second = NewChart(QStringLiteral("OTHER"), 5);
    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    ASSERT_EQ(dlg.Charts()->count(), 2);
    EXPECT_EQ(dlg.Charts()->currentIndex(), 0);
    dlg.Tree()->setCurrentItem(MovingAverage(dlg));
    dlg.Charts()->setCurrentIndex(1);
    // The same kind asks for "New area" on its own chart; picking another chart moves the choice
    // to that chart's first pane.
    EXPECT_EQ(dlg.Panes()->currentIndex(), 0);
    dlg.AddButton()->click();
    ASSERT_EQ(Added().size(), 1u);
    // Pane 0 of the other chart, computed from this chart's series.
    CChartObjectView* view = second->GetObjectViewAt(second->GetObjectViewCount() - 1);
    EXPECT_EQ(view->GetObject(), Added()[0]);
    EXPECT_EQ(second->Panes().IndexOf(view->GetPane()), 0);
    // The apply-to list shows this chart's objects, so an indicator that landed on the other chart
    // adds no row.
    EXPECT_EQ(dlg.ApplyTo()->topLevelItemCount(), 1);
    EXPECT_EQ(chart->GetObjectViewCount(), 1);
}

TEST_F(AddDialogTest, AnOverlayGoesToTheSeriesPaneOfThisChartWhenAnotherChartSharesTheSeries)
{
    chart = NewChart();
    // With a second pane, "the series' pane" is 0 and "the last pane" is 1, so the checks below
    // can tell the two apart.
    chart->Panes().AddPane(1.0);  // the series' pane is not the last one
    // A page may show one series in two charts: the twin's view of it is the series' newest.
    CChartView* twin = NewChart();
    CChartObject* series = chart->GetObjectViewAt(0)->GetObject();
    ASSERT_NE(twin->AddObjectView(series, nullptr), nullptr);
    // Confirms the setup: the series' current view belongs to the twin. Code that took the pane
    // from that view would end up on the wrong chart.
    ASSERT_NE(series->GetCurrentView()->GetChart(), static_cast<IChartWindow*>(chart));
    const int twinViews = twin->GetObjectViewCount();

    CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
    dlg.Tree()->setCurrentItem(FindItem(dlg, QStringLiteral("Trend Following"), QStringLiteral("Envelope")));
    ASSERT_NE(dlg.Pending(), nullptr);
    EXPECT_EQ(dlg.Panes()->currentIndex(), 0);

    const int before = chart->GetObjectViewCount();
    // Adds by kind id through the chart's commands, not through the dialog, whose own pending
    // indicator stays unadded.
    chart->Commands().AddIndicatorById(kOverlayKindId);
    ASSERT_EQ(chart->GetObjectViewCount(), before + 1);
    CChartObjectView* view = chart->GetObjectViewAt(chart->GetObjectViewCount() - 1);
    EXPECT_FALSE(view->GetObject()->IsBaseData());
    EXPECT_EQ(chart->Panes().IndexOf(view->GetPane()), 0);
    // The twin shares the series but must gain no view from an add made on this chart.
    EXPECT_EQ(twin->GetObjectViewCount(), twinViews);
}

TEST_F(AddDialogTest, ClosingWithAPendingIndicatorLeavesTheRegistryAlone)
{
    chart = NewChart();
    const size_t before = host.registry.objects.size();
    {
        // The inner block destroys the dialog while an indicator is still pending. The checks
        // after it show that the object never entered the registry and that no use was counted.
        CAddIndicatorDlg dlg(*chart, Shell(), nullptr);
        dlg.Tree()->setCurrentItem(MovingAverage(dlg));
        ASSERT_NE(dlg.Pending(), nullptr);
    }
    EXPECT_EQ(host.registry.objects.size(), before);
    EXPECT_EQ(catalogue.FindById(2)->uses, 0);
}

} // namespace
} // namespace kh::test
