// The mouse on an offscreen chart fed from a history file in a temporary folder: clicks on the
// time axis and the price strip, the drag threshold, the wheel, the pips meter, crop, selection
// and the "Select Object" menu, the splitter and pane moves, tool placement through the tool
// hooks, the lock rules, tooltips and the scroll bar shown on hold.

#include <algorithm>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "chart/model/drawingtool.h"
#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "platform/msgbox.h"
#include "../model/testkind.h"
#include "viewfixtures.h"

namespace kh::test {
namespace {

// A drawing tool that needs `points` clicks and records what the chart asked of it.
class CTestTool : public CChartObject, public IDrawingTool {
public:
    // The base class takes the host, while the kind and the number of clicks are fixed here for
    // the life of the tool.
    CTestTool(IChartHost& host, uint16_t kind, int points) : CChartObject(host), m_kind(kind), m_points(points) {}

    // IDrawingTool
    uint16_t GetToolKind() const override { return m_kind; }
    // The count lets a test check how often the chart handed the tool a scale; one placing is
    // expected to give exactly one.
    void BindScaleAtom(ATOM atom) override
    {
        SetScaleAtom(atom);
        ++binds;
    }
    bool IsAnchored() const override { return !anchors.empty(); }
    // Returning true tells the chart that the tool is complete. With two points the first call
    // leaves one anchor and returns false, and the second returns true. The snap argument is
    // ignored.
    bool AddPoint(FILETIME t, float v, int snap) override
    {
        anchors.push_back({t, v});
        return int(anchors.size()) >= m_points;
    }
    // Besides recording the position, one pixel of an unusual colour is drawn, so that a test can
    // find in the painted image that the band reached the screen at that very point.
    void DrawRubberBand(Gdi& dc, int x, int y, float, IChartWindow*) override
    {
        rubber = QPoint(x, y);
        dc.SetPixel(x, y, 0x0000FE);
    }
    void DrawDragPreview(Gdi&, int x, int y, float) override { preview = QPoint(x, y); }
    // A move replaces all anchors with the one new point, so a two-click tool has a single anchor
    // after it. Tests compare the counter before and after a drag to see whether the chart moved
    // the tool.
    void MoveTo(int x, int y, FILETIME t, float v, CChartObjectView*, int) override
    {
        ++moves;
        anchors.assign(1, {t, v});
    }

    // CChartObject
    bool IsTool() const override { return true; }
    QString GetName() const override { return QStringLiteral("Tool %1").arg(m_kind); }
    QString GetSourceText() const override { return {}; }
    QString GetDisplayName() const override { return GetName(); }
    QString GetCursorValueAsText(const QString& head, FILETIME, CChartObjectView*) override { return head; }
    CChartObject* GetSource() const override { return nullptr; }
    void CopyFrom(const CChartObject&) override {}
    void Calculate() override {}
    void SyncWithSource() override {}
    int GetBarCount() const override { return 0; }
    void SetSource(CChartObject*, int) override {}
    const float* GetSeries(int) const override { return nullptr; }
    FILETIME GetLastTime() override { return 0; }
    // The new view is also stored as the current one, which is how a test gets from a tool to its
    // view, and the use count goes up by one for each view made.
    std::unique_ptr<CChartObjectView> CreateView(IChartWindow* chart) override
    {
        auto v = std::make_unique<CChartObjectView>(this, chart);
        SetCurrentView(v.get());
        AddUse();
        return v;
    }
    void GetMinMax(FILETIME, FILETIME, float&, float&, int&) override {}
    void Paint(Gdi&, FILETIME, FILETIME, CChartObjectView*) override {}
    // Hit within 3 px of the first anchor.
    int CheckPoint(int, int x, int y, CChartObjectView* view) override
    {
        // A tool still waiting for its first click has no anchor to measure from, so it reports no
        // hit instead of reading past the empty vector.
        if (anchors.empty())
            return 0;
        // The anchor goes through the view's own conversions on each call, so the hit area follows
        // scrolling and zooming. A point 3 px away on both axes hits, one 4 px away on either axis
        // does not.
        const int ax = int(view->TimeToX(anchors[0].first, 0)), ay = view->PriceToY(anchors[0].second);
        return std::abs(x - ax) <= 3 && std::abs(y - ay) <= 3 ? 1 : 0;
    }
    // The block must have as many bytes as GetAppearanceSize reports, which is four here.
    std::vector<uint8_t> NewAppearance(int) const override { return std::vector<uint8_t>(4, 0); }
    uint32_t GetAppearanceSize(int) const override { return 4; }
    bool Save(QIODevice&) const override { return true; }
    bool Load(QIODevice&, int) override { return true; }

    // The points in the order of the clicks; an empty list also means that the tool is not
    // anchored yet.
    std::vector<std::pair<FILETIME, float>> anchors;
    // Both start at -1, -1, which stands for a band or preview that has not been drawn.
    QPoint rubber{-1, -1}, preview{-1, -1};
    // Running totals that are not reset between steps, so a test that places one tool and drags it
    // several times has to compare differences.
    int moves = 0, binds = 0;

private:
    uint16_t m_kind;
    int m_points;
};

// Tools of every kind; the trend line (1) and the channel (6) take two clicks. Their flags are
// those the tool kinds state: the vertical line (7) spans the panes, HSI and PAT (12, 13) open
// their sheets once placed, the trend line and the horizontal line (1, 4) offer alerts.
class ToolFactory : public IChartObjectFactory {
public:
    // Both arguments are kept as references, so the wrapped factory and the host must outlive this
    // one.
    ToolFactory(IChartObjectFactory& objects, IChartHost& host) : m_objects(objects), m_host(host) {}
    std::unique_ptr<CChartObject> CreateChartObject(uint32_t kind) override { return m_objects.CreateChartObject(kind); }
    std::unique_ptr<CChartObject> CreateMainSeries() override { return m_objects.CreateMainSeries(); }
    std::unique_ptr<CChartObject> CreateFiber() override { return m_objects.CreateFiber(); }
    std::unique_ptr<CChartObject> CreateTool(uint32_t kind) override
    {
        // Kinds 1 and 6 complete on the second click, all others on the first. The kind is
        // narrowed to 16 bits because that is what the tool stores.
        return std::make_unique<CTestTool>(m_host, uint16_t(kind), kind == 1 || kind == 6 ? 2 : 1);
    }
    uint32_t KindFlags(const CChartObject& object) const override
    {
        // The cast separates the test's tools from all other objects; indicators and the main
        // series keep the answer of the wrapped factory.
        const auto* tool = dynamic_cast<const CTestTool*>(&object);
        if (!tool)
            return m_objects.KindFlags(object);
        switch (tool->GetToolKind()) {
        case 7: return kKindSpansPanes;
        case 12:
        case 13: return kKindPropertiesOnPlacing;
        case 1:
        case 4: return kKindOffersAlert;
        default: return 0;
        }
    }
    // The commands the tool kinds state: trend line, horizontal line, vertical line, HSI.
    std::optional<sToolCommand> ToolOfCommand(uint32_t command) const override
    {
        // Pairs of menu command and tool kind. A command missing here yields no tool, so a test
        // that needs another tool must add its pair first.
        static constexpr std::pair<uint32_t, uint32_t> kCommands[] = {{32838, 1}, {32876, 4}, {32970, 7}, {33048, 12}};
        for (const auto& [c, kind] : kCommands)
            if (c == command)
                return sToolCommand{kind, 288};
        return std::nullopt;
    }
    std::vector<res::sCommand> ToolCommands() const override { return {}; }
    // The vertical line is placed from the time axis, the horizontal line from a scale's strip.
    uint32_t ToolCommandWithFlag(uint32_t flag) const override
    {
        // The answers must be commands that ToolOfCommand knows, or a click on the axis or strip
        // would choose a command without a tool. Zero means that no tool carries the flag.
        return flag == kKindSpansPanes ? 32970 : flag == kKindPlacedFromScale ? 32876 : 0;
    }

private:
    IChartObjectFactory& m_objects;
    IChartHost& m_host;
};

// The view host that answers menus and records what the chart asked of the application.
class MouseHost : public TestViewHost {
public:
    // The base class is built first, so its factory and host already exist when the tool factory
    // binds to them. The dialogs pointer is set in the body, after the recorder member has been
    // constructed.
    MouseHost() : tools(factory, host) { dialogs = &recorder; }
    IChartObjectFactory& Factory() override { return tools; }
    bool MagnetOn() const override { return magnet; }
    // The times are kept in the order they arrive, so the last entry belongs to the latest mouse
    // move.
    void SyncCursor(FILETIME t, const CChartView*) override { synced.push_back(t); }
    QAction* RunMenu(QMenu& menu, const QPoint&) override
    {
        // The object name identifies the menu, and tests compare it as text such as "251".
        menus.push_back(menu.objectName());
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << a->text();
        menuTexts.push_back(texts);
        // As a menu run by the user: the chosen entry is triggered and returned.
        QAction* chosen = choose >= 0 && choose < menu.actions().size() ? menu.actions()[choose] : nullptr;
        // Triggering runs whatever is connected to the entry, and returning it serves callers that
        // act on the result. With no choice made, null is returned as if the user had dismissed
        // the menu.
        if (chosen)
            chosen->trigger();
        return chosen;
    }
    void ShowHelpContext(int command, int context) override { help.push_back(context); }
    void SetLayersView(CChartView*) override { ++layers; }

