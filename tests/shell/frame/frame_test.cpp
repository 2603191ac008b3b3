// The main window driven as a user drives it: menus, accelerators, toolbar toggles, tool
// windows, full screen, window arrangement, the language switch and the new-chart dialog.

#include "platform/msgbox.h"
#include "platform/registry.h"
#include "resources/commands.h"
#include "resources/icons/icons.h"
#include "resources/resource.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "chart/view/panes.h"
#include "shell/frame/bandbar.h"
#include "shell/frame/exchangeswnd.h"
#include "shell/frame/frameui.h"
#include "shell/frame/helpwindow.h"
#include "shell/frame/mdiclient.h"
#include "shell/frame/symboldlgs.h"
#include "shell/charts/availableindicators.h"
#include "shell/indicators/indtoolbar.h"
#include "chart/model/objectview.h"
#include "shell/indicators/layersframe.h"
#include "shell/appsetup.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "shell/print/printcommands.h"
#include "shell/frameoutputs.h"
#include "windows/quotes/portfolios.h"
#include "windows/quotes/timesales.h"
#include "windows/tour/tourwindow.h"
#include "shell/settings/settings.h"
#include "core/app/appcore.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/feed_fixtures.h"
#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QButtonGroup>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QSvgRenderer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <set>

using namespace kh;
using namespace kh::res::cmd;
using Route = CCommandRouter::Route;

namespace {

const QString kRoot = QStringLiteral("Software\\Kavel Group\\Corvane4");

// A started main frame in a private data folder; the feed points at a port nobody serves.
// Frames made one after the other in one data folder share `env`; the first must be gone
// (frame.reset()) before the next starts, or it is a second copy.
struct Frame {
    std::unique_ptr<test::TempEnv> ownEnv;
    MessageBoxRecorder boxes;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::pair<uint32_t, Route>> routed;

    explicit Frame(std::function<void(CSettingsStore&)> presets = {}, bool newEnv = true)
    {
        if (newEnv)
            ownEnv = std::make_unique<test::TempEnv>();
        // Nothing listens on the feed's port: these frames never log in.
        auto feed = reg::Key::Create(kRoot + QStringLiteral("\\DataFeed"));
        feed->SetDword(QStringLiteral("PS_Manual"), 1);
        feed->SetDword(QStringLiteral("PS_Port"), test::RefusedPort());
        if (presets) {
            CSettingsStore store(kRoot);
            store.Load();
            presets(store);
            store.Save();
        }
        frame = std::make_unique<CMainFrame>(QStringLiteral("Test"));
        EXPECT_TRUE(frame->OnCreate());
        Ui().Router().OnRouted = [this](uint32_t id, Route r) { routed.emplace_back(id, r); };
    }
    ~Frame()
    {
        if (frame)
            frame->close();
    }
    CFrameUi& Ui() { return frame->Ui(); }
    CCommandRouter& Router() { return Ui().Router(); }
    // The menu item of a command, found through the menu bar as a user would.
    QAction* MenuItem(uint32_t id)
    {
        std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) -> QAction* {
            for (QAction* a : actions) {
                if (a->menu())
                    if (QAction* found = find(a->menu()->actions()))
                        return found;
                if (a->data().toUInt() == id && !a->menu())
                    return a;
            }
            return nullptr;
        };
        return find(Ui().CommandBar()->actions());
    }
};

// A chart window as the router and the idle pass see one.
class FakeChart : public QWidget, public IChartCommandTarget {
public:
    std::vector<uint32_t> commands;
    sChartUiState state;
    bool OnCommand(uint32_t id) override
    {
        commands.push_back(id);
        return true;
    }
    sChartUiState ChartUiState() const override { return state; }
};

} // namespace

TEST(FrameMenus, EveryItemIsAnActionCarryingItsIdAndReachesItsHandler)
{
    Frame f;
    int items = 0;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                walk(a->menu());
                continue;
            }
            if (a->isSeparator())
                continue;
            ++items;
            const uint32_t id = a->data().toUInt();
            EXPECT_NE(id, 0u) << a->text().toStdString();
            EXPECT_EQ(a->objectName(), QString::number(id));
            // One action per command: menus, toolbars and accelerators share it.
            EXPECT_EQ(a, f.Router().Action(id));
        }
    };
    for (QAction* top : f.Ui().CommandBar()->actions())
        walk(top->menu());
    EXPECT_GT(items, 40);
    EXPECT_EQ(f.MenuItem(SymbolsExchanges)->text(), QStringLiteral("Symbols && Exchanges"));
    EXPECT_EQ(f.MenuItem(FullScreen)->text(), QStringLiteral("FullScreen Mode\tF9"));
    EXPECT_FALSE(f.MenuItem(LangSpanish)->isEnabled());

    // Toolbar buttons are the menu's actions.
    QToolBar* main = f.Ui().ToolBar(res::IDR_MAINFRAME);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->actions().contains(f.MenuItem(SymbolsExchanges)));

    // Chart buttons are named by the chart commands they run.
    const struct {
        uint32_t id;
        const char* tip;
    } tips[] = {{32804, "Overlay Symbol..."},   {chartcmd::kKPaintStrategies, "KPaint Trading Strategies\u2026"},
                {32847, "Shift Back for 1 bar"}, {32882, "Zoom in Chart"},
                {chartcmd::kGoToDate, "Scroll chart to Date"}, {32817, "3 min"},
                {32828, "Change Symbol/Timeframe..."},  {32858, "Point & Figure"},
                {32839, "Deselect tool"}};
    for (const auto& t : tips)
        EXPECT_EQ(f.Router().Action(t.id)->toolTip(), QString::fromUtf8(t.tip)) << t.id;

    // A frame command goes to the frame; "New Scanner" only shows its box.
    f.boxes.Clear();
    f.Router().Action(NewScanner)->trigger();
    ASSERT_EQ(f.boxes.Calls().size(), 1u);
    EXPECT_EQ(f.boxes.Calls()[0].text, QStringLiteral("This feature is not implemented yet"));
    EXPECT_EQ(f.boxes.Calls()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(f.routed.back(), std::make_pair(NewScanner, Route::Frame));
}

TEST(FrameMenus, AcceleratorsReachTheirCommands)
{
    Frame f;
    f.frame->show();
    QApplication::setActiveWindow(f.frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        uint32_t command;
    } cases[] = {
        {Qt::Key_F9, Qt::NoModifier, FullScreen},   {Qt::Key_F9, Qt::NoModifier, FullScreen},
        {Qt::Key_N, Qt::ControlModifier, PageNew},  {Qt::Key_W, Qt::ControlModifier, PageSwitch},
        {Qt::Key_I, Qt::ControlModifier, chartcmd::kAddStudy}, {Qt::Key_F5, Qt::NoModifier, ReplaceInCharts},
        {Qt::Key_F6, Qt::NoModifier, ReplaceInQuotes}, {Qt::Key_G, Qt::ControlModifier, chartcmd::kGoToDate},
    };
    // Chart commands are enabled only with a chart: give the frame one.
    auto* chart = new FakeChart;
    f.frame->MdiClient()->addSubWindow(chart)->show();
    f.frame->MdiClient()->setActiveSubWindow(f.frame->MdiClient()->subWindowList().first());
    f.Ui().OnIdle();
    // The page commands are the frame's; the switch and replace dialogs are not opened here.
    std::vector<uint32_t> frameCommands;
    for (uint32_t id : {PageSwitch, ReplaceInCharts, ReplaceInQuotes})
        f.Ui().Router().SetHandler(id, [&frameCommands, id] { frameCommands.push_back(id); });
    for (const Case& c : cases) {
        f.routed.clear();
        QTest::keyClick(f.frame.get(), c.key, c.mods);
        ASSERT_EQ(f.routed.size(), 1u) << c.command;
        EXPECT_EQ(f.routed[0].first, c.command);
    }
    EXPECT_EQ(frameCommands, (std::vector<uint32_t>{PageSwitch, ReplaceInCharts, ReplaceInQuotes}));
    // Commands the frame has no row for went to the active chart.
    EXPECT_EQ(chart->commands, (std::vector<uint32_t>{chartcmd::kAddStudy, chartcmd::kGoToDate}));
}

