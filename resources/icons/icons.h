// The program's own pictures: one SVG per command button and per tree image, drawn in one style,
// and the program icon. Buttons whose meaning a standard desktop icon carries take the desktop
// theme's picture when the theme has it.

#pragma once

#include <cstdint>

#include <QCursor>
#include <QIcon>
#include <QString>

namespace kh::icons {

// Our picture of that name, or the desktop theme's `theme` icon when the theme has it; null
// without a name. A command's entry names its button's pictures (resources/commandui.h).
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
