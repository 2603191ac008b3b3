// The chart view's commands: the typed symbol, zoom, styles, timeframes, tools, go-to and crop,
// the lock rule at every changing entry point, the menus and the exports.

#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "../model/testkind.h"
#include "chart/model/objectview.h"
#include "chart/view/chartcommands.h"
#include "chart/view/dialoginterface.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartview.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "viewfixtures.h"
#include "resources/icons/icons.h"

namespace kh::test {
namespace {

using namespace chartcmd;

// Drives a chart view through its commands with recorders around it: the registry notes symbol
// changes, styles and releases, the dialogs give a prepared answer and note that they were opened,
// and message boxes are caught instead of shown. Rules that need no view are tested first as
// tables, then the commands, then the exports into a temporary folder. A test opens a series, sets
// the dialog's answer, sends the command and reads the recorders. These keep what they have noted,
// so loops clear them before each case.
struct CommandFixture : ::testing::Test {
    TestViewHost host;
    RecordingDialogs dialogs;
    std::unique_ptr<CChartView> view;
    std::vector<std::unique_ptr<CHistory>> histories;
    MessageBoxRecorder boxes;

    CommandFixture()
    {
        // Set before the view is made, because the view takes the host in its constructor.
        host.dialogs = &dialogs;
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
    }
    // Members are destroyed in reverse order, which would free the histories before the view. The
    // series on the view hold plain pointers to those histories, so the view has to go first.
    ~CommandFixture() override { view.reset(); }