// A key pressed in a tool window (Layers here) is the frame's as in its own window; a dialog of
// the frame keeps its keys.
TEST(FrameMenus, AcceleratorsReachTheirCommandsFromAToolWindowNotFromADialog)
{
    Frame f;
    f.frame->show();
    f.Router().Dispatch(Layers);
    QWidget* layers = f.Ui().ToolWindow(Layers);
    ASSERT_TRUE(layers && layers->isVisible());
    QApplication::setActiveWindow(layers);
    ASSERT_TRUE(QTest::qWaitForWindowActive(layers));
    std::vector<uint32_t> switched;
    f.Ui().Router().SetHandler(PageSwitch, [&switched] { switched.push_back(PageSwitch); });
    for (QWidget* target : {layers, layers->focusWidget() ? layers->focusWidget() : layers}) {
        f.routed.clear();
        QTest::keyClick(target, Qt::Key_W, Qt::ControlModifier);
        ASSERT_EQ(f.routed.size(), 1u);
        EXPECT_EQ(f.routed[0].first, PageSwitch);
    }
    EXPECT_EQ(switched.size(), 2u);

    QDialog dialog(f.frame.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    f.routed.clear();
    QTest::keyClick(&dialog, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(f.routed.empty());
}

TEST(FrameMenus, CommandsGoToTheFrameThenTheActiveChild)
{
    Frame f;
    // No chart: an unhandled command reaches nothing.
    EXPECT_EQ(f.Router().Dispatch(32816), Route::None);
    auto* chart = new FakeChart;
    QMdiSubWindow* sub = f.frame->MdiClient()->addSubWindow(chart);
    sub->show();
    f.frame->MdiClient()->setActiveSubWindow(sub);
    EXPECT_EQ(f.Router().Dispatch(32816), Route::ActiveChild);
    EXPECT_EQ(chart->commands, std::vector<uint32_t>{32816});
    // The frame's own rows never reach the chart.
    EXPECT_EQ(f.Router().Dispatch(Layers), Route::Frame);
    EXPECT_EQ(chart->commands.size(), 1u);
}

TEST(FrameBars, BandAndStatusBarTogglesFlipFlagVisibilityAndCheckMark)
{
    Frame f;
    sMainSettings& s = f.frame->Settings();
    struct Case {
        uint32_t command;
        uint32_t band;
        uint32_t sMainSettings::*flag;
    } cases[] = {
        {MainToolbar, res::ID_BAND_MAIN, &sMainSettings::TBMain},
        {ActionsToolbar, res::ID_BAND_ACTIONS, &sMainSettings::TBActions},
        {ChartsToolbar, res::ID_BAND_CHARTS, &sMainSettings::TBCharts},
        {ToolsToolbar, res::ID_BAND_TOOLS, &sMainSettings::TBTools},
        {TimeToolbar, res::ID_BAND_TIME, &sMainSettings::TBTime},
    };
    for (const Case& c : cases) {
        QAction* item = f.MenuItem(c.command);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isChecked());
        item->trigger();
        EXPECT_EQ(s.*c.flag, 0u) << c.command;
        EXPECT_FALSE(f.Ui().Bands()->IsBandShown(c.band));
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        EXPECT_EQ(s.*c.flag, 1u);
        EXPECT_TRUE(f.Ui().Bands()->IsBandShown(c.band));
        EXPECT_TRUE(item->isChecked());
    }
    // The seventh band is created hidden.
    EXPECT_FALSE(f.Ui().Bands()->IsBandShown(res::ID_BAND_EXTRA));

    QAction* status = f.MenuItem(StatusBar);
    status->trigger();
    EXPECT_EQ(s.TBStatus, 0u);
    EXPECT_TRUE(f.frame->statusBar()->isHidden());
    EXPECT_FALSE(status->isChecked());
    f.Router().Dispatch(IndicatorsBars);
    EXPECT_EQ(s.IndicatorsTB, 0u);
    EXPECT_FALSE(f.MenuItem(IndicatorsBars)->isChecked());
}

// One row of bands in the room it has: widths kept when they fit, the rest shared by the
// full-width bands; when short, the last bands give way first, none below its least width.
TEST(FrameBars, BandRowFitsItsRoom)
{
    using Fit = CBandBar::Fit;
    const struct {
        const char* what;
        std::vector<Fit> bands;
        int room;
        std::vector<int> widths;
    } cases[] = {
        {"fits, no full-width band", {{100, 20, false}, {50, 20, false}}, 300, {100, 50}},
        {"fits exactly", {{100, 20, false}, {50, 20, false}}, 152, {100, 50}},
        {"full-width bands share the rest", {{100, 20, true}, {50, 20, false}, {60, 20, true}}, 321, {153, 50, 114}},
        {"short: the last band gives way", {{100, 20, false}, {50, 20, false}}, 132, {100, 30}},
        {"short: then the one before it", {{100, 20, false}, {50, 20, false}}, 102, {80, 20}},
        {"narrower than every least width", {{100, 20, false}, {50, 20, false}}, 10, {20, 20}},
        {"a least width above the preferred one", {{10, 40, false}, {50, 20, false}}, 300, {40, 50}},
        {"no bands", {}, 100, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBandBar::FitRow(c.bands, c.room, 2), c.widths) << c.what;
}

// A main window narrower than its toolbars: no two bands overlap, and the bars that lost room
// offer the rest of their items behind their extension buttons; no two status panes overlap.
TEST(FrameBars, NarrowWindowSqueezesBandsWithoutOverlap)
{
    Frame f;
    f.frame->show();
    CBandBar* bands = f.Ui().Bands();
    for (int width : {1920, 900, 420}) {
        f.frame->resize(width, 700);
        QApplication::processEvents();
        std::vector<QRect> shown;
        for (int i = 0; i < bands->Count(); ++i)
            if (QWidget* w = bands->At(i).widget; w->isVisible())
                shown.push_back(w->geometry());
        ASSERT_EQ(shown.size(), 6u);
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(shown[a].intersects(shown[b])) << width << ": bands " << a << " and " << b;
        // Nor do the status bar's panes, which give way the same.
        std::vector<QRect> panes;
        for (uint32_t id : {res::IDS_PANE_RENDERER, res::IDS_PANE_MESSAGES, res::IDS_PANE_TRAFFIC,
                            res::IDS_PANE_CONNECTION_ICON, res::IDS_PANE_CONNECTION, res::IDS_PANE_UTC_CLOCK,
                            res::IDS_PANE_LOCAL_CLOCK})
            if (QLabel* pane = f.frame->StatusPane(id); pane && pane->width() > 0)
                panes.push_back(pane->geometry());
        for (size_t a = 0; a < panes.size(); ++a)
            for (size_t b = a + 1; b < panes.size(); ++b)
                EXPECT_FALSE(panes[a].intersects(panes[b])) << width << ": panes " << a << " and " << b;
        for (int i = 0; i < bands->Count(); ++i) {
            QWidget* w = bands->At(i).widget;
            if (!w->isVisible() || w->width() >= w->sizeHint().width())
                continue;
            const char* name = qobject_cast<QMenuBar*>(w) ? "qt_menubar_ext_button" : "qt_toolbar_ext_button";
            auto* more = w->findChild<QWidget*>(QLatin1String(name));
            ASSERT_TRUE(more) << width << ": band " << bands->At(i).id;
            EXPECT_TRUE(more->isVisible()) << width << ": band " << bands->At(i).id;
        }
    }
    // Wide again, every band has its whole width back.
    f.frame->resize(1920, 700);
    QApplication::processEvents();
    for (int i = 0; i < bands->Count(); ++i)
        if (QWidget* w = bands->At(i).widget; w->isVisible())
            EXPECT_GE(w->width(), w->sizeHint().width()) << bands->At(i).id;
    // Right to left, the menu bar starts at the right edge.
    bands->setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    const QWidget* menu = bands->At(bands->IdToIndex(res::ID_BAND_COMMANDBAR)).widget;
    EXPECT_EQ(menu->geometry().right(), bands->width() - 1);
}

// Every button shows its own picture from the program's set, no two alike (the letter badges
// once showed two "P" side by side), and the main window and its charts carry the program's icon.
TEST(FrameBars, EveryButtonShowsItsOwnPictureAndWindowsTheProgramsIcon)
{
    Frame f;
    auto image = [](const QIcon& icon, int size) {
        return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    std::set<QString> names;
    for (uint32_t bar : {res::IDR_MAINFRAME, res::IDR_TB_ACTIONS, res::IDR_TB_TIME, res::IDR_TB_CHARTS,
                         res::IDR_TB_TOOLS, res::IDR_TB_EXTRA}) {
        QToolBar* toolbar = f.Ui().ToolBar(bar);
        ASSERT_TRUE(toolbar) << bar;
        for (uint32_t command : f.Router().Commands().ToolBar(bar)) {
            if (!command)
                continue;
            const QString name = f.Router().Commands().IconName(command);
            EXPECT_FALSE(name.isEmpty()) << command;
            EXPECT_TRUE(names.insert(name).second) << "two buttons alike: " << command;
            QAction* a = f.Router().Action(command);
            EXPECT_TRUE(toolbar->actions().contains(a)) << command;
            const QImage shown = image(a->icon(), 20);
            EXPECT_FALSE(shown.isNull()) << command;
            EXPECT_EQ(shown, image(f.Router().Commands().Icon(command), 20)) << command;
        }
    }
    EXPECT_NE(image(f.Router().Action(Print)->icon(), 20), image(f.Router().Action(Portfolios)->icon(), 20));

    // The tree's images: one picture each.
    std::vector<QImage> trees;
    for (int i : {CExchangesView::ImgExchange, CExchangesView::ImgOpen, CExchangesView::ImgClosed,
                  CExchangesView::ImgUnsubOpen, CExchangesView::ImgUnsubClosed, CExchangesView::ImgGroup}) {
        const QImage tree = image(CExchangesView::TreeImage(i), 16);
        ASSERT_FALSE(tree.isNull()) << i;
        EXPECT_EQ(std::count(trees.begin(), trees.end(), tree), 0) << i;
        trees.push_back(tree);
    }

    const QImage program = image(icons::Program(), 32);
    ASSERT_FALSE(program.isNull());
    EXPECT_EQ(image(f.frame->windowIcon(), 32), program);
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    EXPECT_EQ(image(chart->parentWidget()->windowIcon(), 32), program);
    // The quote windows too: an MDI window given no icon of its own shows the style's picture.
    for (uint32_t command : {MarketWatch, Rates, News}) {
        const QList<QMdiSubWindow*> before = f.frame->MdiClient()->subWindowList();
        f.Router().Dispatch(command);
        QMdiSubWindow* opened = nullptr;
        for (QMdiSubWindow* w : f.frame->MdiClient()->subWindowList())
            if (!before.contains(w))
                opened = w;
        ASSERT_TRUE(opened) << command;
        EXPECT_TRUE(opened->testAttribute(Qt::WA_SetWindowIcon)) << opened->windowTitle().toStdString();
        EXPECT_EQ(image(opened->windowIcon(), 32), program) << opened->windowTitle().toStdString();
    }
}

// The bars' extension chevrons and the MDI windows' maximize picture are ours, whatever option
// is passed (every menu bar, tool bar and MDI window asks for one when made; the style's come
// from PNG files). Right to left the horizontal chevron is the style's mirrored one.
TEST(FrameBars, PicturesAskedForWhenBarsAndWindowsAreMadeAreOurs)
{
    CCachedStandardIcons style(QApplication::style()->name());
    auto image = [](const QIcon& icon) { return icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32); };
    QWidget leftToRight;
    const QStyleOption option;
    struct Case {
        QStyle::StandardPixmap which;
        const char* name;
    };
    for (const Case& c : {Case{QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-extension-horizontal"},
                          Case{QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-extension-vertical"},
                          Case{QStyle::SP_TitleBarMaxButton, "window-maximize"}}) {
        const QImage ours = image(icons::Named(QLatin1String(c.name)));
        ASSERT_FALSE(ours.isNull()) << c.name;
        EXPECT_EQ(image(style.standardIcon(c.which, nullptr, nullptr)), ours) << c.name;
        EXPECT_EQ(image(style.standardIcon(c.which, &option, &leftToRight)), ours) << c.name;
    }
    QWidget rightToLeft;
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    EXPECT_NE(image(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &rightToLeft)),
              image(icons::Named(QStringLiteral("toolbar-extension-horizontal"))));
}

// Every picture of the set is a valid drawing.
TEST(FrameBars, EveryPictureResourceDraws)
{
    int count = 0;
    for (QDirIterator it(QStringLiteral(":/icons")); it.hasNext();) {
        const QString path = it.next();
        ++count;
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << path.toStdString();
        const QImage drawn = icons::Named(QFileInfo(path).completeBaseName()).pixmap(20).toImage();
        ASSERT_FALSE(drawn.isNull()) << path.toStdString();
        bool ink = false;
        for (int y = 0; y < drawn.height() && !ink; ++y)
            for (int x = 0; x < drawn.width() && !ink; ++x)
                ink = qAlpha(drawn.pixel(x, y)) > 0;
        EXPECT_TRUE(ink) << path.toStdString();
    }
    EXPECT_GT(count, 80);
}

TEST(FrameBars, StoredFlagsApplyAtStartAndAreSavedAtClose)
{
    {
        Frame f([](CSettingsStore& s) {
            s.Settings().TBMain = 0;
            s.Settings().TBStatus = 0;
        });
        EXPECT_FALSE(f.Ui().Bands()->IsBandShown(res::ID_BAND_MAIN));
        EXPECT_FALSE(f.MenuItem(MainToolbar)->isChecked());
        EXPECT_TRUE(f.frame->statusBar()->isHidden());
        EXPECT_FALSE(f.MenuItem(StatusBar)->isChecked());
        f.MenuItem(MainToolbar)->trigger();
        EXPECT_TRUE(f.Ui().Bands()->IsBandShown(res::ID_BAND_MAIN));
        f.frame->close();
        CSettingsStore store(kRoot);
        store.Load();
        EXPECT_EQ(store.Settings().TBMain, 1u);
        EXPECT_EQ(store.Settings().TBStatus, 0u);
    }
}

TEST(FrameToolWindows, TogglesShowHideCheckAndKeepTheirFlags)
{
    Frame f;
    sMainSettings& s = f.frame->Settings();
    struct Case {
        uint32_t command;
        const char* title;
        uint32_t* flag;
    } cases[] = {
        {Layers, "Layers", &s.ShowLayers},
        {Alerts, "Alerts", &s.ShowAlerts},
        {TrafficLight, "Traffic Light", &s.ShowTrafficLight},
        {Portfolios, "Portolios", nullptr},
        {SymbolsExchanges, "Exchanges and Symbols", nullptr},
    };
    for (const Case& c : cases) {
        QWidget* w = f.Ui().ToolWindow(c.command);
        ASSERT_TRUE(w) << c.title;
        EXPECT_FALSE(w->isVisible());
        f.Router().Action(c.command)->trigger();
        EXPECT_TRUE(w->isVisible()) << c.title;
        EXPECT_TRUE(f.Router().IsChecked(c.command));
        if (c.flag) {
            EXPECT_EQ(*c.flag, 1u);
        }
        // The window's own close button hides it through the command.
        w->close();
        EXPECT_FALSE(w->isVisible()) << c.title;
        EXPECT_FALSE(f.Router().IsChecked(c.command));
        if (c.flag) {
            EXPECT_EQ(*c.flag, 0u);
        }
    }
    EXPECT_TRUE(f.Ui().ToolWindow(SymbolsExchanges)->windowTitle().startsWith(QStringLiteral("Exchanges and Symbols")));
}

// File > Exit ends the run with the tool windows shown (their close box only hides them, so
// they refuse a close), and only after the saves of the end.
TEST(FrameExit, ExitEndsTheRunWithToolWindowsOpenAfterTheLastSaves)
{
    test::TempEnv env;
    QString folder;
    {
        Frame f({}, false);
        folder = f.frame->DataFolder();
        f.frame->SetEndsRunOnClose(true);
        f.frame->show();
        // A first start: the new version's description is shown.
        EXPECT_TRUE(f.Ui().IsGuideShown());
        const uint32_t tools[] = {Portfolios, TrafficLight, Alerts, Layers};
        for (uint32_t id : tools) {
            f.Router().Dispatch(id);
            ASSERT_TRUE(f.Ui().ToolWindow(id)->isVisible()) << id;
        }
        QAction* exit = f.MenuItem(Exit);
        ASSERT_TRUE(exit);
        QTimer::singleShot(0, exit, &QAction::trigger);
        // The run of the program: it must end by itself; a generous bound stops a hung one.
        QObject guard;
        bool hung = false;
        QTimer::singleShot(60000, &guard, [&hung] {
            hung = true;
            QCoreApplication::exit(99);
        });
        QApplication::exec();
        ASSERT_FALSE(hung) << "the program did not end after Exit";
        EXPECT_FALSE(f.frame->isVisible());
        for (uint32_t id : tools)
            EXPECT_FALSE(f.Ui().ToolWindow(id)->isVisible()) << id;
        // Shown at the end, they come back at the next start.
        EXPECT_EQ(f.frame->Settings().ShowAlerts, 1u);
        EXPECT_EQ(f.frame->Settings().ShowTrafficLight, 1u);
    }
    for (const char* file : {"AvailableIndicators.DAT", "TB_BUTTONS.DAT", "MainWndPl.dat", "ReBar.dat", "KALERTS.DAT",
                             "PortfoliosPlace.dat", "AlertsPlace.dat", "TLightPlace.dat"})
        EXPECT_TRUE(QFile::exists(folder + QString::fromLatin1(file))) << file;
    Frame again({}, false);
    EXPECT_FALSE(again.Ui().IsGuideShown()) << "the description of a version already run shows again";
    again.frame->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.Ui().ToolWindow(Alerts)->isVisible(); }));
    EXPECT_TRUE(again.Ui().ToolWindow(TrafficLight)->isVisible());
}

