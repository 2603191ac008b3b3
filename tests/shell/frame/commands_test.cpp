// The main window's and the chart's commands. What each shows the user, read off the running
// widgets: each menu's items with their ids, texts and grey state, each toolbar's buttons with
// their tips and pictures, the accelerator keys, which commands go grey without a chart, and the
// chart's context menus; however the commands are declared, none of this may change. The check
// that refuses two entries with one id or place, and where each shown command goes.

#include <gtest/gtest.h>

#include <QAction>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "chart/model/chartobject.h"
#include "chart/model/kinds.h"
#include "chart/view/chartview.h"
#include "chart/view/panes.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "resources/commands.h"
#include "resources/icons/icons.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/framecommands.h"
#include "shell/frame/frameui.h"
#include "shell/frame/mdiclient.h"
#include "shell/mainframe.h"
#include "shell/settings/settings.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"
#include "windows/windowkinds.h"

using namespace kh;

namespace pin {

// A started main frame in a private data folder that never logs in.
struct PinFrame {
    // Declared first and so destroyed last: the registry keys written below and the frame both
    // live inside this environment.
    test::TempEnv env;
    MessageBoxRecorder boxes;
    std::unique_ptr<CMainFrame> frame;

    // The feed's settings are written before the frame is made, so that its start already finds
    // the manual port, one that refuses connections. The check is an EXPECT because gtest's ASSERT
    // macros return from the function and cannot be used in a constructor.
    PinFrame()
    {
        auto feed = reg::Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\DataFeed"));
        feed->SetDword(QStringLiteral("PS_Manual"), 1);
        feed->SetDword(QStringLiteral("PS_Port"), test::RefusedPort());
        frame = std::make_unique<CMainFrame>(QStringLiteral("Test"));
        EXPECT_TRUE(frame->OnCreate());
    }
    // Closes the window while the frame, the message recorder and the private environment all
    // still exist; the members are destroyed only after this body.
    ~PinFrame() { frame->close(); }
};

// The order is part of the pinned text: the blocks of kToolBars follow it as 128, 237, 257, 259,
// 261 and 589. A toolbar added to the program is not looked at until its id stands here.
const uint32_t kPinnedBars[] = {res::IDR_MAINFRAME, res::IDR_TB_ACTIONS, res::IDR_TB_TIME,
                              res::IDR_TB_CHARTS, res::IDR_TB_TOOLS,   res::IDR_TB_EXTRA};

// Both the button's icon and our own pictures pass through here, so they have the same size and
// pixel format and QImage's comparison comes down to the pixels.
QImage PinImage(const QIcon& icon) { return icon.pixmap(20).toImage().convertToFormat(QImage::Format_ARGB32); }

// Which of our pictures a button shows, by resource name ("?" for none of ours).
QString PinPicture(const QIcon& icon)
{
    // Built on the first call and kept, since rendering each svg again for each button would be
    // slow. It needs the application object and the icon resources, which are there by the time a
    // frame is shown.
    static const std::map<QString, QImage> ours = [] {
        std::map<QString, QImage> m;
        for (QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}); it.hasNext();) {
            const QString name = QFileInfo(it.next()).completeBaseName();
            m.emplace(name, PinImage(icons::Named(name)));
        }
        return m;
    }();
    const QImage shown = PinImage(icon);
    // An icon without a picture gives a null image. It is told apart from "?", which stands for a
    // picture that matches none of ours.
    if (shown.isNull())
        return QStringLiteral("none");
    QStringList names;
    // Two resources that render alike cannot be told apart, so all matching names are given,
    // joined by a slash. The map is sorted, which keeps that text the same from run to run.
    for (const auto& [name, image] : ours)
        if (image == shown)
            names << name;
    return names.isEmpty() ? QStringLiteral("?") : names.join(u'/');
}

// A menu, one item a line: "id=text" (a tab shown as "\\t"), "-" for a separator, a submenu's
// title and then its items indented; grey items say so.
QString Shown(QString text) { return text.replace(u'\t', QStringLiteral("\\t")); }