    ToolFactory tools;
    RecordingDialogs recorder;
    // How often the chart asked for the sheet of that object.
    int PropertiesOf(const CChartObject* o) const
    {
        // Objects are compared by address, so two tools of the same kind are counted apart.
        return int(std::count_if(recorder.properties.begin(), recorder.properties.end(),
                                 [o](const auto& p) { return p.object == o; }));
    }
    bool magnet = false;
    std::vector<FILETIME> synced;
    std::vector<QString> menus;
    std::vector<QStringList> menuTexts;
    // Zero-based index into the menu's actions, separators and headings included. The default of
    // -1, or an index past the end, dismisses the menu.
    int choose = -1;
    std::vector<int> help;
    int layers = 0;
};

// The tests take positions from this fixed size: the price strip is probed at x 580, and a 16 px
// scroll bar leaves the axis ending at y 384.
constexpr int kWidth = 600, kHeight = 400;

// Builds a painted chart of 300 rising bars for each test, with helpers that send real Qt events
// to the view and find points worth clicking. Tests get positions from the current layout instead
// of fixing them, so they must ask again after anything that scrolls, zooms or moves panes.
struct MouseFixture : ::testing::Test {
    QTemporaryDir folder;
    MouseHost host;
    std::unique_ptr<CChartView> view;
    std::unique_ptr<CHistory> history;
    // Borrowed pointer to the main series that the view creates; it must not be used once the view
    // is gone.
    CBaseData* series = nullptr;

    MouseFixture()
    {
        view = std::make_unique<CChartView>(host);
        view->resize(kWidth, kHeight);
        // The bars go through a history file in the temporary folder and are read back.
        const QString path = folder.filePath(QStringLiteral("Histories/TEST_1_0.KHHM"));
        // The temporary directory starts empty, so the subfolder has to exist before the history
        // can be saved into it.
        QDir().mkpath(folder.filePath(QStringLiteral("Histories")));
        {
            // The bars are generated in a separate history object, and copies of them are fed to
            // the one that is written.
            auto made = MakeHistory(RisingBars(300), SymbolRecord(3, 4), 1);
            auto file = std::make_unique<CHistory>(QStringLiteral("TEST"), 1, 0, path);
            file->SetSymbolRecord(SymbolRecord(3, 4));
            // The sync is begun and a part made pending before the bars are added, and the
            // comparison with a zeroed block head comes last, before the save.
            file->BeginSync();
            file->AddPending();
            file->AddHistoryPart(made->CopyBars());
            sHistoryBlockHead end{};
            file->CompareBlock(end, 0);
            EXPECT_TRUE(file->Save());
        }
        // A fresh object with the same symbol, period and path must get its bars from the file,
        // since the writer was destroyed at the end of the block above.
        history = std::make_unique<CHistory>(QStringLiteral("TEST"), 1, 0, path);
        EXPECT_EQ(history->Load(), CHistory::LoadResult::Loaded);
        // The source and the symbol are set before the calculation that reads them, and the paint
        // comes last so that tests can take pane and axis rectangles straight away.
        series = static_cast<CBaseData*>(view->CreateMainSeries(QStringLiteral("TEST"), 1, 0));
        series->SetDataSource(history.get());
        series->SetSymbolAndPeriod(QStringLiteral("TEST"), 1);
        series->Calculate();
        Paint();
    }
    // Members are destroyed in reverse order, which would free the history before the view whose
    // series reads from it. Resetting the view here lets it go while the history and the host are
    // still alive.
    ~MouseFixture() override { view.reset(); }

    // Many callers drop the image and paint to bring the layout up to date after panes, scales or
    // tools have changed.
    QImage Paint()
    {
        QImage img;
        view->PaintInto(img);
        return img;
    }
    CChartArea* Pane(int i) const { return view->Panes().GetAt(i); }
    // Three pixels below the top edge of the time axis, so the point stays on the axis even when
    // its height changes.
    int AxisY() const { return view->Axis().Rect().top + 3; }
    int StripX() const { return kWidth - 20; }
    // A point of the first pane at that x where no object is hit.
    QPoint Free(int x = 200) const
    {
        // The search keeps 40 px away from the top and bottom of the pane, clear of the splitter
        // zone and the first rows where the name box is drawn.
        const GdiRect& r = Pane(0)->Rect();
        for (int y = r.top + 40; y < r.bottom - 40; ++y) {
            // Every view of the chart is asked, not just those of this pane, because an object can
            // report a hit outside its own pane.
            bool hit = false;
            for (int i = 0; i < view->GetObjectViewCount(); ++i)
                hit = hit || view->GetObjectViewAt(i)->HitTest(x, y);
            if (!hit)
                return {x, y};
        }
        // This marks the test as failed but does not stop it, so a usable point is still returned
        // and the messages that follow can be read.
        ADD_FAILURE() << "no free point at x " << x;
        return {x, r.top + 40};
    }
    // The point is searched anew on each call. Once a tool has been placed there the result may
    // lie lower, so a test that needs the same spot twice keeps it in a variable.
    QPoint Plot() const { return Free(200); }

    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(view.get(), b, {}, p); }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(view.get(), b, {}, p); }
    void Move(QPoint p, Qt::KeyboardModifiers m = {})
    {
        // The event is built by hand so that it can carry keyboard modifiers. It names no held
        // button, even in the middle of a drag, so the chart has to remember the press itself.
        QMouseEvent e(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, m);
        QApplication::sendEvent(view.get(), &e);
    }
    void Click(QPoint p)
    {
        Press(p);
        Release(p);
    }
    void Wheel(int delta)
    {
        // The wheel turns over a free point of the plot. The delta is passed as the angle, with an
        // empty pixel delta, and 120 is one notch of an ordinary wheel.
        const QPoint p = Plot();
        QWheelEvent e(p, view->mapToGlobal(p), {}, QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &e);
    }
    // Places a one-click tool of that command at p and returns it.
    CTestTool* PlaceTool(uint32_t command, QPoint p)
    {
        // A command that is already active would drop its tool instead of choosing it, so no tool
        // of the same command may be pending when this helper is called.
        view->MouseController().OnToolCommand(command);
        // The pointer is taken before the click, because a completed tool leaves pendingTool
        // empty. The object itself lives on in the chart, so the raw pointer remains usable until
        // the tool is removed.
        auto* tool = static_cast<CTestTool*>(view->MouseController().Mouse().pendingTool.get());
        // The waiting tool is bound to the pane under the cursor by a move, so the move has to
        // come before the click.
        Move(p);
        Click(p);
        return tool;
    }
};

