#include "fuzz/fuzz_frame.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/catalogue/symbolinfo.h"
#include "core/history/history.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/bars.h"
#include "platform/registry.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"

namespace kh::fuzz {

namespace {

CMainFrame* g_frame = nullptr;

} // namespace

void InitWithWidgets(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the process ends inside libFuzzer, and Qt's windows must not outlive it.
    new QApplication(*argc, *argv);
    Init(argc, argv);
}

CMainFrame& Frame()
{
    if (g_frame)
        return *g_frame;
    // The frame's folders, apart from the scratch folder the targets empty for each input.
    QString base = qEnvironmentVariable("KH_FUZZ_SCRATCH");
    if (base.isEmpty())
        base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/kh-fuzz-frame-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzz: no folder for the main window under %s\n", qPrintable(base));
        std::abort();
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    // Port 9 of the loopback: the feed's connects fail at once, nothing logs in.
    auto feed = reg::Key::Create(QLatin1String(kRegistryRoot) + QStringLiteral("\\DataFeed"));
    feed->SetDword(QStringLiteral("PS_Manual"), 1);
    feed->SetString(QStringLiteral("PS_Address"), QStringLiteral("127.0.0.1"));
    feed->SetDword(QStringLiteral("PS_Port"), 9);
    CMainFrame& frame = *new CMainFrame(QStringLiteral("Fuzz"));
    Check(frame.OnCreate(), "the main window starts");
    frame.resize(1000, 700);
    frame.show();
    g_frame = &frame;
    CloseCharts();
    // A walk of one-minute bars, as a history from the server leaves them.
    const std::vector<sBar> bars = kh::test::WalkBars(300);
    CHistory* h = frame.FindOrCreateHistory(QString::fromLatin1(kBarsSymbol), kBarsPeriod, 0);
    Check(h != nullptr, "the main window makes a history");
    h->BeginSync();
    h->AddPending();
    h->AddHistoryPart(bars);
    h->CompareBlock(sHistoryBlockHead{}, 0);
    return frame;
}

void CloseCharts()
{
    CMainFrame& f = Frame();
    if (CWorkspace* page = f.ActiveWorkspace())
        page->CloseAllWindows();
}

} // namespace kh::fuzz

// Every target over widgets starts them, and the main window, before its first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kh::fuzz::InitWithWidgets(argc, argv);
    kh::fuzz::Frame();
    return 0;
}
