#include "shell/print/printcommands.h"

#include "chart/model/chartobject.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "resources/commands.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "shell/frame/bandbar.h"
#include "shell/frame/frameui.h"
#include "shell/frameservices.h"

#include <QMainWindow>
#include "shell/print/chartprint.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QToolBar>

namespace kh {

namespace {

// The chart the command found, asked when the page is painted: it may have closed since the
// dialog (the page then keeps the logo only). Not looked up again then: while the preview
// stands in for the MDI area no chart is active there.
ChartPageSource PageOf(CChartView* chart)
{
    return [chart = QPointer<CChartView>(chart)](sChartPage& page) {
        CChartView* view = chart.data();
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

CPrintCommands::CPrintCommands(IPrintHost& frame) : m_frame(frame), m_window(frame.Window())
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
    // Without a printer the print dialog offers a PDF file. From the preview, its chart.
    CChartView* chart = m_preview ? m_previewChart.data() : m_frame.PrintableChart();
    if (!chart) {
        MessageBox(&m_window, QStringLiteral("Print operation failed"), res::String(res::IDS_APP_CAPTION),
                   MB_OK | MB_ICONERROR);
        return;
    }
    const QString pdfName = chartcmd::ChartFileName(*chart, QStringLiteral(".pdf"));
    QString why;
    {
        // The user's own command: answered each time here, not once for the file.
        CCallerTellsSaveFailure tells;
        if (Printer().Print(QApplication::activeWindow(), PageOf(chart), pdfName, &why) || why.isEmpty())
            return;
    }
    MessageBox(&m_window, QStringLiteral("The chart is not printed.\n%1").arg(why), res::String(res::IDS_APP_CAPTION),
               MB_OK | MB_ICONERROR);
}

void CPrintCommands::Preview()
{
    if (m_preview)
        return;
    // The page shows whatever printers there are: without one it is laid out as a PDF page.
    CChartView* chart = m_frame.PrintableChart();
    if (!chart) {
        MessageBox(&m_window, QStringLiteral("Print preview operation failed"), res::String(res::IDS_APP_CAPTION),
                   MB_OK | MB_ICONERROR);
        return;
    }
    m_previewChart = chart;
    m_preview = Printer().CreatePreview(&m_window, PageOf(chart));
    // The preview goes with its chart (closed meanwhile from the Window menu, or with its page):
    // a page of a chart that is gone, with a Print that can no longer print it, would stay.
    // Queued: the chart goes while its sub-window and the MDI area are being taken apart.
    m_chartGone = QObject::connect(
        chart, &QObject::destroyed, &m_calls,
        [this, preview = m_preview] {
            if (preview && preview == m_preview)
                ClosePreview();
        },
        Qt::QueuedConnection);
    // The MDI area (with the page tabs around it) is kept, hidden, with its charts while the
    // preview is shown.
    m_keptCentral = m_window.takeCentralWidget();
    if (m_keptCentral) {
        m_keptCentral->setParent(&m_window);
        m_keptCentral->hide();
    }
    m_window.setCentralWidget(m_preview);
    if (!m_previewBar) {
        m_previewBar = new QToolBar(QStringLiteral("Print Preview"), &m_window);
        m_previewBar->setObjectName(QStringLiteral("PrintPreviewBar"));
        m_previewBar->addAction(QStringLiteral("&Print..."), &m_window, [this] { Print(); });
        m_previewBar->addAction(QStringLiteral("Zoom In"), &m_window, [this] {
            if (m_preview)
                m_preview->zoomIn();
        });
        m_previewBar->addAction(QStringLiteral("Zoom Out"), &m_window, [this] {
            if (m_preview)
                m_preview->zoomOut();
        });
        m_previewBar->addAction(QStringLiteral("&Close"), &m_window, [this] { ClosePreview(); });
        m_window.addToolBar(m_previewBar);
    }
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bar->setVisible(bar == m_previewBar);
    ShowToolbarBands(false);
    m_frame.Ui().SetToolWindowsAside(true);
    m_preview->show();
    m_preview->updatePreview();
}

void CPrintCommands::ClosePreview()
{
    if (!m_preview)
        return;
    QObject::disconnect(m_chartGone);
    QWidget* preview = m_window.takeCentralWidget();
    delete preview;
    if (m_keptCentral) {
        m_window.setCentralWidget(m_keptCentral);
        m_keptCentral->show();
    }
    // The normal bars come back whatever the bar settings say.
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bar->setVisible(bar != m_previewBar);
    ShowToolbarBands(true);
    m_frame.Ui().SetToolWindowsAside(false);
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
