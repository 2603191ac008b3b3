// The program's own pictures: one SVG per command button and per tree image, drawn in one style,
// and the program icon. Buttons whose meaning a standard desktop icon carries take the desktop
// theme's picture when the theme has it.

#pragma once

#include <cstdint>

#include <QIcon>
#include <QString>

namespace kh::icons {

// The picture of a command's button, or a null icon for a command without one.
QIcon ForCommand(uint32_t command);
// The resource name of a command's own picture ("" when it has none), whatever the theme offers.
QString NameOfCommand(uint32_t command);
// One of our pictures by its resource name ("print", "tree-open", ...); null when there is none.
QIcon Named(const QString& name);
// The program's icon, for the main window and every chart window.
QIcon Program();

} // namespace kh::icons
