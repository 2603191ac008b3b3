#pragma once
// A white RGB32 image with a device context on it, for the painting tests.

#include <memory>

#include <QImage>
#include <QPainter>

#include "chart/model/gdi.h"

namespace kh::test {

class GdiCanvas {
public:
    GdiCanvas(int w, int h) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        gdi = std::make_unique<Gdi>(painter);
    }
    // Ends the painting; the picture as it stands.
    QImage& Done()
    {
        gdi.reset();
        painter.end();
        return image;
    }
    COLORREF At(int x, int y) { return ColorRefOfPixel(Done().pixel(x, y)); }

    QImage image;
    QPainter painter;
    std::unique_ptr<Gdi> gdi;
};

} // namespace kh::test