// Checks the plain arithmetic behind the mouse without a chart, so a failure here points to the
// formulas and not to the event handling.
TEST(ChartMouseSums, PipsWheelCropAndScrollBar)
{
    // The count is the price distance times ten to the power of the digits, rounded, whichever
    // price comes first. From 1.2000 to 1.2150 gives 150 with four digits, and 1.5 rounded to 2
    // with two. The row with seven digits expects 0.
    const struct {
        float a, b;
        int digits, pips;
    } pips[] = {{1.2000f, 1.2150f, 4, 150}, {1.2000f, 1.2150f, 2, 2}, {1.2150f, 1.2000f, 4, 150},
                {1.0f, 1.0045f, 3, 5},      {1.0f, 1.0044f, 3, 4},      {1.0f, 2.0f, 7, 0},
                {1.0f, 2.0f, 0, 1},         {5.0f, 5.0f, 4, 0},         {1.05f, 1.10f, 4, 500},
                {1.10f, 1.0995f, 4, 5},     {0.f, 1.1f, 4, 11000}};
    for (const auto& c : pips)
        EXPECT_EQ(PipsCount(c.a, c.b, c.digits), c.pips) << c.a << ' ' << c.b << ' ' << c.digits;

    // Twenty units of delta make one bar and the rest is cut off towards zero: 120 gives 6, 19
    // gives 0, and -39 gives -1, not -2.
    const int wheel[][2] = {{120, 6}, {-120, -6}, {240, 12}, {60, 3}, {19, 0}, {-39, -1}};
    for (const auto& w : wheel)
        EXPECT_EQ(WheelBars(w[0]), w[1]) << w[0];

    // bar, capacity, extra left bars -> offset
    const int crop[][4] = {{50, 100, 0, -49}, {100, 100, 0, 0}, {120, 100, 0, 20}, {200, 100, 0, 90}, {200, 10, 0, 3},
                           {200, 100, 20, 70}};
    for (const auto& c : crop)
        EXPECT_EQ(CropOffset(c[0], c[1], c[2]), c[3]) << c[0] << ' ' << c[1] << ' ' << c[2];

    // code, offset, position, page, bars -> offset
    const int bar[][6] = {{kLineLeft, 10, 0, 50, 300, 5},     {kLineRight, 10, 0, 50, 300, 15},
                          {kPageLeft, 10, 0, 50, 300, -40},   {kPageRight, 10, 0, 50, 300, 60},
                          {kThumbTrack, 10, 100, 50, 300, -150}, {kOtherCode, 10, 100, 50, 300, 10}};
    for (const auto& c : bar)
        EXPECT_EQ(ScrollBarOffset(c[0], c[1], c[2], c[3], c[4]), c[5]) << c[0];
}

// A press and release with no move on the axis chooses the vertical line, on a price strip the
// horizontal line; a move in between makes it a drag.
TEST_F(MouseFixture, AxisAndStripClicksChooseTheirTools)
{
    // One gesture and what it should leave behind: moveBy is the drag length in pixels, with zero
    // for a plain click, and kind 0 means that no tool is pending.
    struct Case {
        const char* name;
        bool onAxis;
        int moveBy;
        uint32_t command;
        uint16_t kind;
    };
    const Case cases[] = {{"axis click", true, 0, 32970, 7},
                          {"axis drag", true, 30, 32839, 0},
                          {"strip click", false, 0, 32876, 4},
                          {"strip drag", false, 30, 32839, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The click in the row before leaves a line tool pending, and sending its own command
        // again drops it. Without this the next press would go to the waiting tool.
        view->MouseController().OnToolCommand(view->MouseController().Mouse().toolCommand);  // nothing pending
        ASSERT_EQ(view->MouseController().Mouse().pendingTool.get(), nullptr);
        // Taken before the press, as the drag on the axis changes it.
        const double width = view->Axis().BarWidth();
        const QPoint p = c.onAxis ? QPoint(200, AxisY()) : QPoint(StripX(), Pane(0)->Rect().top + 150);
        Press(p);
        EXPECT_EQ(view->MouseController().Mouse().interaction, c.onAxis ? CChartView::kDragTimeAxis : CChartView::kDragScale);
        // The axis is dragged to the left and the strip downwards, each along the direction that
        // its zoom responds to.
        if (c.moveBy)
            Move(c.onAxis ? p - QPoint(c.moveBy, 0) : p + QPoint(0, c.moveBy));
        // The strip drag is released back at its starting point. It must still count as a drag, so
        // a move in between decides, not the distance between press and release.
        Release(p - QPoint(c.onAxis ? c.moveBy : 0, 0));
        EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragNone);
        // 32839 is the command that stands when no tool is chosen, so it is expected after both
        // drags.
        EXPECT_EQ(view->MouseController().Mouse().toolCommand, c.command);
        auto* tool = dynamic_cast<CTestTool*>(view->MouseController().Mouse().pendingTool.get());
        EXPECT_EQ(tool ? tool->GetToolKind() : 0, c.kind);
        if (c.onAxis && c.moveBy)
            EXPECT_GT(view->Axis().BarWidth(), width) << "a drag to the left widens the bars";
    }
    // The same tool command again leaves no tool.
    view->MouseController().OnToolCommand(32876);
    view->MouseController().OnToolCommand(32876);
    EXPECT_EQ(view->MouseController().Mouse().pendingTool.get(), nullptr);
    EXPECT_EQ(view->MouseController().Mouse().toolCommand, 32839u);
}

// Each press names its state while the button is held and the release names the next: a click
// on the axis or a price strip leaves its line tool pending; a pending tool keeps the chart
// placing until its last anchor.
TEST_F(MouseFixture, PressesNameTheirState)
{
    using State = CMouseController::eState;
    // Placed 60 px to the right of the usual point, at x 260, so that it stays clear of the other
    // places pressed below.
    CTestTool* placed = PlaceTool(32876, Plot() + QPoint(60, 0));
    ASSERT_NE(placed, nullptr);
    Paint();
    // The same conversions that CheckPoint uses, so the press lands on the anchor itself and is
    // sure to be within its 3 px.
    const QPoint onTool(int(placed->GetCurrentView()->TimeToX(placed->anchors[0].first, 0)),
                        placed->GetCurrentView()->PriceToY(placed->anchors[0].second));
    // The placed tool must not stay selected, so that each row starts from the same state.
    view->MouseController().Select(nullptr);
    const struct {
        const char* name;
        QPoint at;
        // The state while the button is down, then the state right after the release.
        State held, released;
    } cases[] = {{"time axis", {200, AxisY()}, State::RubberBand, State::PlacingTool},
                 {"price strip", {StripX(), Pane(0)->Rect().top + 150}, State::RubberBand, State::PlacingTool},
                 {"plot", Free(100), State::Scrolling, State::Idle},
                 {"placed tool", onTool, State::Dragging, State::Idle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the clean-up of the row before: a tool still pending would show here as
        // PlacingTool.
        EXPECT_EQ(view->MouseController().State(), State::Idle);
        Press(c.at);
        EXPECT_EQ(view->MouseController().State(), c.held);
        Release(c.at);
        EXPECT_EQ(view->MouseController().State(), c.released);
        // A click on the axis or strip leaves its line tool waiting. The active command sent a
        // second time drops it and brings the chart back to idle.
        if (view->MouseController().Mouse().pendingTool.get())
            view->MouseController().OnToolCommand(view->MouseController().Mouse().toolCommand);
        view->MouseController().Select(nullptr);
    }
    view->MouseController().OnToolCommand(32838);  // the trend line: two anchors
    EXPECT_EQ(view->MouseController().State(), State::PlacingTool);
    const QPoint a = Free(150);
    Move(a);
    Click(a);
    EXPECT_EQ(view->MouseController().State(), State::PlacingTool) << "one anchor of two";
    // Searched only after the first anchor is set, so the second click goes to a point that no
    // object occupies at that moment.
    const QPoint b = Free(300);
    Move(b);
    Click(b);
    EXPECT_EQ(view->MouseController().State(), State::Idle);
}

// Scrolling towards the right end stops at a limit, while scrolling into the past goes on even
// beyond the 300 bars there are.
TEST_F(MouseFixture, WheelStepsAreLimitedOnlyFromAbove)
{
    // The same limit that CropOffset applies: ten bars less than the visible ones without the
    // extra bars, but at least 3.
    const int limit = std::max(3, view->Axis().VisibleBars() - view->Axis().ExtraLeftBars() - 10);
    Wheel(120);
    EXPECT_EQ(view->GetScrollOffset(), std::min(6, limit));
    // Two notches back take 12 bars from where the first one ended, so with a limit of 6 or more
    // the offset goes from 6 to -6.
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(view->GetScrollOffset(), std::min(6, limit) - 12);
    // At six bars a notch this asks for 1200 bars, far more than the limit, so the offset has to
    // stop there.
    for (int i = 0; i < 200; ++i)
        Wheel(120);
    EXPECT_EQ(view->GetScrollOffset(), limit);
    for (int i = 0; i < 200; ++i)
        Wheel(-120);
    // All 200 notches count in this direction: 200 times 6 is 1200 bars below the limit.
    EXPECT_EQ(view->GetScrollOffset(), limit - 1200);
    // The panes hold their own copy of the offset, which must agree with the view after any
    // scrolling.
    EXPECT_EQ(view->Panes().ScrollCopy(), view->GetScrollOffset());
}

// Follows one tool from placing through a series of short and long drags, to show that a slightly
// shaky click on an object does not shift it.
TEST_F(MouseFixture, PlacedToolMovesOnlyPastTheDragThreshold)
{
    const QPoint p = Plot();
    CTestTool* tool = PlaceTool(32876, p);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(host.registry.GetToolCount(), 1);
    EXPECT_EQ(view->MouseController().Mouse().pendingTool.get(), nullptr);
    EXPECT_EQ(view->MouseController().Mouse().toolCommand, 32839u);
    EXPECT_EQ(tool->binds, 1) << "bound to the pane's scale";
    // The anchor takes the time of the bar under the cursor, so its x can differ from the clicked
    // x by a part of a bar.
    const int bar = view->XToBarIndex(p.x());
    EXPECT_EQ(tool->anchors.at(0).first, view->GetVisibleBarTime(bar));

    // Each press lands on the tool's anchor (the bar centre, the row of its value).
    const struct {
        // Six pixels on one axis are still a click and seven are a drag. The row 4, 4 shows that
        // the two distances are not added up, since their sum of 8 would pass the threshold.
        QPoint by;
        bool moves;
    } cases[] = {{{6, 0}, false}, {{0, 6}, false}, {{4, 4}, false}, {{7, 0}, true}, {{0, -30}, true}};
    for (const auto& c : cases) {
        // The counter runs on through all rows, so only the difference tells what this drag did.
        const int before = tool->moves;
        // Worked out again for each row, because a drag that succeeded has given the tool a new
        // anchor. View 0 is the main series, so the tool is view 1.
        const QPoint from(int(view->TimeToBarCentreX(tool->anchors[0].first, 0)),
                          view->GetObjectViewAt(1)->PriceToY(tool->anchors[0].second));
        Press(from);
        ASSERT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragObject) << c.by.x() << ',' << c.by.y();
        EXPECT_EQ(view->MouseController().Selected()->GetObject(), tool);
        Move(from + c.by);
        Release(from + c.by);
        EXPECT_EQ(tool->moves - before, c.moves ? 1 : 0) << c.by.x() << ',' << c.by.y();
    }
    // With the tool still selected, a press on the price strip zooms the scale all the same.
    ASSERT_NE(view->MouseController().Selected(), nullptr);
    Press({StripX(), Pane(0)->Rect().top + 150});
    EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragScale);
    EXPECT_EQ(view->MouseController().Selected(), nullptr);
    Release({StripX(), Pane(0)->Rect().top + 150});
    EXPECT_EQ(view->MouseController().Mouse().toolCommand, 32876u) << "a click there chooses the horizontal line";
}

