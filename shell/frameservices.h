#pragma once
// What the frame's parts ask of the main frame and its services, by role, so that they do not
// include it: the page's charts and their dialogs (IChartShell), the window's furniture
// (IFrameUiHost), the printable chart (IPrintHost) and the page list (IPageCommands). CMainFrame
// implements the first three; its page service (CPageCommands) the last. The frame keeps
// assembly and lifetime.

#include <cstdint>
#include <vector>

#include <QString>

class QLabel;
class QMainWindow;
class QMdiArea;
class QPoint;
class QWidget;

namespace kh {

class CAppCore;
class CChartObject;
class CChartRegistries;
class CChartView;
class CChartWindows;
class CRatesWindows;
class CFrameUi;
class CHistoryBank;
class CSettingsStore;
class CWorkspace;
class CWorkspaceList;
class IChartHost;
class IChartObjectFactory;
class IWindowHost;
struct sMainSettings;
struct sSystemMessages;
struct sTrafficLightState;
namespace login {
struct AccountLevels;
}

// The charts of the active page, their dialogs and the page files.
class IChartShell {
public:
    // Null before the start-up made it.
    virtual CAppCore* Core() const = 0;
    virtual QMainWindow& Window() = 0;
    virtual QString DataFolder() const = 0;
    virtual void* MessageBoxOwner() = 0;
    // What every chart object gets of the shell.
    virtual IChartHost& ChartHost() = 0;
    virtual IChartObjectFactory& Factory() = 0;
    virtual CChartRegistries& Registries() = 0;
    virtual CChartWindows& Charts() = 0;
    virtual CHistoryBank* Histories() const = 0;
    virtual const login::AccountLevels& Levels() const = 0;
    virtual QMdiArea* MdiClient() const = 0;
    virtual sMainSettings& Settings() = 0;
    virtual CSettingsStore& SettingsStore() = 0;
    virtual CFrameUi& Ui() = 0;
    // The traffic light's rows by registry position (rows of objects not registered are left
    // out), and the rows a page read (positions checked against the registry).
    virtual sTrafficLightState TrafficLightState() = 0;
    virtual void SetTrafficLightState(const sTrafficLightState& state) = 0;
    // "Place Object to TrafficLight".
    virtual void AddToTrafficLight(CChartObject* object) = 0;
    // Null before the pages are read.
    virtual CWorkspace* ActiveWorkspace() const = 0;
    virtual void SetLayersView(CChartView* chart) = 0;
    virtual void ClearLayersView() = 0;
    virtual void AddIndicatorDialog(CChartView& chart) = 0;
    virtual void RecalcSymbol(const QString& symbol, int period) = 0;
    virtual bool SelectSymbol(QString& symbol, QWidget* parent) = 0;
    // The rates windows of the active page; null before the start-up made them.
    virtual CRatesWindows* RatesWindows() = 0;
    // What the quote and news windows ask of the frame; null before the start-up made it.
    virtual IWindowHost* WindowHost() = 0;

protected:
    ~IChartShell() = default;
};

// The menus, bars, status bar and tool windows of the main window.
class IFrameUiHost {
public:
    virtual QMainWindow& Window() = 0;
    virtual CAppCore* Core() const = 0;
    virtual QString DataFolder() const = 0;
    virtual QString ProgramFolder() const = 0;
    virtual QString RegistryPath() const = 0;
    virtual QString Language() const = 0;
    virtual sMainSettings& Settings() = 0;
    virtual sSystemMessages& SystemMessages() = 0;
    virtual QLabel* StatusPane(uint32_t id) const = 0;
    virtual CChartView* ActiveChartView() const = 0;
    // The page's floating charts, in the order they opened: the Window menu lists them after the
    // MDI windows.
    virtual std::vector<QWidget*> FloatingChartWindows() const = 0;
    virtual void OnSystemSettings() = 0;
    virtual void OpenChartDialog(const QString& symbol) = 0;
    virtual void OpenSyntheticManager() = 0;
    virtual void ReloadCatalogue() = 0;
    // A symbol dragged out of the exchanges window: whether the window under a screen point
    // takes it (a chart or a rates window of the active page), and the drop there.
    virtual bool CanDropSymbolAt(const QPoint& screen) const = 0;
    virtual void DropSymbolAt(const QPoint& screen, const QString& symbol) = 0;

protected:
    ~IFrameUiHost() = default;
};

// The window as the print service uses it: the printable chart, the window's central widget and
// bars while the preview stands in for them.
class IPrintHost {
public:
    virtual QMainWindow& Window() = 0;
    virtual CFrameUi& Ui() = 0;
    // The active docked chart; null otherwise.
    virtual CChartView* PrintableChart() const = 0;

protected:
    ~IPrintHost() = default;
};

// The page list as the page dialogs change it.
class IPageCommands {
public:
    virtual CWorkspaceList& Workspaces() = 0;
    virtual int ActivePageIndex() const = 0;
    virtual void NewPage() = 0;
    virtual void SwitchPage(int index) = 0;
    virtual void DeletePage(int index) = 0;
    virtual void OnPageRenamed(CWorkspace* page) = 0;

protected:
    ~IPageCommands() = default;
};

} // namespace kh
