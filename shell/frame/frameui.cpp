#include "shell/frame/frameui.h"

#include "chart/model/kinds.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "resources/commands.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "shell/frame/bandbar.h"
#include "shell/frame/exchangeswnd.h"
#include "shell/frame/helpwindow.h"
#include "shell/frame/mdiclient.h"
#include "shell/frame/messagedlgs.h"
#include "core/app/appcore.h"
#include "shell/frame/messagedlgs.h"
#include "shell/frameservices.h"
#include "windows/windowkinds.h"
#include "shell/settings/settings.h"

#include <QMainWindow>

#include <algorithm>
#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QThread>
#include <QToolBar>
#include <QUrl>
#include <QVariantAnimation>

namespace kh {

using namespace res::cmd;

// What a window command of a kind not built yet shows in the status bar, and for how long.
const QString kWindowNotAvailable = QStringLiteral("This window is not available yet");
constexpr int kStatusMessageMs = 5000;

class CToolWindow : public QWidget {
public:
    CToolWindow(const QString& title, const QRect& rect, std::function<void()> onClose, QWidget* parent)
        : QWidget(parent, Qt::Tool), m_onClose(std::move(onClose))
    {
        setWindowTitle(title);
        setGeometry(rect);
    }

    // The content waits for the first show; one shown already is built at once.
    void SetContent(std::function<void(QWidget*)> build)
    {
        m_build = std::move(build);
        if (isVisible())
            BuildContent();
    }
    void BuildContent()
    {
        if (!m_build)
            return;
        const auto build = std::move(m_build);
        m_build = nullptr;
        build(this);
    }
    void setVisible(bool visible) override
    {
        // Built before the show, so the content shows with the window and hears its Show event.
        if (visible)
            BuildContent();
        QWidget::setVisible(visible);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Tool windows live as long as the main window; their command hides them.
        e->ignore();
        if (m_onClose)
            m_onClose();
    }

private:
    std::function<void()> m_onClose;
    std::function<void(QWidget*)> m_build;
};

namespace {

// Bands in order of addition: band id, toolbar, new row, full width.
struct BandDef {
    uint32_t band;
    uint32_t toolbar;
    bool newRow;
    bool fullWidth;
};
constexpr BandDef kBands[] = {
    {res::ID_BAND_MAIN, res::IDR_MAINFRAME, true, true},   {res::ID_BAND_ACTIONS, res::IDR_TB_ACTIONS, false, true},
    {res::ID_BAND_TIME, res::IDR_TB_TIME, false, false},   {res::ID_BAND_CHARTS, res::IDR_TB_CHARTS, true, true},
    {res::ID_BAND_TOOLS, res::IDR_TB_TOOLS, false, false}, {res::ID_BAND_EXTRA, res::IDR_TB_EXTRA, true, false},
};

// The menu check marks the frame keeps (a tool window's command is checked while it is shown).
constexpr uint32_t kCheckedCommands[] = {MainToolbar, ActionsToolbar, ChartsToolbar, ToolsToolbar, TimeToolbar,
                                         StatusBar,   IndicatorsBars, FullScreen,    LangRussian,  LangEnglish,
                                         LangSpanish, LangDeutsch};

// The commands that pick a drawing tool: each shows pressed while its tool is being placed.
std::vector<uint32_t> ToolModeButtons()
{
    std::vector<uint32_t> commands;
    const CChartObjectKinds& tools = BuiltInToolKinds();
    for (uint32_t id : tools.Ids())
        if (const uint32_t command = tools.IdentityOf(id).command; command &&
            std::find(commands.begin(), commands.end(), command) == commands.end())
            commands.push_back(command);
    return commands;
}

} // namespace

CFrameUi::CFrameUi(IFrameUiHost& frame) : QObject(&frame.Window()), m_frame(frame), m_window(frame.Window())
{
    OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

CFrameUi::~CFrameUi() = default;

void CFrameUi::CreateBars()
{
    m_router = new CCommandRouter(&m_window);
    // Two commands with one id or one place: a fault of the build, which the test build stops at.
    for (const QString& clash : m_router->Commands().Clashes())
        qCritical("The main window's commands: %s", qPrintable(clash));
    Q_ASSERT_X(m_router->Commands().Clashes().empty(), "CFrameUi::CreateBars", "two commands share an id or a place");
    m_router->SetActiveChild([this]() -> ICommandTarget* {
        QMdiSubWindow* sub = MdiClient() ? MdiClient()->activeSubWindow() : nullptr;
        return sub ? dynamic_cast<ICommandTarget*>(sub->widget()) : nullptr;
    });

    m_bands = new CBandBar(&m_window);
    m_commandBar = new QMenuBar;
    m_commandBar->setObjectName(QString::number(res::ID_BAND_COMMANDBAR));
    m_commandBar->setNativeMenuBar(false);
    // Its menus come with the page (UpdateMenu): a page that opens a chart would have them
    // built twice, the main window's first.
    std::vector<CBandBar::NewBand> bands{{res::ID_BAND_COMMANDBAR, m_commandBar, false, false, true}};
    for (const BandDef& b : kBands) {
        QToolBar* tb = m_router->MakeToolBar(b.toolbar, m_bands);
        m_toolbars[b.toolbar] = tb;
        bands.push_back({b.band, tb, b.newRow, b.fullWidth, b.band != res::ID_BAND_EXTRA});
    }
    m_bands->AddBands(bands);
    m_window.setMenuWidget(m_bands);
    m_router->InstallAccelerators(res::IDR_MAINFRAME);
    for (uint32_t id : kCheckedCommands)
        m_router->SetCheckable(id);
    for (const sWindowKind& kind : BuiltInWindowKinds().All())
        if (kind.command && !kind.tool.title.isEmpty())
            m_router->SetCheckable(kind.command);
    for (uint32_t id : {MainToolbar, ActionsToolbar, ChartsToolbar, ToolsToolbar, TimeToolbar, StatusBar, IndicatorsBars})
        m_router->SetChecked(id, true);
    m_chartCommands = m_router->Commands().ChartCommands();

    m_mdiHost = new CMdiHost(&m_window);
    m_mdiHost->Client()->SetBackgroundBitmap(res::IDB_MDI_BACKGROUND);
    m_mdiHost->Client()->SetLogoBitmap(res::IDB_MDI_LOGO);
    m_window.setCentralWidget(m_mdiHost);
    // The "+" tab; the workspaces put theirs before it.
    QTabBar* tabs = m_mdiHost->Tabs();
    const int plus = tabs->addTab(QStringLiteral("+"));
    tabs->setTabToolTip(plus, QStringLiteral("Add New Workspace"));
    connect(m_commandBar, &QMenuBar::hovered, this, [this] { OnIdle(); });
    // A chart brings its menu (printing, replace): after the activation, never inside a menu's
    // own command, since the bar's menus are rebuilt.
    connect(m_mdiHost->Client(), &QMdiArea::subWindowActivated, this,
            [this] { QMetaObject::invokeMethod(this, [this] { UpdateMenu(); }, Qt::QueuedConnection); });
    RegisterHandlers();
}

void CFrameUi::UpdateMenu()
{
    QMdiSubWindow* sub = MdiClient() ? MdiClient()->activeSubWindow() : nullptr;
    const uint32_t menu = sub && dynamic_cast<IChartCommandTarget*>(sub->widget()) ? res::IDR_CHART_MENU : res::IDR_MAINFRAME;
    if (menu == m_menu)
        return;
    m_menu = menu;
    m_router->FillMenuBar(m_commandBar, menu);
    WatchWindowMenu();
}

void CFrameUi::WatchWindowMenu()
{
    QAction* cascade = m_router->Action(Cascade);
    for (QAction* top : m_commandBar->actions())
        if (QMenu* menu = top->menu(); menu && menu->actions().contains(cascade))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
}

void CFrameUi::FillWindowList(QMenu* menu)
{
    constexpr const char* kListed = "windowList";
    for (QAction* a : menu->actions())
        if (a->property(kListed).toBool()) {
            menu->removeAction(a);
            if (a->isSeparator())
                delete a;
        }
    const std::vector<QWidget*> windows = ListedWindows();
    if (windows.empty())
        return;
    menu->addSeparator()->setProperty(kListed, true);
    const QWidget* active = MdiClient() ? MdiClient()->activeSubWindow() : nullptr;
    const int count = int(std::min<size_t>(windows.size(), LastMdiChild - FirstMdiChild + 1));
    for (int i = 0; i < count; ++i) {
        const uint32_t id = FirstMdiChild + uint32_t(i);
        if (!m_router->HasHandler(id))
            m_router->SetHandler(id, [this, i] { ActivateListedWindow(i); });
        QAction* a = m_router->Action(id);
        QString title = windows[size_t(i)]->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));
        // The first nine are chosen by their digit, as in every MDI program.
        a->setText(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : QStringLiteral("%1 %2").arg(i + 1).arg(title));
        a->setCheckable(true);
        a->setChecked(windows[size_t(i)] == active);
        a->setProperty(kListed, true);
        menu->addAction(a);
    }
}

