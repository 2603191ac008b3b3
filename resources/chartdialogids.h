#pragma once
// Resource numbers of the chart dialogs and the data settings sheet.

#include <cstdint>

namespace kh::res {

inline constexpr uint32_t IDD_CHART_SETTINGS = 248;
inline constexpr uint32_t IDD_CHOOSE_DATA = 258;
inline constexpr uint32_t IDD_OBJECTS_MANAGER = 267;
inline constexpr uint32_t IDD_KPAINT_FIBERS = 283;
inline constexpr uint32_t IDD_RENAME_AREA = 269;
inline constexpr uint32_t IDD_LINK_PRICE_SCALE = 377;
inline constexpr uint32_t IDD_GO_TO_DATE = 391;
inline constexpr uint32_t IDD_DATA_APPEARANCE = 568;
inline constexpr uint32_t IDD_DATA_PARAMETERS = 569;
inline constexpr uint32_t IDD_DATA_TICKS = 604;

// Strings of the objects manager's columns.
inline constexpr uint32_t IDS_COLUMN_INDICATOR = 176;
inline constexpr uint32_t IDS_COLUMN_APPLIED_TO = 177;
inline constexpr uint32_t IDS_COLUMN_PARAMS = 187;

} // namespace kh::res