// Walks the menu depth first. The indent grows by two spaces a level, so the Language items,
// inside a menu that PinMenuBar already indents by two, stand at four.
QStringList PinMenu(const QMenu* menu, const QString& indent = QString())
{
    QStringList lines;
    for (QAction* a : menu->actions()) {
        // Separators are tested first, as they carry neither a command id nor a text worth
        // pinning.
        if (a->isSeparator()) {
            lines << indent + QStringLiteral("-");
        } else if (a->menu()) {
            lines << indent + a->text() + QStringLiteral(":");
            lines << PinMenu(a->menu(), indent + QStringLiteral("  "));
        } else {
            // The id is filled in by a call of its own and the two strings together in a second
            // one, so a percent sign in an item's text is not taken for a placeholder. The
            // disabled Spanish item comes out as "32976=Spanish (grey)".
            lines << indent + QStringLiteral("%1=%2%3").arg(a->data().toUInt()).arg(Shown(a->text()), a->isEnabled() ? QString() : QStringLiteral(" (grey)"));
        }
    }
    return lines;
}

// Gives one string for each top menu, with line breaks inside it, so that a caller can take out a
// whole menu by its index.
QStringList PinMenuBar(CFrameUi& ui)
{
    QStringList out;
    for (QAction* top : ui.CommandBar()->actions())
        if (QMenu* menu = top->menu())
            out << top->text() + QStringLiteral(":") + QStringLiteral("\n") + PinMenu(menu, QStringLiteral("  ")).join(u'\n');
    return out;
}

// Each button of a bar: its id, whether it shows, its text, tip and picture.
QStringList PinBar(QToolBar* bar)
{
    QStringList out;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        // Hidden buttons are listed too and marked, so 33044 keeps its place in the pinned text
        // though the user does not see it. As in PinMenu, the strings go in through one arg call,
        // which leaves a percent sign in a text or tip alone.
        out << QStringLiteral("%1%2 text=%3 tip=%4 picture=%5")
                   .arg(a->data().toUInt())
                   .arg(a->isVisible() ? QString() : QStringLiteral(" (hidden)"))
                   .arg(Shown(a->text()), Shown(a->toolTip()), PinPicture(a->icon()));
    }
    return out;
}

// The grey commands among those of the bars and the menu bar.
QString PinGrey(CFrameUi& ui)
{
    // A set, because one command may stand both on a toolbar and in a menu: it is then named once,
    // and the ids come out in rising order whichever bar they were found on.
    std::set<uint32_t> grey;
    // A lambda cannot name itself, so it is handed itself as the second argument. The return type
    // is written out because the recursive call needs it before it could be deduced.
    const auto look = [&grey](const QList<QAction*>& actions, auto&& self) -> void {
        for (QAction* a : actions) {
            // A submenu's title is not a command, so only its items are looked at, even where the
            // title itself is disabled.
            if (a->menu())
                self(a->menu()->actions(), self);
            else if (!a->isSeparator() && !a->isEnabled())
                grey.insert(a->data().toUInt());
        }
    };
    for (uint32_t id : kPinnedBars)
        look(ui.ToolBar(id)->actions(), look);
    look(ui.CommandBar()->actions(), look);
    QStringList out;
    for (uint32_t id : grey)
        out << QString::number(id);
    return out.join(u' ');
}

// A pinned text: on a difference gtest shows the lines that differ. KH_PRINT_PINS=1 prints what
// is shown, to pin a change the user is meant to see.
void Pin(const char* what, const QString& shown, const char* pinned)
{
    // The text is printed whether or not it matches, and the comparison still runs, so a run that
    // prints new pins goes on failing until they are pasted in.
    if (qEnvironmentVariableIsSet("KH_PRINT_PINS"))
        std::printf("==== %s\n%s\n", what, qPrintable(shown));
    EXPECT_EQ(shown.toStdString(), std::string(pinned)) << what;
}

// The menu bar without a chart.
const char* const kMenus = R"pin(&File:
  32774=New Chart...
  -
  57665=E&xit
&Workspace:
  32792=&New\tCtrl+N
  32794=Rename...
  32889=Switch to…\tCtrl-W
  32793=&Delete
  -
  32917=Import from…
  32918=Export to…
  -
  32939=Place all Windows to Screen
  33071=Generate current values