    CBaseData* Open(const QString& symbol, int period, int bars)
    {
        auto* s = static_cast<CBaseData*>(view->CreateMainSeries(symbol, period, 0));
        // The fixture owns the history and the series gets only a pointer. The vector holds unique
        // pointers, so opening another series can move the vector's elements without moving a
        // history that is in use.
        histories.push_back(MakeHistory(RisingBars(bars, period), SymbolRecord(3, 4), period));
        s->SetDataSource(histories.back().get());
        // The series gets its own name back together with the period. This comes after the data
        // source is set and before Calculate, so the series has worked through its bars when Open
        // returns.
        s->SetSymbolAndPeriod(s->GetSymbolName(), period);
        s->Calculate();
        return s;
    }
    QImage Paint()
    {
        // Many callers drop the image: they paint so that the axis and the panes are laid out
        // before their measures are read or a mouse press is sent.
        QImage img;
        view->PaintInto(img);
        return img;
    }
    CChartObjectView* ViewOf(const CChartObject* o) const
    {
        for (int i = 0; i < view->GetObjectViewCount(); ++i)
            if (view->GetObjectViewAt(i)->GetObject() == o)
                return view->GetObjectViewAt(i);
        // Null tells the caller that the object has no view on this chart.
        return nullptr;
    }
    CChartObjectView* AddTestIndicator()
    {
        const int before = view->GetObjectViewCount();
        view->Commands().AddIndicatorById(CTestKind::kTypeId);
        // A new view is found at the end of the list. When the command adds nothing the count
        // stays as it was, and null says so, instead of handing out the view that was last before.
        return view->GetObjectViewCount() > before ? view->GetObjectViewAt(view->GetObjectViewCount() - 1) : nullptr;
    }
};

// ---------------------------------------------------------------- pure rules

TEST(ChartCommandRules, TypedSymbol)
{
    // A period that is neither a letter nor a whole number of minutes is no period: the box's
    // text is refused whole.
    const struct {
        const char16_t* text;
        const char* symbol;
        // In minutes. A day is 1440 and a week 10080; a month counts as 28 days, 40320, and a
        // quarter as three of these, 120960. 0 stands both for no period typed and for a refused
        // text, so only the valid flag tells the two apart.
        int period;
        bool valid = true;
    } cases[] = {
        {u",W", "", 10080},
        {u"EURUSD,15", "EURUSD", 15},
        {u"EURUSD", "EURUSD", 0},
        {u"EURUSD,w", "EURUSD", 0, false},  // upper case only
        {u"  GBPUSD ,  D ", "GBPUSD", 1440},
        {u"X,Month", "X", 40320},
        {u"X,Q", "X", 120960},
        {u"X,\u0414", "X", 1440},
        {u"X,\u041C", "X", 40320},
        {u"X,\u041A", "X", 120960},
        {u"X,\u041D", "X", 10080},
        {u"X,abc", "X", 0, false},
        {u"X,15m", "X", 0, false},
        {u"X,1.5", "X", 0, false},
        {u"X,-5", "X", 0, false},
        {u"X, 60 ", "X", 60},
        {u"X,0", "X", 0},
        {u"X,", "X", 0},
        {u"A,B,C", "A", 0, false},
        {u"", "", 0},
        {u"X,100000000", "X", 100000000},
        {u"X,99999999999999", "X", 0, false},
    };
    for (const auto& c : cases) {
        // The first letter of a word decides, so Month reads as M, and the Cyrillic letters for
        // day, month, quarter and week work like D, M, Q and W. Digits must make up the whole
        // period: 15m, 1.5 and -5 are refused, and so is 99999999999999, which does not fit a
        // 32-bit integer. The symbol before the comma is returned even when the period is refused.
        const sTypedSymbol t = ParseTypedSymbol(QString::fromUtf16(c.text));
        EXPECT_EQ(t.symbol.toStdString(), c.symbol) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(t.period, c.period) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(t.valid, c.valid) << QString::fromUtf16(c.text).toStdString();
    }
    // Only 31 characters are read: the period past them is lost.
    EXPECT_EQ(ParseTypedSymbol(QString(31, QLatin1Char('A')) + QStringLiteral(",5")).period, 0);
}

TEST(ChartCommandRules, ZoomSteps)
{
    const struct {
        // Widths move along fixed rungs, not by a factor; those seen here are 1, 2, 4, 8, 12, 20,
        // 40 and 50. A width between two rungs goes to the next one in the direction asked, so 3
        // becomes 4 or 2. Zooming in at 50 or 60 keeps the width, and zooming out at 1 stays at 1.
        double width, in, out;
    } cases[] = {{8, 12, 4}, {50, 50, 40}, {60, 60, 50}, {2, 4, 1}, {1, 2, 1}, {3, 4, 2}, {12, 20, 8}, {45, 50, 40}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomInWidth(c.width), c.in) << c.width;
        EXPECT_EQ(ZoomOutWidth(c.width), c.out) << c.width;
    }
}

TEST(ChartCommandRules, GoToAndCropOffsets)
{
    const struct {
        int index, count, capacity;
        // No value means the right end. Otherwise the offset brings the bar near the middle: bar
        // 50 of 100 at a capacity of 20 gives 10 + 50 - 100 + 1 = -39. Bars below half the
        // capacity all get 20 - 100 = -80, which shows the start. With 5 bars on a capacity of 20,
        // bar 0 already counts among the last ten.
        std::optional<int> offset;
    } goTo[] = {
        {95, 100, 20, std::nullopt},  // among the last V/2 bars: the right end
        {89, 100, 20, 0},
        {88, 100, 20, -1},            // V/2 + a - b + 1
        {50, 100, 20, -39},
        {5, 100, 20, -80},            // a < V/2: V - b
        {0, 100, 20, -80},
        {0, 5, 20, std::nullopt},
    };
    for (const auto& c : goTo)
        EXPECT_EQ(GoToOffset(c.index, c.count, c.capacity), c.offset) << c.index << " " << c.count;
    const struct {
        // The offset is the index less the capacity, plus 1 while the index is below the capacity:
        // 10 - 50 + 1 = -39, but 60 - 50 = 10. The two sides meet at 50, which gives 0.
        int index, capacity, offset;
    } crop[] = {{10, 50, -39}, {50, 50, 0}, {60, 50, 10}, {0, 0, 0}};
    for (const auto& c : crop)
        EXPECT_EQ(CropOffset(c.index, c.capacity), c.offset) << c.index;
}

TEST(ChartCommandRules, ExportNamesStayInTheirFolder)
{
    const struct {
        const char* name;
        // A slash, a backslash and a line break each become an underscore, so the result is one
        // name without a folder in it. The dots of ../../etc/passwd stay, as they lead nowhere
        // without separators. An empty result means that the name cannot be used, as with a lone
        // dot, two dots or no text.
        const char* file;
    } cases[] = {
        {"EURUSD, 60 min", "EURUSD, 60 min.TXT"},
        {"../../etc/passwd", ".._.._etc_passwd.TXT"},
        {"a\\b", "a_b.TXT"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"x\ny", "x_y.TXT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.name), QStringLiteral(".TXT")).toStdString(), c.file) << c.name;
}

TEST(ChartCommandRules, LockStamps)
{
    const struct {
        // The rows follow two rules. A chart is locked when its stamp is neither 0 nor the own
        // level, and it is unusable when it is locked and its stamp is above the usable level. So
        // 7 with own level 7 is open although it is above 5, 5 is locked but usable, and 9 is both
        // locked and unusable.
        uint32_t stamp, own, usable;
        bool locked, unusable;
    } cases[] = {
        {0, 0, 0, false, false}, {0, 7, 5, false, false}, {7, 7, 5, false, false},
        {5, 7, 5, true, false},  {9, 7, 5, true, true},   {9, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLockStampLocked(c.stamp, c.own), c.locked) << c.stamp;
        EXPECT_EQ(IsLockStampUnusable(c.stamp, c.own, c.usable), c.unusable) << c.stamp;
    }
}

// ---------------------------------------------------------------- the view

TEST_F(CommandFixture, TypedSymbolChangesTheSeries)
{
    CBaseData* s = Open(QStringLiteral("EURUSD"), 60, 50);
    const struct {
        const char* typed;
        const char* symbol;
        int period;
    } cases[] = {{",W", "EURUSD", 10080}, {"GBPUSD,15", "GBPUSD", 15}, {"GBPUSD", "GBPUSD", 60}, {"GBPUSD,0", "GBPUSD", 60}};
    for (const auto& c : cases) {
        host.registry.symbolChanges.clear();
        view->SymbolEdit()->setText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(view->OnCommand(kSymbolTyped));
        EXPECT_TRUE(view->SymbolEdit()->text().isEmpty()) << "the box is cleared";
        ASSERT_EQ(host.registry.symbolChanges.size(), 1u) << c.typed;
        // The registry here notes the request without carrying it out, so the series stays EURUSD
        // at 60 minutes for every row. What the typed text leaves out is taken from it: GBPUSD
        // alone asks for 60 even right after GBPUSD,15, and a typed 0 counts as left out.
        EXPECT_EQ(host.registry.symbolChanges[0].series, s);
        EXPECT_EQ(host.registry.symbolChanges[0].symbol.toStdString(), c.symbol);
        EXPECT_EQ(host.registry.symbolChanges[0].period, c.period) << c.typed;
        EXPECT_EQ(host.registry.symbolChanges[0].source, 0);
    }
    // A period that does not read changes nothing and says why.
    {
        // A recorder for this block alone, hiding the fixture's by name, so that its list holds
        // just the message about the period.
        MessageBoxRecorder boxes;
        host.registry.symbolChanges.clear();
        view->SymbolEdit()->setText(QStringLiteral("GBPUSD,15m"));
        EXPECT_TRUE(view->OnCommand(kSymbolTyped));
        EXPECT_TRUE(host.registry.symbolChanges.empty());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Period: enter a whole number of minutes, or D, W, M or Q."));
    }
    // Two series: the chooser decides, and a cancelled choice changes nothing.
    Open(QStringLiteral("GOLD"), 60, 50);
    host.registry.symbolChanges.clear();
    dialogs.answer = false;
    view->Commands().OnSymbolTyped(QStringLiteral("X,5"));
    EXPECT_TRUE(host.registry.symbolChanges.empty());
    dialogs.answer = true;
    // The index counts the main series in the chooser; 1 is GOLD, opened second. Only the chosen
    // series may be asked to change.
    dialogs.chooseIndex = 1;
    view->Commands().OnSymbolTyped(QStringLiteral("X,5"));
    ASSERT_EQ(host.registry.symbolChanges.size(), 1u);
    EXPECT_EQ(host.registry.symbolChanges[0].series->GetSymbolName(), QStringLiteral("GOLD"));
}

TEST_F(CommandFixture, ZoomCommandsStepTheBarWidth)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    const struct {
        double width;
        uint32_t command;
        double result;
    } cases[] = {{8, kZoomIn, 12}, {50, kZoomIn, 50}, {8, kZoomOut, 4}, {2, kZoomOut, 1}};
    for (const auto& c : cases) {
        view->Axis().SetBarWidth(c.width);
        Paint();
        // The same rungs as in the table of widths, now carried through to the axis. The command
        // counts as handled even at 50, where zooming in leaves the width alone.
        EXPECT_TRUE(view->OnCommand(c.command));
        EXPECT_EQ(view->Axis().BarWidth(), c.result) << c.width << " " << c.command;
    }
}

TEST_F(CommandFixture, StyleCommandsSetTheStyleCode)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 30);
    const struct {
        uint32_t command;
        // The codes do not run in step with the command numbers: 32856 is style 3 but 32857 is
        // style 10, and both 32830 and 33044 ask for style 2. A code cannot be worked out from its
        // command by subtraction.
        int style;
    } cases[] = {{32829, 1}, {32830, 2},  {32856, 3},  {32858, 4},  {32859, 5},  {32860, 6},  {32861, 7},
                 {32862, 8}, {32857, 10}, {32955, 11}, {32987, 12}, {33045, 13}, {33064, 14}, {33044, 2}};
    for (const auto& c : cases) {
        boxes.Clear();
        // Cleared together with the styles, because entry 0 of both lists is read below as the
        // object and the style of one request.
        host.registry.attached.clear();
        host.registry.styles.clear();
        EXPECT_TRUE(view->OnCommand(c.command));
        ASSERT_EQ(host.registry.styles.size(), 1u) << c.command;
        EXPECT_EQ(host.registry.styles[0], c.style) << c.command;
        EXPECT_EQ(host.registry.attached[0], s);
        // The checks above hold for this command too: it asks for a style like the others, and the
        // warning comes on top of that.
        if (c.command == kMarketProfile) {
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("This style of charts not implemented yet"));
            EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Charting Software"));
            EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONWARNING));
        } else {
            EXPECT_TRUE(boxes.Calls().empty());
        }
    }
}