// A tool window shown when the program last ended is built and shown at start.
TEST(FrameToolWindows, OneShownAtTheLastEndIsBuiltAtStart)
{
    test::TempEnv env;
    {
        Frame f({}, false);
        f.Router().Dispatch(Layers);
        f.frame->close();
    }
    Frame again({}, false);
    QWidget* tool = again.Ui().ToolWindow(Layers);
    again.frame->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool->isVisible(); }));
    auto* layers = tool->findChild<CLayersFrame*>();
    ASSERT_TRUE(layers);
    EXPECT_TRUE(layers->isVisible());
    EXPECT_TRUE(again.Router().IsChecked(Layers));
}

TEST(FrameToolWindows, ExchangesWindowStartsHiddenWhateverItsStateAtClose)
{
    test::TempEnv env;
    QRect placed;
    {
        Frame f({}, false);
        QWidget* w = f.Ui().ToolWindow(SymbolsExchanges);
        f.Router().Dispatch(SymbolsExchanges);
        w->setGeometry(60, 70, 300, 500);
        placed = w->geometry();
        f.frame->close();
    }
    Frame again({}, false);
    QWidget* w = again.Ui().ToolWindow(SymbolsExchanges);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->geometry(), placed);
}

// A tool window hidden at start has no content until its command opens it; then it shows
// what it always showed: the catalogue as it is then, the portfolio's positions following
// prices, the guide's page.
TEST(FrameToolWindows, HiddenOnesAreBuiltWhenTheirCommandOpensThem)
{
    test::TempEnv env;
    const QString symbol = QStringLiteral("EURUSD");
    {
        // A run that leaves a portfolio with one position.
        Frame f({}, false);
        CPortfoliosView* view = f.frame->Outputs()->Portfolios();
        ASSERT_TRUE(view);
        view->SetPositionDialog([&](CPortfolioRecord& r, int, QWidget*) {
            r.SetSymbol(symbol);
            r.entryPrice = r.lastPrice = 1.25f;
            r.volume = 10;
            return true;
        });
        view->OnCommand(CPortfoliosView::kAddPosition);
        ASSERT_EQ(view->Portfolios()[0]->positions.size(), 1u);
    }
    Frame f({}, false);
    ASSERT_FALSE(f.Ui().IsGuideShown());
    CAppCore& core = *f.frame->Core();
    auto addSymbol = [&](uint32_t id, const char* code, const char* description) {
        test::SymbolDef d;
        d.id = id;
        d.code = code;
        d.description = description;
        const char none[12] = {};
        core.SymbolInfo().UpdateSymbol(test::MakeRecord(d), 1, none, none);
    };
    sExchangeServerRecord fx{};
    fx.id = 10;
    test::PutBytes(fx.shortName, sizeof fx.shortName, "FX");
    test::PutBytes(fx.name, sizeof fx.name, "Foreign Exchange");
    core.Exchanges().UpdateExchange(fx, sExchangeParentRecord{});
    addSymbol(1, "EURUSD", "Euro / US Dollar");
    // A new symbol list while the window is hidden leaves it unbuilt.
    f.Ui().FillExchangesTree();
    // So does a chart made active.
    f.frame->show();
    CChartView* chart = f.frame->OpenChart(symbol, 60);
    ASSERT_TRUE(chart);

    auto hasNode = [](CExchangesFrame* w, const char* text) {
        return !w->View()->Tree()->findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    };
    struct Case {
        uint32_t command;
        std::function<QWidget*(QWidget* tool)> content;
        std::function<void(QWidget* content)> check;
    } cases[] = {
        {SymbolsExchanges, [](QWidget* tool) { return tool->findChild<CExchangesFrame*>(); },
         [&](QWidget* content) {
             auto* w = static_cast<CExchangesFrame*>(content);
             EXPECT_EQ(w, f.Ui().Exchanges());
             EXPECT_EQ(w->View()->SymbolCount(), 1);
             EXPECT_TRUE(hasNode(w, " EURUSD - Euro / US Dollar"));
             // The next symbol list reaches the tree of the built window.
             addSymbol(2, "GBPUSD", "British Pound / US Dollar");
             f.Ui().FillExchangesTree();
             EXPECT_EQ(w->View()->SymbolCount(), 2);
             EXPECT_TRUE(hasNode(w, " GBPUSD - British Pound / US Dollar"));
         }},
        {Portfolios, [](QWidget* tool) { return tool->findChild<CPortfoliosView*>(); },
         [&](QWidget* content) {
             auto* view = static_cast<CPortfoliosView*>(content);
             EXPECT_EQ(view, f.frame->Outputs()->Portfolios());
             ASSERT_EQ(view->List()->topLevelItemCount(), 2) << "the position and the totals";
             QTreeWidgetItem* row = view->List()->topLevelItem(0);
             EXPECT_EQ(row->text(0), symbol);
             const QString equity = row->text(6);
             EXPECT_EQ(view->OnQuote(symbol, 1.5f, 1.5f), 1);
             EXPECT_NE(row->text(6), equity) << "valued at the new price";
         }},
        {Layers, [](QWidget* tool) { return tool->findChild<CLayersFrame*>(); },
         [&](QWidget* content) {
             auto* layers = static_cast<CLayersFrame*>(content);
             EXPECT_EQ(layers, f.frame->LayersFrame());
             EXPECT_EQ(layers->Chart(), chart);
             ASSERT_EQ(layers->List()->topLevelItemCount(), 1) << "the chart's pane";
             EXPECT_EQ(layers->List()->topLevelItem(0)->childCount(), 1) << "its series";
         }},
        {VideoGuide, [](QWidget* tool) { return tool->findChild<CTourFrame*>(); },
         [&](QWidget* content) {
             auto* tour = static_cast<CTourFrame*>(content);
             EXPECT_EQ(tour, f.frame->Outputs()->Tour());
             EXPECT_EQ(tour->View().Address(), TourAddress(TourPage::VideoGuide, QLocale::system().language()));
             EXPECT_EQ(f.Ui().ToolWindow(VideoGuide)->windowTitle(), QStringLiteral("Video Guide"));
         }},
    };
    for (const Case& c : cases) {
        QWidget* tool = f.Ui().ToolWindow(c.command);
        ASSERT_TRUE(tool) << c.command;
        EXPECT_FALSE(tool->isVisible()) << c.command;
        EXPECT_TRUE(tool->findChildren<QWidget*>().isEmpty()) << c.command << " is built at start";
        // The menu item, or for the guide its toolbar button.
        QAction* item = f.MenuItem(c.command);
        for (QToolBar* bar : f.frame->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (!item && a->data().toUInt() == c.command)
                    item = a;
        ASSERT_TRUE(item) << c.command;
        item->trigger();
        EXPECT_TRUE(tool->isVisible()) << c.command;
        QWidget* content = c.content(tool);
        ASSERT_TRUE(content) << c.command;
        EXPECT_TRUE(content->isVisible()) << c.command;
        c.check(content);
        // Closed and opened again, it is the same content.
        item->trigger();
        EXPECT_FALSE(tool->isVisible());
        item->trigger();
        EXPECT_EQ(c.content(tool), content) << c.command;
    }
}

// F9: the MDI area and the page tabs take the whole screen, the bars and the indicator strip
// out of the way; F9 again brings back the window it was, normal or maximised, with what the
// user had hidden still hidden. A placement written meanwhile is the window before.
TEST(FrameWindow, FullScreenGivesTheScreenToTheAreaAndF9BringsBackTheWindow)
{
    const struct {
        const char* name;
        bool maximised;
        bool statusAndStripHidden;  // by their commands, before F9
    } cases[] = {{"normal", false, false}, {"maximised", true, false}, {"bars hidden first", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.frame->setGeometry(50, 60, 700, 500);
        if (c.maximised)
            f.frame->showMaximized();
        else
            f.frame->show();
        if (c.statusAndStripHidden) {
            f.Router().Dispatch(StatusBar);
            f.Router().Dispatch(IndicatorsBars);
        }
        QWidget* strip = f.frame->IndicatorToolbar();
        QWidget* bars = f.frame->menuWidget();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.frame->isMaximized() == c.maximised; }));
        QApplication::processEvents();
        const QRect before = f.frame->geometry();

        f.Router().Dispatch(FullScreen);
        EXPECT_TRUE(f.Router().IsChecked(FullScreen));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.frame->isFullScreen(); }));
        QApplication::processEvents();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QMdiArea* mdi = f.frame->MdiClient();
        EXPECT_EQ(QRect(mdi->mapToGlobal(QPoint(0, 0)), mdi->size()),
                  QRect(screen.topLeft(), QSize(screen.width(), screen.height() - f.Ui().PageTabs()->height())));
        EXPECT_TRUE(f.Ui().PageTabs()->isVisible());
        EXPECT_FALSE(bars->isVisible());
        EXPECT_FALSE(f.frame->statusBar()->isVisible());
        EXPECT_FALSE(strip->isVisible());
        f.Ui().SaveLayout();
        WindowPlacement saved;
        ASSERT_TRUE(saved.ReadFile(f.frame->DataFolder() + QString::fromLatin1(kMainPlacementFile)));
        EXPECT_EQ(saved.showCmd, c.maximised ? uint32_t(SW_SHOWMAXIMIZED) : uint32_t(SW_SHOWNORMAL));
        if (!c.maximised)
            EXPECT_EQ(QRect(QPoint(saved.normal[0], saved.normal[1]), QPoint(saved.normal[2] - 1, saved.normal[3] - 1)),
                      before);

        f.Router().Dispatch(FullScreen);
        EXPECT_FALSE(f.Router().IsChecked(FullScreen));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.frame->isFullScreen() && f.frame->geometry() == before; }))
            << f.frame->geometry().x() << "," << f.frame->geometry().y() << " " << f.frame->width() << "x"
            << f.frame->height();
        EXPECT_EQ(f.frame->isMaximized(), c.maximised);
        EXPECT_TRUE(bars->isVisible());
        EXPECT_EQ(f.frame->statusBar()->isVisible(), !c.statusAndStripHidden);
        EXPECT_EQ(strip->isVisible(), !c.statusAndStripHidden);
    }
}

// Tiling lays a grid as the system's MDI tiling does: two or three windows one above the other
// (side by side), four two by two, five with the last column taking three.
TEST(FrameWindow, TileMakesAGrid)
{
    const struct {
        int windows;
        bool horizontal;
        std::vector<std::pair<int, int>> cells;  // column and row of each window
        int columns;
        std::vector<int> rowsOfColumn;
    } cases[] = {
        {2, true, {{0, 0}, {0, 1}}, 1, {2}},
        {2, false, {{0, 0}, {1, 0}}, 2, {1, 1}},
        {3, true, {{0, 0}, {0, 1}, {0, 2}}, 1, {3}},
        {3, false, {{0, 0}, {1, 0}, {2, 0}}, 3, {1, 1, 1}},
        {4, true, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2, {2, 2}},
        {4, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2, {2, 2}},
        {5, true, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}, 2, {2, 3}},
    };
    Frame f;
    f.frame->resize(1000, 800);
    f.frame->show();
    QApplication::processEvents();
    CMdiClient* mdi = static_cast<CMdiClient*>(f.frame->MdiClient());
    const QSize area = mdi->viewport()->size();
    std::vector<QMdiSubWindow*> windows;
    for (const auto& c : cases) {
        for (QMdiSubWindow* w : windows)
            delete w;
        windows.clear();
        for (int i = 0; i < c.windows; ++i) {
            windows.push_back(mdi->addSubWindow(new QWidget));
            windows.back()->show();
        }
        windows.front()->showMaximized();
        f.Router().Dispatch(c.horizontal ? TileHorz : TileVert);
        const int width = area.width() / c.columns;
        QRegion covered;
        for (int i = 0; i < c.windows; ++i) {
            const auto [column, row] = c.cells[size_t(i)];
            const int height = area.height() / c.rowsOfColumn[size_t(column)];
            const QRect g = windows[size_t(i)]->geometry();
            EXPECT_FALSE(windows[size_t(i)]->isMaximized()) << c.windows << " " << i;
            EXPECT_EQ(g.topLeft(), QPoint(column * width, row * height)) << c.windows << " " << c.horizontal << " " << i;
            covered += g;
        }
        // The grid fills the client without a gap.
        EXPECT_EQ(covered, QRegion(QRect(QPoint(0, 0), area))) << c.windows << " " << c.horizontal;
    }
}

