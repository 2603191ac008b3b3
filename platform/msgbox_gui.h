#pragma once
// Shows message boxes with QMessageBox.

class QMessageBox;
class QString;
class QWidget;

namespace kh {

// Room a box keeps beside its caption for what the window manager draws in the title bar with
// it: the window's icon and its buttons.
inline constexpr int kTitleBarRoom = 120;

// The width a window needs for `title` in its title bar: the caption in a bold face of the
// window's font and that room.
int CaptionWidth(const QWidget& window, const QString& title);

void InstallGuiMessageBoxes();

// The window manager writes a box's caption in the title bar beside the window's icon and
// buttons, and cuts one the box is too narrow for ("Kavel H… arning"): the box asks for the
// caption's width in a bold face and that room. Call it after the buttons are set.
void KeepRoomForCaption(QMessageBox& box);

} // namespace kh
