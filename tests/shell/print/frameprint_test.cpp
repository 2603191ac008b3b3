// The main frame's print commands: what may be printed, the failure boxes, the page of the
// active docked chart in a PDF file, and the preview taking the MDI area's place.

#include "platform/msgbox.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "resources/commands.h"
#include "shell/frame/frameui.h"
#include "shell/frame/bandbar.h"
#include "shell/print/chartprint.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>

using namespace kh;

namespace {

struct PrintFrame : ::testing::Test {
    test::TempEnv env;
    QTemporaryDir dir;
    CMainFrame frame{QStringLiteral("Print")};
    MessageBoxRecorder boxes;

    void SetUp() override
    {
        ASSERT_TRUE(frame.OnCreate());
        frame.resize(1000, 800);
        frame.show();
        frame.ChartPrinter().SetDialogRunner([](QDialog&) { return true; });
    }
    void TearDown() override { frame.close(); }
    QString PdfPath() const { return dir.filePath(QStringLiteral("chart.pdf")); }
    void ToPdf() { frame.ChartPrinter().SetPdfOutput(PdfPath()); }
};

} // namespace

TEST_F(PrintFrame, FailureBoxesWhenNothingCanBePrinted)
{
    struct Case {
        const char* name;
        bool printer;
        bool chart;
        bool floating;
    };
    const Case cases[] = {
        {"no chart", true, false, false},
        {"no printer", false, true, false},
        {"a floating chart is active", true, true, true},
    };
    QWidget* central = frame.centralWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.Charts().CloseAll();
        if (c.printer) {
            ToPdf();
        } else {
            frame.ChartPrinter().Printer().setOutputFileName(QString());
            frame.ChartPrinter().Printer().setPrinterName(QString());
        }
        if (c.chart) {
            ASSERT_TRUE(frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1));
        }
        if (c.floating) {
            CChartView* fl = frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 1, true);
            ASSERT_TRUE(fl);
            QApplication::setActiveWindow(fl->window());
            if (QApplication::activeWindow() != fl->window())
                GTEST_SKIP() << "the platform does not activate windows";
        }
        boxes.Clear();
        frame.OnFilePrint();
        frame.OnFilePrintPreview();
        ASSERT_EQ(boxes.Calls().size(), 2u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Print operation failed"));
        EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("Print preview operation failed"));
        for (const MessageBoxCall& call : boxes.Calls()) {
            EXPECT_EQ(call.caption, QStringLiteral("Halvora"));
            EXPECT_EQ(call.type, MB_OK | MB_ICONERROR);
        }
        EXPECT_FALSE(QFile::exists(PdfPath()));
        EXPECT_FALSE(frame.PrintPreview());
        EXPECT_EQ(frame.centralWidget(), central);
    }
}

TEST_F(PrintFrame, PrintsTheActiveDockedChartToPdf)
{
    ToPdf();
    CChartView* view = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_TRUE(view);
    EXPECT_EQ(frame.PrintableChart(), view);
    frame.OnFilePrint();
    EXPECT_TRUE(boxes.Calls().empty());
    QFile f(PdfPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GE(pdf.count("/Subtype /Image"), 2) << "the logo and the chart";
}

TEST_F(PrintFrame, PreviewReplacesTheMdiAreaAndBringsTheBarsBack)
{
    ToPdf();
    ASSERT_TRUE(frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1));
    // A bar the user had hidden.
    auto* bar = new QToolBar(QStringLiteral("Standard"), &frame);
    frame.addToolBar(bar);
    bar->hide();
    QMdiArea* mdi = frame.MdiClient();
    QWidget* central = frame.centralWidget();

    frame.OnFilePrintPreview();
    ASSERT_TRUE(frame.PrintPreview());
    EXPECT_EQ(frame.centralWidget(), frame.PrintPreview());
    EXPECT_FALSE(mdi->isVisible());
    ASSERT_TRUE(frame.PreviewBar());
    EXPECT_TRUE(frame.PreviewBar()->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_MAIN));
    EXPECT_FALSE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_TOOLS));
    EXPECT_EQ(frame.PrintPreview()->pageCount(), 1);

    frame.OnPreviewClose();
    EXPECT_FALSE(frame.PrintPreview());
    EXPECT_EQ(frame.centralWidget(), central);
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_FALSE(frame.PreviewBar()->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_MAIN));
    EXPECT_TRUE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_TOOLS));
    EXPECT_EQ(frame.Charts().Views().size(), 1u) << "the charts stay open";
    EXPECT_TRUE(boxes.Calls().empty());
}
