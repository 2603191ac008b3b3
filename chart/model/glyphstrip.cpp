#include "chart/model/glyphstrip.h"

#include <QPainter>

#include "chart/model/gdi.h"

namespace kh {

namespace {
// The artwork compiled in: an XPM is C source, and QImage reads the array directly, where a
// file or resource goes through the image reader, whose first use loads the image plugins on
// the way to the first window.
#include "chart/model/glyphstrip.xpm"
} // namespace

bool sGlyphStrip::Create()
{
    const QImage strip(glyphstrip);
    if (strip.isNull() || strip.width() != kCell * kCells || strip.height() != kCell)
        return false;
    m_mask = strip.convertToFormat(QImage::Format_Mono);
    return true;
}

QImage sGlyphStrip::Cell(int i, COLORREF colour) const
{
    if (m_mask.isNull() || i < 0 || i >= kCells)
        return {};
    QImage cell(kCell, kCell, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    const QRgb ink = ToQColor(colour).rgb();
    // In the loaded artwork a glyph pixel reads as black.
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
            if (qGray(m_mask.pixel(i * kCell + x, y)) < 128)
                cell.setPixel(x, y, ink);
    return cell;
}

void sGlyphStrip::DrawGlyph(Gdi& dc, int i, int x, int y, COLORREF colour) const
{
    if (i < 0 || i >= kGlyphs)
        return;
    const QImage cell = Cell(i, colour);
    if (!cell.isNull())
        dc.Painter().drawImage(x, y, cell);
}

} // namespace kh
