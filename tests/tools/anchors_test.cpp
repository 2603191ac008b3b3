// Re-fitting attached anchors on a finer chart, as a table over hand-made bars.

#include <gtest/gtest.h>

#include <vector>

#include "tools/kit/anchors.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

TEST(AnchorFit, AttachedAnchorsMoveToTheExtremeOfTheirCoarserBar)
{
    // One-minute bars; highs peak twice at 70 (bars 7 and 8), lows dip to -10 at bar 12.
    std::vector<FILETIME> times;
    std::vector<float> high(20, 50), low(20, -5);
    for (int i = 0; i < 20; ++i)
        times.push_back(Minute(i));
    high[7] = high[8] = 70;
    low[12] = -10;
    const sFitBars bars{times, high.data(), low.data(), 20};
    struct Row {
        const char* what;
        sAnchorFit in;
        uint32_t otherPeriod;
        FILETIME time;
        float price;
        uint32_t period;
    };
    const Row rows[] = {
        {"high of a 10-minute bar: the first of equal highs", {Minute(5), 1, 10, 1}, 10, Minute(7), 70, 1},
        {"low below zero is found", {Minute(10), 1, 10, 2}, 10, Minute(12), -10, 1},
        {"not attached: stays, period kept", {Minute(5), 1, 10, -1}, 10, Minute(5), 1, 10},
        {"on the first bar: never refined", {Minute(0), 1, 10, 1}, 10, Minute(0), 1, 10},
        {"time off the bars: stays", {Minute(40), 1, 10, 1}, 10, Minute(40), 1, 10},
        {"unknown period alone: takes the chart's, no jump", {Minute(5), 1, kUnknownAnchorPeriod, 1}, 10, Minute(5), 1, 1},
        {"every period below the chart's: nothing", {Minute(5), 1, 0, 1}, 0, Minute(5), 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        sAnchorFit anchors[2] = {r.in, {Minute(3), 2, r.otherPeriod, -1}};
        FitAnchorsToBars(bars, 1, anchors);
        EXPECT_EQ(anchors[0].time, r.time);
        EXPECT_EQ(anchors[0].price, r.price);
        EXPECT_EQ(anchors[0].period, r.period);
    }
    // Both unknown: they take the chart's period and stay.
    sAnchorFit fresh[2] = {{Minute(5), 1, kUnknownAnchorPeriod, 1}, {Minute(6), 1, kUnknownAnchorPeriod, 2}};
    FitAnchorsToBars(bars, 1, fresh);
    EXPECT_EQ(fresh[0].time, Minute(5));
    EXPECT_EQ(fresh[1].period, 1u);
    // No bars, or no high line: nothing moves.
    sAnchorFit lone[1] = {{Minute(5), 1, 10, 1}};
    FitAnchorsToBars({{}, nullptr, nullptr, 0}, 1, lone);
    FitAnchorsToBars({times, nullptr, low.data(), 20}, 1, lone);
    EXPECT_EQ(lone[0].time, Minute(5));
}

} // namespace
} // namespace kh::test
