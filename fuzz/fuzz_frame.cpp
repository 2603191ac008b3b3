#include "fuzz/fuzz_frame.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "alerts/sound.h"
#include "chart/model/chartservices.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/kinds.h"
#include "chart/model/kpaintconditions.h"
#include "chart/model/level.h"
#include "chart/view/chartview.h"
#include "core/catalogue/symbolinfo.h"
#include "core/history/history.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/bars.h"
#include "platform/registry.h"
#include "indicators/kit/kitindicator.h"
#include "shell/appsetup.h"
#include "shell/chartwindows.h"
#include "shell/charts/registries.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"
#include "shell/pages/pagesections.h"
#include "windows/news/newswindows.h"
#include "windows/quotes/marketwatch.h"
#include "windows/quotes/timesales.h"
#include "windows/rates/rateswindows.h"

namespace kh::fuzz {

namespace {

CMainFrame* g_frame = nullptr;
CChartView* g_kept = nullptr;  // KeptChart's, until CloseCharts

// Alerts of the inputs may fire; nothing is played.
class CSilence : public alerts::ISoundPlayer {
public:
    void Play(const QString&, bool) override {}
    void StopAll() override {}
};
// The KPaint fiber's kind.
constexpr uint32_t kFiberKind = 1000000;
// The kept chart's window: room for a few hundred bars and panes, little to paint.
constexpr QSize kKeptChartSize(480, 320);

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
    alerts::SetSoundPlayer(std::make_shared<CSilence>());
    QApplication::setStyle(new CCachedStandardIcons(QApplication::style()->name()));
    // The settings file is written from time to time, as the program writes it, not for each of
    // the default blocks the inputs store.
    reg::Store::Instance().SetWriteDelay(10'000);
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
    CHistory* h = frame.Core()->FindOrCreateHistory(QString::fromLatin1(kBarsSymbol), kBarsPeriod, 0);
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
    g_kept = nullptr;
}

CChartView& KeptChart()
{
    CChartView*& chart = g_kept;
    if (!chart) {
        chart = Frame().Charts().OpenChart(QString::fromLatin1(kBarsSymbol), kBarsPeriod);
        Check(chart != nullptr, "a chart opens");
        chart->parentWidget()->resize(kKeptChartSize);
        QCoreApplication::sendPostedEvents();
        chart->Layout();
    }
    return *chart;
}

CChartObject* ResetKeptChart()
{
    CChartView& chart = KeptChart();
    chart.RemoveAllObjects();
    chart.RemoveEmptyPanes();
    CChartObject* series = chart.CreateMainSeries(QString::fromLatin1(kBarsSymbol), kBarsPeriod, 0);
    Check(series != nullptr, "the chart takes a new series");
    Frame().RecalcSymbol(QString(), -10);
    return series;
}

void PaintChart(CChartView& chart)
{
    static QImage image;
    chart.PaintInto(image);
}

const std::vector<uint32_t>& IndicatorKinds()
{
    static const std::vector<uint32_t> kinds = [] {
        std::vector<uint32_t> v;
        for (uint32_t id : BuiltInObjectKinds().Ids())
            if (dynamic_cast<CKitIndicator*>(Frame().Factory().CreateChartObject(id).get()))
                v.push_back(id);
        return v;
    }();
    return kinds;
}

namespace {

CChartObject* AddIndicator(CMainFrame& f, CChartView& chart, uint32_t kind, CChartObject* source)
{
    std::unique_ptr<CChartObject> made = f.Factory().CreateChartObject(kind);
    Check(made != nullptr, "the factory makes the seed page's indicators");
    made->SetSource(source, 3);
    CChartObject* o = f.Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
    chart.AddObjectView(o, o->HasOwnPane() ? nullptr : chart.Panes().GetAt(0));
    return o;
}

// An alert of the object's own kind with its defaults, as the alert dialog's OK leaves it.
void AddAlert(CMainFrame& f, CChartObject* owner)
{
    std::unique_ptr<CBaseAlert> alert = static_cast<IChartHost&>(f).CreateObjectAlert(owner);
    Check(alert != nullptr, "the alerts window makes the objects' alerts");
    owner->AttachAlert(std::move(alert));
}

} // namespace

CChartView* OpenSeedPage(unsigned parts)
{
    CMainFrame& f = Frame();
    const QString symbol = QString::fromLatin1(kBarsSymbol);
    CChartView* first = nullptr;
    if (parts & (kSeedIndicators | kSeedTools)) {
        first = f.Charts().OpenChart(symbol, kBarsPeriod);
        Check(first != nullptr, "the main window opens the seed page's chart");
    }
    CChartObject* series = first ? first->GetOnlyMainSeries() : nullptr;
    CChartObject* ma = nullptr;
    if (parts & kSeedIndicators) {
        Check(f.Charts().OpenChart(symbol, kBarsPeriod, true) != nullptr, "a floating chart opens");
        // A second series in a pane of its own.
        std::unique_ptr<CChartObject> made = f.Factory().CreateChartObject(1);
        if (auto* main = dynamic_cast<IMainSeries*>(made.get())) {
            main->SetSymbolAndPeriod(symbol, kBarsPeriod);
            CChartObject* o = f.Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
            first->AddObjectView(o, nullptr);
            first->Layout();
        }
        // A Moving Average with a level and an alert, and the two trading systems.
        ma = AddIndicator(f, *first, 2, series);
        ma->AddLinkedObject(std::make_shared<CLevel>(1.1, 2.0f, 1, 0x00C000));
        AddAlert(f, ma);
        AddIndicator(f, *first, 10000, series);  // MTS 1
        AddIndicator(f, *first, 10001, series);  // MTS 2
        f.RecalcSymbol(QString(), -10);
    }

    // A trend line, a horizontal and a vertical line, the Fibonacci tools, a channel, a pitchfork,
    // a figure, a text, HSI, the trade plan and the regression lines on the series: the tool
    // section and the chart's references to tools. The trend line keeps an alert.
    if (parts & kSeedTools) {
        std::vector<FILETIME> times;
        std::vector<float> close;
        {
            std::lock_guard lock(series->BufferLock());
            const int n = series->GetBarCount();
            const std::span<const FILETIME> t = static_cast<CIndicator*>(series)->GetTimes();
            const float* c = series->GetSeries(3);
            Check(n >= 2 && int(t.size()) >= n && c, "the seed chart has bars");
            times.assign(t.begin(), t.begin() + n);
            close.assign(c, c + n);
        }
        const size_t n = times.size();
        for (uint32_t kind : {1u, 4u, 7u, 2u, 3u, 5u, 6u, 8u, 9u, 10u, 11u, 14u, 12u, 13u, 16u}) {
            std::unique_ptr<CChartObject> tool = f.Factory().CreateTool(kind);
            auto* drawing = dynamic_cast<IDrawingTool*>(tool.get());
            Check(drawing != nullptr, "the factory makes every drawing tool");
            drawing->BindScaleAtom(series->GetScaleAtom());
            // As many clicks as the kind takes: a third one for the channel, the extension and
            // the pitchfork.
            const size_t clicks[] = {n / 3, n - 1, n / 2};
            for (int c = 0; c < 3 && !drawing->AddPoint(times[clicks[c]], close[clicks[c]], c == 1 ? 1 : -1); ++c) {
            }
            CChartObject* o = f.Registries().RegisterTool(std::shared_ptr<CChartObject>(std::move(tool)));
            first->AddObjectView(o, first->Panes().GetAt(0));
            if (kind == 1)
                AddAlert(f, o);
        }
    }

    // A KPaint fiber: closes above the average painted and marked, with an alert; the average's
    // line and alert in the traffic light.
    if (parts & kSeedIndicators) {
        sKPaintConditions c;
        c.SetName(QStringLiteral("Close above MA"));
        c.operators[0] = 11;
        c.First(0) = {f.Registries().IndexOfChartObject(series), 3};
        c.Second(0) = {f.Registries().IndexOfChartObject(ma), 0};
        c.target = {f.Registries().IndexOfChartObject(series), 0};
        c.flags = kKPaintPaint | kKPaintMark;
        std::shared_ptr<CChartObject> fiber(f.Factory().CreateChartObject(kFiberKind));
        Check(fiber != nullptr, "the factory makes a KPaint fiber");
        fiber->SetPropertiesBlock(&c, sizeof c);
        Check(first->Commands().AddFiber(fiber) != nullptr, "the fiber joins the chart");
        AddAlert(f, fiber.get());
        sTrafficLightState light;
        light.rows.push_back({f.Registries().IndexOfChartObject(ma), 0, QStringLiteral("MA"), {0}});
        light.rows.push_back({f.Registries().IndexOfChartObject(series), 3, QStringLiteral("Close"), {}});
        f.SetTrafficLightState(light);
    }
    if (first) {
        first->Look().label = QStringLiteral("seed");
        f.RecalcSymbol(QString(), -10);
    }
    if (parts & kSeedQuotes) {
        // A news list with its filter on, market-watch tiles, a time and sales window and a rates
        // window with a second group.
        if (CNewsFrame* news = OpenNewsList(*f.WindowHost()))
            news->View().OnCommand(CNewsView::kSimpleFilter);
        if (CMarketWatchFrame* watch = OpenMarketWatch(*f.WindowHost())) {
            watch->View().AddTile(symbol, 0, 0);
            watch->View().AddTile(QStringLiteral("SBER"), 1, 0);
        }
        OpenTimeSales(*f.WindowHost(), symbol);
        CRatesView& rates = f.RatesWindows()->Open()->View();
        rates.AddRow(QStringLiteral("SBER"), rates.AddGroup(QStringLiteral("Shares")));
    }
    return first;
}

} // namespace kh::fuzz

// Every target over widgets starts them, and the main window, before its first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kh::fuzz::InitWithWidgets(argc, argv);
    kh::fuzz::Frame();
    return 0;
}
