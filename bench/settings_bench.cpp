// Settings: a thousand value writes as the program makes them (batched by the writer thread),
// and the same writes each replacing the file before it returns.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/registry.h"

using namespace kh;

namespace {

void SettingsWrites(benchmark::State& state)
{
    QTemporaryDir dir;
    reg::Store& store = reg::Store::Instance();
    store.SetFile(dir.path() + QStringLiteral("/registry.reg"));
    const int delayMs = int(state.range(0));
    store.SetWriteDelay(delayMs);
    auto key = reg::Key::Create(QStringLiteral("Software\\Kavel Group\\Corvane4\\Bench"));
    // A settings file of a realistic size: a hundred values besides the ones written.
    for (int i = 0; i < 100; ++i)
        key->SetString(QStringLiteral("Other%1").arg(i), QStringLiteral("value %1").arg(i));
    store.Flush();
    uint32_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(key->SetDword(QStringLiteral("Value%1").arg(i % 50), n++));
    }
    store.Flush();
    store.SetWriteDelay(0);
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel(delayMs > 0 ? "batched (the program)" : "each write replaces the file");
}
BENCHMARK(SettingsWrites)->Arg(200)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