std::vector<QWidget*> CFrameUi::ListedWindows() const
{
    std::vector<QWidget*> out;
    if (CMdiClient* mdi = MdiClient())
        for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder))
            out.push_back(w);
    for (QWidget* w : m_frame.FloatingChartWindows())
        out.push_back(w);
    return out;
}

void CFrameUi::ActivateListedWindow(int index)
{
    const std::vector<QWidget*> windows = ListedWindows();
    if (index < 0 || size_t(index) >= windows.size())
        return;
    QWidget* w = windows[size_t(index)];
    if (w->isMinimized())
        w->showNormal();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
        MdiClient()->setActiveSubWindow(sub);
        sub->setFocus();
        return;
    }
    // A floating chart comes to the front of its own.
    w->raise();
    w->activateWindow();
}

QToolBar* CFrameUi::ToolBar(uint32_t id) const
{
    auto it = m_toolbars.find(id);
    return it != m_toolbars.end() ? it->second : nullptr;
}

CMdiClient* CFrameUi::MdiClient() const
{
    return m_mdiHost ? m_mdiHost->Client() : nullptr;
}

QTabBar* CFrameUi::PageTabs() const
{
    return m_mdiHost ? m_mdiHost->Tabs() : nullptr;
}

QWidget* CFrameUi::ToolWindow(uint32_t command) const
{
    auto it = m_toolWindows.find(command);
    return it != m_toolWindows.end() ? it->second : nullptr;
}

