// A kind with an id of its own needs nothing but its class and its registration: an indicator,
// a drawing tool and a window declared here, in the test alone, are in the catalogue, in the
// menus and on the toolbars, picked there and back from a page like the program's own.

#include "tests/support/temp_env.h"

#include "chart/model/chartobject.h"
#include "chart/model/drawingtool.h"
#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "core/kit/helpers.h"
#include "indicators/averages/lengthkind.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "shell/charts/availableindicators.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/frame/mdiclient.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"
#include "tools/kit/kittool.h"
#include "windows/kit/pagewindows.h"
#include "windows/windowkinds.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

namespace kh::newkinds {

// The highest value over a length, under an indicator id the program does not use.
class CTestHighest final : public CLengthKind {
public:
    static constexpr uint32_t kTypeId = 500;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLineF kLine{1, 0xF0F0F0, 0, 1.0f, 0x000096};

    explicit CTestHighest(IChartHost& host) : CLengthKind(host, kDescriptor, {1, 5}, &kLine, {"Len: ", 1, 0})
    {
        Construct();
    }

protected:
    void Compute() override { CalcHighest(SeriesInput(), Output(0), m_param.length); }
};

constexpr sOutputLine kTestHighestOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"TH: ", u"TH Value"}};

const sIndicatorDescriptor CTestHighest::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTestHighest",
    .displayName = u"Test Highest",
    .catalogue = {kCatalogueTrend, 1000, u"Test Highest"},
    .key = u"Test Highest",
    .stem = u"TestHighest",
    .paramSize = sizeof(sLengthParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kTestHighestOutputs,
    .sheetCaption = u"Test Highest Settings",
};

// A price mark placed with one click, under a tool id and a command the program does not use.
struct sMarkParam {
    float price = 0;
};

class CTestMark final : public CKitTool {
public:
    static constexpr uint32_t kTypeId = 40;
    static constexpr uint32_t kCommand = 34500;
    static const sToolDescriptor kDescriptor;

    explicit CTestMark(IChartHost& host) : CKitTool(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

    float Price() const { return m_param.price; }
    QString GetCursorValueAsText(const QString&, FILETIME, CChartObjectView*) override { return {}; }
    FILETIME GetLastTime() override { return 0; }
    FILETIME GetEndTime() const override { return 0; }
    void UpdateCaption() override { SetTexts(GetName(), QString::number(double(m_param.price))); }
    void Paint(Gdi&, FILETIME, FILETIME, CChartObjectView*) override {}
    int CheckPoint(int, int, int, CChartObjectView*) override { return 0; }
    bool AddPoint(FILETIME, float value, int) override
    {
        m_param.price = SafePrice(value);
        UpdateCaption();
        return true;
    }
    void DrawRubberBand(Gdi&, int, int, float, IChartWindow*) override {}
    void DrawDragPreview(Gdi&, int, int, float) override {}

protected:
    void Drop(int, int, int, FILETIME, float value, CChartObjectView*, int) override { m_param.price = value; }

private:
    sMarkParam m_param;
    sLineF m_appearance{1, 0xFFFFFF, 0, 1.0f, 0xDC0000};
};

const sToolDescriptor CTestMark::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTestMark",
    .headerName = u"Test Mark",
    .nameString = u"TestMark",
    .kindName = u"Test Mark",
    .paramDefault = u"TestMarkParam",
    .appearanceDefault = u"TestMarkAppearance",
    .paramSize = sizeof(sMarkParam),
    .appearanceSize = sizeof(sLineF),
    .sheetCaption = u"Test Mark Settings",
    .command = kCommand,
    // Last in "Drawing Tools" and on the pointer-tools bar.
    .ui = ToolCommandUi(900, u"Test Mark", 900, "tool-pat"),
};

// A window holding a number, under a command and a page section the program does not use. Its
// record: the placement, then the number.
class CTestNoteWindow final : public QMdiSubWindow, public IPageWindow {
public:
    static constexpr uint32_t kCommand = 34600;
    static constexpr int kSection = 40;

    explicit CTestNoteWindow(uint32_t note) : m_note(note) { setWidget(new QWidget); }
    uint32_t Note() const { return m_note; }
    void SetNote(uint32_t note) { m_note = note; }
    int PageSection() const override { return kSection; }
    bool WriteState(QIODevice& f) const override
    {
        return f.write(QByteArray(kRecordPlacement, '\0')) == kRecordPlacement &&
               f.write(reinterpret_cast<const char*>(&m_note), 4) == 4;
    }

private:
    uint32_t m_note;
};

