#pragma once
// Numbered texts of the indicator sheets and editors: the editors' input checks, the line-style
// names, the shared pages (Levels, Level Settings, Alerts) and the kinds' own pages.

#include <cstdint>

#include "resources/resource.h"

namespace kh::res {

// Editors' input checks.
inline constexpr uint32_t IDS_INVALID_PARAMETERS = 171;  // caption "Invalid parameters"
inline constexpr uint32_t IDS_LENGTH_RANGE = 172;        // "Length must be between 1 and 1000"
inline constexpr uint32_t IDS_WIDTH_RANGE = 173;         // "Width must be between 1 and 100"
inline constexpr uint32_t IDS_LEVEL_RANGE = 174;         // "Level's value must be in [0..100] range"
inline constexpr uint32_t IDS_HOUR_RANGE = 182;          // "Must be in range [0..23]"
// A typed parameter set the kind cannot calculate with (its own check refused it).
inline constexpr uint32_t IDS_PARAMS_NOT_USABLE = 60001;
// Moving Average's unit and method lists.
inline constexpr uint32_t IDS_UNIT_PERCENT = 192;        // "Percent", "Value"
inline constexpr uint32_t IDS_MA_SIMPLE = 194;           // "Simple" … "Least Square" (194-198)
// "Show as:" lists of the volume family: "Line", "Histogram", "Dots" (60390-60392).
inline constexpr uint32_t IDS_SHOW_AS_LINE = 60390;
// Stochastic's calculation list: "Simple", "Modified".
inline constexpr uint32_t IDS_STOCH_SIMPLE = 60200;
// Line styles: 199-203 pen styles 0-4, 205 the null pen (204 is another text).
inline constexpr uint32_t IDS_STYLE_SOLID = 199;
inline constexpr uint32_t IDS_STYLE_INVISIBLE = 205;

// Lists of the averages family's pages: "Simple", "Exponential", "Smoothed", "Weighted"
// (60100-60103); "Lines", "Histogram"; "T1" … "T6" (60106-60111).
inline constexpr uint32_t IDS_CALC_SIMPLE = 60100;
inline constexpr uint32_t IDS_DISPLAY_LINES = 60104;
inline constexpr uint32_t IDS_T3_PASSES = 60106;
// MKS6's hour offsets "-4 hours" … "+4 hours" (60500-60508).
inline constexpr uint32_t IDS_MKS6_HOURS = 60500;
// MACD's display: "Lines", "Lines + Difference", "Histogram" (60363-60365).
inline constexpr uint32_t IDS_MACD_LINES = 60363;

inline constexpr uint32_t IDD_ALERTS_INDICATOR = 472;
inline constexpr uint32_t IDD_LEVELS_INDICATOR = 480;
inline constexpr uint32_t IDD_LEVEL_SETTINGS = 483;
// Parabolic SAR's type: "Show on Current Bar", "Show on Next Bar".
inline constexpr uint32_t IDS_SAR_CURRENT_BAR = 60400;
// Camarilla's types: "Linear", "Use Previous Day", "Use Previous Week", "Use Previous Month".
inline constexpr uint32_t IDS_CAMARILLA_TYPES = 60402;
// The day-start zones of Camarilla and Grid, index = start hour (24 texts).
inline constexpr uint32_t IDS_GMT_ZONES = 60410;

// Texts every sheet page and editor shares (labels of the line controls, the common buttons); a
// kind's own dialog text of the same control id wins.
inline constexpr uint32_t IDD_SHEET_COMMON = 0x7FF0;

} // namespace kh::res
