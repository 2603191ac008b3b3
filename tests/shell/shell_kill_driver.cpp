// kh-shell-kill-driver PROFILE REGISTRY: the main window as the terminal runs it (offscreen, no
// quote server), saving all the time: Ctrl+N bursts (each new page saves the one it leaves, then
// itself and the index), page deletions, chart template saves, indicator usage-count saves,
// settings writes and positions added to and deleted from the shown portfolio (its file, then
// the portfolios' index). The kill test kills it at random moments.
//
// It prints the boxes of its start ("box TEXT"), what it starts with, "start pages=N names=A,B usage=N template=N beat=N
// portfolio=N cash=X boxes=N warnings=N left=N" (left: files of pages the index does not name, older than it), then for every save "begin KIND VALUE" before it and "end KIND" once it is on
// disk, so the next start can be held against what was saved.

#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "chart/view/chartview.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/storefile.h"
#include "shell/chartwindows.h"
#include "shell/charts/availableindicators.h"
#include "shell/frameoutputs.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/workspace.h"

using namespace kh;

namespace {

const QString kKey = QStringLiteral("Software\\Kavel Group\\KillTest");
const char* const kSymbols[] = {"EURUSD", "GBPUSD", "USDJPY", "USDCHF"};
constexpr int kMostPages = 8;
constexpr size_t kMostPositions = 6;
constexpr qsizetype kTemplateBackgroundAt = 20;

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString PageNames(CMainFrame& frame)
{
    QStringList names;
    for (int i = 0; i < frame.Pages().Workspaces().Count(); ++i)
        names << frame.Pages().Workspaces().GetAt(i)->FileName();
    return names.join(u',');
}

CChartView* SomeChart(CMainFrame& frame, int n)
{
    const std::vector<CChartView*> views = frame.Charts().Views();
    if (!views.empty())
        return views.front();
    return frame.Charts().OpenChart(QString::fromLatin1(kSymbols[n % 4]), 60);
}

// The page files, backups and thumbnails of pages the index does not name that are older than
// the index: a start leaves none (a deletion the kill cut short is finished then).
int LeftPageFiles(CMainFrame& frame)
{
    const QString pages = frame.DataFolder() + QStringLiteral("Pages/");
    const QDateTime index = QFileInfo(pages + QStringLiteral("Pages.idx")).lastModified();
    QStringList named;
    for (int i = 0; i < frame.Pages().Workspaces().Count(); ++i)
        named << frame.Pages().Workspaces().GetAt(i)->FileName();
    int left = 0;
    for (const QString& sub : {QString(), QStringLiteral("Backup/")})
        for (const QFileInfo& f :
             QDir(pages + sub).entryInfoList({QStringLiteral("*.kpg"), QStringLiteral("*.kpg.JPG")}, QDir::Files)) {
            QString name = f.fileName();
            if (name.endsWith(QLatin1String(".JPG")))
                name.chop(4);
            left += !named.contains(name) && f.lastModified() < index;
        }
    return left;
}

// The background stored in the template, when the template applies to a chart; -1 without a
// file, -2 when it does not apply.
qint64 TemplateState(CMainFrame& frame, const QString& path)
{
    QByteArray bytes;
    if (ReadStoreFile(path, 1 << 20, bytes) == StoreFileOpen::Missing)
        return -1;
    CChartView* chart = SomeChart(frame, 0);
    if (!chart || !chart->Record().ApplyTemplate(path) || bytes.size() < kTemplateBackgroundAt + 4)
        return -2;
    uint32_t background = 0;
    std::memcpy(&background, bytes.constData() + kTemplateBackgroundAt, 4);
    return background;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kh-shell-kill-driver PROFILE REGISTRY\n");
        return 2;
    }
    reg::Store& settings = reg::Store::Instance();
    settings.SetFile(QString::fromLocal8Bit(argv[2]));
    settings.SetWriteDelay(200);  // as the program writes its settings
    MessageBoxRecorder boxes;     // a box would wait for a click

