#include "shell/print/chartprint.h"

#include <algorithm>

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "platform/atomicfile.h"
#include "resources/resource.h"
#include "resources/resources.h"

namespace kh {

const QImage& PrintLogo()
{
    static const QImage logo = [] {
        QImage img(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, kLogoWidth, 0);
        g.setColorAt(0, QColor(16, 40, 96));
        g.setColorAt(1, QColor(40, 110, 180));
        p.fillRect(img.rect(), g);
        QFont f;
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Kavel Halvora"));
        return img;
    }();
    return logo;
}

QString FitPageTitle(const QString& title, int room, QFont& font, QPaintDevice* device)
{
    // The symbol and period, with the ellipsis that stands for the rest when there is more.
    QString name = title.section(QStringLiteral(" - "), 0, 0);
    if (name.size() < title.size())
        name += QChar(0x2026);
    int height = kTitleHeight;
    font.setPixelSize(height);
    // A smaller face rather than a symbol cut to its first letters.
    while (height > kMinTitleHeight && QFontMetrics(font, device).horizontalAdvance(name) > room)
        font.setPixelSize(--height);
    return QFontMetrics(font, device).elidedText(title, Qt::ElideRight, room);
}

bool PaintChartPage(QPainter& painter, int page, const ChartPageSource& source)
{
    if (page != 0)
        return false;
    sChartPage content;
    const bool chart = source && source(content);
    painter.save();
    // A page narrower than the chart takes the whole page scaled down, logo and title with it,
    // so nothing is cut at its right edge.
    const int pageWidth = painter.device() ? painter.device()->width() : 0;
    const int needed = chart ? std::max(content.chart.width(), kLogoWidth) : kLogoWidth;
    double scale = 1.0;
    if (pageWidth > 0 && needed > pageWidth) {
        scale = double(pageWidth) / needed;
        painter.scale(scale, scale);
    }
    painter.drawImage(QRect(0, 0, kLogoWidth, kLogoHeight), PrintLogo());
    if (!chart) {
        painter.restore();
        return false;
    }
    // Any bold face stands in when the chart font is not installed.
    QFont font(QStringLiteral("FigurineCB LetterSP"));
    font.setPixelSize(kTitleHeight);
    font.setWeight(QFont::Bold);
    QString title = content.title.left(kMaxTitle);
    if (pageWidth > 0)
        title = FitPageTitle(title, std::max(0, int(pageWidth / scale) - kTitleX), font, painter.device());
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(kTitleX, kTitleY + QFontMetrics(font, painter.device()).ascent(), title);
    painter.translate(0, kChartTop);
    painter.drawImage(0, 0, content.chart);
    painter.restore();
    return true;
}

CChartPrinter::CChartPrinter()
    // Device units of about a screen pixel keep the page's layout the chart window's own size.
    : m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
    , m_runDialog([](QDialog& d) { return d.exec() == QDialog::Accepted; })
{
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull())
        m_printer->setPrinterName(def.printerName());
    ApplyMargins();
}

CChartPrinter::~CChartPrinter() = default;

bool CChartPrinter::HasPrinter() const
{
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return !m_printer->outputFileName().isEmpty();
    return !m_printer->printerName().isEmpty() && m_printer->isValid();
}

void CChartPrinter::SetPdfOutput(const QString& path)
{
    m_offersPdfName = false;
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(path);
    ApplyMargins();
}

void CChartPrinter::ApplyMargins()
{
    // Thousandths of an inch to millimetres.
    const double k = 25.4 / 1000.0;
    m_printer->setPageMargins(QMarginsF(m_margins.left() * k, m_margins.top() * k, m_margins.right() * k,
                                        m_margins.bottom() * k),
                              QPageLayout::Millimeter);
}

void CChartPrinter::PageSetup(QWidget* owner)
{
    QPageSetupDialog dlg(m_printer.get(), owner);
    if (!m_runDialog(dlg)) {
        ApplyMargins(); // cancelled: the stored margins stand
        return;
    }
    const QMarginsF mm = m_printer->pageLayout().margins(QPageLayout::Millimeter);
    const double k = 1000.0 / 25.4;
    m_margins = QMarginsF(mm.left() * k, mm.top() * k, mm.right() * k, mm.bottom() * k);
}

void CChartPrinter::FallBackToPdf(const QString& fileName)
{
    if (HasPrinter())
        return;
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    if (!fileName.isEmpty())
        m_printer->setOutputFileName(fileName);
    ApplyMargins();
}

bool CChartPrinter::Print(QWidget* owner, const ChartPageSource& source, const QString& pdfName, QString* why)
{
    const QString name = pdfName.isEmpty() ? QStringLiteral("chart.pdf") : pdfName;
    if (!HasPrinter()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        FallBackToPdf(QDir(folder).filePath(name));
        m_offersPdfName = true;
    } else if (m_offersPdfName && m_printer->outputFormat() == QPrinter::PdfFormat) {
        // The file offered for the last chart is not this chart's: this one's name, in the
        // folder the user chose then.
        m_printer->setOutputFileName(QFileInfo(m_printer->outputFileName()).dir().filePath(name));
    }
    QPrintDialog dlg(m_printer.get(), owner);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setMinMax(1, 1);
    dlg.setFromTo(1, 1);
    if (!m_runDialog(dlg))
        return false;
    return PrintPage(source, why);
}

bool CChartPrinter::PrintPage(const ChartPageSource& source, QString* why)
{
    m_printer->setDocName(res::String(res::IDS_APP_CAPTION));
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return PrintPdf(source, why);
    QPainter painter;
    if (!painter.begin(m_printer.get()))
        return false;
    const bool printed = PaintChartPage(painter, 0, source);
    painter.end();
    return printed;
}

bool CChartPrinter::PrintPdf(const ChartPageSource& source, QString* why)
{
    // The printer's own PDF output writes straight into the file and says nothing when the disk
    // refuses it, leaving a cut or empty file: the same page is made in memory and the file
    // replaced whole, or left as it was with the reason.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool printed = false;
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(m_printer->resolution());
        pdf.setPageLayout(m_printer->pageLayout());
        pdf.setTitle(m_printer->docName());
        pdf.setCreator(m_printer->creator());
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        printed = PaintChartPage(painter, 0, source);
        painter.end();
    }
    return printed && WriteFileAtomically(m_printer->outputFileName(), bytes, why);
}

QPrintPreviewWidget* CChartPrinter::CreatePreview(QWidget* parent, ChartPageSource source)
{
    FallBackToPdf(QString());
    auto* preview = new QPrintPreviewWidget(m_printer.get(), parent);
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, preview,
                     [source = std::move(source)](QPrinter* printer) {
                         QPainter painter(printer);
                         PaintChartPage(painter, 0, source);
                     });
    return preview;
}

} // namespace kh