void CFrameUi::SetToolContent(uint32_t command, std::function<void(QWidget* tool)> build)
{
    if (auto* w = static_cast<CToolWindow*>(ToolWindow(command)))
        w->SetContent(std::move(build));
}

void CFrameUi::BuildToolContent(uint32_t command)
{
    if (auto* w = static_cast<CToolWindow*>(ToolWindow(command)))
        w->BuildContent();
}

CExchangesFrame* CFrameUi::Exchanges()
{
    BuildToolContent(SymbolsExchanges);
    return m_exchanges;
}

bool CFrameUi::IsToolWindowShown(uint32_t command) const
{
    auto it = m_shown.find(command);
    return it != m_shown.end() && it->second;
}

void CFrameUi::CreateToolWindows()
{
    // The main window has its native window before any tool window: each then stays above it
    // (its transient parent), even one shown at start before the main window is.
    m_window.winId();
    const QString folder = m_frame.DataFolder();
    for (const sWindowKind& kind : BuiltInWindowKinds().All()) {
        if (!kind.command || kind.tool.title.isEmpty())
            continue;
        const uint32_t command = kind.command;
        auto* w = new CToolWindow(kind.tool.title, kind.tool.rect, [this, command] { m_router->Dispatch(command); },
                                  &m_window);
        w->setObjectName(kind.tool.title);
        m_toolWindows[command] = w;
        m_shown[command] = false;
        // A window that keeps its place in a file of its own stays hidden there.
        WindowPlacement p;
        if (!kind.placementFile.isEmpty() && p.ReadFile(folder + kind.placementFile))
            p.Apply(w, SW_HIDE);
    }
    // The frame fills the exchanges window itself, when it first shows: the tree of the catalogue
    // as it is then.
    SetToolContent(SymbolsExchanges, [this](QWidget* tool) {
        sExchangesShell shell;
        shell.openChartDialog = [this](const QString& symbol) { m_frame.OpenChartDialog(symbol); };
        shell.isDropTarget = [this](const QPoint& p) { return m_frame.CanDropSymbolAt(p); };
        shell.dropSymbolAt = [this](const QPoint& p, const QString& symbol) { m_frame.DropSymbolAt(p, symbol); };
        CAppCore* core = m_frame.Core();
        m_exchanges = new CExchangesFrame(core->Exchanges(), core->SymbolInfo(), std::move(shell), tool);
        m_exchanges->View()->FillTree();
    });
}