// Walks a two-click tool through waiting, first anchor, rubber band and placing, and checks at
// each stage who holds the tool and which cursor is shown.
TEST_F(MouseFixture, TrendLineTakesTwoClicksWithARubberBand)
{
    view->MouseController().OnToolCommand(32838);
    // Kept as a raw pointer, because the pending slot is emptied when the second click hands the
    // tool to the registry.
    auto* tool = static_cast<CTestTool*>(view->MouseController().Mouse().pendingTool.get());
    ASSERT_NE(tool, nullptr);
    // Both points are fixed before anything is placed, so the first anchor cannot shift the second
    // one.
    const QPoint a = Plot(), b = Plot() + QPoint(80, 40);
    Move(a);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor) << "the tool's own cursor while it waits";
    Click(a);
    EXPECT_EQ(host.registry.GetToolCount(), 0) << "one anchor of two";
    EXPECT_EQ(view->MouseController().Mouse().pendingTool.get(), tool);
    Move(b);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
    // The rubber band is drawn during a paint, so the tool's recorded position is filled in only
    // after this call.
    const QImage img = Paint();
    // The band's x is drawn to the centre of the bar under the cursor, while its y stays with the
    // cursor.
    EXPECT_EQ(tool->rubber.x(), view->TimeToBarCentreX(view->GetVisibleBarTime(view->XToBarIndex(b.x())), 0));
    EXPECT_EQ(tool->rubber.y(), b.y()) << "the magnet is off";
    EXPECT_EQ(PixelAt(img, tool->rubber.x(), tool->rubber.y()), 0x0000FEu);
    Click(b);
    EXPECT_EQ(host.registry.GetToolCount(), 1);
    EXPECT_EQ(tool->anchors.size(), 2u);
    // The cursor shape is read after a further move, which is when the chart chooses it again.
    Move(b + QPoint(5, 5));
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "placed: the arrow again";
    // The main series and the trend line.
    EXPECT_EQ(view->GetObjectViewCount(), 2);
    EXPECT_GE(host.layers, 1);
    EXPECT_EQ(host.PropertiesOf(tool), 0);

    // HSI and PAT open their properties once placed.
    CTestTool* hsi = PlaceTool(33048, Plot() + QPoint(-60, 0));
    ASSERT_NE(hsi, nullptr);
    EXPECT_EQ(host.PropertiesOf(hsi), 1);
    EXPECT_TRUE(host.recorder.properties.back().canChooseSource);
}

// Measures between two known prices, then checks the texts drawn beside the line and that
// switching the meter off gives panning back.
TEST_F(MouseFixture, PipsMeterCountsTheMeasuredMove)
{
    // The command is a switch: this call turns the meter on and the same call further down turns
    // it off.
    view->OnCommand(chartcmd::kPipsMeter);
    CChartArea* pane = Pane(0);
    const int digits = pane->GetPriceScale()->GetDigits();
    ASSERT_EQ(digits, 4);
    const int y1 = pane->ValueToY(1.05), y2 = pane->ValueToY(1.08);
    // Both prices must be visible in the pane, or the press would start outside the area that is
    // measured.
    ASSERT_TRUE(pane->Contains(100, y1) && pane->Contains(300, y2));
    // A pixel row covers a range of prices, so the count can be off by what one row is worth. If
    // the 0.03 spans 100 rows, each is worth 3 pips, and the check allows 4 around the expected
    // 300.
    const double perPixel = 0.03 / std::max(1, y1 - y2) * 1e4;
    Press({100, y1});
    // Measuring runs beside the drag kinds and does not count as one of them.
    EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragNone);
    Move({300, y2});
    EXPECT_NEAR(view->MouseController().Mouse().pipsCount, 300, perPixel + 1);
    // Its three texts show whole, one under the other: the price and the percentage as the count,
    // none drawn over the one above (their boxes share a border).
    Paint();
    // The meter's texts are picked out by their labels, as the room also holds the other texts of
    // the chart.
    std::vector<CTextRoom::sText> meter;
    for (const CTextRoom::sText& t : view->TextRoom().Texts())
        if (t.text.contains(QStringLiteral("Pips:")) || t.text.contains(QStringLiteral("Price:")) ||
            t.text.contains(QStringLiteral("%:")))
            meter.push_back(t);
    ASSERT_EQ(meter.size(), 3u);
    for (size_t i = 0; i < meter.size(); ++i) {
        SCOPED_TRACE(meter[i].text.toStdString());
        EXPECT_FALSE(meter[i].cut);
        // Neighbouring boxes may overlap by up to two pixels for the shared border.
        if (i > 0)
            EXPECT_GE(meter[i].rect.top, meter[i - 1].rect.bottom - 2);
    }
    // Back on the starting row but 200 px to the right: the count depends on the price distance
    // alone, so it returns to 0.
    Move({300, y1});
    EXPECT_EQ(view->MouseController().Mouse().pipsCount, 0);
    Release({300, y1});
    // With the meter off a press in the plot pans instead.
    view->OnCommand(chartcmd::kPipsMeter);
    Press(Plot());
    EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragPan);
    Release(Plot());
}

// The first click arms the crop and the second names the bar to scroll to, after which the mode
// ends by itself.
TEST_F(MouseFixture, CropTakesTwoClicksAndScrollsToTheBar)
{
    view->OnCommand(chartcmd::kCrop);
    const QPoint first(300, Plot().y()), second(150, Plot().y());
    Move(first);
    Click(first);
    // Phase 2 is the wait for the second click; phase 0 means that no crop is under way.
    EXPECT_EQ(view->MouseController().Mouse().cropPhase, 2);
    Move(second);
    // Read before the click, because the click scrolls the chart and the same x then stands for
    // another bar.
    const int bar = view->XToBarIndex(second.x());
    Click(second);
    EXPECT_EQ(view->MouseController().Mouse().cropPhase, 0);
    EXPECT_EQ(view->GetScrollOffset(), CropOffset(bar, view->GetBarCapacity(), view->GetExtraLeftBars()));
    EXPECT_LT(view->GetScrollOffset(), 0) << "a bar left of the right end looks into the past";
    EXPECT_EQ(view->Panes().ScrollCopy(), view->GetScrollOffset());
    // A right click cancels a crop under way.
    view->OnCommand(chartcmd::kCrop);
    // The button is not released, so the cancelling has to happen on the press already.
    Press(Plot(), Qt::RightButton);
    EXPECT_EQ(view->MouseController().Mouse().cropPhase, 0);
}

