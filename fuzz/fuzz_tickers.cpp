// Fuzz target: whatever the wire brings the tickers pool. The first byte picks the event (symbol
// record, quote, trade, either side, message 63), the rest is its payload; a ticker of the
// record's name exists, so every packet kind is applied.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QCoreApplication>

#include "core/feed/feedrecords.h"
#include "core/tickers/tickerspool.h"

using namespace kh;

namespace {

struct NoRequests final : ITickerRequests {
    void SubscribeSymbol(const QString&) override {}
    void UnsubscribeSymbol(const QString&) override {}
};

struct World {
    World()
    {
        static int argc = 1;
        static char name[] = "fuzz_tickers";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        pool = std::make_shared<CTickersPool>(requests);
        window = std::make_shared<CKVObject>();
        proxy = pool->SubscribeProxy("FUZZ", window);
    }
    QCoreApplication* app;
    NoRequests requests;
    CTickersPoolPtr pool;
    CKVObjectPtr window;
    CTickerProxyPtr proxy;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    const uint8_t pick = data[0] % 6;
    std::vector<uint8_t> body(data + 1, data + size);
    CTickersPool& pool = *world.pool;
    const CTickerPtr& ticker = world.proxy->Ticker();
    // Short bodies are the feed's to drop; here every event is long enough to be applied, and
    // prices carry the ticker's id.
    auto fit = [&body](size_t n) {
        if (body.size() < n)
            body.resize(n);
    };
    auto price = [&](uint32_t lo, uint32_t hi) {
        fit(20);
        const uint32_t id = ticker->GetId();
        std::memcpy(body.data(), &id, 4);
        pool.OnNotify(nullptr, lo, hi, uintptr_t(body.data()), body.size());
    };
    switch (pick) {
    case 0:
        fit(kSymbolInfoSize);
        std::memcpy(body.data() + 4, "FUZZ\0", 5);
        // The id must not be 0, or no price would ever reach the ticker.
        if (body[0] == 0 && body[1] == 0 && body[2] == 0 && body[3] == 0)
            body[0] = 1;
        pool.OnNotify(nullptr, 0, ev::evFeedSymbolRecord, uintptr_t(body.data()), body.size());
        break;
    case 1: price(0, ev::evFeedQuote); break;
    case 2: price(0, ev::evFeedTrade); break;
    case 3: price(ev::evFeedMessage100, 0); break;
    case 4: price(ev::evFeedMessage101, 0); break;
    case 5:
        fit(4 * 1440);
        pool.OnMessage63(ticker->GetId(), body.data());
        break;
    }
    // Readers that compute from what was applied.
    (void)ticker->GetSessionMinute();
    for (int i = -2; i < 1442; i += 97)
        (void)ticker->GetMinuteValue(i);
    (void)ticker->GetChangePercentText(int(size % 20) - 2);
    return 0;
}
