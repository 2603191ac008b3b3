// The main frame's side of the traffic light: its tool window, the chart model's calls and the
// page's rows, which name objects by their registry position.

#include "shell/mainframe.h"
#include "windows/windowkinds.h"
#include "shell/settings/settings.h"
#include "shell/frame/placement.h"

#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/charts/registries.h"
#include "shell/frame/frameui.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/pagesections.h"
#include "windows/quotes/trafficlight.h"

static_assert(kh::sTrafficLightState::kMaxMarks == kh::kMostAlertMarks, "a row takes the marks a page keeps");

namespace kh {

namespace {
// The help file's page of the window.
constexpr uint32_t kTrafficLightHelpCommand = 15;
} // namespace

void CMainFrame::CreateTrafficLight()
{
    QWidget* tool = m_ui ? m_ui->ToolWindow(res::cmd::TrafficLight) : nullptr;
    if (!tool)
        return;
    auto* layout = new QVBoxLayout(tool);
    layout->setContentsMargins(0, 0, 0, 0);
    m_trafficLight = new CTLightFrame(*this, tool);
    layout->addWidget(m_trafficLight);
    m_trafficLight->SetHelp([this](int context) { m_ui->ShowHelpContext(kTrafficLightHelpCommand, uint32_t(context)); });
    // The object's sheet through its newest chart view; on OK the object's charts recalculate.
    m_trafficLight->SetPropertiesOpener([this](CChartObject* object, int page) {
        if (!m_charts)
            return false;
        CChartView* chart = nullptr;
        CChartObjectView* view = nullptr;
        for (CChartView* v : m_charts->Views())
            for (int i = 0; i < v->GetObjectViewCount(); ++i)
                if (CChartObjectView* ov = v->GetObjectViewAt(i); ov && ov->GetObject() == object) {
                    chart = v;
                    view = ov;
                }
        if (!view || !chart->Commands().OpenProperties(*view, false, page))
            return false;
        if (object->IsIndicator())
            RecalcSymbol(object->GetSymbolName(), -10);
        return true;
    });
}

sTrafficLightState CMainFrame::TrafficLightState()
{
    if (!m_trafficLight)
        return m_pages ? m_pages->TrafficLightState() : sTrafficLightState{};
    sTrafficLightState state;
    const std::array<uint32_t, 3> widths = m_trafficLight->ColumnWidths();
    std::copy(widths.begin(), widths.end(), state.widths);
    for (const sTLightRow& row : m_trafficLight->Rows()) {
        // A row whose object is not registered cannot be named in the page: it is left out, so
        // the rows after it keep their records.
        const int index = m_registries ? m_registries->IndexOfChartObject(row.object) : -1;
        if (index < 0)
            continue;
        state.rows.push_back({index, row.line, row.alias, row.marks});
    }
    return state;
}

void CMainFrame::SetTrafficLightState(const sTrafficLightState& state)
{
    if (!m_trafficLight) {
        if (m_pages)
            m_pages->TrafficLightState() = state;
        return;
    }
    m_trafficLight->Clear();
    m_trafficLight->SetColumnWidths({state.widths[0], state.widths[1], state.widths[2]});
    for (const sTrafficLightRow& row : state.rows)
        if (CChartObject* object = m_registries ? m_registries->GetChartObjectAt(row.objectIndex) : nullptr)
            m_trafficLight->AddRow({object, row.line, row.alias, row.marks});
}

void CMainFrame::AddToTrafficLight(CChartObject* object)
{
    if (m_trafficLight)
        m_trafficLight->AddIndicatorRow(object);
}

void CMainFrame::RemoveFromTrafficLight(CChartObject* object)
{
    if (m_trafficLight)
        m_trafficLight->RemoveRowsOf(object);
}


namespace {

// The "Traffic Light" tool window, beside the layers; it slides in from its left edge.
sWindowKind TrafficLightKind()
{
    sWindowKind k;
    k.name = QStringLiteral("traffic light");
    k.command = res::cmd::TrafficLight;
    k.ui = {.menu = {res::eGroup::ViewWindows, 20}, .menuText = u"Traffic Light", .toolbar = {res::eGroup::MainWindows, 40},
            .icon = "traffic-light", .target = res::eTarget::Kind};
    k.placementFile = QString::fromLatin1(kTrafficLightPlacementFile);
    k.tool.title = QStringLiteral("Traffic Light");
    k.tool.rect = QRect(335, 100, 300, 400);
    k.tool.slideIn = Qt::Horizontal;
    k.tool.shownFlag = &sMainSettings::ShowTrafficLight;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::TrafficLightKind());