// Piles up more tools on one point than the menu can list, then selects through the menu, through
// a command, and by clicking elsewhere.
TEST_F(MouseFixture, OverlappingObjectsOfferTheSelectMenu)
{
    const QPoint p = Plot();
    // Although earlier tools lie under the cursor, each click goes to the pending tool, so 25 of
    // them end up on the same anchor.
    std::vector<CTestTool*> tools;
    for (int i = 0; i < 25; ++i)
        tools.push_back(PlaceTool(32876, p));
    // The main series and the 25 tools.
    ASSERT_EQ(view->GetObjectViewCount(), 26);
    const QPoint at(int(view->TimeToBarCentreX(tools[0]->anchors[0].first, 0)),
                    view->GetObjectViewAt(1)->PriceToY(tools[0]->anchors[0].second));

    // Two entries come before the objects, so index 2 is the first hit and index 3 the second,
    // which is hits[1].
    host.choose = 3;  // the second object
    Press(at);
    Release(at);
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0], QStringLiteral("251"));
    const QStringList& items = host.menuTexts[0];
    ASSERT_EQ(items.size(), 2 + 20) << "only the first 20 hits are listed";
    EXPECT_EQ(items[2], QStringLiteral("Tool 4"));
    // The menu stops at 20 objects, but the list behind it keeps all 25.
    EXPECT_EQ(view->MouseController().Mouse().hits.size(), 25u);
    ASSERT_NE(view->MouseController().Selected(), nullptr);
    EXPECT_EQ(view->MouseController().Selected(), view->MouseController().Mouse().hits[1]);
    EXPECT_TRUE(view->MouseController().Selected()->IsSelected());
    EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragNone);
    // The menu's items are chart commands too: they pick from the same hits.
    EXPECT_TRUE(view->OnCommand(chartcmd::kSelectItemFirst + 4));
    EXPECT_EQ(view->MouseController().Selected(), view->MouseController().Mouse().hits[4]);
    EXPECT_FALSE(view->MouseController().Mouse().hits[1]->IsSelected());

    // An empty place drops the selection; a single hit is selected without a menu.
    Click(Free(450));
    EXPECT_EQ(view->MouseController().Selected(), nullptr);
    EXPECT_EQ(view->MouseController().Mouse().hits.size(), 0u);
    // The command switches the tools' visibility, so it is run again at the end to show them once
    // more.
    view->OnCommand(chartcmd::kToggleTools);
    Click(at);
    EXPECT_EQ(view->MouseController().Selected(), nullptr) << "hidden tools are not hit";
    view->OnCommand(chartcmd::kToggleTools);
}

// Drags the border between two panes first, then carries one pane over the other by its name box.
TEST_F(MouseFixture, SplitterAndNameBoxMovePanes)
{
    CChartArea* second = view->AddArea(1.0);
    second->SetName(QStringLiteral("Lower"));
    Pane(0)->SetName(QStringLiteral("Upper"));
    Paint();
    // The old edge and height are noted before the drag, because the layout changes under them.
    const int top = second->Rect().top;
    const double before = second->HeightFraction();
    // Right of the plot's middle the rising bars keep away from the pane's bottom.
    Press({450, top});
    EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragSplitter);
    EXPECT_EQ(view->MouseController().Mouse().cursor, kCursorSplitter);
    Move({450, top - 60});
    Release({450, top - 60});
    // Pulling the border upwards makes the lower pane taller.
    EXPECT_GT(second->HeightFraction(), before);
    // Pane heights are stored as fractions, so the edge may land a pixel or two beside the cursor.
    EXPECT_NEAR(second->Rect().top, top - 60, 2);

    // A name box dropped on the other pane swaps them.
    Paint();
    // The box is looked for by probing, since its size depends on the text drawn; -1 stands for
    // not found yet.
    int nx = -1, ny = -1;
    // Below the splitter zone, which wins over the box.
    for (int y = second->Rect().top + 5; y < second->Rect().top + 30 && nx < 0; ++y)
        for (int x = 0; x < 200 && nx < 0; ++x)
            if (second->IsOnNameBox(x, y)) {
                nx = x;
                ny = y;
            }
    ASSERT_GE(nx, 0) << "the lower pane draws its name box";
    Press({nx, ny});
    EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragPaneMove);
    Move({300, Pane(0)->Rect().top + 50});
    EXPECT_EQ(view->MouseController().Mouse().cursor, kCursorDrop);
    Release({300, Pane(0)->Rect().top + 50});
    // The panes change places in the list but stay the same objects, so the pointer still refers
    // to the pane that was moved.
    EXPECT_EQ(Pane(0), second);
}

// Two indicator panes under the price pane; the upper one a histogram, which reaches from its
// bars down to its zero line far below the pane. A press on the splitter under it moves the
// splitter, however far, without closing a pane or taking the indicator into the other pane; a
// press in the lower pane does not pick the histogram of the pane above.
TEST_F(MouseFixture, ASplitterDragNeverClosesOrMergesAPane)
{
    // Each indicator opens a pane of its own, which with the price pane makes three.
    view->Commands().AddIndicatorById(CTestKind::kTypeId);
    view->Commands().AddIndicatorById(CTestKind::kTypeId);
    ASSERT_EQ(view->Panes().Count(), 3);
    CChartArea* upper = Pane(1);
    CChartArea* lower = Pane(2);
    CChartObjectView* histogram = view->FindFirstViewInPane(upper);
    CChartObjectView* line = view->FindFirstViewInPane(lower);
    ASSERT_TRUE(histogram && line);
    // A copy of the parameters is changed in its plot style and written back as a block, so all
    // other settings stay as they were.
    sTestKindParam p = static_cast<CTestKind*>(histogram->GetObject())->Param();
    p.plotStyle = CIndicator::kHistogram;
    histogram->GetObject()->SetPropertiesBlock(&p, sizeof p);
    histogram->GetObject()->Calculate();
    line->GetObject()->Calculate();
    Paint();
    const int x = 450;
    // Run after each drag: neither pane may have gone, and each indicator must still be in the
    // pane it started in.
    auto inOwnPanes = [&] {
        EXPECT_EQ(view->Panes().Count(), 3);
        EXPECT_EQ(histogram->GetPane(), upper);
        EXPECT_EQ(line->GetPane(), lower);
    };

    // Two pixels above the border, where the splitter zone and the histogram compete for the
    // press.
    const int y = lower->Rect().top - 2;
    // If the histogram were not hit here, the drags below would succeed without showing that the
    // splitter wins.
    ASSERT_TRUE(histogram->HitTest(x, y)) << "the histogram runs through the splitter";
    const struct {
        const char* name;
        // The target y in the window. The first two lie far outside its 400 px, which pushes one
        // pane and then the other to its smallest height.
        int to;
    } drags[] = {{"far down", 5000}, {"far up", -5000}, {"back", 300}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        // Read again for each drag, because the border is where the previous one left it.
        const int from = lower->Rect().top - 2;
        Press({x, from});
        EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragSplitter);
        Move({x, d.to});
        Release({x, d.to});
        Paint();
        inOwnPanes();
        // To the pixel the layout rounds away.
        EXPECT_GE(upper->Rect().Height(), CChartAreas::kMinPaneHeight - 1);
        EXPECT_GE(lower->Rect().Height(), CChartAreas::kMinPaneHeight - 1);
    }
    // The last drag asked for y 300, which both panes have room for, so the border follows the
    // cursor.
    EXPECT_NEAR(lower->Rect().top, 300, 1);
    // A right click there still opens a menu.
    const size_t menus = host.menus.size();
    Press({x, lower->Rect().top}, Qt::RightButton);
    Release({x, lower->Rect().top}, Qt::RightButton);
    EXPECT_EQ(host.menus.size(), menus + 1);
    EXPECT_EQ(view->MouseController().Mouse().interaction, CChartView::kDragNone);

    // In the lower pane, away from its own line, the histogram above is not there to pick.
    QPoint free(x, -1);
    // Looks for the first row of the lower pane that its own line leaves free, keeping off the
    // splitter at the top.
    for (int y2 = lower->Rect().top + 8; y2 < lower->Rect().bottom - 4 && free.y() < 0; ++y2)
        if (!line->HitTest(x, y2))
            free.setY(y2);
    ASSERT_GE(free.y(), 0);
    ASSERT_TRUE(histogram->HitTest(free.x(), free.y())) << "its bars reach down to their zero line";
    Press(free);
    EXPECT_NE(view->MouseController().Selected(), histogram);
    // The drag ends in the price pane. Had the press picked the histogram, the drop would have
    // carried it there, and the check that follows would show it.
    Move({free.x() + 5, Pane(0)->Rect().top + 40});
    Release({free.x() + 5, Pane(0)->Rect().top + 40});
    inOwnPanes();
}

