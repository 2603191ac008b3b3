#pragma once
// Tables of built-in texts beside the main one.

#include <cstdint>
#include <unordered_map>

namespace kh::res {

const std::unordered_map<uint32_t, const char16_t*>& FrameStrings();
const std::unordered_map<uint32_t, const char16_t*>& ChartDialogStrings();
const std::unordered_map<uint32_t, const char16_t*>& IndicatorStrings();
const std::unordered_map<uint32_t, const char16_t*>& SettingsStrings();
const std::unordered_map<uint32_t, const char16_t*>& SheetStrings();

} // namespace kh::res
