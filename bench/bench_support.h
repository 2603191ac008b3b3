#pragma once
// What the chart benchmarks share: one-minute bars of a reproducible random walk, the chart
// host of the test fakes that keeps nothing, the plain fill the paint timings are read against,
// and a main() with an offscreen application.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <time.h>

#include <QImage>
#include <QPainter>

#include "core/history/historyrecords.h"
#include "platform/filetime.h"
#include "tests/shell/charts/quiet.h"

namespace kh::bench {

constexpr FILETIME kMinute = 60 * kFileTimePerSecond;
constexpr FILETIME kStart = 133'500'000'000'000'000ull;

// `n` one-minute bars from kStart walking from `start`; `twoSided` adds an ask 0.0002 above.
inline std::vector<sBar> Walk(size_t n, float start, bool twoSided = false)
{
    std::vector<sBar> bars(n);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    float price = start;
    for (size_t i = 0; i < n; ++i) {
        sBar& b = bars[i];
        const float open = price;
        price += (next() - 0.5f) * 0.002f;
        b.time = kStart + FILETIME(i) * kMinute;
        b.open1 = open;
        b.close1 = price;
        b.high1 = std::max(open, price) + next() * 0.0005f;
        b.low1 = std::min(open, price) - next() * 0.0005f;
        if (twoSided) {
            const float first[4] = {b.open1, b.high1, b.low1, b.close1};
            for (int k = 0; k < 4; ++k)
                b.SetSecond(k, first[k] + 0.0002f);
        }
        b.volume = 10 + seed % 100;
        b.ticks = 1 + seed % 10;
        b.flags = kBarValid;
    }
    return bars;
}

// A white fill of a 1920 x 1080 image: the floor under every full repaint.
inline void FillSameImage(benchmark::State& state)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
    }
}

// Processor time of the calling thread spent in `f`, in ms: what a paint costs whatever else
// the machine runs.
template <class F>
double ThreadCpuMs(F&& f)
{
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The platform the start-up benchmark's children run on: offscreen unless KH_BENCH_PLATFORM
// names another (xcb: the X display).
inline QByteArray ChildPlatform()
{
    const QByteArray platform = qgetenv("KH_BENCH_PLATFORM");
    return platform.isEmpty() ? QByteArray("offscreen") : platform;
}

// Runs the benchmarks named on the command line under an `App` on `platform` (offscreen unless
// named); `beforeExit` lets go of what needs the application while it still exists.
template <class App>
int RunWithApplication(int argc, char** argv, const std::function<void()>& beforeExit = {},
                       const QByteArray& platform = "offscreen")
{
    qputenv("QT_QPA_PLATFORM", platform);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

} // namespace kh::bench