// Cascading steps the shown windows a title bar apart from the area's corner, the front one last
// and on top, each as large as the area leaves below its step, so the last reaches the area's
// far corner; a maximised one takes its place among them. Past a third of the area's height
// the steps start again at the top. Minimised windows stay where they are.
TEST(FrameWindow, CascadeStepsTheWindowsATitleBarApartAndFillsTheArea)
{
    Frame f;
    f.frame->resize(1000, 800);
    f.frame->show();
    QApplication::processEvents();
    CMdiClient* mdi = f.Ui().MdiClient();
    const QRect area = mdi->viewport()->rect();
    const int step = mdi->style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                     mdi->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int most = area.height() / (3 * step) + 1;
    for (int count : {3, most + 2}) {
        SCOPED_TRACE(count);
        for (QMdiSubWindow* w : mdi->subWindowList())
            delete w;
        std::vector<QMdiSubWindow*> windows;
        for (int i = 0; i < count; ++i) {
            windows.push_back(mdi->addSubWindow(new QWidget));
            windows.back()->setGeometry(20 * i, 10 * i, 200, 150);
            windows.back()->show();
        }
        windows[1]->showMaximized();
        QMdiSubWindow* icon = mdi->addSubWindow(new QWidget);
        icon->show();
        icon->showMinimized();
        const QRect iconAt = icon->geometry();
        mdi->setActiveSubWindow(windows[0]);
        f.Router().Dispatch(Cascade);
        QApplication::processEvents();
        const QList<QMdiSubWindow*> stacked = mdi->subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(stacked.front(), icon) << "the cascaded windows come above the minimised one";
        const int steps = std::min(count, most);
        const QSize size(area.width() - (steps - 1) * step, area.height() - (steps - 1) * step);
        for (int i = 0; i < count; ++i) {
            // The order they had from the back: the active one came to the front.
            QMdiSubWindow* w = stacked[i + 1];
            const int at = (i % steps) * step;
            EXPECT_FALSE(w->isMaximized()) << i;
            EXPECT_EQ(w->geometry(), QRect(QPoint(at, at), size)) << i;
        }
        EXPECT_EQ(stacked.back(), windows[0]) << "the front window stays in front";
        EXPECT_EQ(icon->geometry(), iconAt);
        EXPECT_TRUE(icon->isMinimized());
        delete icon;
    }
}

// Windows cascaded in a large main window stay within reach when the window is made smaller: the
// area shows scroll bars while a window reaches past it, and paging the bar with the mouse brings
// the far edge of each window into view. A maximised window, or windows that fit, show none.
TEST(FrameWindow, WindowsPastTheAreaAreReachedThroughItsScrollBars)
{
    Frame f;
    f.frame->setGeometry(0, 0, 1400, 1000);
    f.frame->show();
    QApplication::processEvents();
    CMdiClient* mdi = f.Ui().MdiClient();
    std::vector<QMdiSubWindow*> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(mdi->addSubWindow(new QWidget));
        windows.back()->show();
    }
    f.Router().Dispatch(Cascade);
    QApplication::processEvents();
    QScrollBar* across = mdi->horizontalScrollBar();
    QScrollBar* down = mdi->verticalScrollBar();
    EXPECT_FALSE(across->isVisible()) << "the cascade fits the large area";
    EXPECT_FALSE(down->isVisible());
    const int widest = std::max_element(windows.begin(), windows.end(), [](auto* a, auto* b) {
                           return a->geometry().right() < b->geometry().right();
                       })[0]->geometry().right();

    f.frame->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return across->isVisible() && down->isVisible(); }))
        << "the area is " << mdi->viewport()->width() << " wide, its windows reach " << widest;
    ASSERT_GT(widest, mdi->viewport()->width());
    // Pages the bar as a user does, by clicks in its groove past the handle.
    const auto pageToTheEnd = [](QScrollBar* bar) {
        for (int i = 0; i < 50 && bar->value() < bar->maximum(); ++i) {
            QStyleOptionSlider o;
            o.initFrom(bar);
            o.orientation = bar->orientation();
            o.minimum = bar->minimum();
            o.maximum = bar->maximum();
            o.sliderPosition = o.sliderValue = bar->value();
            o.pageStep = bar->pageStep();
            o.singleStep = bar->singleStep();
            const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarAddPage, bar);
            QTest::mouseClick(bar, Qt::LeftButton, {}, groove.center());
        }
    };
    pageToTheEnd(across);
    pageToTheEnd(down);
    QApplication::processEvents();
    const QRect area = mdi->viewport()->rect();
    for (QMdiSubWindow* w : windows) {
        EXPECT_LE(w->geometry().right(), area.right()) << "its price axis in view";
        EXPECT_LE(w->geometry().bottom(), area.bottom()) << "its time axis in view";
    }

    // Arranged from there, the windows fill the whole area from its origin: its scroll bars go,
    // and leave no gap where they were.
    for (uint32_t arrange : {TileVert, Cascade}) {
        SCOPED_TRACE(arrange);
        f.frame->resize(1400, 1000);
        f.Router().Dispatch(Cascade);
        f.frame->resize(900, 700);
        ASSERT_TRUE(QTest::qWaitFor([&] { return across->isVisible() && down->isVisible(); }));
        pageToTheEnd(across);
        pageToTheEnd(down);
        ASSERT_GT(across->value(), 0);
        f.Router().Dispatch(arrange);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !across->isVisible() && !down->isVisible(); }));
        QRegion covered;
        for (QMdiSubWindow* w : windows)
            covered += w->geometry();
        EXPECT_EQ(covered.boundingRect(), mdi->viewport()->rect());
    }

    windows.back()->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !across->isVisible() && !down->isVisible(); }))
        << "a maximised window fills the area";
    EXPECT_EQ(windows.back()->geometry(), mdi->viewport()->rect());
    windows.back()->showNormal();
    f.frame->resize(1400, 1000);
    f.Router().Dispatch(Cascade);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !across->isVisible() && !down->isVisible(); }))
        << "the windows fit the large area again";
}

// The logo, drawn when first shown, is there on an empty client and where a closed window was.
TEST(FrameWindow, LogoShowsWhereNoWindowCoversIt)
{
    Frame f;
    f.frame->resize(1000, 800);
    f.frame->show();
    QApplication::processEvents();
    CMdiClient* mdi = static_cast<CMdiClient*>(f.frame->MdiClient());
    // The logo's letters are light over the dark tile: its box has pixels far brighter than
    // the tile's corner below it.
    const auto logoShown = [mdi] {
        const QImage shot = mdi->viewport()->grab().toImage();
        const int tile = qGray(shot.pixel(2, 60));
        int bright = 0;
        for (int y = 5; y < 45; ++y)
            for (int x = 5; x < 225; ++x)
                bright += qGray(shot.pixel(x, y)) > tile + 60;
        return bright > 50;
    };
    EXPECT_TRUE(logoShown());
    QMdiSubWindow* window = mdi->addSubWindow(new QWidget);
    window->setGeometry(0, 0, 400, 300);
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(logoShown());
    window->close();
    QApplication::processEvents();
    EXPECT_TRUE(logoShown());
}

// The background repeats its tile from the viewport's origin, whatever part is repainted: a
// whole client, and parts that start and end inside a tile.
TEST(FrameWindow, BackgroundTilesFromTheClientsOrigin)
{
    CMdiClient mdi;
    mdi.SetBackgroundBitmap(res::IDB_MDI_BACKGROUND);
    mdi.resize(301, 203);
    mdi.show();
    QApplication::processEvents();
    const QImage whole = mdi.viewport()->grab().toImage();
    constexpr int kTile = 64;
    ASSERT_GE(whole.width(), 2 * kTile + 1);
    ASSERT_GE(whole.height(), 2 * kTile + 1);
    const auto tiled = [&](const QImage& shot, QPoint at) {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != whole.pixel((at.x() + x) % kTile, (at.y() + y) % kTile))
                    return testing::AssertionFailure() << "pixel " << at.x() + x << "," << at.y() + y;
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(tiled(whole, {0, 0}));
    const QRect parts[] = {{37, 45, 150, 100}, {64, 64, 64, 64}, {0, 0, 129, 129}, {130, 1, 3, 190}};
    for (const QRect& part : parts)
        EXPECT_TRUE(tiled(mdi.viewport()->grab(part).toImage(), part.topLeft())) << part.x() << "," << part.y();
}

TEST(FrameWindow, PageTabRowFollowsTheScreenDpi)
{
    EXPECT_EQ(CMdiClient::TabRowHeight(96), 20);
    EXPECT_EQ(CMdiClient::TabRowHeight(144), 30);
    EXPECT_EQ(CMdiClient::TabRowHeight(120), 25);
    Frame f;
    QTabBar* tabs = f.Ui().PageTabs();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->objectName(), QStringLiteral("1004"));
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("+"));
    EXPECT_EQ(tabs->tabToolTip(tabs->count() - 1), QStringLiteral("Add New Workspace"));
}

TEST(FrameIdle, ChartButtonsFollowTheActiveChart)
{
    Frame f;
    f.Ui().OnIdle();
    for (uint32_t id : {32816u, 32829u, 32838u, chartcmd::kDigitalZoom, chartcmd::kCrop})
        EXPECT_FALSE(f.Router().Action(id)->isEnabled()) << id;
    // HSI, the trade plan and the wave count have no button, on purpose; Market Profile's is hidden.
    for (uint32_t id : {33048u, 33049u, 33051u})
        EXPECT_FALSE(f.Ui().ToolBar(res::IDR_TB_TOOLS)->actions().contains(f.Router().Action(id))) << id;
    EXPECT_FALSE(f.Router().Action(33044)->isVisible());
    EXPECT_FALSE(f.Router().Action(Undo)->isEnabled());

    auto* chart = new FakeChart;
    chart->state.toolCommand = 32838;  // trend line
    chart->state.digitalZoom = true;
    chart->state.toolsShown = true;
    QMdiSubWindow* sub = f.frame->MdiClient()->addSubWindow(chart);
    sub->show();
    f.frame->MdiClient()->setActiveSubWindow(sub);
    f.Ui().OnIdle();
    for (uint32_t id : {32816u, 32829u, 32838u, chartcmd::kCrop})
        EXPECT_TRUE(f.Router().Action(id)->isEnabled()) << id;
    EXPECT_TRUE(f.Router().IsChecked(32838));
    EXPECT_FALSE(f.Router().IsChecked(32870));
    EXPECT_TRUE(f.Router().IsChecked(chartcmd::kDigitalZoom));
    EXPECT_FALSE(f.Router().IsChecked(chartcmd::kToggleTools));

    // Language check mark and the message pane.
    EXPECT_TRUE(f.Router().IsChecked(LangEnglish));
    EXPECT_FALSE(f.Router().IsChecked(LangRussian));
    EXPECT_EQ(f.frame->StatusPane(res::IDS_PANE_MESSAGES)->text(), QStringLiteral("0 message(s)"));
}

// Every drawing tool's button shows pressed while that tool is being placed on the active chart,
// and no other; DiNapoli and the Fibo spiral once never did.
TEST(FrameIdle, EveryToolButtonShowsPressedWhileItsToolIsPlaced)
{
    Frame f;
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    ASSERT_EQ(f.frame->MdiClient()->subWindowList().size(), 1);
    f.frame->MdiClient()->setActiveSubWindow(f.frame->MdiClient()->subWindowList()[0]);
    const uint32_t tools[] = {32838, 32870, 32871, 32876, 32877, 32894, 32970, 32984,
                              33001, 33002, 33003, 33048, 33049, 33050, 33051, 33054};
    for (uint32_t command : tools) {
        ASSERT_TRUE(chart->OnCommand(command)) << command;
        f.Ui().OnIdle();
        for (uint32_t other : tools)
            EXPECT_EQ(f.Router().IsChecked(other), other == command) << "placing " << command << ", button " << other;
    }
}

TEST(FrameCommands, LanguageSwitchWritesTheValueAndAsksForARelaunch)
{
    struct Case {
        uint32_t command;
        const char* word;
    } cases[] = {{LangEnglish, "English"}, {LangRussian, "Russian"}, {LangDeutsch, "Deutsch"}};
    for (const Case& c : cases) {
        Frame f;
        EXPECT_FALSE(f.frame->Ui().RelaunchRequested());
        f.Router().Dispatch(c.command);
        EXPECT_TRUE(f.frame->Ui().RelaunchRequested());
        auto key = reg::Key::Open(kRoot + QStringLiteral("\\User Interface"));
        ASSERT_TRUE(key);
        EXPECT_EQ(key->QueryString(QStringLiteral("Language")).value_or(QString()), QString::fromLatin1(c.word));
    }
}

