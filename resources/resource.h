#pragma once
// Numbered resources of the program. Language modules carry the same numbers.

#include <cstdint>

namespace kh::res {

// Strings
inline constexpr uint32_t IDS_MAINFRAME_TITLE = 159;       // "Kavel Halvora - "
inline constexpr uint32_t IDS_PANE_TRAFFIC = 130;
inline constexpr uint32_t IDS_PANE_CONNECTION = 131;
inline constexpr uint32_t IDS_PANE_CONNECTION_ICON = 132;
inline constexpr uint32_t IDS_PANE_UTC_CLOCK = 133;
inline constexpr uint32_t IDS_PANE_LOCAL_CLOCK = 134;
inline constexpr uint32_t IDS_PANE_MESSAGES = 191;
inline constexpr uint32_t IDS_PANE_RENDERER = 232;
inline constexpr uint32_t IDS_READY = 57345;               // ATL_IDS_IDLEMESSAGE

// Status-bar pane ids (the ids of their width strings)
inline constexpr uint32_t ID_PANE_DEFAULT = 0;

// Child window ids
inline constexpr uint32_t ID_STATUS_BAR = 59393;
inline constexpr uint32_t ID_MDI_CLIENT = 0xE900;
inline constexpr uint32_t ID_WORKSPACE_TABS = 1004;

} // namespace kh::res
