/*
 * Paints an SVG into a square pixmap that is cleared first.
 */
#include "resources/icons/svgdraw.h"

#include <QPainter>
#include <QSvgRenderer>

namespace kh::icons {

QPixmap DrawSvg(QSvgRenderer& svg, int side)
{
    QPixmap pm(side, side);
    // A new QPixmap has undefined pixels, so clear it even when nothing is drawn.
    pm.fill(Qt::transparent);
    if (svg.isValid()) {
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, side, side));
    }
    return pm;
}

} // namespace kh::icons