TEST(FrameCommands, HelpAboutAndGuide)
{
    test::TempEnv env;
    Frame f({}, false);
    // The first start of this build opens the guide.
    EXPECT_TRUE(f.Ui().IsGuideShown());
    EXPECT_TRUE(f.Router().IsChecked(VideoGuide));
    EXPECT_EQ(f.Ui().ToolWindow(VideoGuide)->size(), QSize(700, 500));
    // Shown at start, the guide's window is built at start, with the new version's page.
    auto* tour = f.Ui().ToolWindow(VideoGuide)->findChild<CTourFrame*>();
    ASSERT_TRUE(tour);
    EXPECT_EQ(tour->View().Address(), TourAddress(TourPage::NewVersion, QLocale::system().language()));
    // It comes up once the main window has: a window manager would put the main window over it.
    EXPECT_FALSE(tour->isVisible());
    f.frame->show();
    QApplication::processEvents();
    EXPECT_TRUE(tour->isVisible());
    // A click on the message pane opens the Message Center, which has nothing to show yet.
    f.boxes.Clear();
    QTest::mouseClick(f.frame->StatusPane(res::IDS_PANE_MESSAGES), Qt::LeftButton);
    ASSERT_EQ(f.boxes.Calls().size(), 1u);
    EXPECT_EQ(f.boxes.Calls()[0].text, QStringLiteral("You have no messages"));

    QString aboutText;
    QTimer::singleShot(0, [&] {
        if (QWidget* dlg = QApplication::activeModalWidget()) {
            if (auto* cpus = dlg->findChild<QLabel*>(QStringLiteral("1430")))
                aboutText = cpus->text();
            dlg->close();
        }
    });
    f.Router().Dispatch(About);
    EXPECT_TRUE(aboutText.startsWith(QStringLiteral("Number of Processors: "))) << aboutText.toStdString();

    // A stored last version of this build opens no guide.
    f.frame->close();
    f.frame.reset();
    Frame again({}, false);
    EXPECT_FALSE(again.Ui().IsGuideShown());
}

// The settings are kept as they change, not only at the close: after a run killed before its
// close the guide of a version already started stays closed, and a toolbar hidden stays hidden.
TEST(FrameCommands, SettingsChangedInARunKilledBeforeItsCloseAreKept)
{
    test::TempEnv env;
    const QString popup = QStringLiteral("Software\\Kavel Group\\Corvane4\\PopupWindows");
    const auto stored = [&](const char* name) {
        auto key = reg::Key::Open(popup);
        return key ? key->QueryDword(QLatin1String(name)) : std::nullopt;
    };
    {
        Frame f({}, false);
        ASSERT_TRUE(f.Ui().IsGuideShown());
        f.frame->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored("LastVersion") == uint32_t(KH_BUILD_NUMBER); }, 20000));
        f.Router().Dispatch(TimeToolbar);
        ASSERT_EQ(f.frame->Settings().TBTime, 0u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored("TBTime") == 0u; }, 20000));
        // Killed: the frame goes without its close and the saves that come with it.
        f.frame.reset();
    }
    Frame again({}, false);
    EXPECT_FALSE(again.Ui().IsGuideShown());
    EXPECT_EQ(again.frame->Settings().TBTime, 0u);
}

// Help > Help Index and F1 show the program's own pages, put beside it by the build, in a
// window of the program; nothing goes to another program, and every link between the pages
// leads to one that is there. Without the pages a box says so.
TEST(FrameHelp, HelpIndexShowsTheInstalledPagesInAWindowOfTheProgram)
{
    Frame f;
    const QString folder = QString::fromUtf8(KH_HELP_FOLDER);
    f.Ui().SetHelpFolder(folder);
    std::vector<QString> opened;
    f.Ui().OpenUrl = [&](const QString& url) { opened.push_back(url); };
    f.frame->show();

    QAction* index = f.MenuItem(HelpIndex);
    ASSERT_TRUE(index);
    index->trigger();
    CHelpWindow* help = f.Ui().HelpWindow();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    QTextBrowser* browser = help->Browser();
    EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).canonicalFilePath(),
              QFileInfo(folder + QStringLiteral("/en/index.html")).canonicalFilePath());
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Contents")));
    EXPECT_FALSE(help->Note()->isVisible()) << "English is the interface's language";
    EXPECT_TRUE(opened.empty());

    // Every page of the help, and every link of each to another page that is there.
    const QDir en(folder + QStringLiteral("/en"));
    const QStringList pages = en.entryList({QStringLiteral("*.html")});
    EXPECT_GE(pages.size(), 5);
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)(#[^\"]*)?\""));
    for (const QString& page : pages) {
        QFile file(en.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << page.toStdString();
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (!target.isEmpty())
                EXPECT_TRUE(en.exists(target)) << page.toStdString() << " -> " << target.toStdString();
        }
    }
    // A click on a link of the index opens that page here; an address outside does nothing.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("charts.html")));
    EXPECT_TRUE(browser->source().toLocalFile().endsWith(QStringLiteral("/en/charts.html")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Templates")));
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("https://example.com/")));
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("../../CMakeCache.txt")));
    EXPECT_TRUE(browser->source().toLocalFile().endsWith(QStringLiteral("/en/charts.html")));
    EXPECT_TRUE(opened.empty());

    // F1 outside a dialog and a dialog's Help button open the same help.
    help->hide();
    QApplication::setActiveWindow(f.frame.get());
    if (QTest::qWaitForWindowActive(f.frame.get())) {
        QTest::keyClick(f.frame.get(), Qt::Key_F1);
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(browser->source().toLocalFile().endsWith(QStringLiteral("/en/index.html")));
    }
    help->hide();
    f.Ui().ShowHelpContext(15, 3);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(opened.empty());

    // Without the pages the user is told plainly.
    QTemporaryDir none;
    f.Ui().SetHelpFolder(none.path());
    f.boxes.Clear();
    f.Router().Dispatch(HelpIndex);
    ASSERT_EQ(f.boxes.Calls().size(), 1u);
    EXPECT_TRUE(f.boxes.Calls()[0].text.startsWith(QStringLiteral("The help is not installed")));
    EXPECT_TRUE(opened.empty());
}

// The help of the interface's language when its pages are there, else the English one with a
// note saying there is none; a language whose module is not loaded leaves the program (and its
// help) English.
TEST(FrameHelp, TheHelpOfTheInterfaceLanguageOrANoteThatThereIsNone)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    auto page = [&](const char* language) {
        QDir().mkpath(root + QStringLiteral("/") + QString::fromLatin1(language));
        QFile f(root + QStringLiteral("/") + QString::fromLatin1(language) + QStringLiteral("/index.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>help</body></html>");
    };
    page("en");
    page("de");
    struct Case {
        const char* language;
        bool inUse;
        const char* folder;
        bool note;
    } cases[] = {
        {"English", true, "en", false},
        {"Deutsch", true, "de", false},
        {"Russian", true, "en", true},
        {"Russian", false, "en", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const sHelpPage found = FindHelp(root, QString::fromLatin1(c.language), c.inUse);
        EXPECT_EQ(found.file, root + QStringLiteral("/") + QString::fromLatin1(c.folder) + QStringLiteral("/index.html"));
        EXPECT_EQ(found.note.isEmpty(), !c.note);
        if (c.note)
            EXPECT_EQ(found.note, QStringLiteral("There is no help in Russian; the English help is shown."));
    }
    QTemporaryDir empty;
    EXPECT_TRUE(FindHelp(empty.path(), QStringLiteral("Russian"), true).file.isEmpty());
}

// The manager command warns once per run, then opens the manager each time.
TEST(FrameCommands, SyntheticManagerWarnsOnceThenOpensTheManager)
{
    Frame f;
    f.boxes.Clear();
    std::vector<QString> opened;
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, [&] {
            if (QWidget* dlg = QApplication::activeModalWidget()) {
                opened.push_back(dlg->metaObject()->className());
                dlg->close();
            }
        });
        f.Router().Dispatch(SyntheticSymbols);
    }
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("kh::CSyntManagerDlg"), QStringLiteral("kh::CSyntManagerDlg")}));
    ASSERT_EQ(f.boxes.Calls().size(), 1u);
    EXPECT_EQ(f.boxes.Calls()[0].caption, QStringLiteral("Warning"));
    EXPECT_TRUE(f.boxes.Calls()[0].text.startsWith(QStringLiteral("Attention! You are using Synthetic Symbols Manager.")));
}

// The chart commands open the main window's dialogs: each command brings up its own.
TEST(FrameChartDialogs, ChartCommandsOpenTheirDialogs)
{
    Frame f;
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    // A click in the price pane makes it the pane the pane commands act on.
    const GdiRect r = chart->Panes().GetAt(0)->Rect();
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(r.left + 100, (r.top + r.bottom) / 2));
    ASSERT_EQ(chart->MouseController().Mouse().dragPane, chart->Panes().GetAt(0));
    const std::pair<uint32_t, const char*> cases[] = {
        {chartcmd::kChartSettings, "kh::CChartPropDlg"},
        {chartcmd::kRenameArea, "kh::CRenameAreaDlg"},
        {chartcmd::kObjectsManager, "kh::CShowHideIndicatorsDlg"},
        {chartcmd::kChangeSymbolPeriod, "kh::CAddSymbolDlg"},
        {chartcmd::kAddStudy, "kh::CAddIndicatorDlg"},
    };
    for (const auto& [command, dialog] : cases) {
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* dlg = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(dlg->metaObject()->className());
                dlg->close();
            }
        });
        chart->OnCommand(command);
        EXPECT_EQ(opened, QString::fromLatin1(dialog)) << command;
    }
}

// Live prices repaint charts through the windows' pacer, at most once a screen frame: the
// refreshes of a burst make one paint at the pacer's tick, and a refresh after that paint gets
// one of its own (the latest prices are never left unshown). What the user does paints at once,
// without a tick. The pacer runs on a clock the test steps; the refreshes are for every symbol.
TEST(FrameCharts, PricesPaintAChartAtThePacersTickAndUserActionsAtOnce)
{
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    };
    struct StepClock final : CFramePacer::IClock {
        qint64 now = 0;
        bool pending = false;
        qint64 NowMs() const override { return now; }
        void TickIn(int) override { pending = true; }
    } clock;
    Frame f;
    f.frame->resize(1200, 900);
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    CChartWindows& charts = f.frame->Charts();
    charts.PricePacer().SetClock(&clock);
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(chart->parentWidget());
    ASSERT_TRUE(sub);
    sub->resize(900, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chart->visibleRegion().isEmpty(); }));
    // Settled: the paints of opening are over.
    PaintCount count;
    chart->installEventFilter(&count);
    for (int before = -1; before != count.paints;) {
        before = count.paints;
        QTest::qWait(300);
    }
    const auto step = [&] {
        EXPECT_TRUE(clock.pending);
        clock.pending = false;
        clock.now += 1000;
        charts.PricePacer().Tick();
    };

    count.paints = 0;
    for (int i = 0; i < 50; ++i)
        charts.RefreshCharts(QString(), -10);
    QApplication::processEvents();
    EXPECT_EQ(count.paints, 0) << "no paint before the tick";
    step();
    EXPECT_EQ(count.paints, 1) << "fifty refreshes, one paint";
    charts.RefreshCharts(QString(), -10);
    step();
    EXPECT_EQ(count.paints, 2) << "the refresh after the paint is shown";

    // A price waits for the tick that never comes here; what the user does paints meanwhile.
    charts.RefreshCharts(QString(), -10);
    const QPoint inside(300, 250);
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"scroll", [&] { QTest::keyClick(chart, Qt::Key_Left); }},
        {"zoom", [&] { QTest::keyClick(chart, Qt::Key_Plus); }},
        {"wheel",
         [&] {
             QWheelEvent wheel(inside, chart->mapToGlobal(inside), {}, QPoint(0, 120), Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(chart, &wheel);
         }},
        {"resize", [&] { sub->resize(sub->size() - QSize(40, 30)); }},
        {"mouse drag",
         [&] {
             QTest::mousePress(chart, Qt::LeftButton, {}, inside);
             QTest::mouseMove(chart, inside + QPoint(120, 0));
             QTest::mouseRelease(chart, Qt::LeftButton, {}, inside + QPoint(120, 0));
         }},
    };
    for (const auto& [name, act] : actions) {
        const int before = count.paints;
        act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > before; })) << name;
    }
    const int before = count.paints;
    step();
    EXPECT_EQ(count.paints, before + 1) << "the price still shows at the tick";
    charts.PricePacer().SetClock(nullptr);
}