void CFrameUi::ApplySettings()
{
    sMainSettings& s = m_frame.Settings();
    const std::pair<uint32_t, uint32_t> bands[] = {{res::ID_BAND_MAIN, s.TBMain},
                                                   {res::ID_BAND_ACTIONS, s.TBActions},
                                                   {res::ID_BAND_CHARTS, s.TBCharts},
                                                   {res::ID_BAND_TOOLS, s.TBTools},
                                                   {res::ID_BAND_TIME, s.TBTime}};
    for (const auto& [band, flag] : bands)
        m_bands->ShowBand(m_bands->IdToIndex(band), flag != 0);
    m_router->SetChecked(MainToolbar, s.TBMain);
    m_router->SetChecked(ActionsToolbar, s.TBActions);
    m_router->SetChecked(ChartsToolbar, s.TBCharts);
    m_router->SetChecked(ToolsToolbar, s.TBTools);
    m_router->SetChecked(TimeToolbar, s.TBTime);
    m_window.statusBar()->setVisible(s.TBStatus != 0);
    m_router->SetChecked(StatusBar, s.TBStatus);
    m_router->SetChecked(IndicatorsBars, s.IndicatorsTB);
    if (ShowIndicatorsBar)
        ShowIndicatorsBar(s.IndicatorsTB != 0);

    ReBarLayout layout;
    if (layout.ReadFile(m_frame.DataFolder() + QString::fromLatin1(kReBarFile)))
        layout.Apply(*m_bands);

    // Tool windows that keep their places in the settings stay hidden there; those whose flag
    // is set show.
    for (const sWindowKind& kind : BuiltInWindowKinds().All()) {
        QWidget* w = ToolWindow(kind.command);
        if (!w || !kind.tool.placementSetting || !(s.*kind.tool.placementSetting))
            continue;
        const PlacementBlock& block = *(s.*kind.tool.placementSetting);
        WindowPlacement p;
        if (p.FromBytes(QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size()))))
            p.Apply(w, SW_HIDE);
    }
    for (const sWindowKind& kind : BuiltInWindowKinds().All()) {
        if (!ToolWindow(kind.command) || !kind.tool.shownFlag || !(s.*kind.tool.shownFlag))
            continue;
        if (m_window.isVisible()) {
            m_router->Dispatch(kind.command);
            continue;
        }
        m_shown[kind.command] = true;
        m_router->SetChecked(kind.command, true);
        WaitForMainWindow(kind.command, true);
    }
}

void CFrameUi::FillExchangesTree()
{
    if (m_exchanges)
        m_exchanges->View()->FillTree();
}