TEST_F(CommandFixture, TimeframeCommands)
{
    Open(QStringLiteral("TEST"), 1, 30);
    const struct {
        uint32_t command;
        // Handed on as the source of the symbol change. It is all that separates 33012 from 32825,
        // as both ask for 1440 minutes.
        int period, continuation;
    } cases[] = {{32816, 1, 0},    {32817, 3, 0},    {32818, 5, 0},     {32819, 10, 0},   {32820, 15, 0},
                 {32821, 30, 0},   {32822, 60, 0},   {32823, 120, 0},   {32824, 240, 0},  {32879, 360, 0},
                 {32825, 1440, 0}, {33012, 1440, 1}, {32826, 10080, 0}, {32827, 40320, 0}};
    for (const auto& c : cases) {
        host.registry.symbolChanges.clear();
        EXPECT_TRUE(view->OnCommand(c.command));
        ASSERT_EQ(host.registry.symbolChanges.size(), 1u);
        EXPECT_EQ(host.registry.symbolChanges[0].symbol, QStringLiteral("TEST"));
        EXPECT_EQ(host.registry.symbolChanges[0].period, c.period);
        EXPECT_EQ(host.registry.symbolChanges[0].source, c.continuation);
    }
}

TEST_F(CommandFixture, TheSameToolTwiceLeavesNoToolPending)
{
    Open(QStringLiteral("TEST"), 1, 30);
    // With no tool chosen the mouse state holds kDeselectTool, while the chart's UI state reports
    // 0 for the same thing. Both are checked, as a change to one does not show in the other.
    EXPECT_EQ(view->MouseController().Mouse().toolCommand, kDeselectTool);
    EXPECT_TRUE(view->OnCommand(32838));
    EXPECT_EQ(view->MouseController().Mouse().toolCommand, 32838u);
    EXPECT_EQ(view->ChartUiState().toolCommand, 32838u);
    EXPECT_EQ(view->MouseController().Mouse().toolCursor, 288);
    // The waiting tool shows its own picture, pointing with its hot spot.
    const auto showsCursorOf = [this](int resource) {
        // The expected cursor is built anew from its resource number, so the two are compared by
        // what the user sees: a bitmap shape, the hot spot and the pixels.
        const QCursor expected = icons::ToolCursor(resource);
        return view->cursor().shape() == Qt::BitmapCursor && view->cursor().hotSpot() == expected.hotSpot() &&
               view->cursor().pixmap().toImage() == expected.pixmap().toImage();
    };
    EXPECT_TRUE(showsCursorOf(288));
    // The same command again works as a switch: it must drop the pending tool, the cursor number
    // and the UI state's command together, or the chart would show an arrow while a tool still
    // waited.
    EXPECT_TRUE(view->OnCommand(32838));
    EXPECT_EQ(view->MouseController().Mouse().toolCommand, kDeselectTool);
    EXPECT_EQ(view->MouseController().Mouse().pendingTool.get(), nullptr);
    EXPECT_EQ(view->MouseController().Mouse().toolCursor, 0);
    EXPECT_EQ(view->ChartUiState().toolCommand, 0u);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    // Another tool, then "Deselect tool": no tool, the arrow.
    view->OnCommand(32870);
    EXPECT_EQ(view->MouseController().Mouse().toolCursor, 289);
    view->OnCommand(kDeselectTool);
    EXPECT_EQ(view->MouseController().Mouse().toolCommand, kDeselectTool);
    EXPECT_EQ(view->MouseController().Mouse().pendingTool.get(), nullptr);
    EXPECT_EQ(view->MouseController().Mouse().toolKey, 0);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CommandFixture, GoToDateScrollsToTheBar)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    const int V = view->Axis().Capacity();
    // The rows below count on this: with a capacity above 20, bar 3 lies below half of it and so
    // scrolls to the start.
    ASSERT_GT(V, 20);
    const std::span<const FILETIME> times = s->GetTimes();
    // A time within a bar's minute goes to that bar; one past the last bar to the right end, one
    // before the first to the start.
    const int64_t second = 10'000'000;
    const struct {
        int bar;
        int64_t after;  // seconds after the bar's time
        // With a capacity of 100, for example, bar 150 of 300 gives 50 + 150 - 300 + 1 = -99 and
        // bar 3 gives 100 - 300 = -200. Bar 300 - V / 2 is the first that counts as the right end.
        int offset;
    } cases[] = {
        {299, 0, 0},  // the last bars: the right end
        {300 - V / 2, 0, 0},
        {150, 0, V / 2 + 150 - 300 + 1},
        {3, 0, V - 300},
        {150, 30, V / 2 + 150 - 300 + 1},
        {299, 86400 * 365, 0},
        {0, -86400 * 365, V - 300},
    };
    for (const auto& c : cases) {
        // Starting from 7 makes a command that leaves the offset alone show up, above all in the
        // rows that expect 0.
        view->SetScrollOffset(7);
        dialogs.answer = true;
        // The sum is done in signed 64-bit numbers because the seconds can be negative, as in the
        // row a year before the first bar.
        dialogs.goTo = FILETIME(int64_t(times[size_t(c.bar)]) + c.after * second);  // the test host shows UTC
        EXPECT_TRUE(view->OnCommand(kGoToDate));
        EXPECT_EQ(view->GetScrollOffset(), c.offset) << c.bar << " " << c.after;
    }
    // Cancelled: nothing moves.
    dialogs.answer = false;
    // The dialog still holds the last row's date, so a command that overlooked the cancelled
    // answer would move the chart away from 7.
    view->SetScrollOffset(7);
    view->OnCommand(kGoToDate);
    EXPECT_EQ(view->GetScrollOffset(), 7);
}

