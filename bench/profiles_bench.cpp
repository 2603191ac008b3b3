// Intraday material: a trade added to a tick recorder, to a day profile (levels, ranking and
// value area over a day's range of levels), and through the intraday store to its recorder,
// profile and footprint history.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include <QTemporaryDir>

#include "core/feed/feedrequests.h"
#include "core/profiles/dhistorystore.h"
#include "core/symbols/symbol.h"

using namespace kh;

namespace {

constexpr FILETIME kStart = 133'617'000'000'000'000ull;  // 2024-06-01 07:20 UTC
constexpr float kStep = 0.25f;

// Prices wandering over `width` levels, with trade volumes and sides.
struct Trades {
    explicit Trades(int width) : m_width(uint32_t(width)) {}
    void Next(float& price, int32_t& volume, int32_t& side)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t r = uint32_t(m_state >> 33);
        m_level = r & 1 ? (m_level + 1) % m_width : (m_level + m_width - 1) % m_width;
        price = 4000.0f + kStep * float(m_level);
        volume = int32_t(1 + (r >> 8) % 50);
        side = int32_t((r >> 16) & 1);
    }
    uint64_t m_state = 1;
    uint32_t m_width;
    uint32_t m_level = 0;
};

std::unique_ptr<CSymbol> Informed(uint32_t id)
{
    auto s = std::make_unique<CSymbol>(QStringLiteral("ESM5"));
    sSymbolInfoHead h{};
    h.record.id = id;
    std::memcpy(h.record.code, "ESM5", 4);
    h.record.decimals = 2;
    h.record.quoteKind = 2;
    h.record.endHour = 23;
    h.record.endMinute = 59;
    std::memset(h.record.tradingDays, 1, 7);
    s->SetFromFeed(h);
    return s;
}

void RecorderAddTrade(benchmark::State& state)
{
    sSymbolTicks ticks(QStringLiteral("ESM5"));
    Trades trades(400);
    FILETIME t = kStart;
    // Full before timing: every new point then also drops the oldest, as in a long run.
    for (size_t i = 0; i < sSymbolTicks::kMaxPoints; ++i)
        ticks.AddTick(4000.0f, 1, 1, t++);
    for (auto _ : state) {
        float price;
        int32_t volume, side;
        trades.Next(price, volume, side);
        ticks.AddTick(price, volume, side, t++);
    }
    benchmark::DoNotOptimize(ticks.End());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecorderAddTrade);

// The day's range in levels: 40, 400 and 4000 levels of 0.25.
void DayProfileAddTrade(benchmark::State& state)
{
    const auto symbol = Informed(1);
    CDayProfile profile(QStringLiteral("ESM5"), kStep);
    profile.SetSymbol(symbol.get());
    Trades trades(int(state.range(0)));
    // The whole range once, so every level exists before timing.
    for (int i = 0; i < state.range(0); ++i)
        profile.AddTick(4000.0f + kStep * float(i), 1, 1, kStart);
    FILETIME t = kStart;
    for (auto _ : state) {
        float price;
        int32_t volume, side;
        trades.Next(price, volume, side);
        profile.AddTick(price, volume, side, t++);
    }
    benchmark::DoNotOptimize(profile.ValueAreaHigh());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DayProfileAddTrade)->Arg(40)->Arg(400)->Arg(4000);

struct Host final : IIntradayHost {
    CSymbol* FindOrCreateSymbol(const QString&) override { return symbol.get(); }
    void ReportDamagedIntradayFile(const QString&) override {}
    std::unique_ptr<CSymbol> symbol = Informed(7);
};
struct NoRequests final : IFeedRequests {};

// A trade of a symbol with one footprint chart: recorder, day profile and footprint history.
void StoreTrade(benchmark::State& state)
{
    QTemporaryDir dir;
    Host host;
    NoRequests requests;
    auto store = std::make_unique<CDHistoryStore>(dir.path() + u'/', host, requests);
    store->Open(QStringLiteral("ESM5"), 5, kStep, 0);
    Trades trades(400);
    FILETIME t = kStart;
    for (auto _ : state) {
        float price;
        int32_t volume, side;
        trades.Next(price, volume, side);
        store->OnTrade(7, price, volume, side, t);
        t += 1000;  // 0.1 ms apart: a new 5-minute bar every 3 million trades
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StoreTrade);

} // namespace

BENCHMARK_MAIN();