TEST(OpenChartDialog, OpensAChartOfTheChosenSymbolAndPeriodAndStoresDefPeriod)
{
    Frame f;
    std::vector<std::tuple<QString, int32_t, uint32_t>> charts;
    f.frame->SetChartOpener([&](const QString& symbol, int32_t period, uint32_t cont, const QString&) {
        charts.emplace_back(symbol, period, cont);
    });
    // The catalogue knows EURUSD and a symbol whose own name has lower case.
    for (auto [id, code] : {std::pair{1u, "EURUSD"}, std::pair{2u, "EURUSDm"}}) {
        test::SymbolDef d;
        d.id = id;
        d.code = code;
        const char none[12] = {};
        f.frame->Core()->SymbolInfo().UpdateSymbol(test::MakeRecord(d), 1, none, none);
    }
    struct Case {
        int button;       // period button clicked, 1024 = intraday with `minutes`
        QString minutes;
        int32_t period;
        bool cancel;
        QString typed = QStringLiteral("EURUSD");
        QString opened = QStringLiteral("EURUSD");  // typed in another case: the catalogue's spelling
    } cases[] = {
        {1026, {}, 10080, false},
        {1024, QStringLiteral("15"), 15, false},
        {1025, {}, 1440, false},
        {1027, {}, 40320, true},  // cancelled: the period it was opened with is stored
        {1026, {}, 10080, false, QStringLiteral("eurusd")},
        {1026, {}, 10080, false, QStringLiteral("EURUSDm"), QStringLiteral("EURUSDm")},
        {1026, {}, 10080, false, QStringLiteral("GBPJPY"), QStringLiteral("GBPJPY")},  // unknown: as typed
    };
    for (const Case& c : cases) {
        charts.clear();
        const uint32_t opened = f.frame->SettingsStore().ReadRegistryDword(QStringLiteral("DefPeriod"));
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_TRUE(dlg);
            dlg->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(c.typed);
            dlg->findChild<QRadioButton*>(QString::number(c.button))->click();
            if (!c.minutes.isEmpty())
                dlg->findChild<QLineEdit*>(QStringLiteral("1031"))->setText(c.minutes);
            if (c.button == 1025)
                dlg->findChild<QRadioButton*>(QStringLiteral("1620"))->click();
            QMetaObject::invokeMethod(dlg, c.cancel ? "reject" : "accept");
        });
        f.frame->OpenChartDialog(QString());
        const uint32_t stored = f.frame->SettingsStore().ReadRegistryDword(QStringLiteral("DefPeriod"));
        if (c.cancel) {
            EXPECT_TRUE(charts.empty());
            EXPECT_EQ(stored, opened);
        } else {
            ASSERT_EQ(charts.size(), 1u);
            EXPECT_EQ(std::get<0>(charts[0]), c.opened) << c.typed.toStdString();
            EXPECT_EQ(std::get<1>(charts[0]), c.period);
            EXPECT_EQ(std::get<2>(charts[0]), c.button == 1025 ? 2u : 0u);
            EXPECT_EQ(stored, uint32_t(c.period));
        }
    }
}

TEST(FrameIndicators, ToolbarStripAndItsCommand)
{
    Frame f;
    CIndTBFrame* bar = f.frame->IndicatorToolbar();
    ASSERT_TRUE(bar);
    f.frame->resize(900, 700);
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    CMdiClient* mdi = f.Ui().MdiClient();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().x(), 0);
    EXPECT_EQ(bar->width(), 100);
    EXPECT_EQ(mdi->x(), 100);
    const int width = mdi->width();
    // Every page tab, the first one too, takes the clicks on it.
    QTabBar* tabs = f.Ui().PageTabs();
    ASSERT_GE(tabs->count(), 2);
    for (int i = 0; i < tabs->count(); ++i) {
        const QPoint centre = tabs->mapTo(f.frame.get(), tabs->tabRect(i).center());
        EXPECT_EQ(f.frame->childAt(centre), tabs) << "tab " << i;
    }

    // The command hides it and the MDI area widens by its width; again, and it is back.
    f.Router().Dispatch(IndicatorsBars);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->GetWidth(), 0);
    EXPECT_EQ(mdi->x(), 0);
    EXPECT_EQ(mdi->width(), width + 100);
    f.Router().Dispatch(IndicatorsBars);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(mdi->x(), 100);

    // Its close box runs the same command.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(80, 8));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(f.frame->Settings().IndicatorsTB, 0u);
    EXPECT_FALSE(f.MenuItem(IndicatorsBars)->isChecked());
}

TEST(FrameIndicators, ButtonsAndUsesAreWrittenWhenTheWindowGoesAndReadAtStart)
{
    test::TempEnv env;
    QString folder;
    {
        Frame f({}, false);
        folder = f.frame->DataFolder();
        f.frame->IndicatorToolbar()->SetButton(16, 1);
        f.frame->Catalogue().CountUse(16);
        f.frame->close();
        f.frame.reset();
    }
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/TB_BUTTONS.DAT")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/AvailableIndicators.DAT")));
    Frame again({}, false);
    CIndTBFrame* bar = again.frame->IndicatorToolbar();
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->ButtonAt(2).Text(), QStringLiteral("Bollinger Bands"));
    EXPECT_EQ(again.frame->Catalogue().FindById(16)->uses, 1);
    EXPECT_EQ(again.frame->Catalogue().TopUsed()[0].Kind(), 16u);
}

TEST(FrameIndicators, LayersWindowShowsTheChartHandedToIt)
{
    Frame f;
    CLayersFrame* layers = f.frame->LayersFrame();
    ASSERT_TRUE(layers);
    EXPECT_EQ(layers->parentWidget(), f.Ui().ToolWindow(Layers));
    // A chart that opens becomes the active child: the layers show it with its series, once
    // the window is shown.
    f.frame->show();
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    EXPECT_EQ(layers->Chart(), chart);
    EXPECT_EQ(layers->List()->topLevelItemCount(), 0) << "hidden, it is not filled";
    layers->window()->show();
    ASSERT_EQ(layers->List()->topLevelItemCount(), 1);
    f.frame->SetLayersView(chart);
    EXPECT_EQ(layers->Chart(), chart);
    ASSERT_EQ(layers->List()->topLevelItemCount(), 1);
    EXPECT_EQ(layers->List()->topLevelItem(0)->childCount(), 1);
    f.frame->ClearLayersView();
    EXPECT_EQ(layers->Chart(), nullptr);
    EXPECT_EQ(layers->List()->topLevelItemCount(), 0);
}

// The main series' "Properties" (from the chart, the layers window or the objects manager)
// opens its "Data Settings" sheet at the page asked for.
TEST(FrameIndicators, TheMainSeriesPropertiesAreItsDataSettingsSheet)
{
    Frame f;
    f.frame->show();
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    CChartObjectView* series = chart->GetObjectViewAt(0);
    ASSERT_TRUE(series && series->GetObject()->IsBaseData());
    QString title;
    test::ModalDriver driver;
    driver.Then(0, [&](QDialog* sheet) {
        title = sheet->windowTitle();
        sheet->reject();
    });
    chart->MouseController().Select(series);
    chart->OnCommand(CLayersFrame::kProperties);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(title, QStringLiteral("Data Settings"));
}

namespace {

// Answers every modal dialog and popup menu the way a user who changes their mind does: it is
// closed as soon as it shows. Counts them.
class ModalCloser : public QObject {
public:
    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                ++closed;
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
                ++closed;
            }
        });
        m_timer.start(5);
    }
    int closed = 0;

private:
    QTimer m_timer;
};

// The leaf items of a menu, submenus walked.
std::vector<QAction*> MenuItems(QMenu* menu)
{
    std::vector<QAction*> out;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            const std::vector<QAction*> inner = MenuItems(a->menu());
            out.insert(out.end(), inner.begin(), inner.end());
        } else if (!a->isSeparator()) {
            out.push_back(a);
        }
    }
    return out;
}

// The menu bar, the toolbars and the chart's "Drawing Tools" as a user sees them: each menu's
// items by command (a separator as "-", a submenu in brackets), each bar's shown buttons (a
// separator as 0). The frame's own entries and those the kinds state beside their code meet here.
QString MenuLayout(QMenu* menu)
{
    QStringList parts;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            parts << QStringLiteral("[%1]").arg(MenuLayout(a->menu()));
        else
            parts << (a->isSeparator() ? QStringLiteral("-") : QString::number(a->data().toUInt()));
    }
    return parts.join(u' ');
}

QString BarLayout(QToolBar* bar)
{
    QStringList parts;
    for (QAction* a : bar->actions())
        if (a->isSeparator() || a->isVisible())
            parts << (a->isSeparator() ? QStringLiteral("0") : QString::number(a->data().toUInt()));
    return parts.join(u' ');
}

QString ToolTips(QToolBar* bar)
{
    QStringList parts;
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->isVisible())
            parts << a->toolTip();
    return parts.join(u'|');
}

} // namespace

TEST(FrameMenus, TheMenuBarToolbarsAndDrawingToolsAreWhereUsersKnowThem)
{
    Frame f;
    f.frame->resize(1200, 900);
    f.frame->show();
    const auto menus = [&f] {
        QStringList out;
        for (QAction* top : f.Ui().CommandBar()->actions())
            out << top->menu()->title() + QStringLiteral(": ") + MenuLayout(top->menu());
        return out;
    };
    const QStringList frameMenus = {
        QStringLiteral("&File: 32774 - 57665"),
        QStringLiteral("&Workspace: 32792 32794 32889 32793 - 32917 32918 - 32939 33071"),
        QStringLiteral("&View: 59392 33040 33041 33042 33043 59393 33038 - 32797 33022 32888 32898 32956 - 32967"),
        QStringLiteral("&Market: 32773 32945 32988 33013 - 32855 32885"),
        QStringLiteral("&Tools: 32837 32973 [32974 32975 32976 33007]"),
        QStringLiteral("W&indow: 57650 57651 57652 57649"),
        QStringLiteral("&Help: 57666 - 57664"),
    };
    EXPECT_EQ(menus(), frameMenus);

    f.Ui().OnIdle();
    const struct {
        uint32_t bar;
        const char* buttons;
        const char* tips;
    } bars[] = {
        {res::IDR_MAINFRAME, "32774 32792 0 57607 0 32922 32923 0 32888 32797 32956 33022 32898 0 32895 32914 32837",
         "New Chart...|New|Print...|Undo|Redo|Symbols & Exchanges|Layers|Alerts|Traffic Light|Portfolios|New Scanner|"
         "Video Guide|Settings..."},
        {res::IDR_TB_ACTIONS, "32798 32804 32865 0 32847 32848 32919 32882 32883 0 32800 32880 32941 32881", nullptr},
        {res::IDR_TB_TIME, "32816 32817 32818 32819 32820 32821 32822 32823 32824 32879 32825 33012 32826 32827 32828",
         nullptr},
        {res::IDR_TB_CHARTS, "32829 33064 32830 32856 32857 32987 32858 32859 32860 32861 32862 33045", nullptr},
        {res::IDR_TB_TOOLS, "32839 32876 32970 32838 33054 32894 32870 33001 32984 32871 33002 33050 33003",
         "Deselect tool|Horizontal Line|Vertical Line|Trendline|Regression Lines|Channel|Fibonacci Retracement|"
         "Fibonacci Extension|Fibonacci Fan Lines|DiNapoli Retracement|Andrew's Pitchfork Lines|Text Tool|"
         "Draw Figure Tool"},
        {res::IDR_TB_EXTRA, "33030 33031 33071", nullptr},
    };
    for (const auto& b : bars) {
        QToolBar* bar = f.Ui().ToolBar(b.bar);
        ASSERT_TRUE(bar) << b.bar;
        EXPECT_EQ(BarLayout(bar), QLatin1String(b.buttons)) << b.bar;
        if (b.tips)
            EXPECT_EQ(ToolTips(bar), QString::fromUtf8(b.tips)) << b.bar;
    }

    // With a chart active the menu bar adds printing and replacing; the chart's own menu lists
    // the drawing tools.
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    f.frame->MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(chart->parentWidget()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.MenuItem(Print) != nullptr; }));
    QStringList chartMenus = frameMenus;
    chartMenus[0] = QStringLiteral("&File: 32774 - 57607 57609 57606 - 57665");
    chartMenus[3] = QStringLiteral("&Market: 32773 32945 32988 33013 - 32855 32885 - 33030 33031");
    const QStringList shown = menus();
    ASSERT_EQ(shown.size(), chartMenus.size());
    for (int i = 0; i < shown.size(); ++i)
        if (!shown[i].startsWith(QStringLiteral("W&indow")))  // it lists the open windows too
            EXPECT_EQ(shown[i], chartMenus[i]);
    std::unique_ptr<QMenu> menu(chart->Commands().MakeChartMenu(chart));
    QMenu* tools = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == QStringLiteral("Drawing Tools"))
            tools = a->menu();
    ASSERT_TRUE(tools);
    QStringList items;
    for (QAction* a : tools->actions())
        items << QStringLiteral("%1=%2").arg(a->data().toUInt()).arg(a->text());
    EXPECT_EQ(items.join(u' '),
              QStringLiteral("32839=Deselect tool 32838=Draw Trendline 32894=Channel 32870=Fibonacci Retracement "
                             "33001=Fibonacci Extension 32871=DiNapoli Retracement 32876=Horizontal Line "
                             "32877=Fibo Spiral 32970=Vertical Line 32984=Fibonacci Fan Lines "
                             "33002=Andrew's Pitchfork Lines 33050=Text Tool 33003=Draw Figure Tool "
                             "33054=Regression Lines"));
}

