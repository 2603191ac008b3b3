#pragma once
// The two-line appearance block of Stochastic and SMI: three carried flags, the %K and %D line
// records, three carried level records and their values.

#include "indicators/kit/descriptor.h"

namespace kh {

struct sStochAppearance {
    int32_t flags[3] = {1, 1, 1};
    sLineI k{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI d{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI level[3] = {{0, 0, 2, 1, 0x0000DC}, {0, 0, 2, 1, 0xFFFFFF}, {0, 0, 2, 1, 0xDC0000}};
    float levelValue[3] = {75.0f, 50.0f, 25.0f};
};
static_assert(sizeof(sStochAppearance) == 124);

} // namespace kh
