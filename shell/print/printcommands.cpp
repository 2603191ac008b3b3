#include "shell/print/printcommands.h"

#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "shell/frame/bandbar.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "shell/print/chartprint.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QToolBar>

namespace kh {

namespace {

// Asked when the page is painted: the chart may have closed since the dialog.
ChartPageSource PageOf(CMainFrame& frame)
{
    return [&frame](sChartPage& page) {
        CChartView* view = frame.PrintableChart();
        if (!view)
            return false;
        QWidget* chartFrame = view->parentWidget();
        while (chartFrame && !qobject_cast<QMdiSubWindow*>(chartFrame))
            chartFrame = chartFrame->parentWidget();
        page.title = chartFrame ? chartFrame->windowTitle() : QString();
        view->PaintInto(page.chart);
        return true;
    };
}

} // namespace

CPrintCommands::CPrintCommands(CMainFrame& frame) : m_frame(frame)
{
    CCommandRouter& r = frame.Ui().Router();
    r.SetHandler(res::cmd::PrintSetup, [this] { PageSetup(); });
    r.SetHandler(res::cmd::Print, [this] { Print(); });
    r.SetHandler(res::cmd::PrintPreview, [this] { Preview(); });
    r.SetHandler(res::cmd::ClosePreview, [this] { ClosePreview(); });
}

CPrintCommands::~CPrintCommands() = default;

QPrintPreviewWidget* CPrintCommands::PreviewWidget() const
{
    return m_preview;
}

CChartPrinter& CPrintCommands::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<CChartPrinter>();
    return *m_printer;
}

void CPrintCommands::PageSetup()
{
    Printer().PageSetup(QApplication::activeWindow());
}

void CPrintCommands::Print()
{
    if (!Printer().HasPrinter() || !m_frame.PrintableChart()) {
        MessageBox(&m_frame, QStringLiteral("Print operation failed"), res::String(res::IDS_APP_CAPTION),
                   MB_OK | MB_ICONERROR);
        return;
    }
    Printer().Print(QApplication::activeWindow(), PageOf(m_frame));
}

void CPrintCommands::Preview()
{
    if (m_preview)
        return;
    if (!Printer().HasPrinter() || !m_frame.PrintableChart()) {
        MessageBox(&m_frame, QStringLiteral("Print preview operation failed"), res::String(res::IDS_APP_CAPTION),
                   MB_OK | MB_ICONERROR);
        return;
    }
    m_preview = Printer().CreatePreview(&m_frame, PageOf(m_frame));
    // The MDI area (with the page tabs around it) is kept, hidden, with its charts while the
    // preview is shown.
    m_keptCentral = m_frame.takeCentralWidget();
    if (m_keptCentral) {
        m_keptCentral->setParent(&m_frame);
        m_keptCentral->hide();
    }
    m_frame.setCentralWidget(m_preview);
    if (!m_previewBar) {
        m_previewBar = new QToolBar(QStringLiteral("Print Preview"), &m_frame);
        m_previewBar->setObjectName(QStringLiteral("PrintPreviewBar"));
        m_previewBar->addAction(QStringLiteral("&Print..."), &m_frame, [this] { Print(); });
        m_previewBar->addAction(QStringLiteral("Zoom In"), &m_frame, [this] {
            if (m_preview)
                m_preview->zoomIn();
        });
        m_previewBar->addAction(QStringLiteral("Zoom Out"), &m_frame, [this] {
            if (m_preview)
                m_preview->zoomOut();
        });
        m_previewBar->addAction(QStringLiteral("&Close"), &m_frame, [this] { ClosePreview(); });
        m_frame.addToolBar(m_previewBar);
    }
    for (QToolBar* bar : m_frame.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bar->setVisible(bar == m_previewBar);
    ShowToolbarBands(false);
    m_preview->show();
    m_preview->updatePreview();
}

void CPrintCommands::ClosePreview()
{
    if (!m_preview)
        return;
    QWidget* preview = m_frame.takeCentralWidget();
    delete preview;
    if (m_keptCentral) {
        m_frame.setCentralWidget(m_keptCentral);
        m_keptCentral->show();
    }
    // The normal bars come back whatever the bar settings say.
    for (QToolBar* bar : m_frame.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bar->setVisible(bar != m_previewBar);
    ShowToolbarBands(true);
}

void CPrintCommands::ShowToolbarBands(bool show)
{
    CBandBar* bands = m_frame.Ui().Bands();
    if (!bands)
        return;
    for (uint32_t band : {res::ID_BAND_MAIN, res::ID_BAND_ACTIONS, res::ID_BAND_TIME, res::ID_BAND_CHARTS,
                          res::ID_BAND_TOOLS})
        bands->ShowBand(bands->IdToIndex(band), show);
}

} // namespace kh
