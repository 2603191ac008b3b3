// One quote through the tickers pool, as the feed hands it on: the ticker found by id, the
// packet copied and applied, the texts formatted, the highlight re-armed, and the events relayed
// to what listens. The symbol alone, with 100 proxies (each with a window), with one proxy and
// 100 windows, and alone among 100 other tickers (the linear lookup).
// QuotesOfAPage: 200 symbols, each with a proxy and two windows on it (a rates row and a market
// watch tile), priced in turn: one by one (each price wakes its windows) and in the feed's
// dispatch turns of 1,000 prices (a symbol's windows woken once a turn).

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "core/symbols/symbolrecord.h"
#include "core/tickers/tickerspool.h"
#include "platform/record.h"

using namespace kh;

namespace {

constexpr FILETIME kDay = 133'539'840'000'000'000ull;  // 2024-03-04 00:00 UTC

struct NoRequests final : ITickerRequests {
    void SubscribeSymbol(const QString&) override {}
    void UnsubscribeSymbol(const QString&) override {}
};

// A quote window: counts what it gets.
struct Window final : CKVObject {
    void OnNotify(CKVObjectPtr, uint32_t, uint32_t, uintptr_t, uintptr_t) override { ++events; }
    uint64_t events = 0;
};

std::vector<uint8_t> SymbolInfo(uint32_t id, const char* code)
{
    sSymbolInfoHead h{};
    h.record.id = id;
    std::strncpy(h.record.code, code, sizeof h.record.code - 1);
    h.record.decimals = 5;
    h.record.quoteKind = 1;
    h.record.endHour = 23;
    h.record.endMinute = 59;
    h.day.dayStart = kDay;
    h.day.open1 = h.day.high1 = h.day.low1 = h.day.last1 = 1.085f;
    h.day.open2 = h.day.high2 = h.day.low2 = h.day.last2 = 1.0852f;
    std::vector<uint8_t> m(kSymbolInfoSize, 0);
    std::memcpy(m.data(), &h, sizeof h);
    return m;
}

struct Market {
    enum Shape { Alone, HundredProxies, HundredWindows, AmongHundredTickers };

    explicit Market(Shape shape)
    {
        pool->SetHighlightDelay(std::chrono::milliseconds(2000));
        if (shape == AmongHundredTickers) {
            // Made first, so the lookup asks all of them before the symbol's own ticker.
            for (uint32_t i = 0; i < 100; ++i) {
                const std::string code = "OTHER" + std::to_string(i);
                others.push_back(pool->SubscribeTicker(QString::fromStdString(code)));
                Record(2000 + i, code.c_str());
            }
        }
        ticker = pool->SubscribeTicker("EURUSD");
        Record(1001, "EURUSD");
        if (shape == HundredProxies) {
            // Proxies made directly: the pool would share one per symbol.
            for (int i = 0; i < 100; ++i) {
                auto proxy = std::make_shared<CTickerProxy>("EURUSD", nullptr, pool);
                proxy->SubscribeToTicker();
                Watch(proxy);
                proxies.push_back(proxy);
            }
        } else if (shape == HundredWindows) {
            auto proxy = pool->SubscribeProxy("EURUSD", nullptr);
            for (int i = 0; i < 100; ++i)
                Watch(proxy);
            proxies.push_back(proxy);
        }
    }
    void Record(uint32_t id, const char* code)
    {
        const std::vector<uint8_t> m = SymbolInfo(id, code);
        pool->OnNotify(nullptr, 0, ev::evFeedSymbolRecord, uintptr_t(m.data()), m.size());
    }
    void Watch(const CTickerProxyPtr& proxy)
    {
        auto w = std::make_shared<Window>();
        proxy->Subscribe(w, ev::kRatesOnProxyLo, ev::kRatesOnProxyHi);
        windows.push_back(w);
    }
    uint64_t Events() const
    {
        uint64_t n = 0;
        for (const auto& w : windows)
            n += w->events;
        return n;
    }