bool ReadTestNote(QIODevice& f, uint32_t) { return SkipRecordBytes(f, kRecordPlacement + 4); }

sWindowKind TestNoteKind()
{
    sWindowKind k;
    k.name = QStringLiteral("test note");
    k.command = CTestNoteWindow::kCommand;
    // After "News" in the market menu; after "Portfolios" on the main bar.
    k.ui = {.menu = {res::eGroup::MarketWindows, 50}, .menuText = u"Test &Note", .toolbar = {res::eGroup::MainWindows, 60},
            .icon = "tool-hsi", .target = res::eTarget::Kind};
    k.section = CTestNoteWindow::kSection;
    k.sectionAfter = kTailSection;
    k.readRecord = ReadTestNote;
    k.openIn = [](IWindowHost& host) { AddPageWindow(host.MdiClient(), new CTestNoteWindow(7)); };
    k.loadRecord = [](IWindowHost& host, QIODevice& f, uint32_t) {
        uint32_t note = 0;
        if (!SkipRecordBytes(f, kRecordPlacement) || !ReadRecordU32(f, note))
            return false;
        AddPageWindow(host.MdiClient(), new CTestNoteWindow(note));
        return true;
    };
    return k;
}

} // namespace kh::newkinds

KH_CHART_OBJECT_KIND(kh::newkinds::CTestHighest, kh::newkinds::CTestHighest::kTypeId);
KH_TOOL_KIND(kh::newkinds::CTestMark, kh::newkinds::CTestMark::kTypeId);
KH_WINDOW_KIND(kh::newkinds::TestNoteKind());

namespace kh::newkinds {
namespace {

// The item of a command in a menu, submenus walked.
QAction* ItemOf(const QList<QAction*>& actions, uint32_t command)
{
    for (QAction* a : actions) {
        if (a->menu()) {
            if (QAction* inner = ItemOf(a->menu()->actions(), command))
                return inner;
        } else if (a->data().toUInt() == command) {
            return a;
        }
    }
    return nullptr;
}

// The button of a command on a toolbar of the frame, pressed as a user would; false without one.
QToolButton* ButtonOf(CMainFrame& frame, uint32_t toolbar, uint32_t command)
{
    QToolBar* bar = frame.Ui().ToolBar(toolbar);
    if (!bar)
        return nullptr;
    for (QAction* a : bar->actions())
        if (a->data().toUInt() == command)
            return qobject_cast<QToolButton*>(bar->widgetForAction(a));
    return nullptr;
}

template <class Kind>
Kind* Find(const CChartRegistries& r, bool tools)
{
    const int count = tools ? r.GetToolCount() : r.GetChartObjectCount();
    for (int i = 0; i < count; ++i)
        if (auto* k = dynamic_cast<Kind*>(tools ? r.GetToolAt(i) : r.GetChartObjectAt(i)))
            return k;
    return nullptr;
}

TEST(NewKinds, AreInTheCatalogueOnTheirCommandAndBackFromAPage)
{
    test::TempEnv env;
    MessageBoxRecorder boxes;
    CMainFrame frame(QStringLiteral("NewKinds"));
    ASSERT_TRUE(frame.OnCreate());
    frame.resize(1000, 700);
    frame.show();

    // Listed last among the trend indicators, as its place says.
    const AvailableIndicators& catalogue = frame.Catalogue();
    const sIndicatorUsage* entry = catalogue.FindById(CTestHighest::kTypeId);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name(), QStringLiteral("Test Highest"));
    EXPECT_EQ(entry->Category(), uint32_t(kCatalogueTrend));
    int last = -1;
    for (int i = 0; i < catalogue.Count(); ++i)
        if (catalogue.At(i).Category() == kCatalogueTrend)
            last = i;
    ASSERT_GE(last, 0);
    EXPECT_EQ(&catalogue.At(last), entry);

    // The tool's button is grey until a chart is active.
    QToolButton* button = ButtonOf(frame, res::IDR_TB_TOOLS, CTestMark::kCommand);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Test Mark"));
    frame.Ui().OnIdle();
    EXPECT_FALSE(button->isEnabled());

