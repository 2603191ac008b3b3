// The main frame's print commands: what may be printed, the failure boxes, the page of the
// active docked chart in a PDF file, and the preview taking the MDI area's place.

#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "resources/commands.h"
#include "shell/frame/frameui.h"
#include "shell/frame/bandbar.h"
#include "shell/print/chartprint.h"
#include "shell/print/printcommands.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <cerrno>
#include <functional>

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
        frame.Printing().Printer().SetDialogRunner([](QDialog&) { return true; });
    }
    void TearDown() override { frame.close(); }
    QString PdfPath() const { return dir.filePath(QStringLiteral("chart.pdf")); }
    void ToPdf() { frame.Printing().Printer().SetPdfOutput(PdfPath()); }
    // Through the router, as the menu, Ctrl+P and the toolbar send them.
    void Run(uint32_t command) { EXPECT_EQ(frame.Ui().Router().Dispatch(command), CCommandRouter::Route::Frame) << command; }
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
        {"no chart and no printer", false, false, false},
        {"a floating chart is active", true, true, true},
    };
    QWidget* central = frame.centralWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.Charts().CloseAll();
        if (c.printer) {
            ToPdf();
        } else {
            frame.Printing().Printer().Printer().setOutputFileName(QString());
            frame.Printing().Printer().Printer().setPrinterName(QString());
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
        Run(res::cmd::Print);
        Run(res::cmd::PrintPreview);
        ASSERT_EQ(boxes.Calls().size(), 2u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Print operation failed"));
        EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("Print preview operation failed"));
        for (const MessageBoxCall& call : boxes.Calls()) {
            EXPECT_EQ(call.caption, QStringLiteral("Halvora"));
            EXPECT_EQ(call.type, MB_OK | MB_ICONERROR);
        }
        EXPECT_FALSE(QFile::exists(PdfPath()));
        EXPECT_FALSE(frame.Printing().PreviewWidget());
        EXPECT_EQ(frame.centralWidget(), central);
    }
}

