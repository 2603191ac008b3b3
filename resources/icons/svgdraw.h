// How one of our SVG pictures becomes pixels: shared by the icon engine at run time and by the
// build's tool that draws the common sizes ahead (kh-icon-raster), so both give the same image.

#pragma once

#include <QPixmap>

class QSvgRenderer;

namespace kh::icons {

// The picture drawn antialiased into a transparent square of `side` device pixels; a blank
// square when the SVG did not load.
QPixmap DrawSvg(QSvgRenderer& svg, int side);

} // namespace kh::icons
