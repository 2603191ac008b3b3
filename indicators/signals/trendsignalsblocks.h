#pragma once
// The stored blocks of Trend Signals (kind 34) and Trend Signals Modified (kind 37), told once
// for the kinds and their editors ("TrendSignalsParam"/"TrendSignalsMParam" 48 bytes,
// "TrendSignalsAppearance"/"TrendSignalsMAppearance" 8 bytes).

#include <cstdint>

#include "indicators/kit/descriptor.h"

namespace kh {

struct sTrendSignalsParam {
    int32_t high = 1;
    int32_t low = 2;
    int32_t reserved = 2000;  // kept and written, used by nothing
    int32_t moveYlo = 6;      // shift of line 1; plain-kind files add 750 while the ahead marks are on
    int32_t moveBlu = 1;      // shift of line 2
    int32_t ssp = 9;          // window of the highest high and lowest low
    double kmin = 1.6;        // edited and stored, used by nothing
    double kmax = 50.6;       // level in percent of the range, down from the highest high
    int32_t smooth = 0;       // Hull average length (Modified: 20)
    int32_t reserved2 = 0;
};
static_assert(sizeof(sTrendSignalsParam) == 48);

struct sTrendSignalsLook {
    COLORREF up = 0xC80000;
    COLORREF down = 0x0000C8;
};
static_assert(sizeof(sTrendSignalsLook) == 8);

inline constexpr sTrendSignalsParam kTrendSignalsParamDefaults{};
inline constexpr sTrendSignalsParam kTrendSignalsMParamDefaults{.smooth = 20};

} // namespace kh
