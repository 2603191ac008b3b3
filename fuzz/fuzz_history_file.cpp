// A ".KHHM" file as the history bank finds it in the "Histories" folder. Byte 0 chooses the
// history's period; the rest is the file. Whatever the file holds, the history opens, takes
// live quotes and trades after its last bar, and what it then saves loads again undamaged.

#include <cstdint>
#include <vector>

#include "core/history/historybank.h"
#include "fuzz/fuzz_support.h"

using namespace kh;

namespace {

constexpr int32_t kPeriods[] = {-3, 1, 5, 60, kPeriodDay, kPeriodWeek, kPeriodMonth, 120960};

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
    const int32_t period = kPeriods[data[0] % std::size(kPeriods)];
    const QString folder = fuzz::FreshFolder();
    const QString name = QStringLiteral("EURUSD");
    fuzz::WriteFile(folder + QStringLiteral("Histories/EURUSD_%1_0.KHHM").arg(period), data + 1, size - 1);

    {
        CHistoryBank bank(folder);
        QString why;
        CHistory* h = bank.Open(name, period, 0, &why);
        fuzz::Check(h != nullptr, "a history opens whatever its file holds");
        fuzz::Check(h->GetCount() <= kHistoryMaxBars, "a history holds at most the limit");
        const std::vector<sBar> bars = h->CopyBars();
        // The server's answer confirms the newest bars (merging them all would only be slow);
        // then live prices build on them.
        const size_t kept = std::min<size_t>(bars.size(), 3);
        h->BeginSync();
        h->AddPending();
        h->AddHistoryPart(std::span<const sBar>(bars.data() + bars.size() - kept, kept));
        sHistoryBlockHead end{};
        h->CompareBlock(end, 0);
        const FILETIME last = bars.empty() ? 0 : bars.back().time;
        const FILETIME steps[] = {0, 1, 599'999'999, 600'000'000, kFileTimePerDay, 8 * kFileTimePerDay,
                                  40 * kFileTimePerDay, 400 * kFileTimePerDay};
        for (FILETIME step : steps) {
            h->OnQuote(1.25f, 1.5f, last + step);
            h->OnTrade(1.3f, 10, last + step, (step & 1) != 0);
            h->OnTotal(true, 5, 6);
        }
        fuzz::Check(h->Save(&why), "a history in a writable folder saves");
    }
    CHistoryBank again(folder);
    QString why;
    CHistory* h = again.Open(name, period, 0, &why);
    fuzz::Check(h != nullptr && why.isEmpty(), "what a history saved loads again undamaged");
    return 0;
}