&View:
  59392=Main &Toolbar
  33040=Actions Toolbar
  33041=Charts Type Toolbar
  33042=Pointer Tools Toolbar
  33043=Time Toolbar
  59393=&Status Bar
  33038=Indicators Bars
  -
  32797=Layers
  33022=Traffic Light
  32888=Symbols && Exchanges
  32898=Portfolios
  32956=Alerts
  -
  32967=FullScreen Mode\tF9
&Market:
  32773=Rates
  32945=Market Watch
  32988=Time && Sales
  33013=News
  -
  32855=Synthetic Symbols Manager
  32885=Reload Exchanges and Symbol's List
&Tools:
  32837=Se&ttings...
  32973=Read System Messages
  Language:
    32974=English
    32975=Russian
    32976=Spanish (grey)
    33007=Deutsch
W&indow:
  57650=&Cascade
  57651=&Tile Horizontally
  57652=Tile &Vertically
  57649=Arrange &Icons
&Help:
  57666=Help Index
  -
  57664=&About...)pin";

// The toolbars, left to right: id, text, tip, picture.
const char* const kToolBars = R"pin(128:
32774 text=New Chart... tip=New Chart... picture=chart-new
32792 text=&New\tCtrl+N tip=New picture=page-new
-
57607 text=Print... tip=Print... picture=print
-
32922 text=Undo tip=Undo picture=undo
32923 text=Redo tip=Redo picture=redo
-
32888 text=Symbols && Exchanges tip=Symbols & Exchanges picture=symbols
32797 text=Layers tip=Layers picture=layers
32956 text=Alerts tip=Alerts picture=alerts
33022 text=Traffic Light tip=Traffic Light picture=traffic-light
32898 text=Portfolios tip=Portfolios picture=portfolio
-
32895 text=New Scanner tip=New Scanner picture=scanner
32914 text=Video Guide tip=Video Guide picture=video
32837 text=Se&ttings... tip=Settings... picture=settings
237:
32798 text=Add Indicator… tip=Add Indicator… picture=indicator-add
32804 text=Overlay Symbol... tip=Overlay Symbol... picture=overlay-symbol
32865 text=KPaint Trading Strategies… tip=KPaint Trading Strategies… picture=kpaint
-
32847 text=Shift Back for 1 bar tip=Shift Back for 1 bar picture=shift-back
32848 text=Shift Chart for 1 bar forward tip=Shift Chart for 1 bar forward picture=shift-forward
32919 text=Scroll chart to Date tip=Scroll chart to Date picture=go-to-date
32882 text=Zoom in Chart tip=Zoom in Chart picture=zoom-in
32883 text=Zoom out Chart tip=Zoom out Chart picture=zoom-out
-
32800 text=Digital Zoom tip=Digital Zoom picture=digital-zoom
32880 text=Crop the Chart tip=Crop the Chart picture=crop
32941 text=Hide/Show Graphic Tools tip=Hide/Show Graphic Tools picture=tools-shown
32881 text=Pips meter tip=Pips meter picture=pips
257:
32816 text=1 min tip=1 min picture=tf-m1
32817 text=3 min tip=3 min picture=tf-m3
32818 text=5 min tip=5 min picture=tf-m5
32819 text=10 min tip=10 min picture=tf-m10
32820 text=15 min tip=15 min picture=tf-m15
32821 text=30 min tip=30 min picture=tf-m30
32822 text=60 min tip=60 min picture=tf-h1
32823 text=120 min tip=120 min picture=tf-h2
32824 text=240 min tip=240 min picture=tf-h4
32879 text=360 min tip=360 min picture=tf-h6
32825 text=Daily tip=Daily picture=tf-d1
33012 text=Daily Continuation tip=Daily Continuation picture=tf-dc
32826 text=Weekly tip=Weekly picture=tf-w1
32827 text=Monthly tip=Monthly picture=tf-mn
32828 text=Change Symbol/Timeframe... tip=Change Symbol/Timeframe... picture=change-symbol
259:
32829 text=Bars tip=Bars picture=style-bars
33064 text=Bars without Open prices tip=Bars without Open prices picture=style-bars-no-open
32830 text=Candles tip=Candles picture=style-candles
32856 text=Linear tip=Linear picture=style-line
32857 text=Dots tip=Dots picture=style-dots
32987 text=Pit Bars tip=Pit Bars picture=style-pit-bars
32858 text=Point & Figure tip=Point & Figure picture=style-point-figure
32859 text=Kagi tip=Kagi picture=style-kagi
32860 text=Renko tip=Renko picture=style-renko
32861 text=Three Line Break tip=Three Line Break picture=style-line-break
32862 text=Heikin Ashi tip=Heikin Ashi picture=style-heikin-ashi
33044 (hidden) text=Market Profile tip=Market Profile picture=style-market-profile
33045 text=Delta Bars (Footprint) tip=Delta Bars (Footprint) picture=style-footprint
261:
32839 text=Deselect tool tip=Deselect tool picture=tool-deselect
32876 text=Horizontal Line tip=Horizontal Line picture=tool-horizontal-line
32970 text=Vertical Line tip=Vertical Line picture=tool-vertical-line
32838 text=Trendline tip=Trendline picture=tool-trendline
33054 text=Regression Lines tip=Regression Lines picture=tool-regression
32894 text=Channel tip=Channel picture=tool-channel
32870 text=Fibonacci Retracement tip=Fibonacci Retracement picture=tool-fibo-retracement
33001 text=Fibonacci Extension tip=Fibonacci Extension picture=tool-fibo-extension
32984 text=Fibonacci Fan Lines tip=Fibonacci Fan Lines picture=tool-fibo-fan
32871 text=DiNapoli Retracement tip=DiNapoli Retracement picture=tool-dinapoli
33002 text=Andrew's Pitchfork Lines tip=Andrew's Pitchfork Lines picture=tool-pitchfork
33050 text=Text Tool tip=Text Tool picture=tool-text
33003 text=Draw Figure Tool tip=Draw Figure Tool picture=tool-figure
589:
33030 text=Replace Tickers in Charts tip=Replace Tickers in Charts picture=replace-in-charts
33031 text=Replace Tickers in Quotes Windows tip=Replace Tickers in Quotes Windows picture=replace-in-quotes
33071 text=Generate current values tip=Generate current values picture=current-values)pin";