    CChartView* chart = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_NE(chart, nullptr);
    CChartObject* main = frame.Registries().GetChartObjectAt(0);
    ASSERT_NE(main, nullptr);
    std::unique_ptr<CChartObject> made = frame.Factory().CreateChartObject(CTestHighest::kTypeId);
    ASSERT_NE(made, nullptr);
    made->SetSource(main, 3);
    CChartObject* highest = frame.Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
    chart->AddObjectView(highest, chart->Panes().GetAt(0));

    // The tool's button and the item of the chart's "Drawing Tools" pick it, with the default
    // cursor; one anchor places it.
    frame.MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(chart->parentWidget()));
    frame.Ui().OnIdle();
    ASSERT_TRUE(button->isEnabled());
    {
        std::unique_ptr<QMenu> menu(chart->Commands().MakeChartMenu(chart));
        QAction* item = ItemOf(menu->actions(), CTestMark::kCommand);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QStringLiteral("Test Mark"));
        item->trigger();
    }
    EXPECT_EQ(chart->MouseController().Mouse().toolCommand, CTestMark::kCommand);
    ASSERT_TRUE(chart->OnCommand(chartcmd::kDeselectTool));
    ASSERT_NE(chart->MouseController().Mouse().toolCommand, CTestMark::kCommand);
    button->click();
    EXPECT_EQ(chart->MouseController().Mouse().toolCommand, CTestMark::kCommand);
    EXPECT_EQ(chart->MouseController().Mouse().toolCursor, 288);
    auto* pending = dynamic_cast<CTestMark*>(chart->MouseController().Mouse().pendingTool.get());
    ASSERT_NE(pending, nullptr);
    pending->AddPoint(0, 1.25f, 0);
    chart->Commands().PlacePendingTool();
    ASSERT_EQ(frame.Registries().GetToolCount(), 1);

    CWorkspace* page = frame.ActiveWorkspace();
    ASSERT_NE(page, nullptr);
    QByteArray bytes;
    ASSERT_TRUE(page->Serialize(bytes));
    page->CloseAllWindows();
    ASSERT_EQ(frame.Registries().GetChartObjectCount(), 0);
    ASSERT_TRUE(page->Deserialize(bytes)) << page->LastError().toStdString();

    auto* highestBack = Find<CTestHighest>(frame.Registries(), false);
    ASSERT_NE(highestBack, nullptr);
    EXPECT_EQ(highestBack->Param().length, 5);
    EXPECT_EQ(highestBack->GetSource(), frame.Registries().GetChartObjectAt(0));
    auto* markBack = Find<CTestMark>(frame.Registries(), true);
    ASSERT_NE(markBack, nullptr);
    EXPECT_EQ(markBack->Price(), 1.25f);
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls().front().text.toStdString();
    frame.close();
}

std::vector<CTestNoteWindow*> NoteWindows(CMainFrame& frame)
{
    std::vector<CTestNoteWindow*> notes;
    for (QMdiSubWindow* w : frame.MdiClient()->subWindowList(QMdiArea::CreationOrder))
        if (auto* note = dynamic_cast<CTestNoteWindow*>(w))
            notes.push_back(note);
    return notes;
}

// The program's window kinds but the test's: the note's kind left out, or without its window.
CWindowKinds KindsWithNote(bool listed, bool built)
{
    CWindowKinds kinds;
    for (const sWindowKind& k : BuiltInWindowKinds().All())
        if (k.section != CTestNoteWindow::kSection) {
            kinds.Add(k);
        } else if (listed) {
            sWindowKind note = k;
            if (!built) {
                note.openIn = nullptr;
                note.loadRecord = nullptr;
            }
            kinds.Add(note);
        }
    return kinds;
}

void Reseal(QByteArray& page)
{
    const uint32_t size = uint32_t(page.size() - 12), crc = ComputeCrc32(page.constData() + 12, size);
    std::memcpy(page.data() + 4, &size, 4);
    std::memcpy(page.data() + 8, &crc, 4);
}

