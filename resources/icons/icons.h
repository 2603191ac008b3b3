// The program's own pictures: one SVG per command button and per tree image, drawn in one style,
// and the program icon. Buttons whose meaning a standard desktop icon carries take the desktop
// theme's picture when the theme has it.

#pragma once

#include <cstdint>

#include <QCursor>
#include <QIcon>
#include <QString>

namespace kh::icons {

// The picture of one of the frame's own commands' buttons, or a null icon for a command without
// one (the kinds name the pictures of theirs: resources/commandui.h).
QIcon ForCommand(uint32_t command);
// The resource name of such a command's own picture ("" when it has none), whatever the theme
// offers.
QString NameOfCommand(uint32_t command);
// Our picture of that name, or the desktop theme's `theme` icon when the theme has it; null
// without a name.
QIcon Picture(const char* name, const char* theme = nullptr);
// One of our pictures by its resource name ("print", "tree-open", ...); null when there is none.
QIcon Named(const QString& name);
// The program's icon, for the main window and every chart window.
QIcon Program();

// The mouse cursor of a drawing tool while it waits for its clicks, by the cursor resource its
// kind names: 288 the pen most tools use, 289 the Fibonacci tools', 291 DiNapoli's, 301 the
// spiral's. Its hot spot is the pen's tip, where a click places the anchor. The cross for a
// resource without a picture.
QCursor ToolCursor(int resource);

} // namespace kh::icons