// Grey without a chart.
const char* const kGrey = "32798 32800 32804 32816 32817 32818 32819 32820 32821 32822 32823 32824 32825 32826 32827 32828 32829 32830 32838 32839 32847 32848 32856 32857 32858 32859 32860 32861 32862 32865 32870 32871 32876 32879 32880 32881 32882 32883 32894 32919 32922 32923 32941 32970 32976 32984 32987 33001 33002 33003 33012 33044 33045 33050 33054 33064";

// The accelerator keys.
const char* const kKeys = "F5=33030 F6=33031 F9=32967 F11=32941 F12=32800 Ctrl+G=32919 Ctrl+I=32798 Ctrl+N=32792 Ctrl+P=57607 Ctrl+W=32889 Ctrl+X=32865";

// The menu bar with a chart (the Window menu left out: it lists the open windows).
const char* const kChartMenus = R"pin(&File:
  32774=New Chart...
  -
  57607=&Print...\tCtrl+P
  57609=Print Pre&view
  57606=P&rint Setup...
  -
  57665=E&xit
&Workspace:
  32792=&New\tCtrl+N
  32794=Rename...
  32889=Switch to…\tCtrl-W
  32793=&Delete
  -
  32917=Import from…
  32918=Export to…
  -
  32939=Place all Windows to Screen
  33071=Generate current values
&View:
  59392=Main &Toolbar
  33040=Actions Toolbar
  33041=Charts Type Toolbar
  33042=Pointer Tools Toolbar
  33043=Time Toolbar
  59393=&Status Bar
  33038=Indicators Bars
  -
  32797=Layers
  33022=Traffic Light
  32888=Symbols && Exchanges
  32898=Portfolios
  32956=Alerts
  -
  32967=FullScreen Mode\tF9
