#pragma once

#include <QPainter>
#include <QRegion>

namespace kh {

// Calls draw(rect) once for each rectangle of `region`, the painter clipped to that rectangle.
// Through a clip of several rectangles (a window partly under others) Qt's raster engine draws
// span by span and hands a draw of more than 95 spans to its thread pool, which costs more in
// hand-offs than the copy; clipped to one rectangle it copies or fills rows on this thread.
template <class Draw>
void PaintRectByRect(QPainter& p, const QRegion& region, Draw&& draw)
{
    for (const QRect& r : region) {
        p.setClipRect(r);
        draw(r);
    }
    p.setClipping(false);
}

} // namespace kh
