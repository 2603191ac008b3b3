#pragma once
// Shows message boxes with QMessageBox.

namespace kh {

// Room a box keeps beside its caption for what the window manager draws in the title bar with
// it: the window's icon and its buttons.
inline constexpr int kTitleBarRoom = 120;

void InstallGuiMessageBoxes();

} // namespace kh
