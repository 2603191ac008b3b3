/*
 * Gives every host a default menu run that blocks until the menu closes.
 */
#include "chart/view/chartviewhost.h"

#include <QMenu>

namespace kh {

QAction* IChartViewHost::RunMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

} // namespace kh