TEST_F(CommandFixture, CropAtBarScrollsTheCroppedPartOut)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    // The command only starts the crop mode; the scrolling is done by CropAtBar once a place on
    // the chart is known.
    view->OnCommand(kCrop);
    EXPECT_TRUE(view->MouseController().Mouse().cropPhase != 0);
    EXPECT_TRUE(view->ChartUiState().cropping);
    const int V = view->Axis().Capacity();
    const int x = int(view->Axis().BarToXForPeriod(1, -10));
    // Read back from x and not taken from the call above, since x was cut to a whole pixel and the
    // expected offset must rest on the bar that CropAtBar finds there.
    const int bar = view->Axis().XToBar(x);
    view->Commands().CropAtBar(x);
    // The first part is the rule of CropOffset: the bar less the capacity, plus 1 while the bar is
    // below the capacity. The min caps it at a scroll limit worked out from the visible bars,
    // which is itself at least 3.
    EXPECT_EQ(view->GetScrollOffset(), std::min(bar - V + (V > bar ? 1 : 0), std::max(3, view->Axis().VisibleBars() - view->Axis().ExtraLeftBars() - 10)));
    view->OnCommand(kEscape);
    EXPECT_FALSE(view->MouseController().Mouse().cropPhase != 0);
}

TEST_F(CommandFixture, ShiftCommandsMoveOneBar)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    view->SetScrollOffset(0);
    view->OnCommand(kShiftBack);
    // Back adds one to the offset and forward takes one away. The two forward steps below pass
    // through 0 to -1, so 0 is not a lower bound.
    EXPECT_EQ(view->GetScrollOffset(), 1);
    view->OnCommand(kShiftForward);
    view->OnCommand(kShiftForward);
    EXPECT_EQ(view->GetScrollOffset(), -1);
}

