// The main frame's side of the alerts window: what it is given and the chart model's calls.

#include "shell/mainframe.h"
#include "windows/windowkinds.h"
#include "shell/settings/settings.h"
#include "shell/frame/placement.h"

#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/services/setupitdlg.h"
#include "resources/commands.h"
#include "windows/quotes/trafficlight.h"

namespace kh {

namespace {
// The help file's alert page.
constexpr uint32_t kAlertsHelpCommand = 15;
} // namespace

// Fills a table of pointers, strings and callbacks from the frame and hands it to the registered
// maker, so the alerts window reaches the frame only through what is set here. The core pointer
// and the folder strings are read once, at this call, so they must be set before it. Most
// callbacks capture the frame itself and must not be called after it is gone.
void CMainFrame::CreateAlertsWindow()
{
    const AlertsWindowMaker make = RegisteredAlertsWindow();
    // Without a registered maker m_alerts stays null, and the forwarding methods below test for
    // that.
    if (!make)
        return;
    sAlertsShell s;
    s.mainWindow = this;
    s.toolWindow = m_ui ? m_ui->ToolWindow(res::cmd::Alerts) : nullptr;
    s.core = m_core.get();
    s.dataFolder = m_dataFolder;
    s.programFolder = m_programFolder;
    s.appKey = m_registryPath;
    s.zone = m_zone;
    s.findOrCreateSymbol = [this](const QString& name) { return FindOrCreateSymbol(name); };
    s.knownSymbol = [this](const QString& name) { return m_core && m_core->IsKnownSymbol(name); };
    // An atom that matches no chart object, or a call while there are no registries, gives an
    // empty name.
    s.symbolOfScale = [this](uint16_t atom) {
        const CChartObject* o = m_registries ? m_registries->FindChartObjectByAtom(atom) : nullptr;
        return o ? o->GetSymbolName() : QString();
    };
    // Copied when the order goes: a worker never reads the settings while the UI edits them.
    s.placeOrder = [this](const OrderRecord& order) { PlaceOrder(order); };
    // Captures nothing from the frame: the mail settings come in as an argument, and the error
    // text goes back through the reference.
    s.sendEMail = [](const QString& body, QString& error, const sMailSettings& mail) {
        return CMailSender().Send(body, error, mail);
    };
    s.readDefault = [this](const QString& name) { return m_settings.ReadDefaultBlock(name); };
    s.writeDefault = [this](const QString& name, const void* data, size_t size) {
        m_settings.WriteDefaultValue(name, data, size);
    };
    s.selectSymbol = [this](QString& symbol, QWidget* parent) { return SelectSymbol(symbol, parent); };
    s.setupTradeFolder = [this](QWidget* parent) { EditTradeFolder(m_settings.Settings().TradeFolder, parent); };
    s.openChartDialog = [this](const QString& symbol) { OpenChartDialog(symbol); };
    // An empty symbol repaints every open chart. update() only schedules the paint, so several
    // calls in a row can merge into one.
    s.refreshSymbolCharts = [this](const QString& symbol) {
        if (m_charts)
            for (CChartView* v : m_charts->Views())
                if (symbol.isEmpty() || v->ShowsSymbol(symbol))
                    v->update();
    };
    s.showHelp = [this](int context) { m_ui->ShowHelpContext(kAlertsHelpCommand, uint32_t(context)); };
    s.showToast = [this](const QString& title, const QString& text) { ShowToast(title, text, QString()); };
    // Assigned last: while the maker runs, m_alerts is still null and the methods below skip it.
    m_alerts = make(s);
}

void CMainFrame::PlaySound(const QString& file)
{
    if (m_alerts)
        m_alerts->PlaySound(file);
}

// The two receivers are tested separately, so the traffic light still hears of the alert when no
// alerts window exists. Only the alerts window gets the ask flag.
void CMainFrame::AddAlert(CBaseAlert* alert, bool ask)
{
    if (m_alerts)
        m_alerts->AddAlert(alert, ask);
    if (m_trafficLight)
        m_trafficLight->OnAlertAdded(alert);
}

void CMainFrame::ForgetAlert(CBaseAlert* alert)
{
    if (m_alerts)
        m_alerts->ForgetAlert(alert);
    if (m_trafficLight)
        m_trafficLight->OnAlertRemoved(alert);
}

// The caller owns the result and must accept null, which is what it gets without an alerts window.
std::unique_ptr<CBaseAlert> CMainFrame::CreateObjectAlert(CChartObject* owner)
{
    return m_alerts ? m_alerts->CreateObjectAlert(owner) : nullptr;
}

void CMainFrame::NewPriceAlert(const QString& symbol)
{
    if (m_alerts)
        m_alerts->NewPriceAlert(symbol);
}

void CMainFrame::UpdateAlertRow(CBaseAlert* alert)
{
    if (m_alerts)
        m_alerts->UpdateAlertRow(alert);
}


namespace {

// The "Alerts" tool window, which the registered alerts window fills; beside the portfolios, not
// on them: both are often open at once.
sWindowKind AlertsKind()
{
    sWindowKind k;
    k.name = QStringLiteral("alerts");
    k.command = res::cmd::Alerts;
    k.ui = {.menu = {res::eGroup::ViewWindows, 50}, .menuText = u"Alerts", .toolbar = {res::eGroup::MainWindows, 30},
            .icon = "alerts", .target = res::eTarget::Kind};
    k.placementFile = QString::fromLatin1(kAlertsPlacementFile);
    k.tool.title = QStringLiteral("Alerts");
    // Left, top, width and height: it covers x 535 to 1054 and y 510 to 709.
    k.tool.rect = QRect(535, 510, 520, 200);
    // A pointer to member, so it names the settings field and holds no value itself.
    k.tool.shownFlag = &sMainSettings::ShowAlerts;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::AlertsKind());