void CFrameUi::ShowGuidePopup()
{
    QWidget* guide = m_toolWindows[VideoGuide];
    m_shown[VideoGuide] = true;
    m_guideShown = true;
    QRect virt(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        virt = s->virtualGeometry();
    guide->setGeometry(virt.width() / 2 - 350, virt.height() / 2 - 250, 700, 500);
    if (m_window.isVisible())
        guide->show();
    else
        WaitForMainWindow(VideoGuide, false);
    m_router->SetChecked(VideoGuide, true);
    m_router->SetEnabled(VideoGuide, true);
}

void CFrameUi::SavePlacements()
{
    const QString folder = m_frame.DataFolder();
    sMainSettings& s = m_frame.Settings();
    for (const sWindowKind& kind : BuiltInWindowKinds().All()) {
        QWidget* w = ToolWindow(kind.command);
        if (!w)
            continue;
        WindowPlacement p;
        p.Capture(w);
        if (!kind.placementFile.isEmpty())
            p.WriteFile(folder + kind.placementFile);
        if (kind.tool.placementSetting) {
            const QByteArray bytes = p.Bytes();
            PlacementBlock b{};
            std::copy(bytes.begin(), bytes.begin() + WindowPlacement::kSize, b.begin());
            s.*kind.tool.placementSetting = b;
        }
    }
}

void CFrameUi::HideToolWindows()
{
    for (const auto& [command, w] : m_toolWindows)
        w->hide();
}

void CFrameUi::SetToolWindowsAside(bool aside)
{
    for (const auto& [command, w] : m_toolWindows) {
        if (!IsToolWindowShown(command))
            continue;
        if (aside)
            w->hide();
        else
            ShowToolWindow(command, false, false);
    }
}

void CFrameUi::CaptureMainPlacement()
{
    // Hidden, the window has no placement worth keeping: the next start would not show it.
    if (!m_window.isVisible())
        return;
    WindowPlacement p;
    p.Capture(&m_window);
    // Full screen is not a placement: the next start shows the window it was before.
    if (m_fullScreen) {
        const sWindowBefore& b = m_beforeFullScreen;
        const QRect r = (b.state & Qt::WindowMaximized) && b.normal.isValid() ? b.normal : b.geometry;
        p.showCmd = (b.state & Qt::WindowMaximized) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        p.normal[0] = r.left();
        p.normal[1] = r.top();
        p.normal[2] = r.left() + r.width();
        p.normal[3] = r.top() + r.height();
    }
    m_mainPlacement = p;
}

void CFrameUi::SaveLayout()
{
    const QString folder = m_frame.DataFolder();
    CaptureMainPlacement();
    if (m_mainPlacement)
        m_mainPlacement->WriteFile(folder + QString::fromLatin1(kMainPlacementFile));
    ReBarLayout layout;
    layout.Capture(*m_bands);
    layout.WriteFile(folder + QString::fromLatin1(kReBarFile));
}

bool CFrameUi::ApplyMainPlacement(uint32_t showCmd)
{
    WindowPlacement p;
    if (!p.ReadFile(m_frame.DataFolder() + QString::fromLatin1(kMainPlacementFile)))
        return false;
    if (p.showCmd == SW_HIDE)
        p.showCmd = SW_SHOWNORMAL;
    p.Apply(&m_window, showCmd == SW_HIDE ? SW_SHOWNORMAL : showCmd);
    return true;
}

void CFrameUi::ShowMainWindow(uint32_t showCmd)
{
    if (ApplyMainPlacement(showCmd))
        return;
    // The first start opens maximised. Its normal rectangle, where un-maximising brings it, lies
    // inside the work area with room around it for the frame the window manager adds: the whole
    // work area would put the title bar above the screen.
    if (const QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_window.setGeometry(area.adjusted(area.width() / 10, area.height() / 10, -area.width() / 10,
                                           -area.height() / 10));
    }
    m_window.showMaximized();
}

void CFrameUi::RegisterHandlers()
{
    CCommandRouter& r = *m_router;
    r.SetHandler(HelpIndex, [this] { ShowHelp(); });
    r.SetHandler(Exit, [this] { QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection); });
    r.SetHandler(NewChart, [this] { m_frame.OpenChartDialog(QString()); });
    // Template commands of the active chart.
    r.SetHandler(chartcmd::kApplyTemplate, [this] {
        if (CChartView* v = m_frame.ActiveChartView())
            v->Record().OnApplyTemplate();
    });
    r.SetHandler(chartcmd::kSaveTemplate, [this] {
        if (CChartView* v = m_frame.ActiveChartView())
            v->Record().OnSaveTemplate();
    });
    r.SetHandler(chartcmd::kReplicate, [this] {
        if (CChartView* v = m_frame.ActiveChartView())
            v->Record().OnReplicate();
    });
    r.SetHandler(NewScanner, [this] {
        MessageBox(&m_window, QStringLiteral("This feature is not implemented yet"), QStringLiteral("Warning"),
                   MB_OK | MB_ICONERROR);
    });
    sMainSettings& s = m_frame.Settings();
    r.SetHandler(MainToolbar, [this, &s] { ToggleBand(MainToolbar, res::ID_BAND_MAIN, s.TBMain); });
    r.SetHandler(ActionsToolbar, [this, &s] { ToggleBand(ActionsToolbar, res::ID_BAND_ACTIONS, s.TBActions); });
    r.SetHandler(ChartsToolbar, [this, &s] { ToggleBand(ChartsToolbar, res::ID_BAND_CHARTS, s.TBCharts); });
    r.SetHandler(ToolsToolbar, [this, &s] { ToggleBand(ToolsToolbar, res::ID_BAND_TOOLS, s.TBTools); });
    r.SetHandler(TimeToolbar, [this, &s] { ToggleBand(TimeToolbar, res::ID_BAND_TIME, s.TBTime); });
    r.SetHandler(StatusBar, [this] { ToggleStatusBar(); });
    r.SetHandler(IndicatorsBars, [this] { ToggleIndicatorsBars(); });
    // The window commands: a tool window's shows or hides it; the others open their windows once
    // their owners set the opener (the page windows' when the pages are read), and until then
    // say in the status bar that the window is not there.
    for (const sWindowKind& kind : BuiltInWindowKinds().All()) {
        const uint32_t id = kind.command;
        if (!id)
            continue;
        if (!kind.tool.title.isEmpty())
            r.SetHandler(id, [this, id] { ToggleToolWindow(id); });
        else
            r.SetHandler(id, [this] { m_window.statusBar()->showMessage(kWindowNotAvailable, kStatusMessageMs); });
    }
    r.SetHandler(FullScreen, [this] { ToggleFullScreen(); });
    r.SetHandler(ReloadCatalogue, [this] {
        if (m_frame.Core())
            m_frame.ReloadCatalogue();
    });
    r.SetHandler(About, [this] { ShowAbout(); });
    r.SetHandler(Cascade, [this] { MdiClient()->Cascade(); });
    r.SetHandler(TileHorz, [this] { MdiClient()->Tile(true); });
    r.SetHandler(TileVert, [this] { MdiClient()->Tile(false); });
    r.SetHandler(ArrangeIcons, [this] { MdiClient()->ArrangeIcons(); });
    const std::pair<uint32_t, const char*> languages[] = {
        {LangEnglish, "English"}, {LangRussian, "Russian"}, {LangSpanish, "Spanish"}, {LangDeutsch, "Deutsch"}};
    for (const auto& [id, word] : languages) {
        const QString w = QString::fromLatin1(word);
        r.SetHandler(id, [this, w] { SwitchLanguage(w); });
    }
    r.SetHandler(SystemMessages, [this] { ShowMessages(); });
    r.SetHandler(SyntheticSymbols, [this] { m_frame.OpenSyntheticManager(); });
    r.SetHandler(res::cmd::Settings, [this] { m_frame.OnSystemSettings(); });

    // F1 outside a dialog opens the program's own help.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &m_window);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });
}

