#pragma once
// The pages (workspaces) of the main window: the page list, the active page, the tabs below the
// MDI area and the "&Workspace" menu's commands. The main frame owns one and forwards to it; the
// tabs mirror the page list, with "+" last.

#include <functional>
#include <memory>

#include <QString>

#include "shell/frameservices.h"
#include "shell/pages/pageautosave.h"
#include "shell/pages/pagesections.h"

namespace kh {

class CPageCommands final : public IPageCommands {
public:
    // `titleChanged` is called whenever the active page's name may have changed.
    CPageCommands(IChartShell& frame, std::function<void()> titleChanged);
    ~CPageCommands();

    // Start-up: the page index, the tabs, the commands and the active page, which from then on
    // is written in the background soon after it changed.
    void Load();
    // The active page is saved (with backup) and closed; nothing when there is none.
    void LeaveActivePage();
    // The active page is left once, however often the window is asked to close.
    void Close();
    // At the end of the window: no page stays.
    void Release();
    // Pages left while the disk refused their saves are written, when it takes them now (each
    // look of the autosave, and at the close).
    void WriteHeldPages();

    CWorkspaceList& Workspaces() override { return *m_workspaces; }
    // Null before the pages are read.
    CWorkspace* ActiveWorkspace() const { return m_activeWorkspace; }
    // Empty until a page is active.
    const QString& ActivePageName() const { return m_activeWorkspaceName; }
    int ActivePageIndex() const override;
    // The traffic light's rows of the active page, kept until the window that shows them comes.
    sTrafficLightState& TrafficLightState() { return m_trafficLight; }
    void NewPage() override;
    void SwitchPage(int index) override;
    void DeletePage(int index) override;
    // Command 32793: refused for the last page.
    void DeleteSelectedPage();
    void RenamePage();
    // Empty path: the open-file dialog.
    void ImportPage(const QString& path = {});
    void ExportPage();
    void OpenPageSwitchDialog();
    void OnPageTabClick(int index);
    void OnPageTabMoved(int from, int to);
    void ReportPageLoadError();
    // A page that could not be saved: said unless the stores' alerts tell it.
    void ReportPageSaveError(const CWorkspace* page);
    // What writes the active page in the background.
    CPageAutoSave& AutoSave() { return m_autoSave; }
    // Command 33030: every main series of `from` in the page's charts shows `to` instead, with
    // its period and continuous mode.
    void ReplaceSymbolInCharts(const QString& from, const QString& to);
    // Command 33031: every rates row, market-watch tile and time and sales window of the page
    // that shows `from` shows `to` instead.
    void ReplaceSymbolInQuoteWindows(const QString& from, const QString& to);
    // The page's name and description changed: index, tab and title follow.
    void OnPageRenamed(CWorkspace* page) override;

private:
    void CreateDefaultPage();
    void ConnectPageTabs();
    void AddPageTab(int index, CWorkspace* page);
    void ActivatePage(CWorkspace* page);
    // A page just added to the list becomes the active one, with its tab, file and backup.
    void ShowAddedPage(CWorkspace* page);
    // The page (or its backup) is read; when neither reads, the box says so and nothing stays open.
    void LoadPageOrClose(CWorkspace* page);

    IChartShell& m_frame;
    std::function<void()> m_titleChanged;
    CPageAutoSave m_autoSave;
    std::unique_ptr<CWorkspaceList> m_workspaces;
    CWorkspace* m_activeWorkspace = nullptr;
    QString m_activeWorkspaceName;
    sTrafficLightState m_trafficLight;
};

} // namespace kh
