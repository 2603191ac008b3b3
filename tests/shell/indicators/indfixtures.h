#pragma once
// Fixtures of the indicator UI suites: a chart view over a real main series whose factory is
// the program's (CChartFactory) with the test kind standing in for "Moving Average", the
// catalogue in a temporary data folder, and image helpers.

#include <QImage>
#include <QTemporaryDir>

#include "tests/support/null_chart_view_host.h"
#include "../../chart/view/viewfixtures.h"
#include "../../chart/model/testkind.h"
#include "chart/model/gdi.h"
#include "shell/charts/availableindicators.h"
#include "shell/charts/chartfactory.h"

namespace kh::test {

// The kind id the test kind is registered under: the catalogue's "Moving Average".
inline constexpr uint32_t kTestKindId = 2;

// The test kind drawn over its source instead of in a pane of its own; registered as "Envelope".
inline constexpr uint32_t kOverlayKindId = 14;
class COverlayKind : public CTestKind {
public:
    explicit COverlayKind(IChartHost& host) : CTestKind(host) { SetOwnPane(false); }
};

// Counts what the registry is asked to recalculate.
class CountingRegistry : public MemoryRegistry {
public:
    void RecalcSymbol(const QString& symbol, int period) override { recalcs.push_back({symbol, period}); }
    std::vector<std::pair<QString, int>> recalcs;
};

class FactoryViewHost : public NullChartViewHost {
public:
    FactoryViewHost() : factory(host, kinds, tools)
    {
        kinds.Add<CBaseData>(CBaseData::kTypeId);
        kinds.Add<CTestKind>(kTestKindId);
        kinds.Add<COverlayKind>(kOverlayKindId);
    }
    IChartHost& ChartHost() override { return host; }
    IChartObjectFactory& Factory() override { return factory; }
    IChartRegistry& Registry() override { return registry; }
    kh::RecursiveMutex* HistoryLock() override { return &historyLock; }
    uint32_t OwnLockLevel() const override { return ownLevel; }
    uint32_t UsableLockLevel() const override { return usableLevel; }

    SeriesHost host;
    CChartObjectKinds kinds;
    CChartObjectKinds tools;
    CChartFactory factory;
    CountingRegistry registry;
    kh::RecursiveMutex historyLock;
    uint32_t ownLevel = 0;
    uint32_t usableLevel = 0;
};

// A chart of one symbol with bars, and the catalogue of a temporary data folder.
struct ChartFixture {
    QTemporaryDir dir;
    FactoryViewHost host;
    AvailableIndicators catalogue;
    std::vector<std::unique_ptr<CHistory>> histories;
    std::vector<std::unique_ptr<CChartView>> charts;

    ChartFixture() { catalogue.Build(dir.path()); }
    ~ChartFixture() { charts.clear(); }

    CChartView* NewChart(const QString& symbol = QStringLiteral("TEST"), int period = 1, int bars = 200)
    {
        charts.push_back(std::make_unique<CChartView>(host));
        CChartView* view = charts.back().get();
        view->resize(600, 400);
        auto* s = static_cast<CBaseData*>(view->CreateMainSeries(symbol, period, 0));
        histories.push_back(MakeHistory(RisingBars(bars, period), SymbolRecord(3, 4), period));
        s->SetDataSource(histories.back().get());
        s->SetSymbolAndPeriod(symbol, period);
        s->Calculate();
        view->Layout();
        return view;
    }
    std::vector<CChartView*> Charts() const
    {
        std::vector<CChartView*> out;
        for (const auto& c : charts)
            out.push_back(c.get());
        return out;
    }
    // The registered objects of the test kind.
    std::vector<CChartObject*> Added() const
    {
        std::vector<CChartObject*> out;
        for (const auto& o : host.registry.objects)
            if (o->GetTypeId() == CTestKind::kTypeId)
                out.push_back(o.get());
        return out;
    }
};

inline COLORREF Pixel(const QImage& img, int x, int y) { return ToColorRef(QColor(img.pixel(x, y))); }

inline int CountColour(const QImage& img, const QRect& area, COLORREF c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += Pixel(img, x, y) == c;
    return n;
}

} // namespace kh::test