TEST_F(PrintFrame, PrintsTheActiveDockedChartToPdf)
{
    ToPdf();
    CChartView* view = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_TRUE(view);
    EXPECT_EQ(frame.PrintableChart(), view);
    Run(res::cmd::Print);
    EXPECT_TRUE(boxes.Calls().empty());
    QFile f(PdfPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GE(pdf.count("/Subtype /Image"), 2) << "the logo and the chart";
}

// A PDF file the disk refuses: the user is told which file and why, and the file there keeps
// what it held instead of being left cut or empty. Once the disk takes it, it is printed.
TEST_F(PrintFrame, APdfTheDiskRefusesIsToldWithItsReasonAndLeavesTheFileAsItWas)
{
    ToPdf();
    {
        QFile old(PdfPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier print");
    }
    ASSERT_TRUE(frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1));
    int refuse = ENOSPC;
    const WriteFault previous = SetWriteFault([&](const QString& path) { return path == PdfPath() ? refuse : 0; });
    Run(res::cmd::Print);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls()[0].text.contains(PdfPath() + QStringLiteral(": ") + SystemErrorText(ENOSPC)))
        << boxes.Calls()[0].text.toStdString();
    EXPECT_EQ(boxes.Calls()[0].type, MB_OK | MB_ICONERROR);
    QFile f(PdfPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("an earlier print"));
    f.close();

    refuse = 0;
    Run(res::cmd::Print);
    EXPECT_EQ(boxes.Calls().size(), 1u);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GE(pdf.count("/Subtype /Image"), 2) << "the logo and the chart";
    SetWriteFault(previous);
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
    // Two tool windows shown, one hidden.
    QWidget* layers = frame.Ui().ToolWindow(res::cmd::Layers);
    QWidget* alerts = frame.Ui().ToolWindow(res::cmd::Alerts);
    QWidget* light = frame.Ui().ToolWindow(res::cmd::TrafficLight);
    for (uint32_t id : {res::cmd::Layers, res::cmd::Alerts})
        Run(id);
    ASSERT_TRUE(layers->isVisible() && alerts->isVisible() && !light->isVisible());
    // The window is the active one, as the user's is (a platform that activates none shows
    // the same page all the same).
    QApplication::setActiveWindow(&frame);
    (void)QTest::qWaitForWindowActive(&frame);

    Run(res::cmd::PrintPreview);
    ASSERT_TRUE(frame.Printing().PreviewWidget());
    EXPECT_EQ(frame.centralWidget(), frame.Printing().PreviewWidget());
    EXPECT_FALSE(mdi->isVisible());
    ASSERT_TRUE(frame.Printing().PreviewBar());
    EXPECT_TRUE(frame.Printing().PreviewBar()->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_MAIN));
    EXPECT_FALSE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_TOOLS));
    EXPECT_EQ(frame.Printing().PreviewWidget()->pageCount(), 1);
    // No tool window covers the page; they still count as shown.
    EXPECT_FALSE(layers->isVisible());
    EXPECT_FALSE(alerts->isVisible());
    EXPECT_TRUE(frame.Ui().IsToolWindowShown(res::cmd::Layers));
    // The page shown holds the chart, not the logo alone, and the preview bar's Print prints
    // that chart, though the hidden MDI area has no active chart any more.
    const auto images = [&] {
        QFile f(PdfPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("/Subtype /Image") : 0;
    };
    frame.Printing().PreviewWidget()->print();
    EXPECT_GE(images(), 2) << "the logo and the chart";
    QFile::remove(PdfPath());
    Run(res::cmd::Print);
    EXPECT_GE(images(), 2) << "the logo and the chart";

    Run(res::cmd::ClosePreview);
    EXPECT_FALSE(frame.Printing().PreviewWidget());
    EXPECT_EQ(frame.centralWidget(), central);
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_FALSE(frame.Printing().PreviewBar()->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_MAIN));
    EXPECT_TRUE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_TOOLS));
    EXPECT_TRUE(layers->isVisible());
    EXPECT_TRUE(alerts->isVisible());
    EXPECT_FALSE(light->isVisible()) << "hidden before, hidden after";
    EXPECT_EQ(frame.Charts().Views().size(), 1u) << "the charts stay open";
    EXPECT_TRUE(boxes.Calls().empty());
}

// A chart closed while its preview is shown (from the Window menu, or with its page) takes the
// preview with it: the MDI area and the bars come back, and no stale page offers a Print that
// could only fail.
TEST_F(PrintFrame, ThePreviewGoesWithItsChart)
{
    const struct {
        const char* what;
        std::function<void(CChartView*)> close;
    } cases[] = {
        {"its window closed",
         [](CChartView* view) {
             QWidget* w = view;
             while (w && !qobject_cast<QMdiSubWindow*>(w))
                 w = w->parentWidget();
             ASSERT_TRUE(w);
             w->close();
         }},
        {"the page's charts closed", [this](CChartView*) { frame.Charts().CloseAll(); }},
    };
    ToPdf();
    QWidget* central = frame.centralWidget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CChartView* view = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
        ASSERT_TRUE(view);
        Run(res::cmd::PrintPreview);
        ASSERT_TRUE(frame.Printing().PreviewWidget());
        QPointer<CChartView> chart(view);
        c.close(view);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_FALSE(chart) << "the chart is gone";
        EXPECT_FALSE(frame.Printing().PreviewWidget());
        EXPECT_EQ(frame.centralWidget(), central);
        EXPECT_TRUE(frame.MdiClient()->isVisible());
        EXPECT_TRUE(frame.Ui().Bands()->IsBandShown(res::ID_BAND_MAIN));
        EXPECT_FALSE(frame.Printing().PreviewBar()->isVisible());
        EXPECT_TRUE(boxes.Calls().empty());
        EXPECT_FALSE(QFile::exists(PdfPath())) << "nothing printed";
    }
}

