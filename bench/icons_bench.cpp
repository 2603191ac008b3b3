// A toolbar's pictures first shown at 20 px: every picture's SVG read and drawn (what each
// first show cost before the build drew them), beside the compiled-in image taken as a pixmap.

#include <benchmark/benchmark.h>

#include <vector>

#include <QGuiApplication>
#include <QPixmap>
#include <QSvgRenderer>

#include "resources/icons/predrawn.h"
#include "resources/icons/svgdraw.h"

using namespace kh;

namespace {

constexpr int kSide = 20;

std::vector<QString> Names()
{
    std::vector<QString> names;
    for (const icons::sPredrawn& p : icons::Predrawn())
        if (p.side == kSide)
            names.push_back(QLatin1String(p.name));
    return names;
}

void BM_IconsFromSvg(benchmark::State& state)
{
    const std::vector<QString> names = Names();
    for (auto _ : state) {
        for (const QString& name : names) {
            QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(name));
            benchmark::DoNotOptimize(icons::DrawSvg(svg, kSide));
        }
    }
    state.counters["pictures"] = double(names.size());
}
BENCHMARK(BM_IconsFromSvg)->Unit(benchmark::kMillisecond);

void BM_IconsPredrawn(benchmark::State& state)
{
    const std::vector<QString> names = Names();
    for (auto _ : state) {
        for (const QString& name : names)
            benchmark::DoNotOptimize(QPixmap::fromImage(icons::PredrawnImage(name, kSide)));
    }
    state.counters["pictures"] = double(names.size());
}
BENCHMARK(BM_IconsPredrawn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
