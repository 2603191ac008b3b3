#pragma once
// The structure overlays' tests: bars at whole hours of the fixture's day (period 60), so that
// trading days, weeks and their boundaries can be laid out, and a kind's lines read at a bar.

#include "volatility/familyfixture.h"

namespace kh::test {

struct StructureTest : FamilyTest {
    // Bars at these hours from the fixture's midnight, the chart showing them all.
    void Hours(const std::vector<int>& hours, std::vector<float> h, std::vector<float> l, std::vector<float> c)
    {
        std::vector<FILETIME> t;
        for (int hour : hours)
            t.push_back(Minute(hour * 60));
        chart.times = t;
        chart.barWidth = 0.06f;  // pixels per minute: four days across the plot
        std::vector<std::vector<float>> lines(CTestBars::kLines);
        lines[CTestBars::kOpen] = c;
        lines[CTestBars::kHigh] = std::move(h);
        lines[CTestBars::kLow] = std::move(l);
        lines[CTestBars::kClose] = std::move(c);
        series.SetLines(std::move(t), std::move(lines), 60);
    }
    // Four days of four bars at 00, 06, 12 and 18 o'clock; the days' ranges and last closes:
    // H 12, L 9, C 10.5; H 14, L 11, C 12.5; H 16, L 12, C 14; H 18, L 15, C 16.5.
    void FourDays()
    {
        std::vector<int> hours;
        for (int d = 0; d < 4; ++d)
            for (int h : {0, 6, 12, 18})
                hours.push_back(d * 24 + h);
        Hours(hours, {10, 11, 12, 11, 13, 14, 12, 13, 15, 14, 16, 15, 17, 16, 18, 17},
              {9, 9.5f, 10, 10, 11, 12, 11, 11.5f, 13, 12, 14, 13, 15, 15, 16, 16},
              {9.5f, 10.5f, 11, 10.5f, 12, 13, 11.5f, 12.5f, 14, 13, 15, 14, 16, 15.5f, 17, 16.5f});
    }
    // Every line of `o` at `bar`.
    static std::vector<float> At(const CChartObject& o, int bar)
    {
        std::vector<float> v;
        for (int l = 0; l < o.GetLineCount(); ++l)
            v.push_back(o.GetSeries(l)[bar]);
        return v;
    }
};

} // namespace kh::test
