#pragma once
// Numbered resources of the program. Language modules carry the same numbers.

#include <cstdint>

namespace kh::res {

// Strings
inline constexpr uint32_t IDS_APP_CAPTION = 128;           // "Halvora"
inline constexpr uint32_t IDS_MAINFRAME_TITLE = 159;       // "Kavel Halvora - "
inline constexpr uint32_t IDS_PANE_TRAFFIC = 130;
inline constexpr uint32_t IDS_PANE_CONNECTION = 131;
inline constexpr uint32_t IDS_PANE_CONNECTION_ICON = 132;
inline constexpr uint32_t IDS_PANE_UTC_CLOCK = 133;
inline constexpr uint32_t IDS_PANE_LOCAL_CLOCK = 134;
inline constexpr uint32_t IDS_PANE_MESSAGES = 191;
inline constexpr uint32_t IDS_PANE_RENDERER = 232;
inline constexpr uint32_t IDS_READY = 57345;               // ATL_IDS_IDLEMESSAGE
inline constexpr uint32_t IDS_HELP_FILE = 162;             // "khh.chm"
inline constexpr uint32_t IDS_MESSAGE_COUNT = 208;         // "%d message(s)"
inline constexpr uint32_t IDS_NEWS = 234;                  // "News"
// Data feed
inline constexpr uint32_t IDS_TOAST_AUTHORIZED = 204;      // "Authorized"
inline constexpr uint32_t IDS_TOAST_SERVER = 206;          // "Server: "
inline constexpr uint32_t IDS_TOAST_DISCONNECTED = 207;    // "Disconnected"
inline constexpr uint32_t IDS_FEED_TRAFFIC = 224;          // "In: %d Kb/Out: %d Kb"
inline constexpr uint32_t IDS_FEED_CONNECTED = 226;        // "Connected"
inline constexpr uint32_t IDS_FEED_NOT_LOGGED_IN = 227;    // "Not logged in"
inline constexpr uint32_t IDS_FEED_DISCONNECTED = 228;     // "Disconnected"
// Updater
inline constexpr uint32_t IDS_UPDATE_LOADED = 175;         // "Total: Loaded %d %% (%d bytes of %d bytes)"

// Dialog texts: the caption under control 0, a control's text under its id, texts of labels
// without an id under 0xFF00 + n. The numbers lie above 65535, apart from the string ids.
constexpr uint32_t DialogText(uint32_t dialog, uint32_t control) { return (dialog << 16) | control; }
// A menu entry's text in a language module: the menu and the entry's position in it (control ids
// stay below 0x8000, so the two never meet).
constexpr uint32_t MenuText(uint32_t menu, uint32_t position) { return (menu << 16) | 0x8000u | position; }
inline constexpr uint32_t IDD_LOGIN = 213;
inline constexpr uint32_t IDD_REGISTRATION = 262;
inline constexpr uint32_t IDD_DEMO_ACCOUNT_INFO = 263;
inline constexpr uint32_t IDD_UPDATE_INFO = 264;
inline constexpr uint32_t IDD_UPDATE_PROGRESS = 265;
inline constexpr uint32_t IDD_MAIL = 438;
inline constexpr uint32_t IDD_SEND_TEST_EMAIL = 471;
inline constexpr uint32_t IDD_ABOUT = 101;
inline constexpr uint32_t IDD_OPEN_CHART = 233;
inline constexpr uint32_t IDD_RATE_ADD_SYMBOL = 254;
inline constexpr uint32_t IDD_SELECT_SYMBOL = 255;
inline constexpr uint32_t IDD_SYNT_MANAGER = 274;
inline constexpr uint32_t IDD_SYNT_DETAILS = 276;
inline constexpr uint32_t IDD_DRAG_TO_CHART = 366;
inline constexpr uint32_t IDD_MESSAGES = 430;
inline constexpr uint32_t IDD_REPLACE = 587;
// The "System Settings" sheet (named by its command) and its four pages; the order folder.
inline constexpr uint32_t IDD_SYSTEM_SETTINGS = 32837;
inline constexpr uint32_t IDD_SYSTEM_CONNECTION = 260;
inline constexpr uint32_t IDD_SYSTEM_CHART = 385;
inline constexpr uint32_t IDD_SYSTEM_LCD = 306;
inline constexpr uint32_t IDD_SYSTEM_TRADE = 417;
inline constexpr uint32_t IDD_SETUP_IT = 418;
inline constexpr uint32_t IDC_LABEL = 0xFF00;
// Texts of the four operations in the synthetic-symbol combo boxes, by operation code.
inline constexpr uint32_t IDC_SYNT_OPERATION = IDC_LABEL + 0x20;

// Status-bar pane ids (the ids of their width strings)
inline constexpr uint32_t ID_PANE_DEFAULT = 0;

// Child window ids
inline constexpr uint32_t ID_STATUS_BAR = 59393;
inline constexpr uint32_t ID_MDI_CLIENT = 0xE900;
inline constexpr uint32_t ID_WORKSPACE_TABS = 1004;

// Bitmaps, icons and cursors
inline constexpr uint32_t IDB_MDI_BACKGROUND = 249;
inline constexpr uint32_t IDB_MDI_LOGO = 211;
inline constexpr uint32_t IDB_TREE_IMAGES = 272;
inline constexpr uint32_t IDI_DISCONNECTED = 204;
inline constexpr uint32_t IDI_WAITING_PING = 206;
inline constexpr uint32_t IDI_CONNECTED = 209;
inline constexpr uint32_t IDI_MESSAGES_UNREAD = 429;
inline constexpr uint32_t IDI_MESSAGES = 431;
inline constexpr uint32_t IDC_DRAG_SYMBOL = 252;
inline constexpr uint32_t IDC_DRAG_SYMBOL_OK = 253;

} // namespace kh::res
