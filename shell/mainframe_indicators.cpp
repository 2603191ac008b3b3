// The main frame's part in adding indicators: the catalogue it owns, the indicator toolbar at
// the MDI area's left edge, the add-indicator dialog and the layers window.

#include "chart/model/objectview.h"
#include "windows/windowkinds.h"
#include "shell/settings/settings.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "resources/commands.h"
#include "shell/chartwindows.h"
#include "shell/charts/availableindicators.h"
#include "ui/dialogkit.h"
#include "shell/frame/frameui.h"
#include "shell/frame/mdiclient.h"
#include "shell/indicators/addindicator.h"
#include "shell/indicators/indtoolbar.h"
#include "shell/indicators/layersframe.h"
#include "shell/mainframe.h"
#include "chart/view/chartcommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace kh {

namespace {

// Help contexts.
constexpr uint32_t kHelpCommand = 15;
constexpr uint32_t kAddIndicatorHelp = 104;
constexpr uint32_t kLayersHelp = 128;

} // namespace

void CMainFrame::CreateIndicatorWindows()
{
    m_catalogue = std::make_unique<AvailableIndicators>();
    // A damaged usage file counts nothing; the next save replaces it.
    m_catalogue->Build(m_dataFolder);

    sIndicatorToolbarShell bar;
    // The chart of the active MDI child; null when none.
    bar.activeChart = [this]() -> CChartView* {
        auto* frame = m_mdi && m_charts ? qobject_cast<CChartFrame*>(m_mdi->currentSubWindow()) : nullptr;
        return frame ? &frame->View() : nullptr;
    };
    bar.addStudy = [](CChartView& chart) { chart.OnCommand(chartcmd::kAddStudy); };
    bar.addById = [](CChartView& chart, int kind) { chart.Commands().AddIndicatorById(uint32_t(kind)); };
    bar.toggleBar = [this] { m_ui->Router().Dispatch(res::cmd::IndicatorsBars); };
    m_indicatorBar = new CIndTBFrame(*m_catalogue, m_dataFolder, std::move(bar));
    m_indicatorBar->resize(m_indicatorBar->GetWidth(), m_indicatorBar->height());
    m_ui->MdiHost()->SetIndicatorStrip(m_indicatorBar);
    m_ui->ShowIndicatorsBar = [this](bool shown) {
        m_indicatorBar->SetShown(shown ? 1 : 0);
        m_indicatorBar->setVisible(shown);
        m_ui->MdiHost()->Relayout();
    };

    sLayersShell layers;
    layers.command = [this](CChartView& chart, CChartObjectView& view, uint32_t command) {
        // Hiding acts on the view here; the chart's own object commands (properties, order,
        // clone, scale links, delete) answer the rest, with the view as the selection.
        if (command == CLayersFrame::kHide) {
            view.SetVisible(!view.IsVisible());
        } else {
            chart.MouseController().Select(&view);
            chart.OnCommand(command);
        }
        SetLayersView(&chart);
        chart.update();
    };
    layers.help = [this] { m_ui->ShowHelpContext(kHelpCommand, kLayersHelp); };
    // Built when the window first shows, on the chart handed to it meanwhile.
    m_ui->SetToolContent(res::cmd::Layers, [this, layers](QWidget* window) {
        m_layers = new CLayersFrame(layers, window);
        auto* box = new QVBoxLayout(window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_layers);
        if (m_layersChart)
            m_layers->FillWhenShown(m_layersChart);
    });
    // The layers show the chart the MDI area makes active, also one a page brought back.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (auto* frame = qobject_cast<CChartFrame*>(sub))
            SetLayersView(&frame->View());
    });
}

void CMainFrame::SaveIndicatorFiles()
{
    // Written before anything that could start the program again reads them.
    if (m_indicatorBar) {
        m_indicatorBar->SaveButtons();
        m_ui->MdiHost()->SetIndicatorStrip(nullptr);
        m_ui->ShowIndicatorsBar = nullptr;
        delete m_indicatorBar;
        m_indicatorBar = nullptr;
    }
    if (m_catalogue)
        m_catalogue->SaveUsage();
}

sAddIndicatorShell CMainFrame::AddIndicatorShell()
{
    sAddIndicatorShell s;
    s.catalogue = m_catalogue.get();
    s.charts = [this] { return m_charts ? m_charts->Views() : std::vector<CChartView*>(); };
    s.setLayersView = [this](CChartView* chart) { SetLayersView(chart); };
    s.help = [this] { m_ui->ShowHelpContext(kHelpCommand, kAddIndicatorHelp); };
    return s;
}

void CMainFrame::AddIndicatorDialog(CChartView& chart)
{
    RunAddIndicatorDialog(chart, AddIndicatorShell(), ActiveWindow());
}

CLayersFrame* CMainFrame::LayersFrame()
{
    if (m_ui)
        m_ui->BuildToolContent(res::cmd::Layers);
    return m_layers;
}

void CMainFrame::SetLayersView(CChartView* chart)
{
    m_layersChart = chart;
    if (m_layers)
        m_layers->FillWhenShown(chart);
}

void CMainFrame::ClearLayersView()
{
    m_layersChart = nullptr;
    if (m_layers)
        m_layers->ClearList();
}


namespace {

// The "Layers" tool window, which the frame fills with the active chart's layers; its place and
// shown flag are kept in the settings.
sWindowKind LayersKind()
{
    sWindowKind k;
    k.name = QStringLiteral("layers");
    k.command = res::cmd::Layers;
    k.ui = {.menu = {res::eGroup::ViewWindows, 10}, .menuText = u"Layers", .toolbar = {res::eGroup::MainWindows, 20},
            .icon = "layers", .target = res::eTarget::Kind};
    k.tool.title = QStringLiteral("Layers");
    k.tool.rect = QRect(25, 100, 300, 400);
    k.tool.shownFlag = &sMainSettings::ShowLayers;
    k.tool.placementSetting = &sMainSettings::LayersPlacement;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::LayersKind());