&Market:
  32773=Rates
  32945=Market Watch
  32988=Time && Sales
  33013=News
  -
  32855=Synthetic Symbols Manager
  32885=Reload Exchanges and Symbol's List
  -
  33030=Replace Tickers in Charts\tF5
  33031=Replace Tickers in Quotes Windows\tF6
&Tools:
  32837=Se&ttings...
  32973=Read System Messages
  Language:
    32974=English
    32975=Russian
    32976=Spanish (grey)
    33007=Deutsch
&Help:
  57666=Help Index
  -
  57664=&About...)pin";

// Grey with a chart.
const char* const kChartGrey = "32922 32923 32976 33044";

// The chart's menu.
const char* const kChartMenu = R"pin(32798=Add Indicator…\tCtrl-I
32804=Overlay Ticker…
32828=Change Symbol/Timeframe...
-
Chart Type:
  32829=Bars
  33064=Bars without Open prices
  32955=Range Bars (Momentum Bars)
  32830=Candles
  32856=Linear
  32857=Dots
  32858=Point && Figure
  32859=Kagi
  32860=Renko
  32861=Three Line Break
  32862=Heikin Ashi
  32987=Pit Bars
  33045=Delta Bars (Footprint)
  33044=Market Profile
Timeframe:
  32816=1 min
  32817=3 min
  32818=5 min
  32819=10 min
  32820=15 min
  32821=30 min
  32822=60 min
  32823=120 min
  32824=240 min
  32879=360 min
  32825=Daily
  33012=Daily Continuation
  32826=Weekly
  32827=Monthly
Cross-Hair:
  32867=None\tCtrl-1
  32868=Markers with X-Cross\tCtrl-2
  32869=Markers without X-Cross\tCtrl-3
  32886=X-Cross Only\tCtrl-4
  32927=Vertical Line Only\tCtrl-5
Drawing Tools:
  32839=Deselect tool
  32838=Draw Trendline
  32894=Channel
  32870=Fibonacci Retracement
  33001=Fibonacci Extension
  32871=DiNapoli Retracement
  32876=Horizontal Line
  32877=Fibo Spiral
  32970=Vertical Line
  32984=Fibonacci Fan Lines
  33002=Andrew's Pitchfork Lines
  33050=Text Tool
  33003=Draw Figure Tool
  33054=Regression Lines
-
32882=Zoom in Chart\t+
32883=Zoom out Chart\t-
32847=Shift Back for 1 bar\tLeft
32848=Shift Chart for 1 bar forward\tRight
32919=Scroll chart to Date\tCtrl-G
32880=Crop the Chart
32800=Digital Zoom\tF12
32881=Pips meter
-
33011=Show Indicators Info
32941=Hide/Show Graphic Tools\tF11
32980=Hide/Show Caption
-
32844=Objects Manager…\tCtrl-O
32865=KPaint Trading Strategies...\tCtrl-X
32936=Apply KPaint condition to Indicator…
-
32863=Apply Template to Chart…
32864=Save Chart as Template...
32893=Save Chart as Image…
33070=Save to Text
-
32925=Make Float
32934=Replicate
32983=Unlink this Window
32803=Chart's Settings…)pin";

// An object's menu (nothing selected).
const char* const kObjectMenu = R"pin(32815=Object's Properties...
33014=Object's Colors…
32814=Delete\tDel
32842=Hide Object
-
32834=Bring to Top\tCtrl-T
32833=Bring to Back\tCtrl-B
32979=Make the Clone
-
32911=Link Price Scale to…
32913=Unlink Price Scale...
-
32957=Set Alert\tCtrl-A
32936=Apply KPaint condition to Indicator…
33028=Place Object to TrafficLight)pin";

// The link icon's menu.
const char* const kUnlinkMenu = "32983=Unlink this Window";

// The price scale's menu.
const char* const kScaleMenu = R"pin(32896=Auto Scale
32897=Logarithm Scale
32911=Link Price Scale to…
32913=Unlink Price Scale... (grey)
32915=Manual Scale… (grey))pin";

} // namespace pin

using namespace pin;

