// The pictures at the sizes the bars, menus and trees ask for, drawn by the build
// (kh-icon-raster, through DrawSvg) and compiled in, so the first window parses no SVG.

#pragma once

#include <cstdint>
#include <span>

#include <QImage>
#include <QStringView>

namespace kh::icons {

struct sPredrawn {
    const char* name;        // the picture's resource name
    int side;                // square, in device pixels
    const uint32_t* pixels;  // side * side, QImage::Format_ARGB32_Premultiplied
};

// Every picture drawn ahead, ordered by name, then side (generated).
std::span<const sPredrawn> Predrawn();

// The picture drawn ahead at that side, sharing the compiled-in pixels; null when not drawn ahead.
QImage PredrawnImage(QStringView name, int side);

} // namespace kh::icons
