#pragma once
// The systems family's tests stand on the averages family's fixture: twelve bars with their own
// highs and lows, plus opens for the kinds that read the bar body.

#include "averages/familytest.h"

namespace kh::test::systems {

using averages::Block;

inline const std::vector<float> kOpen = {9.8f, 10.2f, 11, 10.6f, 12.1f, 13, 12.4f, 13.8f, 13.2f, 15.1f, 16, 15.6f};

struct SystemsTest : averages::FamilyTest {
    // The twelve bars with their own opens, highs and lows.
    void Ohlc() { Bars(kOpen, averages::kHigh, averages::kLow, averages::kClose); }
};

} // namespace kh::test::systems
