// The application core behind the data feed's real framing: one stream of received bytes per
// input, handed over in reads of the sizes byte 0 chooses (0: the whole stream in one read),
// framed, dispatched and handled by the real stores: catalogue, symbols, histories, server list.
// The histories of the first symbols are open and live, so quotes and trades build bars.

#include <cstdint>

#include <QCoreApplication>

#include "core/app/appcore.h"
#include "core/app/corehost.h"
#include "fuzz/fuzz_support.h"

using namespace kh;

namespace {

class QuietHost : public ICoreHost {
public:
    explicit QuietHost(QString folder) : m_folder(std::move(folder)) {}
    QString DataFolder() const override { return m_folder; }
    void* MessageBoxOwner() override { return nullptr; }
    void ShowToast(const QString&, const QString&, const QString&) override {}
    login::ILoginDialogs* LoginDialogs() override { return nullptr; }
    void ShowUpdateInfo(const QString&) override {}

private:
    QString m_folder;
};

// Requests go nowhere: there is no server.
struct NoRequests : IFeedRequests {};

// Histories of every kind of bar: of a quoted symbol the quote server streams first, and of a
// share it sends trades of. (Few: each is a file written for every input.)
struct sOpened {
    const char* symbol;
    int32_t period;
};
constexpr sOpened kHistories[] = {{"EURUSD", -3}, {"EURUSD", 5}, {"EURUSD", kPeriodWeek}, {"SBER", kPeriodDay}};

// Read sizes from byte 0: a small generator, so every input cuts its stream its own way.
struct Cuts {
    uint32_t state;
    size_t Next()
    {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 16) % (state & 1 ? 7 : 1500);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString folder = fuzz::FreshFolder();
    QuietHost host(folder);
    NoRequests requests;
    CAppCore core(host, QStringLiteral("Software\\Kavel Group\\Corvane4"), nullptr, &requests);
    fuzz::Check(core.TakeDataFolder(), "the scratch folder is this process's");
    sFeedTiming timing;
    timing.reconnectDelayMs = 24 * 3600 * 1000;  // the reader only waits: the bytes come from here
    core.Start(timing);

    for (const sOpened& o : kHistories) {
        CHistory* h = core.FindOrCreateHistory(QString::fromLatin1(o.symbol), o.period, 0);
        fuzz::Check(h != nullptr, "a history of a plain name opens");
        // Synchronised with one bar of the server's, so live prices build on it.
        sBar seed{};
        seed.time = 133'500'000'000'000'000ull;  // 2024
        seed.open1 = seed.high1 = seed.low1 = seed.close1 = 1.f;
        seed.flags = kBarValid;
        h->AddPending();
        h->AddHistoryPart(std::span<const sBar>(&seed, 1));
        sHistoryBlockHead end{};
        h->CompareBlock(end, 0);
    }

    CDataFeed& feed = *core.DataFeed();
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    Cuts cuts{data[0]};
    for (size_t at = 0; at < length;) {
        const size_t n = data[0] == 0 ? length : std::min(length - at, cuts.Next());
        feed.ReceiveBytes(stream + at, n);
        at += n;
        // What the UI thread does between reads: the posted dispatch, and what it posts.
        QCoreApplication::processEvents();
    }
    feed.DispatchPending();
    QCoreApplication::processEvents();
    core.Shutdown();
    fuzz::Check(feed.Timing().inboxLimitBytes > 0, "the feed is still whole");
    return 0;
}