// Every entry point that changes a chart's indicators, KPaint or frame asks the lock first.
TEST_F(CommandFixture, ALockedChartRefusesEveryChangingCommand)
{
    // With these levels stamps 0 and 7 leave the chart open, while 5 and 9 lock it. 5 is still
    // within the usable level and 9 is above it, and the commands must refuse in both cases.
    host.ownLevel = 7;
    host.usableLevel = 5;
    struct sCommand {
        const char* name;
        // Takes the fixture and not the view, because the view is replaced for every pair of stamp
        // and command; a pointer kept in the table would be stale by the second run.
        std::function<void(CommandFixture&)> run;
        const char* refusal;
    };
    const sCommand commands[] = {
        {"add by id", [](CommandFixture& f) { f.view->Commands().AddIndicatorById(CTestKind::kTypeId); },
         "You cannot add indicators to locked chart"},
        {"add study", [](CommandFixture& f) { f.view->OnCommand(kAddStudy); }, "You cannot add study to locked chart"},
        {"properties", [](CommandFixture& f) { f.view->OnCommand(kProperties); }, "You cannot change studies on locked chart"},
        {"colours", [](CommandFixture& f) { f.view->OnCommand(kObjectColors); }, "You cannot change studies on locked chart"},
        {"delete", [](CommandFixture& f) { f.view->OnCommand(kDelete); }, "You cannot change studies on locked chart"},
        {"delete key", [](CommandFixture& f) { f.view->OnCommand(kDeleteKey); }, "You cannot change studies on locked chart"},
        {"apply KPaint", [](CommandFixture& f) { f.view->OnCommand(kApplyKPaint); }, "You cannot apply KPaint to locked chart"},
        {"KPaint strategies", [](CommandFixture& f) { f.view->OnCommand(kKPaintStrategies); },
         "You cannot apply KPaint to locked chart"},
        {"overlay", [](CommandFixture& f) { f.view->OnCommand(kOverlay); }, "You cannot overlay ticker to locked chart"},
        {"make float", [](CommandFixture& f) { f.view->OnCommand(kMakeFloat); }, "You cannot move locked chart"},
    };
    const struct {
        uint32_t stamp;
        bool locked;
    } states[] = {{0, false}, {7, false}, {5, true}, {9, true}};

    for (const auto& st : states) {
        for (const sCommand& c : commands) {
            SCOPED_TRACE(std::string(c.name) + " stamp " + std::to_string(st.stamp));
            // A new view for each run, since commands such as the deletion or the move to a
            // floating chart can change what the next one would find.
            view = std::make_unique<CChartView>(host);
            view->resize(600, 400);
            Open(QStringLiteral("TEST"), 1, 30);
            // The chart has to be open while it is set up, otherwise adding the indicator would
            // itself be refused. The stamp under test is set only after the indicator is there and
            // selected.
            view->SetLockStamp(0);
            CChartObjectView* indicator = AddTestIndicator();
            ASSERT_NE(indicator, nullptr);
            view->MouseController().Select(indicator);
            view->SetLockStamp(st.stamp);
            // Emptied after the setup, because adding the indicator opens its property sheet and
            // that would count as a dialog of the command under test.
            boxes.Clear();
            dialogs.seen.clear();
            // Dialogs answer as cancelled, so on an open chart a command that asks first goes no
            // further than its dialog.
            dialogs.answer = false;
            host.copies.clear();
            // The counts are taken just before the command, so that a refusal can be shown to have
            // added, released, registered and copied nothing.
            const int views = view->GetObjectViewCount();
            const int releases = host.registry.releases;
            const int registered = host.registry.GetChartObjectCount();

            c.run(*this);

            if (st.locked) {
                // Exactly one box: a command that asked the lock twice on its way would tell the
                // user twice. This is an ASSERT because the lines below read entry 0.
                ASSERT_EQ(boxes.Calls().size(), 1u);
                EXPECT_EQ(boxes.Calls()[0].text.toStdString(), c.refusal);
                EXPECT_TRUE(boxes.Calls()[0].caption.isEmpty());
                EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK));
                EXPECT_TRUE(dialogs.seen.empty()) << "no dialog behind a refusal";
                EXPECT_EQ(view->GetObjectViewCount(), views);
                EXPECT_EQ(host.registry.releases, releases);
                EXPECT_EQ(host.registry.GetChartObjectCount(), registered);
                EXPECT_TRUE(host.copies.empty());
            } else {
                // An open chart is only checked for silence here; what the commands then do is
                // covered by the tests that follow.
                EXPECT_TRUE(boxes.Calls().empty());
            }
        }
    }
}

TEST_F(CommandFixture, UnlockedCommandsGoThrough)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 30);
    CChartObjectView* indicator = AddTestIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->GetObject()->GetSource(), s);
    // The main series and the indicator; both are registered as chart objects.
    EXPECT_EQ(host.registry.GetChartObjectCount(), 2);
    view->OnCommand(kAddStudy);
    view->OnCommand(kKPaintStrategies);
    view->OnCommand(kOverlay);
    // A new indicator opens its sheet first.
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"properties", "add", "fibers", "symbol"}));
    // Sent last, because the floating copy takes the objects with it and leaves this view empty
    // for any later command.
    view->OnCommand(kMakeFloat);
    EXPECT_EQ(host.copies, std::vector<bool>{true}) << "a docked chart floats";
    EXPECT_TRUE(view->MovedAway());
    EXPECT_EQ(view->GetObjectViewCount(), 0) << "the copy took the objects";
}

