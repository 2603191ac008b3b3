#pragma once
// What the volume family's tests share: bars with any of the sixteen main-series lines filled,
// the values of an output, and blocks as bytes.

#include <map>
#include <span>
#include <vector>

#include "indicators/kit/kitindicator.h"
#include "kitfixture.h"

namespace kh::test {

struct VolumeFixture : KindFixture {
    // Bars 0..n-1 one minute apart with these lines (the others zero); the chart shows them all.
    void Lines(const std::map<int, std::vector<float>>& lines, float barWidth = 20)
    {
        size_t n = 0;
        for (const auto& [line, v] : lines)
            n = std::max(n, v.size());
        std::vector<FILETIME> t;
        for (size_t i = 0; i < n; ++i)
            t.push_back(Minute(int(i)));
        chart.times = t;
        chart.barWidth = barWidth;
        chart.left = 0;
        std::vector<std::vector<float>> all(CTestBars::kLines, std::vector<float>(n, 0.0f));
        for (const auto& [line, v] : lines) {
            all[size_t(line)] = v;
            all[size_t(line)].resize(n);
        }
        series.SetLines(std::move(t), std::move(all));
    }
    static std::vector<float> Values(const CChartObject& o, int line)
    {
        const float* s = o.GetSeries(line);
        return s ? std::vector<float>(s, s + o.GetBarCount()) : std::vector<float>{};
    }
};

template <class T>
std::span<const uint8_t> Block(const T& b)
{
    return {reinterpret_cast<const uint8_t*>(&b), sizeof b};
}

} // namespace kh::test
