#pragma once
// Numbered texts of the add-indicator dialog, the layers window and the indicator toolbar.

#include <cstdint>

#include "resources/resource.h"

namespace kh::res {

inline constexpr uint32_t IDS_BRANCH_TREND = 163;        // "Trend Following"
inline constexpr uint32_t IDS_BRANCH_OSCILLATORS = 164;  // "Oscillators"
inline constexpr uint32_t IDS_BRANCH_GENERAL = 165;      // "General"
inline constexpr uint32_t IDS_BRANCH_PATTERNS = 166;     // "Patterns"
inline constexpr uint32_t IDS_BRANCH_NAMED = 167;        // "Named"
inline constexpr uint32_t IDS_BRANCH_BRISKO = 188;       // "Brisko Indicators"
inline constexpr uint32_t IDS_BRANCH_BW = 189;           // "Bill Williams Profitunity"
inline constexpr uint32_t IDS_BRANCH_PIT = 215;          // "Data from PIT"
inline constexpr uint32_t IDS_BRANCH_ELLIOTT = 230;      // "Elliott Wave"
inline constexpr uint32_t IDS_BRANCH_RECENT = 181;       // " Recent/Useful"
inline constexpr uint32_t IDS_COLUMN_NAME = 169;         // "Name"
inline constexpr uint32_t IDS_COLUMN_PARAMS = 186;       // "Params"
inline constexpr uint32_t IDS_COLUMN_SYMBOL_TF = 170;    // "Symbol, TF"

inline constexpr uint32_t IDD_ADD_INDICATOR = 239;

} // namespace kh::res
