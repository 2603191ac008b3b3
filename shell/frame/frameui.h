#pragma once
// The main window's furniture and commands: the band bar with the menu bar and the six
// toolbars, accelerators, the command router, the MDI client with its page tabs, the hidden
// tool windows, the idle updates of panes and buttons, and the handlers of the view, window,
// language, help and about commands. The main frame owns one and drives it from its start-up,
// timer, close and destroy.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "shell/frame/commandrouter.h"
#include "shell/frame/helpwindow.h"
#include "shell/frame/placement.h"

class QMenu;
class QMenuBar;
class QTabBar;
class QToolBar;
class QWidget;

class QMainWindow;

namespace kh {

class CBandBar;
class CExchangesFrame;
class IFrameUiHost;
class CMdiClient;
class CMdiHost;

// A hidden tool window of the main frame: closing it only hides it through its command.
class CToolWindow;

class CFrameUi : public QObject {
    Q_OBJECT
public:
    explicit CFrameUi(IFrameUiHost& frame);
    ~CFrameUi() override;

    // Start-up: bars, bands, MDI client and tabs, accelerators; before the settings are read.
    void CreateBars();
    // Start-up: the hidden tool windows of the window kinds, in their placement files' places;
    // the exchanges window's view is built when that window first shows.
    void CreateToolWindows();
    // After the settings are read: bands, status bar, tool windows and "ReBar.dat".
    void ApplySettings();
    // After the catalogue files are loaded, and after every new symbol list: the exchanges
    // window's tree once it is built (it fills itself when built).
    void FillExchangesTree();
    // The menu bar's menus: menu 220 while a chart is the active MDI child, menu 128 otherwise;
    // first once the page is loaded, then at every activation.
    void UpdateMenu();
    // When the stored last version is not this build.
    void ShowGuidePopup();
    // When the settings are saved: the tool windows' placement files and settings values.
    void SavePlacements();
    // When the main window closes: every tool window leaves the screen, its shown flag kept.
    void HideToolWindows();
    // While the print preview stands in the MDI area's place the tool windows step aside (they
    // would cover the page); they come back when it goes, their shown flags kept throughout.
    void SetToolWindowsAside(bool aside);
    // When the main window closes, while it is still shown: the placement SaveLayout writes.
    void CaptureMainPlacement();
    // When the main window goes: "MainWndPl.dat" and "ReBar.dat". A window already hidden
    // writes the placement captured at close, or leaves the file as it was.
    void SaveLayout();
    // Applies "MainWndPl.dat" with the program's show command; false without the file. The
    // main window is never hidden by it: a stored hidden state opens it normal.
    bool ApplyMainPlacement(uint32_t showCmd);
    // Shows the main window at start: the stored placement, else maximised.
    void ShowMainWindow(uint32_t showCmd);

    void OnIdle();

    CCommandRouter& Router() { return *m_router; }
    QMenuBar* CommandBar() const { return m_commandBar; }
    CBandBar* Bands() const { return m_bands; }
    QToolBar* ToolBar(uint32_t id) const;
    CMdiClient* MdiClient() const;
    CMdiHost* MdiHost() const { return m_mdiHost; }
    QTabBar* PageTabs() const;
    // The exchanges window's content, built now when the window has not shown yet.
    CExchangesFrame* Exchanges();
    // The tool window of a kind; its content may not be built yet (see SetToolContent).
    QWidget* ToolWindow(uint32_t command) const;
    // The content of a tool window is built when the window first shows (at once when it shows
    // already), or when BuildToolContent asks for it: hidden windows cost nothing at start.
    void SetToolContent(uint32_t command, std::function<void(QWidget* tool)> build);
    void BuildToolContent(uint32_t command);
    bool IsToolWindowShown(uint32_t command) const;
    bool IsFullScreen() const { return m_fullScreen; }
    bool RelaunchRequested() const { return m_relaunch; }
    bool IsGuideShown() const { return m_guideShown; }

    // Where help and links go; tests record instead of opening.
    std::function<void(const QString& url)> OpenUrl;
    // The indicator toolbar is shown (true) or hidden by the settings or its command.
    std::function<void(bool shown)> ShowIndicatorsBar;

    // The help file at a context, for the dialogs' Help buttons.
    void ShowHelpContext(uint32_t command, uint32_t data);
    // The program's help (Help Index, F1, Help buttons): its pages in a window of the program,
    // scrolled to `anchor` when the page has it; a box says so when no help is installed.
    void ShowHelp(const QString& anchor = QString());
    // Where the help's pages are: "help/" in the program's folder (tests point elsewhere).
    QString HelpFolder() const;
    void SetHelpFolder(const QString& folder) { m_helpFolder = folder; }
    // The help's window once it has opened; null before.
    CHelpWindow* HelpWindow() const { return m_help; }
    // After the status bar exists: a click on the message pane reads the messages.
    void WatchStatusPanes();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void RegisterHandlers();
    void ToggleBand(uint32_t command, uint32_t band, uint32_t& flag);
    void ToggleToolWindow(uint32_t command);
    // Shows the tool window of `command` over the main window, in its kind's place on show
    // when `place`.
    void ShowToolWindow(uint32_t command, bool activate, bool place);
    // Mapped before the main window, a window manager maps the main window over a tool window
    // and no longer keeps it above (openbox does): tool windows shown at start wait for the
    // main window's first show, and show then unless hidden meanwhile.
    void WaitForMainWindow(uint32_t command, bool place);
    void SlideIn(QWidget* w, Qt::Orientation direction);
    void ToggleStatusBar();
    void ToggleIndicatorsBars();
    void ToggleFullScreen();
    void EnterFullScreen();
    void LeaveFullScreen();
    void SwitchLanguage(const QString& word);
    void ShowAbout();
    void ShowMessages();
    void UpdateChartButtons();
    // The Window menu of the bar lists the open windows each time it opens.
    void WatchWindowMenu();
    void FillWindowList(QMenu* menu);
    // What the list names: the MDI windows in the order they opened, then the floating charts.
    std::vector<QWidget*> ListedWindows() const;
    void ActivateListedWindow(int index);

    IFrameUiHost& m_frame;
    QMainWindow& m_window;
    CCommandRouter* m_router = nullptr;
    QMenuBar* m_commandBar = nullptr;
    uint32_t m_menu = 0;
    CBandBar* m_bands = nullptr;
    CMdiHost* m_mdiHost = nullptr;
    std::map<uint32_t, QToolBar*> m_toolbars;
    // The commands that are grey while no chart is active.
    std::vector<uint32_t> m_chartCommands;
    // Tool windows by their kind's command.
    std::map<uint32_t, QWidget*> m_toolWindows;
    std::map<uint32_t, bool> m_shown;
    CExchangesFrame* m_exchanges = nullptr;
    bool m_fullScreen = false;
    // The window as it was when full screen began: its state, rectangle and normal rectangle.
    struct sWindowBefore {
        Qt::WindowStates state;
        QRect geometry;
        QRect normal;
    } m_beforeFullScreen;
    std::optional<WindowPlacement> m_mainPlacement;
    bool m_relaunch = false;
    bool m_guideShown = false;
    // Tool windows to show once the main window shows, and whether in their kinds' places.
    std::vector<std::pair<uint32_t, bool>> m_waitingForMain;
    QString m_helpFolder;
    QPointer<CHelpWindow> m_help;
};

} // namespace kh
