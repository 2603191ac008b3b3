#pragma once
// The blocks of the Pivot kind (kind 51): its parameter block ("PivotParam"), its appearance
// block of three line records ("PivotAppearance": supports, pivot point, resistances) and, as a
// byte outside both, the show-current-day-only flag. The kind and its editor both use them.

#include <cstdint>

#include "indicators/kit/descriptor.h"

namespace kh {

struct sPivotParam {
    int32_t highSeries = 1;
    int32_t lowSeries = 2;
    int32_t closeSeries = 3;
    int32_t dayStartHour = 20;  // hours GMT, 0..23
    int32_t pivotType = 0;      // 0 day pivots; 1, 2
};
static_assert(sizeof(sPivotParam) == 20);

struct sPivotAppearance {
    sLineI supports{1, 0xF0F0F0, 0, 0, 0x808040};     // drawn 1, 2, 3 px wide (S1..S3)
    sLineI pivot{1, 0xF0F0F0, 0, 3, 0x006CD9};
    sLineI resistances{1, 0xF0F0F0, 0, 0, 0x800080};  // drawn 1, 2, 3 px wide (R1..R3)
};
static_assert(sizeof(sPivotAppearance) == 60);

// The flag byte stored beside the blocks: nonzero draws the current day only (the default).
using PivotCurrentDayOnly = uint8_t;
constexpr PivotCurrentDayOnly kPivotCurrentDayOnlyDefault = 1;

// The hour a new day starts at must be a clock hour: it is added to a bar's date in time units.
constexpr bool PivotHourAllowed(int32_t hour) { return hour >= 0 && hour <= 23; }

} // namespace kh