// Every item of the chart's context menus, of every toolbar and of the menu bar reaches a
// handler: the chart's own commands, the frame's, or the active chart's. Each is run for real
// on a chart of the running frame (dialogs it opens are closed at once); an item that reaches
// nobody is a silent no-op and fails here.
TEST(FrameMenus, EveryItemOfTheChartMenusToolbarsAndMenuBarReachesAHandler)
{
    Frame f;
    f.Ui().SetHelpFolder(QString::fromUtf8(KH_HELP_FOLDER));
    f.Ui().OpenUrl = [](const QString&) {};
    f.frame->resize(1200, 900);
    f.frame->show();
    ModalCloser closer;

    // The docked chart the commands act on: active, with an indicator and a trend line.
    QPointer<CChartView> chart;
    auto prepared = [&]() -> CChartView* {
        if (f.frame->Printing().PreviewWidget())
            f.frame->Printing().ClosePreview();
        bool docked = false;
        for (CChartFrame* frame : f.frame->Charts().DockedFrames())
            docked = docked || (chart && &frame->View() == chart.data());
        if (!chart || !docked)
            chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
        if (!chart)
            return nullptr;
        f.frame->MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(chart->parentWidget()));
        bool indicator = false, tool = false;
        for (int i = 0; i < chart->GetObjectViewCount(); ++i) {
            const CChartObjectView* v = chart->GetObjectViewAt(i);
            indicator = indicator || (v->IsIndicator() && !v->IsBaseData());
            tool = tool || v->IsTool();
        }
        if (!indicator)
            chart->Commands().AddIndicatorById(2);
        if (!tool) {
            std::shared_ptr<CChartObject> line(f.frame->Factory().CreateTool(1));
            std::unique_ptr<CChartObjectView> view = line->CreateView(chart);
            if (view && f.frame->Registries().RegisterTool(line)) {
                view->SetPane(chart->Panes().GetAt(0), line->GetDigits());
                chart->AddObjectView(std::move(view));
            }
        }
        return chart;
    };
    auto viewOf = [](CChartView& v, auto what) -> CChartObjectView* {
        for (int i = 0; i < v.GetObjectViewCount(); ++i)
            if (what(*v.GetObjectViewAt(i)))
                return v.GetObjectViewAt(i);
        return nullptr;
    };
    const auto selectNone = [](CChartView& v) { v.MouseController().Select(nullptr); };
    const auto selectSeries = [&](CChartView& v) { v.MouseController().Select(viewOf(v, [](auto& o) { return o.IsBaseData(); })); };
    const auto selectIndicator = [&](CChartView& v) {
        v.MouseController().Select(viewOf(v, [](auto& o) { return o.IsIndicator() && !o.IsBaseData(); }));
    };
    const auto selectTool = [&](CChartView& v) { v.MouseController().Select(viewOf(v, [](auto& o) { return o.IsTool(); })); };
    struct Menu {
        const char* name;
        std::function<void(CChartView&)> select;
        std::function<QMenu*(CChartView&)> make;
    };
    const Menu menus[] = {
        {"chart menu", selectNone, [](CChartView& v) { return v.Commands().MakeChartMenu(&v); }},
        {"series menu", selectSeries, [](CChartView& v) { return v.Commands().MakeObjectMenu(&v); }},
        {"indicator menu", selectIndicator, [](CChartView& v) { return v.Commands().MakeObjectMenu(&v); }},
        {"tool menu", selectTool, [](CChartView& v) { return v.Commands().MakeObjectMenu(&v); }},
        {"scale menu", selectNone, [](CChartView& v) { return v.Commands().MakeScaleMenu(v.Panes().GetAt(0), &v); }},
        {"unlink menu", selectNone, [](CChartView& v) { return v.Commands().MakeUnlinkMenu(&v); }},
    };
    int items = 0;
    for (const Menu& m : menus) {
        CChartView* v = prepared();
        ASSERT_TRUE(v);
        m.select(*v);
        std::unique_ptr<QMenu> menu(m.make(*v));
        ASSERT_TRUE(menu) << m.name;
        std::vector<std::pair<uint32_t, QString>> entries;
        for (QAction* a : MenuItems(menu.get()))
            if (a->isEnabled())
                entries.emplace_back(a->data().toUInt(), a->text());
        menu.reset();
        ASSERT_FALSE(entries.empty()) << m.name;
        for (const auto& [id, text] : entries) {
            CChartView* target = prepared();
            ASSERT_TRUE(target);
            m.select(*target);
            EXPECT_TRUE(target->OnCommand(id)) << m.name << ": " << text.toStdString() << " (" << id << ")";
            ++items;
        }
    }
    EXPECT_GT(items, 80);

    // The toolbars and the menu bar (the chart's, which holds the frame's), with the chart active.
    ASSERT_TRUE(prepared());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.MenuItem(Print) != nullptr; }));
    std::vector<QAction*> bars;
    for (uint32_t toolbar : {res::IDR_MAINFRAME, res::IDR_TB_ACTIONS, res::IDR_TB_TIME, res::IDR_TB_CHARTS,
                             res::IDR_TB_TOOLS, res::IDR_TB_EXTRA})
        for (QAction* a : f.Ui().ToolBar(toolbar)->actions())
            if (!a->isSeparator())
                bars.push_back(a);
    for (QAction* top : f.Ui().CommandBar()->actions())
        for (QAction* a : MenuItems(top->menu()))
            bars.push_back(a);
    std::set<uint32_t> seen;
    // Exit and the languages end the run or start it again: their handlers are there.
    const std::set<uint32_t> endTheRun = {Exit, LangEnglish, LangRussian, LangSpanish, LangDeutsch};
    for (QAction* a : bars) {
        const uint32_t id = a->data().toUInt();
        if (!seen.insert(id).second)
            continue;
        if (endTheRun.count(id)) {
            EXPECT_TRUE(f.Router().HasHandler(id)) << id;
            continue;
        }
        const QString text = a->text();
        ASSERT_TRUE(prepared());
        f.Ui().OnIdle();
        // Greyed for good (undo, redo, a language not offered): not a silent no-op.
        if (!a->isEnabled() || !a->isVisible())
            continue;
        EXPECT_NE(f.Router().Dispatch(id), Route::None) << text.toStdString() << " (" << id << ")";
    }
    EXPECT_GT(seen.size(), 100u);
    if (f.Ui().IsFullScreen())
        f.Router().Dispatch(FullScreen);
}

// Switching between a chart and no active window again and again swaps the bar's menus: the
// menus taken off the bar go, the bar holds just the ones it shows.
TEST(FrameMenus, MenusTakenOffTheBarGo)
{
    Frame f;
    f.frame->resize(1000, 800);
    f.frame->show();
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    QMdiArea* mdi = f.frame->MdiClient();
    auto* sub = qobject_cast<QMdiSubWindow*>(chart->parentWidget());
    ASSERT_TRUE(sub);
    QMenuBar* bar = f.Ui().CommandBar();
    auto menusHeld = [bar] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int titled = 0;
        for (QMenu* m : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            titled += !m->title().isEmpty();
        return titled;
    };
    for (int i = 0; i < 5; ++i) {
        mdi->setActiveSubWindow(nullptr);
        QApplication::processEvents();
        mdi->setActiveSubWindow(sub);
        QApplication::processEvents();
        ASSERT_NE(f.MenuItem(Print), nullptr) << "the chart's menus are on the bar";
    }
    // A menu open at the switch stays open and usable, and goes once it closes.
    QAction* first = bar->actions().front();
    QPointer<QMenu> open = first->menu();
    ASSERT_TRUE(open);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(first).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return open && open->isVisible(); }));
    mdi->setActiveSubWindow(nullptr);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(f.MenuItem(Print), nullptr) << "the main window's menus are on the bar";
    open->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open);
    int shown = 0;
    for (QAction* top : bar->actions())
        shown += top->menu() != nullptr;
    EXPECT_EQ(menusHeld(), shown);
}

// The Window menu lists the open windows in the order they opened, the active one checked, and
// the floating charts after them; choosing one brings it to the front.
TEST(FrameWindow, WindowMenuListsTheOpenWindowsAndBringsOneToTheFront)
{
    Frame f;
    f.frame->resize(1000, 800);
    f.frame->show();
    CChartView* floating = f.frame->Charts().OpenChart(QStringLiteral("USDJPY"), 60, true);
    CChartView* eur = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    CChartView* gbp = f.frame->OpenChart(QStringLiteral("GBPUSD"), 60);
    ASSERT_TRUE(eur && gbp && floating);
    QApplication::processEvents();
    QMdiArea* mdi = f.frame->MdiClient();
    EXPECT_EQ(mdi->activeSubWindow(), gbp->parentWidget());

    // Opened as a user opens it: a click on its title in the menu bar.
    QMenuBar* bar = f.Ui().CommandBar();
    QAction* title = nullptr;
    for (QAction* top : bar->actions())
        if (top->menu() && top->menu()->actions().contains(f.Router().Action(Cascade)))
            title = top;
    ASSERT_TRUE(title);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* menu = title->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    std::vector<QAction*> listed;
    for (QAction* a : menu->actions()) {
        const uint32_t id = a->data().toUInt();
        if (id >= FirstMdiChild && id <= LastMdiChild)
            listed.push_back(a);
    }
    menu->close();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(listed[0]->text().startsWith(QStringLiteral("&1 EURUSD"))) << listed[0]->text().toStdString();
    EXPECT_TRUE(listed[1]->text().startsWith(QStringLiteral("&2 GBPUSD"))) << listed[1]->text().toStdString();
    EXPECT_TRUE(listed[2]->text().startsWith(QStringLiteral("&3 USDJPY"))) << listed[2]->text().toStdString();
    EXPECT_FALSE(listed[0]->isChecked());
    EXPECT_TRUE(listed[1]->isChecked());

    // The floating chart comes to the front and takes the keys.
    QApplication::setActiveWindow(f.frame.get());
    f.frame->raise();
    listed[2]->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == floating->window(); }));

    listed[0]->trigger();
    EXPECT_EQ(mdi->activeSubWindow(), eur->parentWidget());
    // A minimised window comes back when chosen.
    qobject_cast<QMdiSubWindow*>(gbp->parentWidget())->showMinimized();
    f.Router().Dispatch(FirstMdiChild + 1);
    EXPECT_EQ(mdi->activeSubWindow(), gbp->parentWidget());
    EXPECT_FALSE(gbp->parentWidget()->isMinimized());
}

// A chart opened (New Chart's OK) while the active one is maximised opens maximised too;
// beside a normal one it takes the next step of the cascade, at the same size.
TEST(FrameWindow, AChartOpenedWhileAnotherIsMaximisedOpensMaximised)
{
    Frame f;
    f.frame->resize(1000, 800);
    f.frame->show();
    QMdiArea* mdi = f.frame->MdiClient();
    CChartView* first = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(first);
    auto* firstFrame = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    EXPECT_FALSE(firstFrame->isMaximized());
    CChartView* beside = f.frame->OpenChart(QStringLiteral("USDJPY"), 60);
    ASSERT_TRUE(beside);
    EXPECT_FALSE(beside->parentWidget()->isMaximized());
    EXPECT_EQ(beside->parentWidget()->size(), firstFrame->size());

    mdi->setActiveSubWindow(firstFrame);
    firstFrame->showMaximized();
    CChartView* second = f.frame->OpenChart(QStringLiteral("GBPUSD"), 60);
    ASSERT_TRUE(second);
    QApplication::processEvents();
    auto* secondFrame = qobject_cast<QMdiSubWindow*>(second->parentWidget());
    EXPECT_EQ(mdi->activeSubWindow(), secondFrame);
    EXPECT_TRUE(secondFrame->isMaximized());
    EXPECT_EQ(secondFrame->geometry(), mdi->viewport()->rect());
}

// Tool windows stay above the main window: it is their transient parent. One shown at start
// (the guide window with the first start's "New version description" among them) waits for
// the main window's show: mapped before it, the window manager would put the main window over
// it. Layers, traffic light, Alerts and Portfolios open apart.
TEST(FrameToolWindows, StayAboveTheMainWindowAndAlertsAndPortfoliosOpenApart)
{
    test::TempEnv env;
    Frame f([](CSettingsStore& s) { s.Settings().ShowAlerts = 1; }, false);
    QWidget* alerts = f.Ui().ToolWindow(Alerts);
    EXPECT_FALSE(alerts->isVisible()) << "not before the main window";
    EXPECT_TRUE(f.Router().IsChecked(Alerts));
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts->isVisible(); }));
    for (uint32_t id : {Layers, TrafficLight, Portfolios, Alerts, SymbolsExchanges, VideoGuide}) {
        QWidget* w = f.Ui().ToolWindow(id);
        if (!w->isVisible())
            f.Router().Dispatch(id);
        ASSERT_TRUE(w->isVisible()) << id;
        ASSERT_TRUE(w->windowHandle()) << id;
        EXPECT_EQ(w->windowHandle()->transientParent(), f.frame->windowHandle()) << id;
    }
    // The four often open together cover none of each other.
    const uint32_t apart[] = {Layers, TrafficLight, Portfolios, Alerts};
    for (size_t i = 0; i < std::size(apart); ++i)
        for (size_t j = i + 1; j < std::size(apart); ++j)
            EXPECT_FALSE(f.Ui().ToolWindow(apart[i])->geometry().intersects(f.Ui().ToolWindow(apart[j])->geometry()))
                << apart[i] << " " << apart[j];
}