// No printer installed: the preview shows the page all the same, and Print offers a PDF file
// named after the chart (an overlay chart after each of its series), which the user may rename
// in the dialog.
TEST_F(PrintFrame, WithoutAPrinterThePreviewShowsThePageAndPrintOffersAPdfFile)
{
    QPrinter& printer = frame.Printing().Printer().Printer();
    printer.setOutputFileName(QString());
    printer.setPrinterName(QString());
    ASSERT_FALSE(frame.Printing().Printer().HasPrinter());
    CChartView* view = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_TRUE(view);

    Run(res::cmd::PrintPreview);
    ASSERT_TRUE(frame.Printing().PreviewWidget());
    EXPECT_EQ(frame.centralWidget(), frame.Printing().PreviewWidget());
    EXPECT_EQ(frame.Printing().PreviewWidget()->pageCount(), 1);
    Run(res::cmd::ClosePreview);

    QString offered;
    frame.Printing().Printer().SetDialogRunner([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        if (!print)
            return false;
        EXPECT_EQ(print->printer()->outputFormat(), QPrinter::PdfFormat);
        offered = print->printer()->outputFileName();
        print->printer()->setOutputFileName(PdfPath());
        return true;
    });
    Run(res::cmd::Print);
    // Named after the chart's series, in the user's documents (or home) folder.
    const QString name = QFileInfo(offered).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("EURUSD")) && name.endsWith(QStringLiteral(".pdf"))) << offered.toStdString();
    EXPECT_TRUE(boxes.Calls().empty());
    QFile f(PdfPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    ASSERT_TRUE(view->CreateMainSeries(QStringLiteral("GBPUSD"), 1, 0));
    ASSERT_FALSE(view->GetOnlyMainSeries()) << "an overlay chart";
    Run(res::cmd::Print);
    // The file of the last print is not offered again for another chart: this chart's name, in
    // the folder chosen then.
    const QString overlay = QFileInfo(offered).fileName();
    EXPECT_TRUE(overlay.startsWith(name.chopped(4)) && overlay.contains(QStringLiteral("GBPUSD"))
                && overlay.endsWith(QStringLiteral(".pdf")))
        << offered.toStdString();
    EXPECT_EQ(QFileInfo(offered).absolutePath(), QFileInfo(PdfPath()).absolutePath());
    EXPECT_TRUE(boxes.Calls().empty());
}

// A chart brings the menu with the print commands; Ctrl+P and the main toolbar's button run
// the same command.
TEST_F(PrintFrame, PrintingIsReachableFromTheMenuTheKeyAndTheToolbar)
{
    auto menuHas = [&](uint32_t id) {
        std::function<bool(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions())
                if ((a->menu() && walk(a->menu())) || (!a->menu() && a->data().toUInt() == id))
                    return true;
            return false;
        };
        for (QAction* top : frame.Ui().CommandBar()->actions())
            if (top->menu() && walk(top->menu()))
                return true;
        return false;
    };
    EXPECT_FALSE(menuHas(res::cmd::Print)) << "no chart, no print items";
    ToPdf();
    ASSERT_TRUE(frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuHas(res::cmd::PrintSetup); }));
    for (uint32_t id : {res::cmd::Print, res::cmd::PrintPreview, res::cmd::PrintSetup})
        EXPECT_TRUE(menuHas(id)) << id;

    QToolBar* main = frame.Ui().ToolBar(res::IDR_MAINFRAME);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->actions().contains(frame.Ui().Router().Action(res::cmd::Print)));
    QApplication::setActiveWindow(&frame);
    if (!QTest::qWaitForWindowActive(&frame))
        GTEST_SKIP() << "the platform does not activate windows";
    QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(QFile::exists(PdfPath())) << "Ctrl+P printed the chart";

    // Without the chart the menu goes back and the key tells why nothing prints.
    frame.Charts().CloseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menuHas(res::cmd::Print); }));
    frame.Printing().Printer().Printer().setOutputFileName(QString());
    frame.Printing().Printer().Printer().setPrinterName(QString());
    QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Print operation failed"));
}