QByteArray U32s(std::initializer_list<uint32_t> values)
{
    QByteArray bytes;
    for (uint32_t v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

TEST(NewKinds, AWindowOpensOnItsCommandAndComesBackFromAPageThatKeepsItsOldBytesWithoutIt)
{
    test::TempEnv env;
    MessageBoxRecorder boxes;
    CMainFrame frame(QStringLiteral("NewWindowKind"));
    ASSERT_TRUE(frame.OnCreate());
    CWorkspace* page = frame.ActiveWorkspace();
    ASSERT_NE(page, nullptr);
    QByteArray without;
    ASSERT_TRUE(page->Serialize(without));

    // Its button on the main bar and its item in the market menu, after "News", open it.
    QToolButton* button = ButtonOf(frame, res::IDR_MAINFRAME, CTestNoteWindow::kCommand);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    button->click();
    ASSERT_EQ(NoteWindows(frame).size(), 1u);
    page->CloseAllWindows();
    ASSERT_TRUE(NoteWindows(frame).empty());
    QMenu* market = nullptr;
    for (QAction* top : frame.Ui().CommandBar()->actions())
        if (top->menu() && top->menu()->title() == QStringLiteral("&Market"))
            market = top->menu();
    ASSERT_NE(market, nullptr);
    const QList<QAction*> items = market->actions();
    const qsizetype at = items.indexOf(ItemOf(items, CTestNoteWindow::kCommand));
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at]->text(), QStringLiteral("Test &Note"));
    EXPECT_EQ(items[at - 1]->data().toUInt(), 33013u) << "after News";
    items[at]->trigger();
    ASSERT_EQ(NoteWindows(frame).size(), 1u);
    NoteWindows(frame)[0]->SetNote(9);
    QByteArray with;
    ASSERT_TRUE(page->Serialize(with)) << page->LastError().toStdString();
    // The section follows the page's last one, tagged with its number and length; all before it
    // is the page without the window.
    const QByteArray tail = U32s({40, 4 + 48, 1}) + QByteArray(44, '\0') + U32s({9});
    ASSERT_EQ(with.size(), without.size() + tail.size());
    EXPECT_EQ(with.mid(12, without.size() - 12), without.mid(12));
    EXPECT_EQ(with.right(tail.size()), tail);

    page->CloseAllWindows();
    ASSERT_TRUE(NoteWindows(frame).empty());
    ASSERT_TRUE(page->Deserialize(with)) << page->LastError().toStdString();
    ASSERT_EQ(NoteWindows(frame).size(), 1u);
    EXPECT_EQ(NoteWindows(frame)[0]->Note(), 9u);

    // A program that has the kind but not its window keeps the section as read and writes it
    // back whole; one without the kind cannot walk the section and refuses the page.
    const CWindowKinds unbuilt = KindsWithNote(true, false);
    const CWindowKinds none = KindsWithNote(false, false);
    page->CloseAllWindows();
    page->UseWindowKinds(unbuilt);
    ASSERT_TRUE(page->Deserialize(with)) << page->LastError().toStdString();
    EXPECT_TRUE(NoteWindows(frame).empty());
    QByteArray again;
    ASSERT_TRUE(page->Serialize(again));
    EXPECT_EQ(again, with);
    page->CloseAllWindows();
    page->UseWindowKinds(none);
    EXPECT_FALSE(page->Deserialize(with));
    EXPECT_TRUE(page->LastError().contains(QStringLiteral("cannot open"))) << page->LastError().toStdString();
    ASSERT_TRUE(page->Deserialize(without)) << page->LastError().toStdString();
    ASSERT_TRUE(page->Serialize(again));
    EXPECT_EQ(again, without);
    page->UseWindowKinds(BuiltInWindowKinds());

    // A damaged tail fails the page and leaves no window open.
    struct Damage {
        const char* what;
        QByteArray page;
    } damages[] = {
        {"stray bytes", without + QByteArray(3, '\1')},
        {"longer than the page", without + U32s({40, 4 + 48 + 4, 1}) + QByteArray(44, '\0') + U32s({9})},
        {"shorter than its records", without + U32s({40, 4 + 44, 1}) + QByteArray(44, '\0') + U32s({9})},
        {"a layout section", without + U32s({1, 4, 0})},
        {"the section twice", with + tail},
    };
    for (Damage& d : damages) {
        Reseal(d.page);
        page->CloseAllWindows();
        EXPECT_FALSE(page->Deserialize(d.page)) << d.what;
        EXPECT_TRUE(NoteWindows(frame).empty()) << d.what;
    }
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls().front().text.toStdString();
    frame.close();
}

} // namespace
} // namespace kh::newkinds