// An indicator and its pane go while the mouse holds them, by each road that takes objects out:
// the Delete key, the objects manager's "remove all", the registry dropping the object. The mouse
// lets go of them, and the moves, paints and release after it touch nothing that went.
TEST_F(MouseFixture, WhatGoesWhileTheMouseHoldsItIsLetGo)
{
    // What the mouse is holding when the object goes: an indicator, a pane by its name box, a
    // panned pane, a trend line with or without its first anchor, or the pips meter.
    enum eHold { kHoldIndicator, kMovePane, kPanPane, kToolAnchored, kToolHovering, kPipsMeter };
    // The way in which the object is taken out.
    enum eRoad { kDeleteKey, kRemoveAll, kDropped };
    const struct {
        const char* name;
        eHold hold;
        eRoad road;
    } cases[] = {
        {"the dragged indicator, Delete", kHoldIndicator, kDeleteKey},
        {"the dragged indicator, dropped", kHoldIndicator, kDropped},
        {"the moved pane, remove all", kMovePane, kRemoveAll},
        {"the panned pane, remove all", kPanPane, kRemoveAll},
        {"a trend line anchored there, remove all", kToolAnchored, kRemoveAll},
        {"a trend line anchored there, dropped", kToolAnchored, kDropped},
        {"a tool waiting over its pane, remove all", kToolHovering, kRemoveAll},
        {"a tool waiting over its scale, dropped", kToolHovering, kDropped},
        {"the pips meter's pane, remove all", kPipsMeter, kRemoveAll},
    };
    // All rows share one chart, so each adds its own indicator and has to leave a single pane
    // behind for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->Commands().AddIndicatorById(CTestKind::kTypeId);
        ASSERT_EQ(view->Panes().Count(), 2);
        CChartArea* pane = Pane(1);
        CChartObjectView* indicator = view->FindFirstViewInPane(pane);
        ASSERT_NE(indicator, nullptr);
        indicator->GetObject()->Calculate();
        Paint();
        // Copied by value, as the pane may be destroyed before the row ends.
        const GdiRect r = pane->Rect();
        // A point on the indicator, one on empty ground in its pane, and one on its name box; -1
        // means not found.
        QPoint on(-1, -1), off(-1, -1), name(-1, -1);
        for (int y = r.top + 6; y < r.bottom - 6; ++y)
            for (int x = 150; x < 450; x += 10) {
                if (on.x() < 0 && indicator->HitTest(x, y))
                    on = {x, y};
                // The rows 6 px above and below must be free as well, so that a press here is
                // clearly not on the indicator.
                if (off.x() < 0 && !indicator->HitTest(x, y) && !pane->IsOnNameBox(x, y) && !indicator->HitTest(x, y - 6) &&
                    !indicator->HitTest(x, y + 6))
                    off = {x, y};
            }
        for (int y = r.top + 5; y < r.top + 30 && name.x() < 0; ++y)
            for (int x = 0; x < 200 && name.x() < 0; ++x)
                if (pane->IsOnNameBox(x, y))
                    name = {x, y};
        // All three must exist, or a row could press in the wrong place and pass without testing
        // its hold.
        ASSERT_TRUE(on.x() >= 0 && off.x() >= 0 && name.x() >= 0);

        CMouseController& mouse = view->MouseController();
        CTestTool* tool = nullptr;
        switch (c.hold) {
        case kHoldIndicator:
            Press(on);
            ASSERT_EQ(mouse.Mouse().interaction, CChartView::kDragObject);
            ASSERT_EQ(mouse.Selected(), indicator);
            // Twenty pixels are past the drag threshold, so the object is really being dragged
            // when it goes.
            Move(on + QPoint(0, 20));
            break;
        case kMovePane:
            Press(name);
            ASSERT_EQ(mouse.Mouse().interaction, CChartView::kDragPaneMove);
            break;
        case kPanPane:
            Press(off);
            ASSERT_EQ(mouse.Mouse().interaction, CChartView::kDragPan);
            Move(off + QPoint(-30, 0));
            break;
        // Both rows start with the trend line over the indicator's pane; the anchored one also
        // makes the first of its two clicks.
        case kToolAnchored:
        case kToolHovering:
            mouse.OnToolCommand(32838);
            tool = static_cast<CTestTool*>(mouse.Mouse().pendingTool.get());
            ASSERT_NE(tool, nullptr);
            Move(off);
            if (c.hold == kToolAnchored) {
                Click(off);
                ASSERT_TRUE(tool->IsAnchored());
            }
            Move(off + QPoint(40, 5));
            Paint();
            // The waiting tool's view must be bound to the pane that is about to go, as that is
            // the tie to be undone.
            ASSERT_EQ(mouse.Mouse().pendingView->GetPane(), pane);
            break;
        case kPipsMeter:
            view->OnCommand(chartcmd::kPipsMeter);
            Press(off);
            // The meter remembers the pane it measures in, which is the pointer to be cleared.
            ASSERT_EQ(mouse.Mouse().pipsPane, pane);
            Move(off + QPoint(40, -10));
            break;
        }
        Paint();

        switch (c.road) {
        case kDeleteKey: QTest::keyClick(view.get(), Qt::Key_Delete); break;
        case kRemoveAll: view->Commands().RemoveRemovableObjects(); break;
        case kDropped: view->DropObject(indicator->GetObject()); break;
        }
        ASSERT_EQ(view->GetObjectViewCount(), 1) << "the main series alone";
        // Looks the address up in the list of panes without following it, so it can be asked about
        // a pane that was destroyed. Null does not count as gone.
        const auto gone = [&](const IChartPane* p) { return p && view->Panes().IndexOf(p) < 0; };
        EXPECT_EQ(mouse.Selected(), nullptr);
        EXPECT_FALSE(gone(mouse.Mouse().dragPane));
        EXPECT_FALSE(gone(mouse.Mouse().pipsPane));
        EXPECT_EQ(mouse.Mouse().tipView, nullptr);
        if (mouse.Mouse().pendingView)
            EXPECT_FALSE(gone(mouse.Mouse().pendingView->GetPane())) << "it binds again on the next move";
        // A removal of all objects takes the half-placed trend line along, whereas dropping just
        // the indicator leaves it pending.
        if (c.hold == kToolAnchored)
            EXPECT_EQ(mouse.Mouse().pendingTool == nullptr, c.road != kDropped) << "its first point was on what went";

        // The mouse goes on over where the pane was and into the price pane.
        Move(off + QPoint(20, 10));
        Paint();
        Move(Plot());
        Paint();
        // The release comes only now, after the object has gone, and must end the hold without
        // finding anything to drop.
        Release(Plot());
        Paint();
        EXPECT_EQ(mouse.Mouse().interaction, CChartView::kDragNone);

        // The meter is a switch and would otherwise stay on for the next row.
        if (c.hold == kPipsMeter)
            view->OnCommand(chartcmd::kPipsMeter);
        // The same command again drops a trend line that is still waiting.
        if (mouse.Mouse().pendingTool)
            mouse.OnToolCommand(32838);
        // Taking out an object can leave its pane empty, and the next row expects to start with
        // the price pane alone.
        view->RemoveEmptyPanes();
        ASSERT_EQ(view->Panes().Count(), 1);
    }
}

