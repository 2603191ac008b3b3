/*
 * Draws one signal of a bar as a glyph made of lines, rectangles and ellipses, then moves the
 * running position of its side outwards so that the next signal stacks beyond it. Glyphs hang on
 * the position as it stands on entry: those above grow up from it, those below grow down.
 */
#include "chart/model/signal.h"

#include <QPaintDevice>
#include <QPainter>

#include "chart/model/gdi.h"

namespace kh {

CSignal::CSignal(int bar, int kind, COLORREF colour, bool above) : m_bar(bar), m_kind(kind), m_colour(colour), m_above(above)
{
    // Only the two exit kinds write a word, so the others skip making a font.
    if (kind == kExitAbove || kind == kExitBelow)
        m_font = MakeGdiFont(QStringLiteral("FigurineCB LetterSP"), 13, 700);
}

// Horizontal rows of the given widths centred on x, from `top` on, `step` rows apart (+1 or -1).
void CSignal::Rows(Gdi& dc, int x, int top, std::initializer_list<int> widths, int step) const
{
    int y = top;
    for (int w : widths) {
        // The added 1 makes the span equal to an odd width: 5 runs from x - 2 to x + 3.
        dc.Line(x - w / 2, y, x + w / 2 + 1, y);
        y += step;
    }
}

void CSignal::Draw(Gdi& dc, int bar, int x, int* abovePos, int* belowPos) const
{
    if (bar != m_bar || !abovePos || !belowPos)
        return;
    const GdiPen oldPen = dc.SelectPen(GdiPen::Solid(m_colour));
    const GdiBrush oldBrush = dc.SelectBrush(GdiBrush::Solid(m_colour));
    const int e = *abovePos;
    int extra = 0;
    // This has to come before d is read. From 100 the rows run from the tip at 111 up to 103, and
    // the position ends at 100 + 4 + 9 = 113, as far as an arrow up moves it.
    if (m_kind == kArrowDown && !m_above)
        *belowPos += 4;  // the arrow's tip hangs below its shaft
    const int d = *belowPos;

    switch (m_kind) {
    case kSquare:
        if (m_above)
            dc.Rectangle(x - 3, e - 6, x + 3, e);
        else
            dc.Rectangle(x - 3, d, x + 3, d + 6);
        break;
    case kDiamond:
        Rows(dc, x, m_above ? e - 6 : d, {1, 3, 5, 7, 5, 3, 1}, 1);
        break;
    case kTriangleUp:
        if (m_above)
            Rows(dc, x, e - 6, {1, 3, 5, 7, 9}, 1);
        break;
    case kTriangleDown:
        if (!m_above)
            Rows(dc, x, d + 3, {1, 3, 5, 7, 9}, -1);
        break;
    case kArrowUp: {
        const int y = m_above ? e - 8 : d;
        Rows(dc, x, y, {1, 3, 5, 7, 9, 5, 5, 5, 5}, 1);
        extra = 4;
        break;
    }
    case kArrowDown: {
        const int y = m_above ? e : d + 7;
        Rows(dc, x, y, {1, 3, 5, 7, 9, 5, 5, 5, 5}, -1);
        extra = m_above ? 4 : 0;  // below, the 4 px went before drawing
        break;
    }
    case kExitAbove:
    case kExitBelow: {
        // Each exit kind draws on its own side only; on the other it still moves the position.
        const bool mine = (m_kind == kExitAbove) == m_above;
        if (mine) {
            if (m_kind == kExitAbove)
                dc.Line(x, e - 4, x, e + 1);
            else
                dc.Line(x, d + 1, x, d + 6);
            const unsigned oldAlign = dc.SetTextAlign(TaCenter | TaTop);
            const QFont oldFont = dc.SelectFont(m_font);
            const COLORREF oldText = dc.SetTextColor(m_colour);
            // No background box: the word would cover its own tick and the bars around it.
            const int oldBk = dc.SetBkMode(BkTransparent);
            dc.TextOut(x, m_kind == kExitAbove ? e - 15 : d + 4, QStringLiteral("Exit"));
            dc.SetBkMode(oldBk);
            dc.SetTextColor(oldText);
            dc.SelectFont(oldFont);
            dc.SetTextAlign(oldAlign);
        }
        extra = m_kind == kExitAbove ? 6 : 4;
        break;
    }
    case kCircle:
        if (m_above)
            dc.Ellipse(x - 3, e - 7, x + 4, e);
        else
            dc.Ellipse(x - 3, d, x + 4, d + 7);
        break;
    case kVerticalLine: {
        // The line crosses the full height of the paint device, whatever the running positions
        // are.
        const QPaintDevice* device = dc.Painter().device();
        dc.Line(x, 0, x, device ? device->height() : 0);
        break;
    }
    default:
        break;
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    // A diamond above at 100 fills the rows 94 to 100 and leaves 91, so the next one starts two
    // rows clear of it.
    if (m_above)
        *abovePos -= kStep + extra;
    else
        *belowPos += kStep + extra;
}

} // namespace kh