// A symbol dropped on the chart: the dialog's choice, a new series in the chart's own period
// (in a pane of its own, refused on a locked chart as the overlay is) or the symbol replaced.
TEST_F(CommandFixture, DroppedSymbolFollowsTheDialog)
{
    // Stamp 9 is neither 0 nor 7, so it locks the chart; the rows with stamp 0 are open.
    host.ownLevel = 7;
    const struct {
        const char* name;
        bool ok;
        bool asNew;
        uint32_t stamp;
        int series;         // main series on the chart afterwards
        bool replaced;      // the one series now asked for GBPUSD
        bool refused;
    } cases[] = {
        {"cancelled", false, true, 0, 1, false, false},
        {"replace", true, false, 0, 1, true, false},
        {"replace on a locked chart", true, false, 9, 1, true, false},
        {"new series", true, true, 0, 2, false, false},
        {"new series on a locked chart", true, true, 9, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
        Open(QStringLiteral("EURUSD"), 15, 30);
        view->SetLockStamp(c.stamp);
        dialogs.seen.clear();
        dialogs.answer = c.ok;
        dialogs.dropAsNew = c.asNew;
        host.registry.symbolChanges.clear();
        boxes.Clear();

        view->Commands().DropSymbol(QStringLiteral("GBPUSD"));

        // The dialog opens on a locked chart as well, unlike with the commands that are refused at
        // once. Only its answer tells a replaced symbol, which the lock allows, from a new series,
        // which it does not.
        EXPECT_EQ(dialogs.seen, std::vector<std::string>{"drop"});
        const std::vector<CChartObjectView*> mains = view->Commands().MainSeriesViews();
        // An ASSERT, since the checks for two series read the second entry of this list.
        ASSERT_EQ(int(mains.size()), c.series);
        EXPECT_EQ(host.registry.symbolChanges.size(), c.replaced ? 1u : 0u);
        if (c.replaced)
            EXPECT_EQ(host.registry.symbolChanges[0].symbol, QStringLiteral("GBPUSD"));
        if (c.series == 2) {
            const auto* added = static_cast<const CIndicator*>(mains[1]->GetObject());
            EXPECT_EQ(added->GetSymbolName(), QStringLiteral("GBPUSD"));
            EXPECT_EQ(added->GetPeriod(), 15) << "the chart's period, not an hour";
            // A new series must not share the first one's pane, otherwise the two prices would be
            // drawn over each other.
            EXPECT_NE(mains[1]->GetPane(), mains[0]->GetPane());
            EXPECT_TRUE(view->Title().contains(QStringLiteral("GBPUSD"))) << view->Title().toStdString();
        }
        ASSERT_EQ(boxes.Calls().size(), c.refused ? 1u : 0u);
        if (c.refused)
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You cannot overlay ticker to locked chart"));
    }
}

TEST_F(CommandFixture, RemovableObjectsFollowTheLock)
{
    host.ownLevel = 7;
    for (uint32_t stamp : {0u, 9u}) {
        view = std::make_unique<CChartView>(host);
        Open(QStringLiteral("TEST"), 1, 30);
        ASSERT_NE(AddTestIndicator(), nullptr);
        view->SetLockStamp(stamp);
        view->Commands().RemoveRemovableObjects();
        // With stamp 0 the indicator goes and one view is left; with stamp 9 the chart is locked
        // and both stay.
        EXPECT_EQ(view->GetObjectViewCount(), stamp ? 2 : 1) << stamp;
        EXPECT_TRUE(view->GetObjectViewAt(0)->IsBaseData()) << "the main series stays";
    }
}

TEST_F(CommandFixture, DeleteKeepsTheOnlyMainSeries)
{
    CBaseData* a = Open(QStringLiteral("AAA"), 1, 30);
    view->MouseController().Select(ViewOf(a));
    // Although it is selected, the series is kept because the chart has no other main series, and
    // no release is noted. Once a second one is open below, the same request goes through.
    view->OnCommand(kDelete);
    EXPECT_EQ(view->GetObjectViewCount(), 1);
    EXPECT_EQ(host.registry.releases, 0);
    CBaseData* b = Open(QStringLiteral("BBB"), 1, 30);
    EXPECT_EQ(view->Panes().Count(), 2);
    view->MouseController().Select(ViewOf(b));
    view->OnCommand(kDeleteKey);
    EXPECT_EQ(view->GetObjectViewCount(), 1);
    EXPECT_EQ(host.registry.releases, 1);
    // The view it pointed to is gone, so a selection left in place would refer to a destroyed
    // object.
    EXPECT_EQ(view->MouseController().Selected(), nullptr);
    EXPECT_EQ(view->Panes().Count(), 1) << "the emptied pane goes";
    EXPECT_EQ(view->Title().left(3), QStringLiteral("AAA"));
}

TEST_F(CommandFixture, BringToTopPaintsLast)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 30);
    CChartObjectView* indicator = AddTestIndicator();
    ASSERT_EQ(view->GetObjectViewAt(0)->GetObject(), s);
    view->MouseController().Select(indicator);
    // The list is painted from its end to its head, so the top is index 0 and the back is the last
    // index. The indicator starts behind the series, at the end.
    view->OnCommand(kBringToTop);
    EXPECT_EQ(view->GetObjectViewAt(0), indicator) << "the head is painted last";
    view->OnCommand(kBringToBack);
    EXPECT_EQ(view->GetObjectViewAt(view->GetObjectViewCount() - 1), indicator);
}

TEST_F(CommandFixture, TogglesAndModes)
{
    Open(QStringLiteral("TEST"), 1, 30);
    view->OnCommand(kDigitalZoom);
    EXPECT_TRUE(view->Look().digitalZoom);
    view->OnCommand(kDigitalZoom);
    EXPECT_FALSE(view->Look().digitalZoom) << "twice turns it off";
    view->OnCommand(kToggleTools);
    EXPECT_FALSE(view->ChartUiState().toolsShown);
    view->OnCommand(kPipsMeter);
    EXPECT_TRUE(view->ChartUiState().pipsMeter);
    // The order matters: a command's place in this array, 0 to 4, is the cross mode that it must
    // set.
    const uint32_t modes[] = {kCrossNone, kCrossMarkers, kCrossMarkersOnly, kCrossOnly, kCrossVertical};
    for (int m = 0; m < 5; ++m) {
        view->OnCommand(modes[m]);
        EXPECT_EQ(view->Look().crossMode, m);
    }
    view->OnCommand(kIndicatorsInfo);
    EXPECT_TRUE(view->Look().indicatorsInfo);
    view->OnCommand(kToggleCaption);
    EXPECT_FALSE(view->Look().captionShown);
    // A false result tells the caller that the number was not handled here, so an unknown command
    // must not be swallowed.
    EXPECT_FALSE(view->OnCommand(12345)) << "not a chart command";
}

