#pragma once
// Tables of built-in texts beside the main one.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace kh::res {

const std::unordered_map<uint32_t, const char16_t*>& FrameStrings();
const std::unordered_map<uint32_t, const char16_t*>& ChartDialogStrings();
const std::unordered_map<uint32_t, const char16_t*>& IndicatorStrings();
const std::unordered_map<uint32_t, const char16_t*>& SettingsStrings();
const std::unordered_map<uint32_t, const char16_t*>& SheetStrings();
const std::unordered_map<uint32_t, const char16_t*>& QuoteWindowStrings();
// The sheets' entries as written, ids repeated or not.
size_t SheetStringEntries();

} // namespace kh::res