// The template commands and "Replicate" of a chart's own menu: the template saved from one
// chart gives another its indicator, the layers window lists what the template brought, and
// the copy of "Replicate" floats with the same objects.
TEST(FrameIndicators, TemplatesAndReplicateFromTheChartsMenu)
{
    Frame f;
    f.frame->resize(1200, 900);
    f.frame->show();
    ModalCloser closer;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("look.kct"));
    const TemplateFileChooser before = SetTemplateFileChooser([&](QWidget*, bool, const QString&) { return file; });
    CChartView* eur = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(eur);
    eur->Commands().AddIndicatorById(2);
    ASSERT_EQ(eur->GetObjectViewCount(), 2);
    EXPECT_TRUE(eur->OnCommand(chartcmd::kSaveTemplate));
    ASSERT_TRUE(QFile::exists(file));

    CChartView* gbp = f.frame->OpenChart(QStringLiteral("GBPUSD"), 60);
    ASSERT_TRUE(gbp);
    f.frame->LayersFrame()->window()->show();
    QTreeWidget* layers = f.frame->LayersFrame()->List();
    ASSERT_EQ(f.frame->LayersFrame()->Chart(), gbp);
    ASSERT_EQ(layers->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(gbp->OnCommand(chartcmd::kApplyTemplate));
    EXPECT_EQ(gbp->GetObjectViewCount(), 2);
    EXPECT_TRUE(gbp->Title().startsWith(QStringLiteral("GBPUSD"))) << "the chart keeps its symbol";
    ASSERT_EQ(f.frame->LayersFrame()->Chart(), gbp);
    EXPECT_EQ(layers->topLevelItem(0)->childCount(), 2);

    const size_t floating = f.frame->Charts().FloatingFrames().size();
    EXPECT_TRUE(gbp->OnCommand(chartcmd::kReplicate));
    ASSERT_EQ(f.frame->Charts().FloatingFrames().size(), floating + 1);
    EXPECT_EQ(f.frame->Charts().FloatingFrames().back()->View().GetObjectViewCount(), 2);
    SetTemplateFileChooser(before);
}

// The template and workspace file dialogs open in the data folder, then where the last dialog
// of their kind was left, each kind apart (they opened in the program's working folder). The
// Open Chart dialog's template "..." opens with the template dialogs while its path is empty.
TEST(FrameIndicators, FileDialogsOpenWhereTheLastOfTheirKindWasLeft)
{
    Frame f;
    f.frame->resize(1200, 900);
    f.frame->show();
    QTemporaryDir templates, workspaces;
    const auto same = [](const QString& a, const QString& b) {
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    };
    // The next file dialog: where it opened; then `name` typed and Enter, or Cancel when empty.
    const auto answer = [](QString& opened, const QString& name) {
        QTimer::singleShot(0, [&opened, name] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            opened = dlg->directory().absolutePath();
            if (name.isEmpty()) {
                dlg->reject();
                return;
            }
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    QString opened;
    const QString look = templates.filePath(QStringLiteral("look.kct"));
    answer(opened, look);
    chart->OnCommand(chartcmd::kSaveTemplate);
    EXPECT_TRUE(same(opened, f.frame->DataFolder())) << opened.toStdString();
    ASSERT_TRUE(QFile::exists(look));
    answer(opened, QString());
    chart->OnCommand(chartcmd::kApplyTemplate);
    EXPECT_TRUE(same(opened, templates.path())) << opened.toStdString();

    const QString page = workspaces.filePath(QStringLiteral("page.kpg"));
    answer(opened, page);
    f.frame->Pages().ExportPage();
    EXPECT_TRUE(same(opened, f.frame->DataFolder())) << "templates are not workspaces: " << opened.toStdString();
    ASSERT_TRUE(QFile::exists(page));
    answer(opened, QString());
    f.frame->Pages().ImportPage();
    EXPECT_TRUE(same(opened, workspaces.path())) << opened.toStdString();

    // The page was left and loaded again: its chart is a new one.
    ASSERT_EQ(f.frame->Charts().Views().size(), 1u);
    chart = f.frame->Charts().Views().front();
    answer(opened, QString());
    chart->OnCommand(chartcmd::kApplyTemplate);
    EXPECT_TRUE(same(opened, templates.path())) << opened.toStdString();

    sOpenChart fields;
    fields.templateAsDefault = true;
    fields.dataFolder = f.frame->DataFolder();
    CSettingsStore settings(kRoot);
    COpenChartDlg open(fields, settings, {}, f.frame.get());
    answer(opened, look);
    open.findChild<QPushButton*>(QStringLiteral("1041"))->click();
    EXPECT_TRUE(same(opened, templates.path())) << opened.toStdString();
    EXPECT_EQ(open.findChild<QLineEdit*>(QStringLiteral("1039"))->text(), look);
}

// New charts open as an MDI program opens its children: a cascade down the MDI area, each a
// title bar below and right of the one before, as large as the steps leave room for, never on
// top of each other; once the steps reach a third of the area the cascade starts again at
// the top. A floating chart (Replicate's) opens over the area, its title bar inside it.
TEST(FrameWindow, NewChartsCascadeDownTheAreaAndFloatingOnesOpenOverIt)
{
    Frame f;
    f.frame->resize(1280, 1000);
    f.frame->show();
    QMdiArea* mdi = f.frame->MdiClient();
    const QRect area = mdi->viewport()->rect();
    std::vector<QRect> placed;
    for (int i = 0; i < 20; ++i) {
        CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
        ASSERT_TRUE(chart);
        placed.push_back(chart->parentWidget()->geometry());
        ASSERT_TRUE(area.contains(placed.back())) << i;
    }
    const int step = placed[1].top() - placed[0].top();
    EXPECT_GE(step, 15) << "a title bar";
    EXPECT_EQ(placed[0].topLeft(), QPoint(0, 0));
    EXPECT_GE(placed[0].width(), area.width() * 2 / 3);
    EXPECT_GE(placed[0].height(), area.height() / 2);
    size_t restarts = 0;
    for (size_t i = 1; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].size(), placed[0].size()) << i;
        if (placed[i].topLeft() == QPoint(0, 0)) {
            ++restarts;
            EXPECT_GE(placed[i - 1].top(), area.height() / 4) << i;
            continue;
        }
        EXPECT_EQ(placed[i].topLeft(), placed[i - 1].topLeft() + QPoint(step, step)) << i;
    }
    EXPECT_GE(restarts, 1u);

    CChartView* floating = f.frame->Charts().OpenChart(QStringLiteral("GBPUSD"), 60, true);
    ASSERT_TRUE(floating);
    const QRect onScreen(mdi->viewport()->mapToGlobal(QPoint(0, 0)), area.size());
    const QRect frame = floating->window()->frameGeometry();
    EXPECT_GE(frame.top(), onScreen.top() + 15) << "room for its title bar";
    EXPECT_TRUE(onScreen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

// Windows the commands open lie inside the MDI area as far as they fit: a chart beside another
// one that fills the width, the news list and a rates window; none starts off the screen.
TEST(FrameWindow, NewWindowsOpenInsideTheArea)
{
    Frame f;
    f.frame->resize(1280, 1000);
    f.frame->show();
    QMdiArea* mdi = f.frame->MdiClient();
    const QRect area = mdi->viewport()->rect();
    ASSERT_GT(area.width(), 900);
    for (const char* symbol : {"EURUSD", "GBPUSD", "USDJPY"}) {
        CChartView* chart = f.frame->OpenChart(QString::fromLatin1(symbol), 60);
        ASSERT_TRUE(chart);
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(chart->parentWidget()->geometry())) << symbol;
    }
    for (uint32_t command : {News, Rates}) {
        f.Router().Dispatch(command);
        QApplication::processEvents();
        QMdiSubWindow* opened = mdi->subWindowList(QMdiArea::CreationOrder).last();
        EXPECT_TRUE(area.contains(opened->geometry())) << command << " " << opened->windowTitle().toStdString();
    }
}

// The quote windows of a new page, opened one after the other as the Market menu opens them:
// each whole in the MDI area at its own size and in the normal state. Opened over a maximised
// chart one is maximised for real (it fills the area); the chart activated again, it goes back
// to its own size in the area, and no window is ever minimised.
TEST(FrameWindow, QuoteWindowsOpenWholeInTheAreaAndNeverHideOthers)
{
    const struct {
        const char* name;
        std::function<QMdiSubWindow*(CMainFrame&)> open;
        QSize size;
    } windows[] = {
        {"rates", [](CMainFrame& f) { f.Ui().Router().Dispatch(Rates); return f.MdiClient()->subWindowList().last(); },
         QSize(640, 300)},
        {"news", [](CMainFrame& f) { f.Ui().Router().Dispatch(News); return f.MdiClient()->subWindowList().last(); },
         QSize(420, 300)},
        {"market watch",
         [](CMainFrame& f) { f.Ui().Router().Dispatch(MarketWatch); return f.MdiClient()->subWindowList().last(); },
         QSize(4 * 120 + 12, 2 * 120 + 32)},
        {"time & sales",
         [](CMainFrame& f) -> QMdiSubWindow* { return OpenTimeSales(*f.WindowHost(), QStringLiteral("EURUSD")); },
         QSize(250, 300)},
    };
    // A time and sales window is as much wider as its Last column grew for the list's face.
    const auto sizeOf = [](QMdiSubWindow* sub, QSize made) {
        if (auto* sales = dynamic_cast<CTSalesFrame*>(sub))
            made.rwidth() += std::max(0, sales->View().List()->columnWidth(1) - 70);
        return made;
    };
    for (bool overMaximisedChart : {false, true}) {
        SCOPED_TRACE(overMaximisedChart ? "over a maximised chart" : "on an empty page");
        Frame f;
        f.frame->resize(1280, 900);
        f.frame->show();
        QMdiArea* mdi = f.frame->MdiClient();
        const QRect area = mdi->viewport()->rect();
        QMdiSubWindow* chart = nullptr;
        if (overMaximisedChart) {
            CChartView* view = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
            ASSERT_TRUE(view);
            chart = qobject_cast<QMdiSubWindow*>(view->parentWidget());
            chart->showMaximized();
        }
        std::vector<QMdiSubWindow*> opened;
        for (const auto& w : windows) {
            SCOPED_TRACE(w.name);
            QMdiSubWindow* sub = w.open(*f.frame);
            ASSERT_TRUE(sub);
            QApplication::processEvents();
            opened.push_back(sub);
            EXPECT_EQ(sub->isMaximized(), overMaximisedChart);
            EXPECT_EQ(sub->geometry(), overMaximisedChart ? area : QRect(sub->pos(), sizeOf(sub, w.size)));
            for (QMdiSubWindow* other : mdi->subWindowList())
                EXPECT_FALSE(other->isMinimized()) << other->windowTitle().toStdString();
        }
        if (chart) {
            mdi->setActiveSubWindow(chart);
            QApplication::processEvents();
            EXPECT_TRUE(chart->isMaximized());
        }
        for (size_t i = 0; i < opened.size(); ++i) {
            SCOPED_TRACE(windows[i].name);
            QMdiSubWindow* sub = opened[i];
            EXPECT_FALSE(sub->isMaximized());
            EXPECT_FALSE(sub->isMinimized());
            EXPECT_EQ(sub->size(), sizeOf(sub, windows[i].size));
            EXPECT_TRUE(area.contains(sub->geometry()))
                << sub->x() << "," << sub->y() << " in " << area.width() << "x" << area.height();
        }
    }
}

// A floating chart is owned by the main window: a dialog's type, whose window the window system
// keeps above the one it belongs to, with a frame window's buttons. Opened while the main window
// is not shown yet (a page read at start), it shows once the main window has.
TEST(FrameWindow, AFloatingChartIsOwnedByTheMainWindowAndShowsAfterIt)
{
    Frame f;
    f.frame->resize(1000, 800);
    CChartView* floating = f.frame->Charts().OpenChart(QStringLiteral("GBPUSD"), 60, true);
    CChartView* hidden = f.frame->Charts().OpenChart(QStringLiteral("EURUSD"), 60, true);
    ASSERT_TRUE(floating && hidden);
    QWidget* window = floating->window();
    ASSERT_NE(window, f.frame.get());
    // One hidden again before the main window shows stays hidden.
    hidden->window()->hide();
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << "not before the main window";
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    EXPECT_FALSE(hidden->window()->isVisible());
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    ASSERT_TRUE(window->windowHandle());
    EXPECT_EQ(window->windowHandle()->transientParent(), f.frame->windowHandle());
    // With the main window shown a new one shows at once.
    CChartView* later = f.frame->Charts().OpenChart(QStringLiteral("USDJPY"), 60, true);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->window()->isVisible());
}