// Reads everything twice from one running frame, first without a chart and then with one. The
// order matters: the first grey list holds only while no chart is open, and the chart's own menus
// can be made only once there is a chart.
TEST(FrameCommandTable, MenusBarsKeysAndChartMenusStayAsTheUserKnowsThem)
{
    PinFrame f;
    CFrameUi& ui = f.frame->Ui();
    f.frame->resize(1200, 900);
    f.frame->show();
    // The grey state is read only after an explicit idle pass, here and again once the chart is
    // active, so the result does not hang on when the event loop would next be idle.
    ui.OnIdle();

    Pin("menus", PinMenuBar(ui).join(u'\n'), kMenus);
    QStringList bars;
    // Each block starts with the toolbar's id on a line of its own, then one line a button, which
    // is the layout of kToolBars.
    for (uint32_t id : kPinnedBars)
        bars << QString::number(id) + QStringLiteral(":\n") + PinBar(ui.ToolBar(id)).join(u'\n');
    Pin("toolbars", bars.join(u'\n'), kToolBars);
    Pin("grey", PinGrey(ui), kGrey);

    QStringList keys;
    std::vector<QKeySequence> tried;
    // Twelve function keys with three modifier states make 36 combinations. A key bound with other
    // modifiers, such as Alt, is not tried and would go unnoticed.
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        for (Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier})
            tried.emplace_back(QKeyCombination(m, Qt::Key(k)));
    // Qt numbers these keys as ASCII does, so the range of 43 codes takes in the digits, the
    // letters and the seven signs between 9 and A.
    for (int k = Qt::Key_0; k <= Qt::Key_Z; ++k)
        tried.emplace_back(QKeyCombination(Qt::ControlModifier, Qt::Key(k)));
    // Zero means that the key has no command. The rest are listed in the order they were tried,
    // hence function keys first and then Ctrl with letters; the portable form keeps the names the
    // same on each platform and in each language.
    for (const QKeySequence& key : tried)
        if (const uint32_t command = ui.Router().AcceleratorCommand(key))
            keys << key.toString(QKeySequence::PortableText) + QStringLiteral("=") + QString::number(command);
    Pin("keys", keys.join(u' '), kKeys);

    // Labels of the commands only a context menu or a dialog names.
    EXPECT_EQ(ui.Router().Commands().Label(res::cmd::ClosePreview), QStringLiteral("Close Preview"));
    EXPECT_EQ(ui.Router().Commands().Label(res::cmd::OpenChartFromTree), QStringLiteral("Open Chart"));

    // With a chart: the chart's menu bar and what is grey then.
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    // Stops here on a null chart, since everything below goes through the pointer.
    ASSERT_TRUE(chart);
    // The chart's parent widget is its MDI subwindow. It is activated by hand so that the menu bar
    // changes without depending on a window manager to give the focus.
    f.frame->MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(chart->parentWidget()));
    // The Print item 57607 stands in the chart's menu bar and not in the one shown without a
    // chart, so its appearance tells that the bars have been exchanged. Reading earlier could pin
    // the old menus a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PinMenuBar(ui).join(u'\n').contains(QStringLiteral("57607=")); }));
    ui.OnIdle();
    QStringList withChart = PinMenuBar(ui);
    // Counted from zero the menus are File, Workspace, View, Market, Tools, Window and Help, so 5
    // is the Window menu. A top menu added before it moves this index.
    withChart.removeAt(5);  // the Window menu, which lists the open windows too
    Pin("menus with a chart", withChart.join(u'\n'), kChartMenus);
    Pin("grey with a chart", PinGrey(ui), kChartGrey);

    // The chart's own menus.
    std::unique_ptr<QMenu> chartMenu(chart->Commands().MakeChartMenu(chart));
    Pin("chart menu", PinMenu(chartMenu.get()).join(u'\n'), kChartMenu);
    std::unique_ptr<QMenu> objectMenu(chart->Commands().MakeObjectMenu(chart));
    Pin("object menu", PinMenu(objectMenu.get()).join(u'\n'), kObjectMenu);
    std::unique_ptr<QMenu> unlinkMenu(chart->Commands().MakeUnlinkMenu(chart));
    Pin("unlink menu", PinMenu(unlinkMenu.get()).join(u'\n'), kUnlinkMenu);
    std::unique_ptr<QMenu> scaleMenu(chart->Commands().MakeScaleMenu(chart->Panes().GetAt(0), chart));
    // Checked before PinMenu goes through the pointer. The menu belongs to one pane's scale, here
    // the chart's first pane.
    ASSERT_TRUE(scaleMenu);
    Pin("scale menu", PinMenu(scaleMenu.get()).join(u'\n'), kScaleMenu);
}

