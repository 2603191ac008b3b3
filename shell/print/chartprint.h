#pragma once
// One-page printing of a chart: the logo, the window's title and the chart's picture below
// them. CChartPrinter keeps the chosen printer, its set-up and the margins between jobs, runs
// the page set-up and print dialogs, and makes the preview widget the main frame shows.

#include <functional>
#include <memory>

#include <QImage>
#include <QMarginsF>
#include <QString>

class QDialog;
class QFont;
class QPaintDevice;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QWidget;

namespace kh {

// What is printed, asked for when the page is painted: false when the chart has gone.
struct sChartPage {
    QString title;
    QImage chart;
};
using ChartPageSource = std::function<bool(sChartPage& page)>;

// Page layout in the printer's device units.
inline constexpr int kLogoWidth = 400;
inline constexpr int kLogoHeight = 100;
inline constexpr int kTitleX = 430;
inline constexpr int kTitleY = 5;
inline constexpr int kTitleHeight = 72;
// The least height the title is made smaller to before its symbol and period are cut.
inline constexpr int kMinTitleHeight = 12;
inline constexpr int kChartTop = 110;
inline constexpr int kMaxTitle = 256;

// The 400 x 100 logo at the top left of the page.
const QImage& PrintLogo();

// The title as it goes into the line beside the logo, `room` wide, and in `font` the size it
// is drawn in: 72 px while its symbol and period (the part before " - ") fit there, else the
// largest size down to kMinTitleHeight at which they do; what still does not fit is cut with an
// ellipsis. Measured for `device` (null: the screen).
QString FitPageTitle(const QString& title, int room, QFont& font, QPaintDevice* device);

// Paints page `page` with `painter`; only page 0 exists. A page whose chart has gone keeps the
// logo; false then, and for any other page. On a device narrower than the chart the whole page
// is scaled down to its width, and the title fits the line to the page's edge (FitPageTitle).
bool PaintChartPage(QPainter& painter, int page, const ChartPageSource& source);

class CChartPrinter {
public:
    // On the system's default printer; without one, printing is not possible until the
    // page set-up picks a printer or the output goes to a file.
    CChartPrinter();
    ~CChartPrinter();

    QPrinter& Printer() { return *m_printer; }
    // A printer is there (a named one, or output to a PDF file).
    bool HasPrinter() const;
    // Sends every job to a PDF file instead (tests, and "print to file").
    void SetPdfOutput(const QString& path);

    // Margins of the page set-up, in thousandths of an inch (left, top, right, bottom).
    QMarginsF Margins() const { return m_margins; }

    // How the dialogs are run; tests answer without showing them.
    using DialogRunner = std::function<bool(QDialog& dialog)>;
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // The page set-up dialog; on OK the printer and margins it chose are kept.
    void PageSetup(QWidget* owner);
    // The print dialog (page 1 only), then the job; false when cancelled or nothing printed.
    // Without a printer the dialog offers a PDF file, `pdfName` in the user's documents folder;
    // once it has, each print offers its own `pdfName` in the folder of the last file.
    // A PDF file is replaced whole or not at all; when it cannot be written `why` (if given)
    // receives "PATH: the system's reason".
    bool Print(QWidget* owner, const ChartPageSource& source, const QString& pdfName = QString(),
               QString* why = nullptr);
    // The job alone on the current printer.
    bool PrintPage(const ChartPageSource& source, QString* why = nullptr);
    // The preview of the page on the current printer, as a child of `parent`; without a
    // printer, on a PDF page of the same set-up.
    QPrintPreviewWidget* CreatePreview(QWidget* parent, ChartPageSource source);

private:
    void ApplyMargins();
    // No printer: the page is laid out for, and printed to, a PDF file.
    void FallBackToPdf(const QString& fileName);
    bool PrintPdf(const ChartPageSource& source, QString* why);

    std::unique_ptr<QPrinter> m_printer;
    QMarginsF m_margins{1000, 1000, 1000, 1000};
    // The PDF file is one this printer offered (not one set by SetPdfOutput).
    bool m_offersPdfName = false;
    DialogRunner m_runDialog;
};

} // namespace kh