TEST_F(CommandFixture, PaneAndScaleCommandsActOnTheDragPane)
{
    Open(QStringLiteral("TEST"), 1, 30);
    CChartObjectView* v = view->GetObjectViewAt(0);
    // The commands below switch these settings over, so the test keeps the starting values and
    // looks for a change, whatever the defaults are.
    const bool autoScale = v->GetScale()->AutoScale(), log = v->GetScale()->Logarithmic();
    // Before any press in a pane nothing happens.
    ASSERT_EQ(view->MouseController().Mouse().dragPane, nullptr);
    view->OnCommand(kLogScale);
    EXPECT_EQ(v->GetScale()->Logarithmic(), log);
    // A press in the price pane makes it the drag pane.
    Paint();
    // Twenty pixels below the pane's top edge. The rectangle is read after painting, when the pane
    // has its place.
    const QPoint p(100, view->Panes().GetAt(0)->Rect().top + 20);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, p);
    // The release ends the drag, yet the pane stays noted as the drag pane, and this is what the
    // commands below act on.
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, p);
    ASSERT_EQ(view->MouseController().Mouse().dragPane, view->Panes().GetAt(0));
    dialogs.answer = true;
    dialogs.newName = QStringLiteral("Prices");
    view->OnCommand(kRenameArea);
    EXPECT_EQ(view->Panes().GetAt(0)->GetName(), QStringLiteral("Prices"));
    view->OnCommand(kAutoScale);
    view->OnCommand(kLogScale);
    EXPECT_NE(v->GetScale()->AutoScale(), autoScale);
    EXPECT_NE(v->GetScale()->Logarithmic(), log);
}

TEST_F(CommandFixture, MenusFollowTheState)
{
    Open(QStringLiteral("TEST"), 1, 30);
    CChartObjectView* indicator = AddTestIndicator();
    view->OnCommand(kCrossOnly);
    view->OnCommand(kIndicatorsInfo);
    view->SetFloating(true);
    // Made without a parent, so the unique pointer is the menu's only owner and has to delete it.
    std::unique_ptr<QMenu> chart(view->Commands().MakeChartMenu(nullptr));
    // An action carries its command number, in decimal, as its object name, so it can be found
    // without relying on its text or place.
    auto find = [](QMenu* m, uint32_t id) { return m->findChild<QAction*>(QString::number(id)); };
    EXPECT_TRUE(find(chart.get(), kCrossOnly)->isChecked());
    EXPECT_FALSE(find(chart.get(), kCrossNone)->isChecked());
    EXPECT_TRUE(find(chart.get(), kIndicatorsInfo)->isChecked());
    EXPECT_EQ(find(chart.get(), kMakeFloat)->text(), QStringLiteral("Make Non-Float"));
    for (uint32_t gone : {33048u, 33049u}) {
        QAction* a = find(chart.get(), gone);
        // The action may still exist as long as it is attached to no menu or widget, because then
        // the user cannot reach it.
        EXPECT_TRUE(!a || a->associatedObjects().isEmpty()) << gone;
    }
    // Selected before the object menu is made: the enabled states checked below are those of the
    // selected object.
    view->MouseController().Select(indicator);
    std::unique_ptr<QMenu> object(view->Commands().MakeObjectMenu(nullptr));
    EXPECT_FALSE(find(object.get(), kMakeClone)->isEnabled()) << "an indicator has no clone";
    EXPECT_FALSE(find(object.get(), kUnlinkScale)->isEnabled()) << "nothing linked";
    EXPECT_TRUE(find(object.get(), kLinkScale)->isEnabled());
    // An item sends its command.
    find(object.get(), kHideObject)->trigger();
    EXPECT_FALSE(indicator->IsVisible());
}

TEST_F(CommandFixture, ChartTypeMenuChecksTheCurrentStyle)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 30);
    const struct {
        int style;
        uint32_t checked;
    } cases[] = {{1, 32829}, {2, 32830}, {5, 32859}, {12, 32987}, {13, 33045}, {14, 33064}};
    for (const auto& c : cases) {
        s->SetChartStyle(c.style);
        // Built anew for each style, because the check mark is read from the series when the menu
        // is made.
        std::unique_ptr<QMenu> menu(view->Commands().MakeChartMenu(nullptr));
        for (const res::sCommand& type : res::GroupEntries(Commands(), res::eGroup::ChartTypeMenu)) {
            auto* a = menu->findChild<QAction*>(QString::number(type.id));
            ASSERT_TRUE(a) << type.id;
            // Goes through every entry of the group, so it also fails when the mark of an earlier
            // style stays beside the right one.
            EXPECT_EQ(a->isChecked(), type.id == c.checked) << c.style << " " << type.id;
        }
    }
}

// ---------------------------------------------------------------- exports

TEST_F(CommandFixture, PictureIsTheChartAsShown)
{
    QTemporaryDir dir;
    Open(QStringLiteral("TEST"), 1, 100);
    // The widget as it shows itself, corner box included.
    const QImage screen = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), QSize(600, 400));
    const QString path = dir.filePath(QStringLiteral("chart"));
    dialogs.answer = true;
    // The path has no extension, so the file looked for below exists only if the command added
    // .png itself.
    dialogs.picturePath = path;
    host.dataFolder = dir.path() + QLatin1Char('/');
    view->OnCommand(kSavePicture);
    EXPECT_EQ(dialogs.suggested, host.dataFolder + QStringLiteral("TEST, 1 min.png"));
    QImage saved(path + QStringLiteral(".png"), "PNG");
    ASSERT_FALSE(saved.isNull()) << "a name without extension is saved as PNG";
    EXPECT_EQ(saved.size(), screen.size());
    int compared = 0, differ = 0;
    // A grid of 20 rows by 28 columns, 560 points. It begins at row 40, below the top strip of 30
    // rows in which the picture is meant to differ.
    for (int y = 40; y < 300; y += 13)
        for (int x = 30; x < 500; x += 17) {
            ++compared;
            differ += saved.pixel(x, y) != screen.pixel(x, y);
        }
    EXPECT_EQ(differ, 0) << "of " << compared << " pixels of the plot";
    // The picture carries its mark where the screen has the corner icons.
    const QRect corner(screen.width() - 200, 0, 200, 30);
    EXPECT_NE(saved.copy(corner), screen.copy(corner));
}