// Two entries with one id or one place, or an entry in a group no menu or toolbar holds, is what
// once dropped a button without a word; the check names each.
TEST(FrameCommandTable, TheCheckRefusesAnIdOrAPlaceTakenTwice)
{
    using res::eGroup;
    // Builds the smallest entry for the check: a menu place, and a toolbar place only where one is
    // given. Group None means that the entry does not stand there, which is how two entries can
    // both carry None with order 0 and not clash.
    const auto at = [](eGroup menu, uint16_t menuOrder, eGroup bar = eGroup::None, uint16_t barOrder = 0) {
        return res::sCommandUi{.menu = {menu, menuOrder}, .menuText = u"Item", .toolbar = {bar, barOrder}};
    };
    // The first three rows show what is allowed: an order has to be unique only within its group,
    // and menus and toolbars are counted apart. The others each break a single rule, so that each
    // must give one message and no more.
    const struct {
        const char* what;
        std::vector<res::sCommand> entries;
        const char* says;  // null: nothing wrong
    } cases[] = {
        {"apart", {{1, at(eGroup::ViewBars, 10)}, {2, at(eGroup::ViewBars, 20)}}, nullptr},
        {"one order in two groups", {{1, at(eGroup::ViewBars, 10)}, {2, at(eGroup::ViewScreen, 10)}}, nullptr},
        {"an item and a button at one order",
         {{1, at(eGroup::ViewBars, 10)}, {2, at(eGroup::None, 0, eGroup::MainNew, 10)}},
         nullptr},
        {"one id", {{7, at(eGroup::ViewBars, 10)}, {7, at(eGroup::ViewBars, 20)}}, "command 7 is stated twice"},
        {"one menu place", {{1, at(eGroup::ViewBars, 10)}, {2, at(eGroup::ViewBars, 10)}}, "menu place ViewBars 10"},
        {"one button place",
         {{1, at(eGroup::None, 0, eGroup::PointerTools, 20)}, {2, at(eGroup::None, 0, eGroup::PointerTools, 20)}},
         "toolbar place PointerTools 20"},
        {"a bar's group as a menu item", {{1, at(eGroup::MainNew, 10)}}, "stands in MainNew, which no menu holds"},
        {"no id", {{0, at(eGroup::None, 0)}}, "without an id"},
    };
    for (const auto& c : cases) {
        const std::vector<QString> clashes = res::CommandClashes(c.entries);
        if (!c.says) {
            // The streamed part is evaluated by gtest only when the expectation fails, that is
            // when there is a clash, so front() is not called on an empty list.
            EXPECT_TRUE(clashes.empty()) << c.what << ": " << clashes.front().toStdString();
            continue;
        }
        // Exactly one: a pair that clashes is reported once, not once for each of its two entries.
        // The ASSERT also guards the indexing below.
        ASSERT_EQ(clashes.size(), 1u) << c.what;
        EXPECT_TRUE(clashes[0].contains(QLatin1String(c.says))) << c.what << ": " << clashes[0].toStdString();
    }

    // The program's own entries: the frame's, the chart's and every kind's.
    const CFrameCommands program;
    // Each clash becomes a failure of its own, so one run names them all.
    for (const QString& clash : program.Clashes())
        ADD_FAILURE() << clash.toStdString();

    // Kinds that clash: a window kind on a command the registry already gave is refused and
    // named; two tool kinds on one command both reach the check, and the first kind's entry
    // stays.
    CWindowKinds windows;
    // Only the first kind gets menu data. The second fails on its command alone, which shows that
    // the refusal does not depend on a shared menu place.
    sWindowKind first, second;
    first.name = QStringLiteral("first");
    second.name = QStringLiteral("second");
    first.command = second.command = 40001;
    first.ui = {.menu = {eGroup::MarketWindows, 10}, .menuText = u"First"};
    // Add reports the refusal to its caller, and the registry must also remember it: the table
    // built from these registries below is expected to name the refused kind.
    EXPECT_TRUE(windows.Add(first));
    EXPECT_FALSE(windows.Add(second));
    CChartObjectKinds tools;
    // The makers return no object, as the test is about the kinds' identities, which come from the
    // last argument of Add.
    const auto none = [](IChartHost&) { return std::unique_ptr<CChartObject>(); };
    tools.Add(1, none, 0, [] { return sKindIdentity{.command = 40002, .ui = {.menuText = u"Tool one"}}; });
    tools.Add(2, none, 0, [] { return sKindIdentity{.command = 40002, .ui = {.menuText = u"Tool two"}}; });
    const CFrameCommands clashing(windows, tools);
    // One clash from each registry, the doubled tool command first and the refused window kind
    // second. The indexes below rely on that order.
    ASSERT_EQ(clashing.Clashes().size(), 2u);
    EXPECT_TRUE(clashing.Clashes()[0].contains(QLatin1String("command 40002 is stated twice"))) << clashing.Clashes()[0].toStdString();
    EXPECT_TRUE(clashing.Clashes()[1].contains(QLatin1String("\"second\""))) << clashing.Clashes()[1].toStdString();
    // The labels tell which entry won: for both commands it is the one that was added first.
    EXPECT_EQ(clashing.Label(40001), QStringLiteral("First"));
    EXPECT_EQ(clashing.Label(40002), QStringLiteral("Tool one"));
}

