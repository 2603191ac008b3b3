#pragma once
// The one drawing layer of every chart painter: a small device context over QPainter that keeps
// the pixel rules the chart code is written for.
//  - A 1-px line leaves out its last pixel; a polyline leaves out the last pixel of its last
//    segment only.
//  - Rectangles, fills, ellipses, gradients and clip rectangles cover [left, right) x [top, bottom):
//    the right and bottom edges are left out. A rectangle drawn without a pen is one pixel
//    narrower and shorter (its interior only).
//  - Colours are COLORREF 0x00BBGGRR everywhere and become QColor only in here.
//  - Pens, brushes and fonts are values selected into the context; Select* hands back the
//    previous one so a caller can put it back.
// Drawing is aliased; text keeps the font's own rendering. The raster operations work on opaque
// images (QImage::Format_RGB32), which is what the chart back buffers are. Coordinates are held
// within +-2^26 and 1-px lines skip what lies outside the device, so any int is safe to pass.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace kh {

class CTextRoom;

using COLORREF = uint32_t;

constexpr COLORREF MakeColorRef(uint8_t r, uint8_t g, uint8_t b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t RedOf(COLORREF c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GreenOf(COLORREF c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(COLORREF c) { return uint8_t((c >> 16) & 0xFF); }

// The top byte is ignored.
inline QColor ToQColor(COLORREF c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline COLORREF ToColorRef(const QColor& c) { return MakeColorRef(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }
// 0xAARRGGBB of a QImage pixel -> COLORREF (for tests and colour pickers).
inline COLORREF ColorRefOfPixel(uint32_t argb) { return MakeColorRef(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)); }

// left, top, right, bottom; right and bottom are outside.
struct GdiRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static GdiRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend bool operator==(const GdiRect&, const GdiRect&) = default;
};

// Pen styles as records store them (the item order of the line-style combos).
enum GdiPenStyle : int {
    PenSolid = 0,
    PenDash = 1,
    PenDot = 2,
    PenDashDot = 3,
    PenDashDotDot = 4,
    PenNull = 5,
    PenInsideFrame = 6,
};

// A stored pen style as it is drawn: out of range is solid.
constexpr int PenStyleOf(int64_t style) { return style >= PenSolid && style <= PenNull ? int(style) : int(PenSolid); }

struct GdiPen {
    int style = PenSolid;
    int width = 1;          // pixels; 0 and 1 both draw the 1-px line
    COLORREF colour = 0;
    // Geometric pens (ExtCreatePen) keep their style at any width. Cosmetic pens (CreatePen)
    // wider than one pixel draw solid.
    bool geometric = false;
    // Geometric pens with flat ends and mitred joins: a wide line ends where it is told to, so
    // bar ticks and wicks keep their length at any width.
    bool flatEnds = false;

    static GdiPen Solid(COLORREF c, int width = 1) { return {PenSolid, width, c, false}; }
    static GdiPen Cosmetic(int style, int width, COLORREF c) { return {style, width, c, false}; }
    static GdiPen Geometric(int style, int width, COLORREF c) { return {style, width, c, true}; }
    static GdiPen GeometricFlat(int style, int width, COLORREF c) { return {style, width, c, true, true}; }
    static GdiPen Null() { return {PenNull, 1, 0, false}; }
    bool IsNull() const { return style == PenNull; }
    friend bool operator==(const GdiPen&, const GdiPen&) = default;
};

struct GdiBrush {
    bool hollow = false;
    COLORREF colour = 0xFFFFFF;

    static GdiBrush Solid(COLORREF c) { return {false, c}; }
    static GdiBrush Hollow() { return {true, 0}; }
    friend bool operator==(const GdiBrush&, const GdiBrush&) = default;
};

// Raster operations of pens and brushes (the R2_ numbers). Others draw as Rop2Copy.
enum GdiRop2 : int {
    Rop2Black = 1,
    Rop2Not = 6,        // inverts what is under the pen or brush
    Rop2Xor = 7,        // pen colour XOR destination: drawing twice restores
    Rop2NotXor = 10,
    Rop2Copy = 13,
    Rop2White = 16,
};

enum GdiBkMode : int { BkTransparent = 1, BkOpaque = 2 };

// Text alignment of TextOut (SetTextAlign flags).
enum GdiTextAlign : unsigned {
    TaLeft = 0,
    TaRight = 2,
    TaCenter = 6,
    TaTop = 0,
    TaBottom = 8,
    TaBaseline = 24,
};

// DrawText formats.
enum GdiDrawText : unsigned {
    DtLeft = 0,
    DtCenter = 1,
    DtRight = 2,
    DtTop = 0,
    DtVCenter = 4,
    DtBottom = 8,
    DtWordBreak = 0x10,
    DtSingleLine = 0x20,
    DtNoClip = 0x100,
    DtCalcRect = 0x400,
    DtEndEllipsis = 0x8000,
};

// A font as chart code describes it: a negative height is the character height in pixels, a
// positive one the cell height (ascent + descent), 0 a default size. Weight 100..900 (400 normal,
// 700 bold).
QFont MakeGdiFont(const QString& face, int height, int weight = 400, bool italic = false, bool underline = false);

// A frame drawn with Rectangle and one line of text drawn into a box with DrawText, kept as the
// frame's pixels with all they depend on, so the same label is copied on the next paint instead
// of being laid out and shaped again. Whoever draws the label keeps one per label.
struct GdiFramedText {
    QFont font;
    GdiPen pen;
    GdiBrush brush;
    COLORREF textColour = 0, bkColour = 0;
    int bkMode = 0;
    QString text;
    unsigned format = 0;
    QSize frame;
    GdiRect boxInFrame;  // the text's box, from the frame's top left
    QImage::Format deviceFormat = QImage::Format_Invalid;
    int hints = 0;       // the painter's render hints
    bool kept = false;   // false: nothing kept yet
    bool tried = false;  // drawn on the two grounds: pixels are all there is to keep
    QImage pixels;       // null: not tried yet, or the text may reach outside the frame; drawn
};

class Gdi {
private:
    struct State {
        GdiPen pen;
        GdiBrush brush;
        COLORREF textColour = 0;
        COLORREF bkColour = 0xFFFFFF;
        int bkMode = BkOpaque;
        unsigned textAlign = TaLeft | TaTop;
        int rop = Rop2Copy;
        QPoint pos;
        int stylePos = 0;  // where a styled 1-px pen is in its pattern
    };

public:
    // Starts like a fresh device context: black 1-px pen, white brush, black text on an opaque
    // white background, left/top text alignment, copy raster operation, position (0, 0), and the
    // painter's font. Antialiasing of shapes is switched off.
    explicit Gdi(QPainter& painter);
    ~Gdi();
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

    // The painter itself, for what the context cannot draw. Whoever takes it may change its clip,
    // so direct pixel writes look at the painter again afterwards.
    QPainter& Painter()
    {
        ++m_clipChanges;
        return P();
    }
    // 1-px lines may be written straight into the image the painter paints on (a painter call per
    // run of pixels costs more than the run). Only for callers that change the painter's clip
    // through this context or Painter(), never through a painter reference of their own while
    // the context draws.
    void AllowDirectPixels() { m_directAllowed = true; }

    GdiPen SelectPen(const GdiPen& pen);
    GdiBrush SelectBrush(const GdiBrush& brush);
    QFont SelectFont(const QFont& font);
    const GdiPen& Pen() const { return m_s.pen; }
    const GdiBrush& Brush() const { return m_s.brush; }
    QFont Font() const;

    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    int SetBkMode(int mode);
    unsigned SetTextAlign(unsigned align);
    int SetROP2(int rop);
    COLORREF TextColor() const { return m_s.textColour; }
    unsigned TextAlign() const { return m_s.textAlign; }

    // Everything selected or set, the clip included.
    void SaveDC();
    void RestoreDC();
    // What SaveDC keeps but the clip, taken and put back without the painter's save and
    // restore: for a short drawing that selects no clip (a label drawn at every paint).
    class Selections {
        friend class Gdi;
        State state;
        QFont font;
    };
    Selections KeepSelections() const;
    void PutSelections(const Selections& s);

    // Clip rectangles (in device pixels, right and bottom outside).
    void IntersectClipRect(const GdiRect& r);
    void SelectClipRect(const GdiRect& r);
    void SelectClipNone();
    // Every clip is cut to `bound` while one is set (a repaint of part of the image: "no clip"
    // is then the bound); set with no clip selected, and taken off before a clip is selected.
    void SetClipBound(const std::optional<GdiRect>& bound);

    // Lines with the selected pen. MoveTo hands back the old position.
    QPoint MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint CurrentPosition() const { return m_s.pos; }
    void Line(int x1, int y1, int x2, int y2)
    {
        MoveTo(x1, y1);
        LineTo(x2, y2);
    }
    // Leaves the position where it was.
    void Polyline(std::span<const QPoint> points);
    // MoveTo the first point and LineTo each next one, the pen's pattern starting again at each
    // point (as when the pen is selected before each LineTo): a series line in one call.
    void LineThrough(std::span<const QPoint> points);

    // Shapes: outline with the pen, inside with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const GdiRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Polygon(std::span<const QPoint> points);

    // Fills and frames without the selected pen and brush.
    void FillSolidRect(const GdiRect& r, COLORREF c);
    void FillRect(const GdiRect& r, const GdiBrush& brush);
    // A 1-px frame just inside the rectangle.
    void FrameRect(const GdiRect& r, COLORREF c);
    // Inverts every pixel of the rectangle.
    void InvertRect(const GdiRect& r);
    // Colour 1 at the left (top) pixel column (row), colour 2 at the last one.
    void GradientFillH(const GdiRect& r, COLORREF c1, COLORREF c2);
    void GradientFillV(const GdiRect& r, COLORREF c1, COLORREF c2);
    void SetPixel(int x, int y, COLORREF c);
    // SetPixel at (x, y) for each y.
    void SetPixelsInColumn(int x, std::span<const int> ys, COLORREF c);

    // Text with the selected font, text colour, background mode and alignment.
    void TextOut(int x, int y, const QString& text);
    // The cell TextOut(x, y, text) draws in: advance width by ascent + descent, placed by the
    // alignment.
    GdiRect TextOutRect(int x, int y, const QString& text) const;
    // Draws into (or with DtCalcRect only measures) the rectangle; with DtCalcRect the rectangle's
    // right and bottom become those of the text. Hands back the text height.
    int DrawText(const QString& text, GdiRect& r, unsigned format);
    QSize GetTextExtent(const QString& text) const;
    // Rectangle(frame) then DrawText(text, box, format) with the selected pen, brush, font and
    // text settings: the same pixels and the same text room entry. The pixels come from `keep`
    // when it was drawn with all the same; a label seen the second time running is kept there
    // (only where the text provably stays inside the frame, found by drawing it on two grounds),
    // so a label that changes at every paint, as a live value does, costs no more than drawing.
    void FramedText(const GdiRect& frame, const QString& text, const GdiRect& box, unsigned format, GdiFramedText& keep);
    // Whether `keep` holds that label as FramedText would draw it now.
    bool Holds(const GdiFramedText& keep, const GdiRect& frame, const QString& text, const GdiRect& box,
               unsigned format) const;
    // Unique to this context: what is kept across paints tells one paint from the next.
    uint64_t Serial() const { return m_serial; }
    // Ascent + descent of the selected font.
    int TextHeight() const;
    int TextAscent() const;

    // Where the text drawn through this context is written down (none: nowhere). Painters that
    // place labels ask it for room.
    void SetTextRoom(CTextRoom* room) { m_room = room; }
    CTextRoom* TextRoom() const { return m_room; }

private:
    void ApplyRop();
    void ApplyCopy();
    QColor PenColour() const;
    QColor BrushColour() const;
    bool ThinPen() const;
    bool StyledThin() const;
    QPen WidePen() const;
    // The pixels 1-px runs can be written into without the painter: an RGB32 or ARGB32 image
    // painted through a whole-pixel shift, the pen copied over, at most one clip rectangle.
    struct Direct {
        uint32_t* bits = nullptr;
        ptrdiff_t stride = 0;  // in pixels
        QRect clip;            // device pixels a run may touch
        int dx = 0, dy = 0;    // drawing to device pixels
    };
    const Direct* DirectPixels();
    // The direct pixels when a solid 1-px segment may be written into them (no pattern, a
    // raster operation that only copies), with its pixel value; null otherwise.
    const Direct* DirectSolid(uint32_t& pixel);
    // One 1-px segment without its last pixel.
    void ThinSegment(QPoint a, QPoint b, int& stylePos);
    // The same for a solid pen straight into the pixels: each step's pixel, inside the clip.
    static void DirectSolidSegment(const Direct& d, QPoint a, QPoint b, uint32_t pixel);
    // A w × h block at (x, y) in drawing coordinates, cut to the clip, straight into the pixels.
    static void DirectBlock(const Direct& d, int x, int y, int w, int h, uint32_t pixel);
    void FillBlock(int x, int y, int w, int h, const QColor& c);
    void GradientFill(const GdiRect& r, COLORREF c1, COLORREF c2, bool horizontal);
    // The device in drawing coordinates, when the transform is at most a shift.
    bool DeviceBounds(QRect& bounds) const;
    // Writes a drawn text's cell to the room, unless the clip or the device hides all of it;
    // `cut`: the caller knows part of it is hidden.
    void NoteText(const QRect& cell, const QString& text, bool cut);

    // DrawText's Qt flags of a format.
    static int TextFlags(unsigned format);
    // What FramedText can copy: a shift of whole pixels onto an image, copied colours.
    bool CanKeepFramedText(QImage::Format& format) const;
    void KeepFramedText(const GdiRect& frame, const QString& text, const GdiRect& box, unsigned format,
                        GdiFramedText& keep, QImage::Format deviceFormat, bool tryPixels);

    // The painter with the clip selected through this context on it. Where the caller changes the
    // painter's clip only through this context (AllowDirectPixels), a clip selected goes to the
    // painter when something is drawn: an object's paint selects its pane, its plot and its pane
    // again around one line, and each clip the painter takes costs a new clip state.
    QPainter& P() const
    {
        if (m_clipPending)
            ApplyClip();
        return m_painter;
    }
    void ApplyClip() const;
    // Selects `rect` (none: no clip) now, or when next drawn where that may wait.
    void AskClip(const std::optional<QRect>& rect);

    QPainter& m_painter;
    mutable bool m_clipPending = false;
    std::optional<QRect> m_pendingClip;  // none: clipping off
    uint64_t m_serial;
    State m_s;
    std::vector<State> m_saved;
    bool m_directAllowed = false;
    std::optional<QRect> m_bound;
    uint64_t m_clipChanges = 0;  // the painter's clip may have changed when this moves
    uint64_t m_directAt = ~uint64_t(0);
    bool m_directOk = false;
    Direct m_direct;
    CTextRoom* m_room = nullptr;
};

} // namespace kh