// An overlay chart's picture is offered under the names of its series, as a one-series chart's is
// under its own.
TEST_F(CommandFixture, OverlayPictureIsOfferedUnderItsSeries)
{
    QTemporaryDir dir;
    Open(QStringLiteral("TEST"), 1, 50);
    Open(QStringLiteral("OTHER"), 1, 50);
    ASSERT_EQ(view->GetOnlyMainSeries(), nullptr) << "an overlay chart";
    host.dataFolder = dir.path() + QLatin1Char('/');
    // A cancelled dialog is enough: the suggested name is passed to it before the answer, and no
    // file has to be written.
    dialogs.answer = false;
    view->OnCommand(kSavePicture);
    EXPECT_EQ(dialogs.suggested, host.dataFolder + QStringLiteral("TEST, 1 min + OTHER, 1 min.png"));
}

TEST_F(CommandFixture, TextExportWritesEveryByteOfEveryLine)
{
    QTemporaryDir dir;
    host.dataFolder = dir.path() + QLatin1Char('/');
    // The name holds a slash, which a file name cannot carry, and a letter outside ASCII. The
    // file's name and its header line treat the two differently.
    CBaseData* s = Open(QString::fromUtf16(u"EUR/\u00C9"), 1, 4);
    ASSERT_TRUE(view->Commands().SaveText());
    const QString expectedName = QString::fromUtf16(u"EUR_\u00C9, 1 min.TXT");
    // The whole folder is listed, so a second file or a differently spelled name would fail as
    // well. The slash has become an underscore here but stays a slash in the header.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{expectedName}) << "inside the data folder";
    QFile f(dir.filePath(expectedName));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at the line feed leaves each carriage return at the end of its line and gives one
    // empty piece after the last line. The first of the four bars is not written.
    ASSERT_EQ(lines.size(), 5) << "header, bars 2 to 4, and the end";
    EXPECT_EQ(lines[0], QByteArray("Date\tTime\tEUR/\xC9, 1 min\t\r"))
        << "the name in the ANSI code page, one byte a character";
    EXPECT_TRUE(lines[4].isEmpty());
    const std::span<const FILETIME> times = s->GetTimes();
    for (int bar = 1; bar < 4; ++bar) {
        const SYSTEMTIME t = FileTimeToSystemTime(times[size_t(bar)]);
        const QByteArray date = QString::asprintf("%02d.%02d.%04d\t%02d:%02d\t", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute).toLatin1();
        // The header fills index 0 and the first bar is left out, so a bar's index is also the
        // index of its line.
        const QByteArray& line = lines[bar];
        EXPECT_TRUE(line.startsWith(date)) << line.toStdString();
        EXPECT_TRUE(line.endsWith("\t\r"));
        // One tab after the date, one after the time, and one after each value, including the
        // last.
        EXPECT_EQ(line.count('\t'), 2 + s->GetLineCount()) << "one value per line of the series";
        EXPECT_TRUE(line.contains(s->GetValueText(3, bar, 0).toLatin1()));
    }
    // Two main series: nothing is written.
    QDir(dir.path()).remove(expectedName);
    Open(QStringLiteral("GOLD"), 1, 4);
    // The earlier file has been removed, so the empty folder checked below shows that this call
    // wrote nothing at all.
    EXPECT_FALSE(view->Commands().SaveText());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// "Save Chart as Image" and "Save to Text" are the user's own commands: a file that cannot be
// written is answered each time with the file and the system's reason, never with silence.
TEST_F(CommandFixture, AnExportThatCannotBeWrittenIsToldEachTime)
{
    QTemporaryDir dir;
    host.dataFolder = dir.path() + QLatin1Char('/');
    Open(QStringLiteral("TEST"), 1, 30);
    const QString picture = dir.filePath(QStringLiteral("chart.png"));
    dialogs.answer = true;
    dialogs.picturePath = picture;
    // Every write now fails as on a full disk, whatever its path.
    const WriteFault previous = SetWriteFault([](const QString&) { return ENOSPC; });
    // Puts the earlier setting back when the test ends, also when an ASSERT returns early;
    // otherwise the fault would carry over into later tests.
    const auto restore = qScopeGuard([&] { SetWriteFault(previous); });
    const struct {
        uint32_t command;
        QString file;
    } cases[] = {{kSavePicture, picture}, {kSaveText, dir.filePath(QStringLiteral("TEST, 1 min.TXT"))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        boxes.Clear();
        // Run twice to show that the second failure is told as well and is not held back as a
        // repeat of the first.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            view->OnCommand(c.command);
            ASSERT_EQ(boxes.Calls().size(), size_t(attempt));
            const QString text = boxes.Calls().back().text;
            EXPECT_TRUE(text.contains(c.file + QStringLiteral(": ") + SystemErrorText(ENOSPC))) << text.toStdString();
        }
        // A failed export must not leave an empty or partly written file behind.
        EXPECT_FALSE(QFile::exists(c.file));
    }
}

TEST_F(CommandFixture, ValuesRow)
{
    EXPECT_TRUE(view->Commands().ExportToText().isEmpty());
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 4);
    // Index 3 is the last of the four bars, and the row is made for that one.
    const SYSTEMTIME t = FileTimeToSystemTime(s->GetTimes()[3]);
    EXPECT_EQ(view->Commands().ExportToText(), QString::asprintf("%02d.%02d.%04d\t%02d:%02d\t", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute));
    Open(QStringLiteral("GOLD"), 1, 4);
    // As with the text file, two main series leave no single row to give, so the result is empty,
    // the same as for a chart without a series.
    EXPECT_TRUE(view->Commands().ExportToText().isEmpty());
}

} // namespace
} // namespace kh::test
