// The chart page: logo at the top left, the title beside it, the chart below; only page 0;
// a chart that has gone leaves the logo alone. Printed to a PDF file for the job's paths.

#include "shell/print/chartprint.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace kh;

namespace {

const QColor kChartColour(10, 200, 30);

ChartPageSource ChartOf(QSize size, QString title = QStringLiteral("EURUSD, M1"))
{
    return [size, title](sChartPage& page) {
        page.title = title;
        page.chart = QImage(size, QImage::Format_RGB32);
        page.chart.fill(kChartColour);
        return true;
    };
}

QImage PaintPage(int page, const ChartPageSource& source, bool* result)
{
    QImage img(900, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    *result = PaintChartPage(p, page, source);
    return img;
}

int DarkPixels(const QImage& img, QRect r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

TEST(ChartPage, RegionsOfThePaintedPage)
{
    struct Case {
        const char* name;
        int page;
        bool hasChart;
        bool expected;
    };
    const Case cases[] = {
        {"page 0 with a chart", 0, true, true},
        {"page 0, chart gone", 0, false, false},
        {"page 1", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartPageSource source = c.hasChart ? ChartOf({300, 200}) : ChartPageSource([](sChartPage&) { return false; });
        bool result = true;
        const QImage img = PaintPage(c.page, source, &result);
        EXPECT_EQ(result, c.expected);
        const bool logo = c.page == 0;
        EXPECT_EQ(img.pixelColor(5, 5) == PrintLogo().pixelColor(5, 5), logo);
        EXPECT_EQ(img.pixelColor(kLogoWidth - 3, kLogoHeight - 3) == PrintLogo().pixelColor(kLogoWidth - 3, kLogoHeight - 3), logo);
        EXPECT_EQ(DarkPixels(img, QRect(kTitleX, kTitleY, 400, kTitleHeight + 10)) > 50, c.expected);
        // The chart sits below the logo, at its own size.
        EXPECT_EQ(img.pixelColor(0, kChartTop) == kChartColour, c.expected);
        EXPECT_EQ(img.pixelColor(299, kChartTop + 199) == kChartColour, c.expected);
        EXPECT_NE(img.pixelColor(300, kChartTop + 200), kChartColour);
        EXPECT_NE(img.pixelColor(0, kChartTop - 1), kChartColour);
    }
}

// A chart wider than the page (a screen-sized window on a narrow paper) is not cut at the
// page's edge: the whole page is scaled to the page's width.
TEST(ChartPage, AChartWiderThanThePageIsScaledToFitIt)
{
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        ASSERT_TRUE(PaintChartPage(p, 0, ChartOf({900, 300}, QStringLiteral("EURUSD, 60 min - Euro vs US Dollar"))));
    }
    const double s = 600.0 / 900.0;
    const int top = int(kChartTop * s), bottom = int((kChartTop + 300) * s);
    EXPECT_EQ(page.pixelColor(2, top + 5), kChartColour);
    EXPECT_EQ(page.pixelColor(597, (top + bottom) / 2), kChartColour) << "the chart's right edge is on the page";
    EXPECT_NE(page.pixelColor(300, bottom + 5), kChartColour);
    EXPECT_EQ(page.pixelColor(3, 3), PrintLogo().pixelColor(4, 4)) << "the logo scaled with it";
    EXPECT_NE(page.pixelColor(int(kLogoWidth * s) + 5, 3), PrintLogo().pixelColor(kLogoWidth - 3, 3));
    EXPECT_GT(DarkPixels(page, QRect(int(kTitleX * s), 0, 600 - int(kTitleX * s), int(kChartTop * s))), 50);
}

TEST(ChartPage, TitleIsCutAtItsLimit)
{
    // A title far longer than the page: only its first 256 characters are drawn, so the
    // painted text ends where 256 characters end.
    const QString longTitle = QString(kMaxTitle, QLatin1Char('I')) + QString(400, QLatin1Char('W'));
    QImage wide(20000, 300, QImage::Format_RGB32);
    wide.fill(Qt::white);
    {
        QPainter p(&wide);
        ASSERT_TRUE(PaintChartPage(p, 0, ChartOf({10, 10}, longTitle)));
    }
    QImage ref(20000, 300, QImage::Format_RGB32);
    ref.fill(Qt::white);
    {
        QPainter p(&ref);
        ASSERT_TRUE(PaintChartPage(p, 0, ChartOf({10, 10}, longTitle.left(kMaxTitle))));
    }
    EXPECT_EQ(wide, ref);
}

// The title beside the logo keeps its symbol and period whole: a line too short for them at
// 72 px takes them in a smaller face (a chart as wide as an A4 page leaves 172 px), and only
// the description is cut.
TEST(ChartPage, TheTitleKeepsItsSymbolAndPeriod)
{
    const QString name = QStringLiteral("EURUSD, 5 min"), title = name + QStringLiteral(" - Euro / US Dollar");
    QImage device(10, 10, QImage::Format_RGB32);
    QFont face(QStringLiteral("FigurineCB LetterSP"));
    face.setWeight(QFont::Bold);
    face.setPixelSize(kTitleHeight);
    const int nameAt72 = QFontMetrics(face, &device).horizontalAdvance(name + QChar(0x2026));
    const int titleAt72 = QFontMetrics(face, &device).horizontalAdvance(title);
    struct Case {
        const char* what;
        int room;
        bool whole;
        bool smaller;
    };
    const Case cases[] = {{"room for all", titleAt72 + 10, true, false},
                          {"room for the symbol and period", nameAt72 + 10, false, false},
                          {"a chart as wide as the page", 172, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFont font = face;
        const QString fitted = FitPageTitle(title, c.room, font, &device);
        EXPECT_TRUE(fitted.startsWith(name)) << fitted.toStdString();
        EXPECT_EQ(fitted == title, c.whole) << fitted.toStdString();
        EXPECT_EQ(font.pixelSize() < kTitleHeight, c.smaller) << font.pixelSize();
        EXPECT_GE(font.pixelSize(), kMinTitleHeight);
        EXPECT_LE(QFontMetrics(font, &device).horizontalAdvance(fitted), c.room);
    }
    // No room at all: the least face, and the cut.
    QFont font = face;
    EXPECT_FALSE(FitPageTitle(title, 0, font, &device).startsWith(name));
    EXPECT_EQ(font.pixelSize(), kMinTitleHeight);
}

// On the page: a chart as wide as an A4 page at screen resolution leaves the title 172 px; it
// shows the symbol and period ("EURUSD, 5 min" is eleven marks apart), not "EURU…".
TEST(ChartPage, ANarrowPageShowsTheSymbolAndPeriod)
{
    QImage page(602, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        ASSERT_TRUE(PaintChartPage(p, 0, ChartOf({600, 200}, QStringLiteral("EURUSD, 5 min - Euro / US Dollar"))));
    }
    // Marks: runs of columns with ink in the title's line, between blank ones.
    int marks = 0;
    bool inMark = false;
    for (int x = kTitleX; x < page.width(); ++x) {
        const bool ink = DarkPixels(page, QRect(x, kTitleY, 1, kTitleHeight)) > 0;
        marks += ink && !inMark;
        inMark = ink;
    }
    EXPECT_GE(marks, 11);
}

TEST(ChartPrinter, PrintsOnePageToPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    CChartPrinter printer;
    printer.SetPdfOutput(path);
    EXPECT_TRUE(printer.HasPrinter());
    EXPECT_EQ(printer.Margins(), QMarginsF(1000, 1000, 1000, 1000));
    printer.Printer().setPageSize(QPageSize(QPageSize::A4));

    // The print dialog answered OK without showing; a cancelled one prints nothing.
    int shown = 0;
    printer.SetDialogRunner([&](QDialog&) { return ++shown > 1; });
    EXPECT_FALSE(printer.Print(nullptr, ChartOf({300, 200})));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(printer.Print(nullptr, ChartOf({300, 200})));
    EXPECT_EQ(shown, 2);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595.000000 842.000000]")) << "A4 in points: " << pdf.mid(pdf.indexOf("/MediaBox"), 50).toStdString();
    EXPECT_GE(pdf.count("/Subtype /Image"), 2) << "the logo and the chart";
}

TEST(ChartPrinter, PageSetupKeepsMarginsOnlyOnOk)
{
    CChartPrinter printer;
    printer.SetPdfOutput(QStringLiteral("unused.pdf"));
    const double mm = 25.4 / 2; // half an inch
    printer.SetDialogRunner([&](QDialog&) {
        printer.Printer().setPageMargins(QMarginsF(mm, mm, mm, mm), QPageLayout::Millimeter);
        return false;
    });
    printer.PageSetup(nullptr);
    EXPECT_EQ(printer.Margins(), QMarginsF(1000, 1000, 1000, 1000));
    printer.SetDialogRunner([&](QDialog&) {
        printer.Printer().setPageMargins(QMarginsF(mm, mm, mm, mm), QPageLayout::Millimeter);
        return true;
    });
    printer.PageSetup(nullptr);
    EXPECT_NEAR(printer.Margins().left(), 500, 1);
    EXPECT_NEAR(printer.Margins().bottom(), 500, 1);
}
