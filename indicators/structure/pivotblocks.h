#pragma once
// The Pivot kind's blocks, shared by the kind and its Pivot Points editor: the parameter block
// (its class record is this block and then the show-current-day-only byte) and the appearance
// record of supports, pivot point and resistances.

#include <cstdint>

#include "indicators/kit/descriptor.h"

namespace kh {

struct sPivotParam {
    int32_t high = 1;
    int32_t low = 2;
    int32_t close = 3;
    int32_t newDayHour = 20;  // 0..23, bar-time clock
    int32_t type = 0;         // 0 day pivots; 1 and 2 compute nothing
};
static_assert(sizeof(sPivotParam) == 20);

struct sPivotAppearance {
    sLineI supports{1, 0xF0F0F0, 0, 0, 0x808040};
    sLineI pivot{1, 0xF0F0F0, 0, 3, 0x006CD9};
    sLineI resistances{1, 0xF0F0F0, 0, 0, 0x800080};
};
static_assert(sizeof(sPivotAppearance) == 60);

} // namespace kh