// An indicator dropped on the time axis gets a pane of its own named after it, unless the chart
// is locked by another account; an unusable chart offers nothing to pick.
TEST_F(MouseFixture, LockRulesForPickingAndMovingStudies)
{
    // The registry takes ownership when the study is registered; the pointer kept here is
    // borrowed.
    std::unique_ptr<CChartObject> made = host.Factory().CreateChartObject(CTestKind::kTypeId);
    auto* study = static_cast<CTestKind*>(host.registry.RegisterChartObject(std::move(made)));
    // The source is attached first and its bars are taken over next, as the calculation works on
    // both.
    study->SetSource(series, 3);
    study->SyncWithSource();
    study->Calculate();
    // With no pane given the study gets one of its own, which is why the number of panes stays the
    // same when it later moves to a new one.
    CChartObjectView* sv = view->AddObjectView(study, nullptr, 1.0);

    struct Case {
        const char* name;
        // The chart's lock level, the level this account owns and the level it may use. In these
        // rows a study can be changed when the stamp is no higher than own, and picked when it is
        // no higher than usable.
        uint32_t stamp, own, usable;
        bool picked, moved, refusal;
    };
    const Case cases[] = {
        {"unlocked", 0, 0, 0, true, true, false},
        {"locked by this account", 2, 2, 2, true, true, false},
        {"locked by another, usable", 4, 2, 4, true, false, true},
        {"unusable", 4, 2, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lock of the row before is lifted first, so that the point on the line is found on a
        // chart without restrictions.
        view->SetLockStamp(0);
        Paint();
        const int bar = view->XToBarIndex(200);
        // The study's output has its own bar numbering, so the chart's bar is translated through
        // its time before the value is read.
        const int fbar = study->FindBar(view->GetVisibleBarTime(bar));
        const QPoint onLine(int(view->TimeToBarCentreX(view->GetVisibleBarTime(bar), 0)),
                            sv->PriceToY(study->Output().at(size_t(fbar))));
        ASSERT_TRUE(sv->HitTest(onLine.x(), onLine.y()));

        // Created anew for each row, so its list holds only the boxes of that row.
        MessageBoxRecorder boxes;
        view->SetLockStamp(c.stamp);
        host.ownLevel = c.own;
        host.usableLevel = c.usable;
        view->MouseController().Select(nullptr);
        // Used just for comparing addresses, because this pane is removed when the study moves
        // away from it.
        IChartPane* before = sv->GetPane();
        const int panes = view->Panes().Count();
        Press(onLine);
        EXPECT_EQ(view->MouseController().Selected() == sv, c.picked);
        // The time axis is the drop target that asks for a new pane.
        Move({onLine.x(), AxisY()});
        if (c.picked)
            EXPECT_EQ(view->MouseController().Mouse().cursor, kCursorDrop);
        Release({onLine.x(), AxisY()});
        // The pane left behind goes: the count stays.
        EXPECT_EQ(view->Panes().Count(), panes);
        EXPECT_EQ(sv->GetPane() != before, c.moved);
        if (c.moved) {
            auto* pane = static_cast<CChartArea*>(sv->GetPane());
            // The new pane is added at the bottom, so it has the last index.
            EXPECT_EQ(view->Panes().IndexOf(pane), panes - 1);
            EXPECT_EQ(pane->GetName(), study->GetName());
            EXPECT_DOUBLE_EQ(pane->Weight(), 0.5);
        }
        // A double click on the study opens its properties, or is refused.
        Paint();
        // The height is worked out again, as the study may now be in another pane with another
        // scale position.
        const QPoint again(onLine.x(), sv->PriceToY(study->Output().at(size_t(fbar))));
        view->MouseController().Select(nullptr);
        QTest::mouseDClick(view.get(), Qt::LeftButton, {}, again);
        // One box is expected only where the study can be picked but not changed. On an unusable
        // chart nothing is picked, so nothing is refused either.
        ASSERT_EQ(boxes.Calls().size(), c.refusal ? 1u : 0u);
        EXPECT_EQ(host.PropertiesOf(study), c.picked && !c.refusal ? 1 : 0) << "the sheet opens through the chart's dialogs";
        // The recorder belongs to the fixture and would carry this count into the next row.
        host.recorder.properties.clear();
        if (c.refusal)
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You cannot change studies on locked chart"));
    }
}

// One right click for each place with a menu of its own: a tool, the price strip, free ground in
// the plot, and the bottom right corner beside the time axis.
TEST_F(MouseFixture, RightClicksChooseTheirMenus)
{
    CTestTool* tool = PlaceTool(32876, Plot());
    const QPoint onTool(int(view->TimeToBarCentreX(tool->anchors[0].first, 0)),
                        view->GetObjectViewAt(1)->PriceToY(tool->anchors[0].second));
    const int right = kWidth, bottom = kHeight, strip = view->Panes().PriceScaleWidth();
    // The menu is told by its object name, so a change of its entries does not affect this test.
    const struct {
        QPoint at;
        const char* menu;
    } cases[] = {{onTool, "256"},
                 {{StripX(), Pane(0)->Rect().top + 40}, "370"},
                 {Free(300), "247"},
                 {{right - strip + 5, bottom - 10}, "436"}};
    for (const auto& c : cases) {
        host.menus.clear();
        Press(c.at, Qt::RightButton);
        Release(c.at, Qt::RightButton);
        ASSERT_EQ(host.menus.size(), 1u) << c.menu;
        EXPECT_EQ(host.menus[0], QString::fromLatin1(c.menu));
        // A flag left set after the menu closes would make the chart treat later moves as if the
        // button were still down.
        EXPECT_FALSE(view->MouseController().Mouse().rightDown);
    }
    EXPECT_EQ(view->MouseController().Selected(), nullptr) << "a right click away from the object drops it";
}

// Sends the shortcuts to the view with one tool selected and follows that tool's place in the list
// of views.
TEST_F(MouseFixture, KeysShownInTheMenusRunTheirCommands)
{
    PlaceTool(32876, Plot());
    PlaceTool(32970, Plot());
    // The main series and two tools, so the indices run from 0 to 2.
    ASSERT_EQ(view->GetObjectViewCount(), 3);
    CChartObjectView* first = view->GetObjectViewAt(1);
    // The shortcuts act on the selection, so it is made explicitly instead of relying on what
    // placing leaves selected.
    view->MouseController().Select(first);

    QTest::keyClick(view.get(), Qt::Key_T, Qt::ControlModifier);
    // The list is painted from its end: the head is on top.
    EXPECT_EQ(view->GetObjectViewAt(0), first) << "Ctrl-T brings the selection to the top";
    QTest::keyClick(view.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(view->GetObjectViewAt(2), first) << "Ctrl-B sends it to the back";
    QTest::keyClick(view.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(host.recorder.seen, std::vector<std::string>{"manager"});
    // Delete removes the selected tool and must also clear the selection, which would otherwise
    // point to a view that is gone.
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(view->GetObjectViewCount(), 2);
    EXPECT_EQ(view->MouseController().Selected(), nullptr);
}

// "Set Alert" in a tool's menu follows its kind's flag, read through the factory.
TEST_F(MouseFixture, SetAlertFollowsTheToolsKind)
{
    const struct {
        uint32_t command;
        bool alert;
    } cases[] = {{32876, true}, {32970, false}};
    for (const auto& c : cases) {
        PlaceTool(c.command, Plot());
        // The view of the tool just placed is the last in the list.
        view->MouseController().Select(view->GetObjectViewAt(view->GetObjectViewCount() - 1));
        std::unique_ptr<QMenu> menu(view->Commands().MakeObjectMenu(nullptr));
        ASSERT_TRUE(menu);
        const QList<QAction*> actions = menu->actions();
        // 32957: "Set Alert".
        const auto it = std::find_if(actions.begin(), actions.end(),
                                     [](QAction* a) { return a->data().toUInt() == 32957u; });
        // The entry is there for both kinds; the flag decides only whether it can be chosen.
        ASSERT_NE(it, actions.end());
        EXPECT_EQ((*it)->isEnabled(), c.alert) << c.command;
    }
}

// Runs entries of the strip menu through the host's automatic choice, then builds the same menu
// directly to read the check marks and the enabled state.
TEST_F(MouseFixture, ScaleAndUnlinkMenusRunTheirCommands)
{
    const QPoint strip(StripX(), Pane(0)->Rect().top + 40);
    CPriceScale* scale = view->GetObjectViewAt(0)->GetScale();
    ASSERT_NE(scale, nullptr);
    // Remembered because the menu entry flips the setting, so the check must not assume where it
    // started.
    const bool autoBefore = scale->AutoScale();

    // The strip menu shows the scale's state; its first entry flips auto-scale.
    host.choose = 0;
    Press(strip, Qt::RightButton);
    Release(strip, Qt::RightButton);
    ASSERT_EQ(host.menuTexts.size(), 1u);
    EXPECT_EQ(host.menuTexts[0], (QStringList{QStringLiteral("Auto Scale"), QStringLiteral("Logarithm Scale"),
                                              QStringLiteral("Link Price Scale to\u2026"),
                                              QStringLiteral("Unlink Price Scale..."),
                                              QStringLiteral("Manual Scale\u2026")}));
    EXPECT_NE(scale->AutoScale(), autoBefore);

    // Built after the flip, so the check mark has to reflect the new state of the scale.
    std::unique_ptr<QMenu> menu(view->Commands().MakeScaleMenu(Pane(0), nullptr));
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    EXPECT_EQ(items[0]->isChecked(), scale->AutoScale());
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_TRUE(items[2]->isEnabled()) << "a scale without a partner can be linked";
    EXPECT_FALSE(items[3]->isEnabled()) << "and has nothing to unlink";
    EXPECT_FALSE(items[4]->isEnabled());

    // The second entry switches the logarithmic scale on.
    host.menuTexts.clear();
    // Index 1 is the second entry, "Logarithm Scale".
    host.choose = 1;
    Press(strip, Qt::RightButton);
    Release(strip, Qt::RightButton);
    EXPECT_TRUE(scale->Logarithmic());

    // The link icon's menu holds the one unlink entry.
    host.menuTexts.clear();
    // No entry is chosen from now on, so the menu is recorded but changes nothing.
    host.choose = -1;
    const QPoint link(kWidth - view->Panes().PriceScaleWidth() + 5, kHeight - 10);
    Press(link, Qt::RightButton);
    Release(link, Qt::RightButton);
    ASSERT_EQ(host.menuTexts.size(), 1u);
    EXPECT_EQ(host.menuTexts[0], QStringList{QStringLiteral("Unlink this Window")});
}

// Probes the small buttons along the bottom edge, first through their tooltips and then by
// clicking, and ends with the tooltip of a placed tool.
TEST_F(MouseFixture, CornerButtonsAndTooltips)
{
    const int right = kWidth, bottom = kHeight;
    QString title;
    // The text is the return value and the title comes back through the pointer. The buttons have
    // a title with no text in this first case.
    EXPECT_TRUE(view->MouseController().ToolTipAt({right - 5, bottom - 5}, &title).isEmpty());
    EXPECT_EQ(title, QStringLiteral("How to...?"));
    view->MouseController().ToolTipAt({5, bottom - 5}, &title);
    EXPECT_EQ(title, QStringLiteral("Press to Change Symbol and Timeframe\u2026"));
    // Cleared first, so that a title left over from the previous call cannot be mistaken for a new
    // one.
    title.clear();
    view->MouseController().ToolTipAt({right - 20, bottom - 5}, &title);
    EXPECT_NE(title, QStringLiteral("Shift chart to '0'")) << "only while the chart is shifted";
    // An offset other than zero brings up the button that shifts the chart back, 20 px from the
    // right edge.
    view->SetScrollOffset(-20);
    view->MouseController().ToolTipAt({right - 20, bottom - 5}, &title);
    EXPECT_EQ(title, QStringLiteral("Shift chart to '0'"));

    // The zero button shifts back; the help button asks for help; the symbol button opens the
    // dialog and leaves nothing held.
    Click({right - 20, bottom - 5});
    EXPECT_EQ(view->GetScrollOffset(), 0);
    Click({right - 5, bottom - 5});
    EXPECT_EQ(host.help, std::vector<int>{102});
    // The dialog opens during the press itself. If the button were still marked as held
    // afterwards, the next move would act as a drag.
    Press({5, bottom - 5});
    EXPECT_EQ(host.recorder.seen, std::vector<std::string>{"symbol"}) << "the chart command's own dialog";
    EXPECT_FALSE(view->MouseController().Mouse().buttonDown);
    Release({5, bottom - 5});

    // Over an object: its name and the values with the bar's day, date and time.
    CTestTool* tool = PlaceTool(32876, Plot());
    const QPoint onTool(int(view->TimeToBarCentreX(tool->anchors[0].first, 0)),
                        view->GetObjectViewAt(1)->PriceToY(tool->anchors[0].second));
    const QString text = view->MouseController().ToolTipAt(onTool, &title);
    EXPECT_EQ(title, QStringLiteral("Tool 4"));
    // The test tool hands back the heading it is given, so the whole text is the label of the
    // bar's time.
    EXPECT_EQ(text, view->MouseController().BarTimeLabel(view->XToBarIndex(onTool.x())));
    EXPECT_TRUE(text.contains(QStringLiteral(", "))) << text.toStdString();
    title.clear();
    EXPECT_TRUE(view->MouseController().ToolTipAt(Free(450), &title).isEmpty());
    EXPECT_TRUE(title.isEmpty());
}

// The other charts are told of the cursor either when the crosshair mode is on or when Shift is
// held, and not otherwise.
TEST_F(MouseFixture, CrossHairFollowsWithShiftAndSyncsOtherCharts)
{
    const struct {
        int mode;
        bool shift;
        bool syncs;
    } cases[] = {{CChartView::kCrossNone, false, false}, {CChartView::kCrossNone, true, true}, {CChartView::kCrossOnly, false, true}};
    for (const auto& c : cases) {
        view->Look().crossMode = c.mode;
        // The record is emptied for each row, so an entry can come only from the two moves below.
        host.synced.clear();
        Move({100, 100}, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        Move({160, 120}, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(!host.synced.empty(), c.syncs) << c.mode << ' ' << c.shift;
        if (c.syncs)
            EXPECT_EQ(host.synced.back(), view->GetVisibleBarTime(view->XToBarIndex(160)));
    }
}

// Follows the scroll bar from waiting to shown to hidden. The ticks are given their times as
// arguments, so the test needs no real waiting.
TEST_F(MouseFixture, ScrollBarShowsOnHold)
{
    view->Look().scrollBarMode = CChartView::kScrollBarOnHold;
    view->Look().scrollBarDelay = 4;
    // The fields of the look are written directly, and this call makes the chart take them over.
    view->LookChanged();
    const QPoint inStrip(200, kHeight - 5), outside(200, 100);
    Move(inStrip);
    ASSERT_EQ(view->MouseController().Mouse().holdState, kHoldWaiting);
    // All later times are counted from this moment, which the chart noted when the cursor entered
    // the strip.
    const FILETIME start = view->MouseController().Mouse().holdStart;
    EXPECT_EQ(view->MouseController().Mouse().holdDuration, 4 * kFileTimePerSecond);
    // Three of the four seconds have passed, so the bar must still wait; at exactly four seconds
    // it appears.
    view->MouseController().HoldTick(inStrip, start + 3 * kFileTimePerSecond);
    EXPECT_EQ(view->MouseController().Mouse().holdState, kHoldWaiting);
    EXPECT_FALSE(view->TimeScrollBarShown());
    view->MouseController().HoldTick(inStrip, start + 4 * kFileTimePerSecond);
    EXPECT_EQ(view->MouseController().Mouse().holdState, kHoldShown);
    EXPECT_TRUE(view->TimeScrollBarShown());
    const int axisBottom = view->Axis().Rect().bottom;
    EXPECT_EQ(axisBottom, kHeight - 16) << "the bar takes the bottom 16 px";
    // Shown while the cursor stays, hidden 3 s after it left.
    view->MouseController().HoldTick(inStrip, start + 10 * kFileTimePerSecond);
    // The cursor was last seen in the strip at 10 s. At 12 s it has been away for 2 s and the bar
    // stays; at 13 s the 3 s are over and it goes.
    view->MouseController().HoldTick(outside, start + 12 * kFileTimePerSecond);
    EXPECT_TRUE(view->TimeScrollBarShown());
    view->MouseController().HoldTick(outside, start + 13 * kFileTimePerSecond);
    EXPECT_FALSE(view->TimeScrollBarShown());
    EXPECT_EQ(view->MouseController().Mouse().holdState, kHoldHidden);
    // Leaving before the delay stops the wait.
    Move(inStrip);
    EXPECT_EQ(view->MouseController().Mouse().holdState, kHoldWaiting);
    Move(outside);
    EXPECT_EQ(view->MouseController().Mouse().holdState, kHoldHidden);
}

// Feeds scroll codes straight to the controller and follows the offset, with the bar shown all the
// time and no delay.
TEST_F(MouseFixture, ScrollBarActionsMoveTheChart)
{
    view->Look().scrollBarMode = CChartView::kScrollBarAlways;
    view->Look().scrollBarDelay = 0;
    view->LookChanged();
    view->MouseController().OnHScroll(kLineLeft, 0);
    EXPECT_EQ(view->GetScrollOffset(), -5);
    // A page is as many bars as fit in the window, counted from the offset of -5 left by the line
    // step.
    view->MouseController().OnHScroll(kPageLeft, 0);
    EXPECT_EQ(view->GetScrollOffset(), -5 - view->GetBarCapacity());
    // The thumb sets an absolute place: position plus capacity minus the 300 bars, which for this
    // position comes to -40 whatever the capacity is.
    view->MouseController().OnHScroll(kThumbTrack, 300 - view->GetBarCapacity() - 40);
    EXPECT_EQ(view->GetScrollOffset(), -40);
}

} // namespace
} // namespace kh::test