    NoRequests requests;
    CTickersPoolPtr pool = std::make_shared<CTickersPool>(requests);
    CTickerPtr ticker;
    std::vector<CTickerPtr> others;
    std::vector<CTickerProxyPtr> proxies;
    std::vector<std::shared_ptr<Window>> windows;
};

void Quote(benchmark::State& state, Market::Shape shape)
{
    Market market(shape);
    uint8_t quote[2][20];
    for (int i = 0; i < 2; ++i) {
        RecordWriter w;
        w.U32(1001).F32(i ? 1.0851f : 1.0849f).F32(i ? 1.0853f : 1.0851f).U64(kDay + 36'000'000'000ull);
        std::memcpy(quote[i], w.Data().data(), 20);
    }
    uint64_t n = 0;
    for (auto _ : state) {
        market.pool->OnNotify(nullptr, 0, ev::evFeedQuote, uintptr_t(quote[n & 1]), 20);
        ++n;
    }
    benchmark::DoNotOptimize(market.ticker->GetLast());
    state.SetItemsProcessed(int64_t(n));
    state.counters["window events/quote"] = double(market.Events()) / double(n);
}

void QuotesOfAPage(benchmark::State& state, int turn)
{
    constexpr uint32_t kSymbols = 200;
    NoRequests requests;
    CTickersPoolPtr pool = std::make_shared<CTickersPool>(requests);
    std::vector<CTickerProxyPtr> proxies;
    std::vector<std::shared_ptr<Window>> windows;
    std::vector<std::array<uint8_t, 20>> quotes;
    for (uint32_t i = 0; i < kSymbols; ++i) {
        const std::string code = "SYM" + std::to_string(i);
        CTickerProxyPtr proxy = pool->SubscribeProxy(QString::fromStdString(code), nullptr);
        const std::vector<uint8_t> record = SymbolInfo(3000 + i, code.c_str());
        pool->OnNotify(nullptr, 0, ev::evFeedSymbolRecord, uintptr_t(record.data()), record.size());
        for (int w = 0; w < 2; ++w) {
            windows.push_back(std::make_shared<Window>());
            proxy->Subscribe(windows.back(), w ? ev::kMWItemOnProxyLo : ev::kRatesOnProxyLo,
                             w ? ev::kMWItemOnProxyHi : ev::kRatesOnProxyHi);
        }
        proxies.push_back(proxy);
        for (int k = 0; k < 2; ++k) {
            RecordWriter q;
            q.U32(3000 + i).F32(k ? 1.0851f : 1.0849f).F32(k ? 1.0853f : 1.0851f).U64(kDay + 36'000'000'000ull);
            quotes.push_back({});
            std::memcpy(quotes.back().data(), q.Data().data(), 20);
        }
    }
    uint64_t n = 0;
    for (auto _ : state) {
        if (turn > 0 && n % uint64_t(turn) == 0)
            pool->BeginTurn();
        pool->OnNotify(nullptr, 0, ev::evFeedQuote, uintptr_t(quotes[n % quotes.size()].data()), 20);
        ++n;
        if (turn > 0 && n % uint64_t(turn) == 0)
            pool->EndTurn();
    }
    pool->EndTurn();
    uint64_t events = 0;
    for (const auto& w : windows)
        events += w->events;
    state.SetItemsProcessed(int64_t(n));
    state.counters["window events/quote"] = double(events) / double(n);
}

} // namespace

BENCHMARK_CAPTURE(QuotesOfAPage, one_by_one, 0);
BENCHMARK_CAPTURE(QuotesOfAPage, turns_of_1000, 1000);
BENCHMARK_CAPTURE(Quote, alone, Market::Alone);
BENCHMARK_CAPTURE(Quote, hundred_proxies, Market::HundredProxies);
BENCHMARK_CAPTURE(Quote, one_proxy_hundred_windows, Market::HundredWindows);
BENCHMARK_CAPTURE(Quote, alone_among_hundred_tickers, Market::AmongHundredTickers);

int main(int argc, char** argv)
{
    // The highlight timer needs the application object; no event loop runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
