#pragma once
// One buy or sell signal of a signal indicator, drawn as a small vector glyph above or below its
// bar. An indicator's paint makes one for a bar that carries a signal, draws it and drops it.
// Successive signals of a bar stack: each moves the running position of its side further out.

#include <cstdint>

#include <QFont>

namespace kh {

class Gdi;
using COLORREF = uint32_t;

class CSignal {
public:
    enum eKind {
        kSquare = 0,
        kDiamond = 1,
        kTriangleUp = 2,
        kTriangleDown = 3,
        kArrowUp = 4,
        kArrowDown = 5,
        kExitAbove = 6,
        kExitBelow = 7,
        kCircle = 8,
        kVerticalLine = 9,
    };
    static constexpr int kStep = 9;

    CSignal(int bar, int kind, COLORREF colour, bool above);
    virtual ~CSignal() = default;

    // Draws when `bar` is the signal's bar; `abovePos` and `belowPos` are the running y values
    // of the two sides (indicators pass the same variable for both, set to the bar's y).
    void Draw(Gdi& dc, int bar, int x, int* abovePos, int* belowPos) const;

    int Bar() const { return m_bar; }
    int Kind() const { return m_kind; }

private:
    void Rows(Gdi& dc, int x, int top, std::initializer_list<int> widths, int step) const;

    int m_bar;
    int m_kind;
    COLORREF m_colour;
    bool m_above;
    QFont m_font;  // kinds 6 and 7
};

} // namespace kh
