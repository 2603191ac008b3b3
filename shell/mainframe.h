#pragma once
// The application's main window: an MDI frame with the status bar. It owns the windows, the
// settings store, the application core (CAppCore), which owns the market data, and the chart
// services (factory, registries, recalculation pool), and the print and page services
// (CPrintCommands, CPageCommands); the market-data methods here forward to the core. It is the
// chart objects' host (IChartHost).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "chart/model/charthost.h"
#include "chart/model/glyphstrip.h"
#include "chart/model/level.h"
#include "chart/model/objectparts.h"
#include "core/app/appcore.h"
#include "core/app/corehost.h"
#include "platform/heap.h"
#include "shell/alertshook.h"
#include "shell/charts/registries.h"
#include "shell/frameservices.h"
#include "shell/settings/settings.h"
#include "shell/services/mailsender.h"
#include "shell/services/orderfile.h"
#include "shell/frame/messagedlgs.h"
#include "shell/update/updatedlg.h"
#include "windows/kit/pagewindows.h"

class QLabel;
class QMdiArea;
class QTimer;

namespace kh {

class AvailableIndicators;
class CPageCommands;
class CPrintCommands;
class CRatesHost;
class CRatesWindows;
class CChartView;
class CIndTBFrame;
class CLayersFrame;
class CTLightFrame;
struct sAddIndicatorShell;
class CChartWindows;
class CFrameOutputs;

class CChartFactory;
class CFrameUi;
class CWorkspace;
class CRecalcPool;

class CMainFrame : public QMainWindow,
                   public ICoreHost,
                   public IChartHost,
                   public IChartShell,
                   public IFrameUiHost,
                   public IPrintHost,
                   public IWindowHost {
    Q_OBJECT
public:
    // `profile` is the whole command line: it names the data folder in place of "KavelHalvora".
    explicit CMainFrame(const QString& profile);
    ~CMainFrame() override;

    // The start-up sequence; false when the window cannot be created or another copy holds
    // the data folder (the exit handler has then been called).
    bool OnCreate();
    // How a second copy ends; the default ends the process. Tests record the code instead.
    using ExitHandler = std::function<void(int code)>;
    void SetExitHandler(ExitHandler handler) { m_exit = std::move(handler); }
    // The run ends with this window: once it has closed (Exit, the close box, the updater), the
    // application's event loop ends, whatever tool windows or pop-ups are still shown.
    void SetEndsRunOnClose(bool on) { m_endsRun = on; }

    // ICoreHost
    QString DataFolder() const override { return m_dataFolder; }
    void* MessageBoxOwner() override { return this; }
    void ShowToast(const QString& title, const QString& text, const QString& imagePath) override;
    login::ILoginDialogs* LoginDialogs() override;
    void ShowUpdateInfo(const QString& text) override;
    QString ProgramFolder() const override { return m_programFolder; }
    LocalTimeZone TimeZone() const override { return m_zone; }
    void OnSystemMessage(uint32_t number, const QString& text) override;
    void ClearSystemMessages() override;

    // The application core; null before OnCreate made it.
    CAppCore* Core() const override { return m_core.get(); }

    // --- Market data: the core's (Core()->Exchanges(), DataFeed(), ...), which exists after OnCreate.
    // Command 32885, "Reload Exchanges and Symbol's List".
    void ReloadCatalogue() override { m_core->ReloadCatalogue(); }
    // Null without a core (before OnCreate, or in a copy that was turned away).
    CSymbol* FindOrCreateSymbol(const QString& name) override { return m_core ? m_core->FindOrCreateSymbol(name) : nullptr; }
    // The footprint series' recorder: the footprint history with its tick recorder and day
    // profile (null without a core, or when the parameters cannot make one).
    CDHistory* GetRecorderSeries(const QString& name, int32_t period, float step, int32_t filter) override
    {
        return m_core ? m_core->GetRecorderSeries(name, period, step, filter) : nullptr;
    }
    CHistoryBank* Histories() const override { return m_core ? &m_core->Histories() : nullptr; }
    const login::AccountLevels& Levels() const override { return m_core->Levels(); }
    // The intervals the feed is started with (tests shorten them before OnCreate).
    void SetFeedTiming(const sFeedTiming& timing) { m_feedTiming = timing; }
    // The 500 ms tick: clocks, keep-alive, connection and traffic panes.
    void OnTimer();

    // Command 32837, "Se&ttings...": the "System Settings" sheet, modal; what changed on OK is
    // applied to the feed, the settings and the LCD's lines.
    void OnSystemSettings() override;

    void UpdateTitle();
    QString Language() const override { return m_language; }
    QMdiArea* MdiClient() const override { return m_mdi; }
    QLabel* StatusPane(uint32_t id) const override;

    // --- Settings (read in OnCreate, written when the window closes) ---
    CSettingsStore& SettingsStore() override { return m_settings; }
    sMainSettings& Settings() override { return m_settings.Settings(); }

    // --- Charts (after OnCreate) ---
    IChartObjectFactory& Factory() override;
    CChartRegistries& Registries() override { return *m_registries; }
    // The open charts.
    CChartWindows& Charts() override { return *m_charts; }
    void RecalcSymbol(const QString& symbol, int period) override { m_registries->RecalcSymbol(symbol, period); }

    // IChartHost
    std::vector<uint8_t> ReadDefaultBlock(const QString& name) override { return m_settings.ReadDefaultBlock(name); }
    void WriteDefaultValue(const QString& name, const void* data, size_t size) override
    {
        m_settings.WriteDefaultValue(name, data, size);
    }
    // The alerts window when the program links the alerts (else they are kept by nobody here),
    // and the traffic light.
    void AddAlert(CBaseAlert* alert, bool ask) override;
    void ForgetAlert(CBaseAlert* alert) override;
    void UpdateAlertRow(CBaseAlert* alert) override;
    void RemoveFromTrafficLight(CChartObject* object) override;
    std::unique_ptr<CBaseAlert> CreateObjectAlert(CChartObject* owner) override;
    std::shared_ptr<ILinkedLevel> CreateLevel() override { return std::make_shared<CLevel>(); }
    const sGlyphStrip* GlyphStrip() const override { return m_glyphs.IsCreated() ? &m_glyphs : nullptr; }
    int ChartMaxBars() const override { return int(m_settings.Settings().ChartMaxBars); }

    // --- Orders and mail, for alerts and the settings dialogs ---
    void PlaceOrder(const OrderRecord& order)
    {
        const sMainSettings& s = m_settings.Settings();
        m_orders.Place({s.EnableTrade, s.TradeCompany, s.TradeFolder}, order, this);
    }
    QString RegistryPath() const override { return m_registryPath; }
    // The alerts window; null when the program has none (before OnCreate, or alerts not linked).
    IAlertsWindow* AlertsWindow() const { return m_alerts.get(); }
    // A new price alert for the symbol after its dialog; a row shown again; the list repainted.
    void NewPriceAlert(const QString& symbol);

    // --- Menus, bars, tool windows and commands (after OnCreate) ---
    CFrameUi& Ui() override { return *m_ui; }
    QMainWindow& Window() override { return *this; }
    IChartHost& ChartHost() override { return *this; }
    // The new-chart dialog, preset with `symbol`; on OK a chart of the choice opens.
    void OpenChartDialog(const QString& symbol) override;
    // Opens a chart window of the symbol and period in the MDI area; null when none opened (or
    // when an opener set for a test took the request). A template, when named, is applied to
    // the new chart; the continuation is applied once workspaces exist.
    using ChartOpener = std::function<void(const QString& symbol, int32_t period, uint32_t continuation,
                                           const QString& templatePath)>;
    CChartView* OpenChart(const QString& symbol, int32_t period, uint32_t continuation = 0, const QString& templatePath = {});
    void SetChartOpener(ChartOpener opener) { m_chartOpener = std::move(opener); }
    // "Select Symbol" over `parent`, preset with `symbol`; true with the choice in it.
    bool SelectSymbol(QString& symbol, QWidget* parent) override;
    bool ChooseTicker(QString& symbol, QWidget* parent) override;
    // Through the alerts window, which owns the process's sound player.
    void PlaySound(const QString& file) override;
    CRatesWindows* RatesWindows() override { return m_rates.get(); }
    IWindowHost* WindowHost() override { return this; }
    // The news windows' listener, the keyboard LCD, the MetaStock export, the visual tip and the
    // tour window (after OnCreate).
    CFrameOutputs* Outputs() const { return m_outputs.get(); }
    // The synthetic-symbols manager, after the once-per-run warning.
    void OpenSyntheticManager() override;
    // A symbol dragged out of the exchanges window, over and onto the charts and rates windows.
    bool CanDropSymbolAt(const QPoint& screen) const override;
    void DropSymbolAt(const QPoint& screen, const QString& symbol) override;
    sSystemMessages& SystemMessages() override { return m_messages; }


    // --- Printing: the active docked chart on one page (after OnCreate)
    CPrintCommands& Printing() { return *m_print; }
    // The chart a print would show: the active MDI child when it is a docked chart; null
    // otherwise (a floating chart or another window is active).
    CChartView* PrintableChart() const override;
    // The chart the chart commands act on: the active floating chart, else the active docked one.
    CChartView* ActiveChartView() const override;
    std::vector<QWidget*> FloatingChartWindows() const override;

    // --- Indicators: the catalogue, the add dialog, the indicator toolbar and the layers window
    AvailableIndicators& Catalogue() { return *m_catalogue; }
    CIndTBFrame* IndicatorToolbar() const { return m_indicatorBar; }
    // The layers window's content, built now when the window has not shown yet.
    CLayersFrame* LayersFrame();
    // The add-indicator dialog for that chart, modal over the active window.
    void AddIndicatorDialog(CChartView& chart) override;
    // The layers window shows that chart (null: it forgets the chart); Clear empties it.
    void SetLayersView(CChartView* chart) override;
    void ClearLayersView() override;
    sAddIndicatorShell AddIndicatorShell();

    // --- Pages (workspaces): the tabs below the MDI area, the "&Workspace" menu (after OnCreate)
    CPageCommands& Pages() { return *m_pages; }
    // Null before the pages are read.
    CWorkspace* ActiveWorkspace() const override;
    sTrafficLightState TrafficLightState() override;
    void SetTrafficLightState(const sTrafficLightState& state) override;
    void AddToTrafficLight(CChartObject* object) override;
    // The traffic light in its tool window (after OnCreate).
    CTLightFrame* TrafficLight() const { return m_trafficLight; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateStatusBar();
    void OnClose();
    void OnDestroy();
    void LoadSettings();
    void SaveSettings();
    void CreateChartServices();
    void CreateRatesWindows();
    void CreateIndicatorWindows();
    void SaveIndicatorFiles();
    void CreateAlertsWindow();
    void CreateTrafficLight();

    void SetConnectionPane(CAppCore::Connection state, bool loginMissing);
    // Once per run: at the first tick with synthetic symbols, or at the manager's first opening.
    void WarnSyntheticOnce(bool fromTimer);

    QString m_registryPath;
    QString m_profile;
    QString m_language;
    QString m_dataFolder;
    QString m_programFolder;
    QMdiArea* m_mdi = nullptr;
    std::vector<std::pair<uint32_t, QLabel*>> m_panes;
    bool m_destroyed = false;
    bool m_endsRun = false;
    bool m_settingsSaved = false;

    sFeedTiming m_feedTiming;
    QTimer* m_timer = nullptr;
    std::optional<bool> m_toasts;  // whether toasts can be shown, asked at the first one
    int m_connectionPane = -1;
    bool m_syntheticWarned = false;
    ExitHandler m_exit;
    // Read once at start-up: every local time of the program is shown in it.
    const LocalTimeZone m_zone;
    CSettingsStore m_settings;
    // Before everything that fires alerts: it goes after them, writing what they placed.
    COrderQueue m_orders;
    std::unique_ptr<CAppCore> m_core;
    std::unique_ptr<CUpdateUi> m_updateUi;
    sGlyphStrip m_glyphs;
    // Made after the core, let go before it: the registries listen to it.
    std::unique_ptr<CRecalcPool> m_pool;
    std::unique_ptr<CChartFactory> m_factory;
    std::unique_ptr<CChartWindows> m_charts;
    std::unique_ptr<CChartRegistries> m_registries;
    CFrameUi* m_ui = nullptr;
    ChartOpener m_chartOpener;
    sSystemMessages m_messages;
    // Gives the heap back after a burst of traffic, on the timer.
    CHeapTrim m_heapTrim;
    std::unique_ptr<CPrintCommands> m_print;
    std::unique_ptr<CRatesHost> m_ratesHost;
    std::unique_ptr<CRatesWindows> m_rates;
    std::unique_ptr<AvailableIndicators> m_catalogue;
    CIndTBFrame* m_indicatorBar = nullptr;
    CLayersFrame* m_layers = nullptr;
    // The chart the layers show once their window is built.
    QPointer<CChartView> m_layersChart;
    std::unique_ptr<CPageCommands> m_pages;
    // Made before the pages (their objects hand it their alerts), let go after the registries.
    std::unique_ptr<IAlertsWindow> m_alerts;
    std::unique_ptr<CFrameOutputs> m_outputs;
    // Made before the pages (they fill it), let go before the registries.
    CTLightFrame* m_trafficLight = nullptr;
};

} // namespace kh
