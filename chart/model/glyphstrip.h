#pragma once
// The strip of KPaint bar-mark glyphs: fifteen 13 x 13 cells (square, diamond, arrows, disc,
// exclamation and question marks, cross, star, flag, two framed labels, two slanted arrows, and
// the vertical line that pickers show). A glyph is drawn in one colour; around its shape the
// chart shows through. The main window makes the one strip and keeps it.

#include <QImage>

namespace kh {

class Gdi;
using COLORREF = uint32_t;

class sGlyphStrip {
public:
    static constexpr int kCell = 13;
    // Cells drawn on bars; the last cell of the artwork is the pickers' vertical line.
    static constexpr int kGlyphs = 14;
    static constexpr int kCells = 15;

    // Reads the artwork (compiled in); false when it cannot be read.
    bool Create();
    bool IsCreated() const { return !m_mask.isNull(); }

    // Glyph i with its top-left cell corner at (x, y), in `colour`. Indices outside the strip
    // draw nothing.
    void DrawGlyph(Gdi& dc, int i, int x, int y, COLORREF colour) const;
    // Cell i (0..14) as a picture in `colour` on transparent ground, for pickers.
    QImage Cell(int i, COLORREF colour) const;

private:
    QImage m_mask;  // 1 bit per pixel: glyph pixels are 1
};

} // namespace kh
