#pragma once
// The print commands of the main window: "P&rint Setup..." (57606), "&Print..." (57607, Ctrl+P
// and the main toolbar's button), "Print Pre&view" (57609) and the preview's close (33037). The
// main frame owns one; it keeps the printer for the run and shows the preview in the MDI area's
// place, the preview's own bar replacing the toolbar bands until it closes.

#include <memory>

#include <QObject>
#include <QPointer>

class QPrintPreviewWidget;
class QToolBar;
class QWidget;

class QMainWindow;

namespace kh {

class CChartPrinter;
class CChartView;
class IPrintHost;

class CPrintCommands {
public:
    // Registers the four commands with the frame's router.
    explicit CPrintCommands(IPrintHost& frame);
    ~CPrintCommands();

    void PageSetup();
    // The print dialog, then the page; without a printer the dialog offers a PDF file. Without
    // a printable chart, the failure box.
    void Print();
    // The preview takes the MDI area's place, printer or not; the same failure box without a
    // printable chart.
    void Preview();
    void ClosePreview();

    // The printer and its set-up, made at first use.
    CChartPrinter& Printer();
    QPrintPreviewWidget* PreviewWidget() const;
    QToolBar* PreviewBar() const { return m_previewBar; }

private:
    void ShowToolbarBands(bool show);

    IPrintHost& m_frame;
    QMainWindow& m_window;
    std::unique_ptr<CChartPrinter> m_printer;
    QPointer<QPrintPreviewWidget> m_preview;
    // The chart the preview shows (the MDI area, hidden meanwhile, has no active one).
    QPointer<CChartView> m_previewChart;
    QMetaObject::Connection m_chartGone;
    // The central widget the preview stands in for, until it closes.
    QPointer<QWidget> m_keptCentral;
    QToolBar* m_previewBar = nullptr;
    // The receiver of calls queued to these commands: they go with it.
    QObject m_calls;
};

} // namespace kh