bool CFrameUi::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == &m_window && e->type() == QEvent::Show) {
        m_window.removeEventFilter(this);
        // After the main window's own mapping, unless hidden meanwhile.
        QMetaObject::invokeMethod(this, [this] {
            for (const auto& [command, place] : std::exchange(m_waitingForMain, {}))
                if (IsToolWindowShown(command))
                    ShowToolWindow(command, false, place);
        }, Qt::QueuedConnection);
    }
    // A click on the message pane opens the Message Center.
    if (e->type() == QEvent::MouseButtonRelease && watched == m_frame.StatusPane(res::IDS_PANE_MESSAGES)) {
        m_router->Dispatch(SystemMessages);
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void CFrameUi::WatchStatusPanes()
{
    if (QLabel* pane = m_frame.StatusPane(res::IDS_PANE_MESSAGES))
        pane->installEventFilter(this);
}

void CFrameUi::ToggleBand(uint32_t command, uint32_t band, uint32_t& flag)
{
    flag = flag ? 0 : 1;
    m_bands->ShowBand(m_bands->IdToIndex(band), flag != 0);
    m_router->SetChecked(command, flag != 0);
}

void CFrameUi::ToggleStatusBar()
{
    QStatusBar* bar = m_window.statusBar();
    const bool show = !bar->isVisible() && bar->isHidden();
    bar->setVisible(show);
    m_frame.Settings().TBStatus = show ? 1 : 0;
    m_router->SetChecked(StatusBar, show);
}

void CFrameUi::ToggleIndicatorsBars()
{
    uint32_t& flag = m_frame.Settings().IndicatorsTB;
    flag = flag ? 0 : 1;
    m_router->SetChecked(IndicatorsBars, flag != 0);
    if (ShowIndicatorsBar)
        ShowIndicatorsBar(flag != 0);
}

void CFrameUi::ToggleToolWindow(uint32_t command)
{
    QWidget* w = ToolWindow(command);
    const sWindowKind* kind = BuiltInWindowKinds().FindCommand(command);
    if (!w || !kind)
        return;
    bool& shown = m_shown[command];
    shown = !shown;
    const sToolWindow& tool = kind->tool;
    if (tool.shownFlag)
        m_frame.Settings().*tool.shownFlag = shown;
    if (shown)
        ShowToolWindow(command, true, true);
    else
        w->hide();
    m_router->SetChecked(command, shown);
}

void CFrameUi::ShowToolWindow(uint32_t command, bool activate, bool place)
{
    QWidget* w = ToolWindow(command);
    const sWindowKind* kind = BuiltInWindowKinds().FindCommand(command);
    if (!w || !kind)
        return;
    const sToolWindow& tool = kind->tool;
    if (CMdiClient* mdi = MdiClient(); mdi && place && tool.placeOnShow)
        w->setGeometry(tool.placeOnShow(QRect(mdi->mapToGlobal(QPoint(0, 0)), mdi->size())));
    w->show();
    w->raise();
    if (!activate)
        return;
    w->activateWindow();
    if (tool.slideIn)
        SlideIn(w, Qt::Orientation(tool.slideIn));
}

void CFrameUi::WaitForMainWindow(uint32_t command, bool place)
{
    std::erase_if(m_waitingForMain, [command](const auto& w) { return w.first == command; });
    m_waitingForMain.emplace_back(command, place);
    m_window.installEventFilter(this);
}

void CFrameUi::SlideIn(QWidget* w, Qt::Orientation direction)
{
    // Reveal the window over 250 ms from its top or left edge; it is shown (and counts as shown)
    // from the first frame, so nothing waits for the animation.
    auto* slide = new QVariantAnimation(w);
    slide->setDuration(250);
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    connect(slide, &QVariantAnimation::valueChanged, w, [w, direction](const QVariant& v) {
        const double part = v.toDouble();
        const QSize size = w->size();
        w->setMask(direction == Qt::Vertical ? QRegion(0, 0, size.width(), std::max(1, int(size.height() * part)))
                                             : QRegion(0, 0, std::max(1, int(size.width() * part)), size.height()));
    });
    connect(slide, &QVariantAnimation::finished, w, [w] { w->clearMask(); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void CFrameUi::ToggleFullScreen()
{
    if (m_fullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
    m_router->SetChecked(FullScreen, m_fullScreen);
}

void CFrameUi::EnterFullScreen()
{
    // The window manager keeps a frame it is asked to move past the screen's edge on the
    // screen, title bar and all: the window takes the screen in the platform's full-screen
    // state instead, and the MDI area with the page tabs fills it.
    m_fullScreen = true;
    m_beforeFullScreen = {m_window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), m_window.geometry(),
                          m_window.normalGeometry()};
    if (QWidget* bars = m_window.menuWidget())
        bars->hide();
    m_window.statusBar()->hide();
    m_mdiHost->SetFullScreen(true);
    m_window.showFullScreen();
}

void CFrameUi::LeaveFullScreen()
{
    m_fullScreen = false;
    if (QWidget* bars = m_window.menuWidget())
        bars->show();
    m_window.statusBar()->setVisible(m_frame.Settings().TBStatus != 0);
    m_mdiHost->SetFullScreen(false);
    // Back to the window it was: maximised again, or at its rectangle.
    const sWindowBefore& b = m_beforeFullScreen;
    if (b.state & Qt::WindowMaximized) {
        if (b.normal.isValid())
            m_window.setGeometry(b.normal);
        m_window.showMaximized();
    } else {
        m_window.showNormal();
        m_window.setGeometry(b.geometry);
    }
}

void CFrameUi::SwitchLanguage(const QString& word)
{
    auto key = reg::Key::Create(m_frame.RegistryPath() + QStringLiteral("\\User Interface"));
    if (!key || key->SetString(QStringLiteral("Language"), word) != reg::Status::Success)
        return;
    m_relaunch = true;
    m_window.close();
}

void CFrameUi::ShowHelpContext(uint32_t command, uint32_t data)
{
    ShowHelp(QStringLiteral("%1-%2").arg(command).arg(data));
}

QString CFrameUi::HelpFolder() const
{
    return m_helpFolder.isEmpty() ? QDir(m_frame.ProgramFolder()).filePath(QStringLiteral("help")) : m_helpFolder;
}

void CFrameUi::ShowHelp(const QString& anchor)
{
    const sHelpPage page = FindHelp(HelpFolder(), m_frame.Language(), res::HasLanguageModule());
    if (page.file.isEmpty()) {
        MessageBox(&m_window,
                   QStringLiteral("The help is not installed: there are no help pages in %1.")
                       .arg(QDir::toNativeSeparators(HelpFolder())),
                   QStringLiteral("Help"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_help)
        m_help = new CHelpWindow(&m_window);
    m_help->Open(page.file, anchor, page.note);
}

void CFrameUi::ShowAbout()
{
    CAboutDlg dlg(QThread::idealThreadCount(), &m_window);
    dlg.exec();
}

void CFrameUi::ShowMessages()
{
    sSystemMessages& messages = m_frame.SystemMessages();
    OpenMessageCenter(messages, OpenUrl, &m_window);
    m_frame.Settings().LastMessage = std::max(m_frame.Settings().LastMessage, messages.lastMessage);
}

void CFrameUi::OnIdle()
{
    if (!m_router)
        return;
    if (QLabel* pane = m_frame.StatusPane(res::IDS_PANE_RENDERER))
        pane->clear();
    if (QLabel* pane = m_frame.StatusPane(res::IDS_PANE_MESSAGES)) {
        const sSystemMessages& messages = m_frame.SystemMessages();
        const uint32_t icon = messages.unread > 0 ? res::IDI_MESSAGES_UNREAD : res::IDI_MESSAGES;
        QString text = res::String(res::IDS_MESSAGE_COUNT);
        text.replace(QStringLiteral("%d"), QString::number(messages.list.size()));
        QString tip = QStringLiteral("Click here to read system messages");
        // Only the newest are kept: the pane says how many older ones went.
        if (messages.dropped > 0) {
            text += QStringLiteral(", %1 dropped").arg(messages.dropped);
            tip += QStringLiteral("\nThe newest %1 are kept; %2 older ones were dropped.")
                       .arg(messages.list.size())
                       .arg(messages.dropped);
        }
        pane->setText((icon == res::IDI_MESSAGES_UNREAD ? QStringLiteral("\u2709 ") : QString()) + text);
        pane->setToolTip(tip);
        pane->setProperty("icon", icon);
    }
    const QString lang = m_frame.Language();
    const uint32_t current = lang == QStringLiteral("Russian")   ? LangRussian
                             : lang == QStringLiteral("Spanish") ? LangSpanish
                             : lang == QStringLiteral("Deutsch") ? LangDeutsch
                                                                 : LangEnglish;
    for (uint32_t id : {LangEnglish, LangRussian, LangSpanish, LangDeutsch})
        m_router->SetChecked(id, id == current);
    // Grey for good: what the program offers but does not do.
    for (uint32_t id : m_router->Commands().NeverEnabled())
        m_router->SetEnabled(id, false);
    UpdateChartButtons();
    // The chart types' bar keeps Market Profile's button hidden; the chart menu offers it.
    m_router->SetVisible(chartcmd::kMarketProfile, false);
}

void CFrameUi::UpdateChartButtons()
{
    CCommandRouter& r = *m_router;
    QMdiSubWindow* sub = MdiClient() ? MdiClient()->activeSubWindow() : nullptr;
    auto* chart = sub ? dynamic_cast<IChartCommandTarget*>(sub->widget()) : nullptr;
    // Grey without an active chart: the chart's toolbars and the kinds' commands that say so.
    for (uint32_t id : m_chartCommands)
        r.SetEnabled(id, chart != nullptr);
    if (!chart)
        return;
    const sChartUiState st = chart->ChartUiState();
    r.SetChecked(chartcmd::kDigitalZoom, st.digitalZoom);
    r.SetChecked(chartcmd::kCrop, st.cropping);
    // Pressed when the tools are hidden.
    r.SetChecked(chartcmd::kToggleTools, !st.toolsShown);
    r.SetChecked(chartcmd::kPipsMeter, st.pipsMeter);
    static const std::vector<uint32_t> toolModeButtons = ToolModeButtons();
    for (uint32_t id : toolModeButtons)
        r.SetChecked(id, id == st.toolCommand);
}

} // namespace kh