    CMainFrame frame(QString::fromLocal8Bit(argv[1]));
    if (!frame.OnCreate())
        return 3;
    frame.resize(900, 600);
    frame.show();
    QApplication::setActiveWindow(&frame);
    const QString templatePath = frame.DataFolder() + QStringLiteral("kill.kct");
    const uint32_t kind = frame.Catalogue().At(0).Kind();
    uint32_t usage = uint32_t(frame.Catalogue().FindById(kind)->uses);
    const qint64 templ = TemplateState(frame, templatePath);
    std::optional<reg::Key> key = reg::Key::Create(kKey);
    uint32_t beat = key ? key->QueryDword(QStringLiteral("Beat")).value_or(0) : 0;
    CPortfoliosView* portfolios = frame.Outputs() ? frame.Outputs()->Portfolios() : nullptr;
    if (!portfolios || portfolios->Portfolios().empty())
        return 4;
    const CPortfolio& portfolio = *portfolios->Portfolios()[size_t(portfolios->Shown())];
    portfolios->SetPositionDialog([](CPortfolioRecord& r, int, QWidget*) {
        static int made = 0;
        ++made;
        r.SetSymbol(QString::fromLatin1(kSymbols[made % 4]));
        r.entryPrice = r.lastPrice = float(made);
        r.volume = float(made % 100 + 1);
        return true;
    });
    for (const MessageBoxCall& call : boxes.Calls())
        Say(QStringLiteral("box %1").arg(call.text));
    const int left = LeftPageFiles(frame);
    Say(QStringLiteral("start pages=%1 names=%2 usage=%3 template=%4 beat=%5 portfolio=%6 cash=%7 boxes=%8 warnings=%9 left=%10")
            .arg(frame.Pages().Workspaces().Count())
            .arg(PageNames(frame))
            .arg(usage)
            .arg(templ)
            .arg(beat)
            .arg(portfolio.positions.size())
            .arg(double(portfolio.cash), 0, 'g', 9)
            .arg(boxes.Calls().size())
            .arg(settings.LoadWarnings().size())
            .arg(left));

    int round = 0;
    size_t boxesTold = boxes.Calls().size();
    QTimer saver;
    QObject::connect(&saver, &QTimer::timeout, [&] {
        ++round;
        // Boxes of the run go to stderr: the test shows them when it finds something set aside.
        for (; boxesTold < boxes.Calls().size(); ++boxesTold)
            std::fprintf(stderr, "box: %s\n", qPrintable(boxes.Calls()[boxesTold].text));
        // A burst of Ctrl+N: each leaves the page (saved with its chart) and saves the new one
        // and the index.
        for (int i = 0; i < 3; ++i) {
            Say(QStringLiteral("begin pages %1").arg(frame.Pages().Workspaces().Count() + 1));
            QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
            Say(QStringLiteral("end pages %1").arg(PageNames(frame)));
            frame.Charts().OpenChart(QString::fromLatin1(kSymbols[(round + i) % 4]), 60);
        }
        while (frame.Pages().Workspaces().Count() > kMostPages) {
            Say(QStringLiteral("begin pages %1").arg(frame.Pages().Workspaces().Count() - 1));
            frame.Pages().DeletePage(0);
            Say(QStringLiteral("end pages %1").arg(PageNames(frame)));
        }
        if (CChartView* chart = SomeChart(frame, round)) {
            const uint32_t background = uint32_t(round * 7919) & 0xFFFFFF;
            chart->Look().background = background;
            chart->Look().secondary = background;
            chart->Look().gradient = false;
            Say(QStringLiteral("begin template %1").arg(background));
            if (chart->Record().SaveTemplate(templatePath, 0))
                Say(QStringLiteral("end template"));
        }
        Say(QStringLiteral("begin usage %1").arg(usage + 1));
        frame.Catalogue().CountUse(kind);
        if (frame.Catalogue().SaveUsage())
            Say(QStringLiteral("end usage"));
        ++usage;
        // A position added to the portfolio (its file, then the index), and the oldest deleted.
        Say(QStringLiteral("begin portfolio %1").arg(portfolio.positions.size() + 1));
        portfolios->OnCommand(CPortfoliosView::kAddPosition);
        Say(QStringLiteral("end portfolio"));
        if (portfolio.positions.size() > kMostPositions) {
            portfolios->List()->setCurrentItem(portfolios->List()->topLevelItem(0));
            Say(QStringLiteral("begin portfolio %1").arg(portfolio.positions.size() - 1));
            portfolios->OnCommand(CPortfoliosView::kDeletePosition);
            Say(QStringLiteral("end portfolio"));
        }
        Say(QStringLiteral("begin beat %1").arg(beat + 1));
        if (key && key->SetDword(QStringLiteral("Beat"), ++beat) == reg::Status::Success && settings.Flush())
            Say(QStringLiteral("end beat"));
    });
    saver.start(0);
    QTimer::singleShot(60'000, &app, &QCoreApplication::quit);
    app.exec();
    return 0;
}