// Each command the main window shows goes where its entry says: the frame's to a handler of the
// frame, the chart's past the frame to the active chart, a window kind's to the handler its kind
// set, a drawing tool's to the chart.
TEST(FrameCommandTable, EveryShownCommandGoesWhereItsEntrySays)
{
    PinFrame f;
    CFrameUi& ui = f.frame->Ui();
    CChartView* chart = f.frame->OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(chart);
    f.frame->MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(chart->parentWidget()));
    // As in the test above, the Print item shows that the chart's menus are in place. Without the
    // wait the commands that only those menus hold, such as Print itself, might not be collected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PinMenuBar(ui).join(u'\n').contains(QStringLiteral("57607=")); }));
    std::set<uint32_t> shown;
    // Ids from FirstMdiChild upward belong to the open windows listed in the Window menu. They
    // have no entry in the command table, so Find below would fail for them.
    const auto take = [&shown](const QList<QAction*>& actions, auto&& self) -> void {
        for (QAction* a : actions) {
            if (a->menu())
                self(a->menu()->actions(), self);
            else if (!a->isSeparator() && a->data().toUInt() < res::cmd::FirstMdiChild)
                shown.insert(a->data().toUInt());
        }
    };
    for (uint32_t id : kPinnedBars)
        take(ui.ToolBar(id)->actions(), take);
    take(ui.CommandBar()->actions(), take);
    // Guards the loop below: were the bars empty or not yet built, it would have next to nothing
    // to check and would still pass.
    ASSERT_GT(shown.size(), 100u);
    for (uint32_t id : shown) {
        // Each shown id needs an entry in the table; one that is put on a menu or a toolbar by
        // hand fails here with its number.
        const res::sCommand* c = ui.Router().Commands().Find(id);
        ASSERT_TRUE(c) << id;
        // Grey for good (undo, redo): never sent.
        if (c->ui.enable == res::eEnable::Never)
            continue;
        // The target Kind covers two sorts of command. One that the built-in window kinds know is
        // handled by the frame, while a drawing tool's is not found there and is left to the
        // chart.
        const bool window = BuiltInWindowKinds().FindCommand(id) != nullptr;
        const bool framesOwn = c->ui.target == res::eTarget::Frame || (c->ui.target == res::eTarget::Kind && window);
        // The comparison works both ways: a frame command without a handler fails, and so does a
        // chart's command for which the frame has one.
        EXPECT_EQ(ui.Router().HasHandler(id), framesOwn) << id;
    }
}
