#include "chart/model/gdi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintDevice>
#include <QRegion>
#include <QTextLayout>

#include "chart/model/fontfaces.h"
#include "chart/model/textroom.h"
#include "core/kit/vectorstate.h"

namespace kh {

namespace {

// An opaque colour as the 32-bit images' pixels hold it.
constexpr uint32_t OpaquePixel(COLORREF c)
{
    return 0xFF000000u | (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | BlueOf(c);
}

// On and off runs of the styled 1-px pen, in pixels along the line.
struct Pattern {
    int count;
    int runs[6];
};
constexpr Pattern kThinPatterns[4] = {
    {2, {18, 6}},                // dash
    {2, {3, 3}},                 // dot
    {4, {9, 6, 3, 6}},           // dash-dot
    {6, {9, 3, 3, 3, 3, 3}},     // dash-dot-dot
};
// The same styles of geometric pens, in pen widths.
constexpr Pattern kWidePatterns[4] = {
    {2, {3, 1}},
    {2, {1, 1}},
    {4, {3, 1, 1, 1}},
    {6, {3, 1, 1, 1, 1, 1}},
};

bool IsDashStyle(int style) { return style >= PenDash && style <= PenDashDotDot; }

int PatternLength(const Pattern& p)
{
    int n = 0;
    for (int i = 0; i < p.count; ++i)
        n += p.runs[i];
    return n;
}

bool PatternOn(const Pattern& p, int pos)
{
    pos %= PatternLength(p);
    for (int i = 0; i < p.count; ++i) {
        if (pos < p.runs[i])
            return (i & 1) == 0;
        pos -= p.runs[i];
    }
    return false;
}

// Coordinates are kept within +-2^26, so widths and heights always fit an int.
constexpr int kCoordLimit = 1 << 26;
// The most pixels a block written straight into the image has; a painter call costs about as
// much as writing this many one by one.
constexpr int64_t kDirectBlockPixels = 1024;

int Bound(int v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

QPoint Bound(QPoint p) { return QPoint(Bound(p.x()), Bound(p.y())); }

void Normalise(int& a, int& b)
{
    a = Bound(a);
    b = Bound(b);
    if (b < a)
        std::swap(a, b);
}

// False when the box has no area: nothing of it is drawn.
bool NormalisedBox(int& left, int& top, int& right, int& bottom)
{
    Normalise(left, right);
    Normalise(top, bottom);
    return right > left && bottom > top;
}

GdiRect Normalised(GdiRect r)
{
    Normalise(r.left, r.right);
    Normalise(r.top, r.bottom);
    return r;
}

// What measuring a text gives, kept by font and text: chart texts come again from paint to paint
// (scale numbers, times, value labels) and measuring one shapes it, which costs more than
// drawing a line of a thousand points. One table per thread, two texts per hash (the one used
// longest ago makes way: a paint's time axis alone tries hundreds of texts, and two that share
// a hash must not push each other out on every paint); never freed (it may outlive the
// application object).
class TextMeasures {
public:
    struct Line {
        int advance = 0, ascent = 0, descent = 0;
    };

    static TextMeasures& OfThread()
    {
        static thread_local TextMeasures* measures = new TextMeasures;
        return *measures;
    }

    // horizontalAdvance, ascent and descent.
    Line Measure(const QFont& font, const QString& text)
    {
        Entry& e = Find(Set(text, 0, QSize()), [&](const Entry& x) { return x.line && x.text == text && x.font == font; });
        if (!e.line || e.text != text || e.font != font) {
            const QFontMetrics fm(font);
            e = Entry{font, text, 0, QSize(), QRect(), true, Line{fm.horizontalAdvance(text), fm.ascent(), fm.descent()}, e.used};
        }
        return e.measured;
    }
    // QFontMetrics::boundingRect of the text in `box` with `flags`.
    QRect Bounds(const QFont& font, const QRect& box, int flags, const QString& text)
    {
        // A box's place only moves the result.
        const auto same = [&](const Entry& x) {
            return !x.line && x.flags == flags && x.box == box.size() && x.text == text && x.font == font;
        };
        Entry& e = Find(Set(text, flags, box.size()), same);
        if (!same(e)) {
            const QRect r = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), box.size()), flags, text);
            e = Entry{font, text, flags, box.size(), r, false, {}, e.used};
        }
        return e.bounds.translated(box.topLeft());
    }

    // The glyphs QPainter::drawText(QPointF, text) draws for the text, placed from the start of
    // its baseline; null for a text the painter lays out otherwise (tabs, line breaks, right to
    // left, decorations), which is drawn as it comes. Shaping is most of a short text's drawing,
    // and a chart draws the same times and numbers at every paint, and in every chart.
    const QList<QGlyphRun>* Glyphs(const QFont& font, const QString& text, Qt::LayoutDirection direction)
    {
        const auto same = [&](const Shaped& x) {
            return x.known && x.direction == direction && x.text == text && x.font == font;
        };
        Shaped& e = Find(m_shaped, Set(text, int(direction), QSize(-1, -1)), same);
        if (!same(e)) {
            e = Shaped{font, text, direction, true, PlainLine(font, text), {}, e.used};
            if (e.plain)
                e.runs = Shape(font, text, direction);
        }
        return e.plain ? &e.runs : nullptr;
    }

private:
    struct Entry {
        QFont font;
        QString text;
        int flags = 0;
        QSize box;
        QRect bounds;
        bool line = false;
        Line measured;
        uint64_t used = 0;
    };
    struct Shaped {
        QFont font;
        QString text;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool known = false, plain = false;
        QList<QGlyphRun> runs;
        uint64_t used = 0;
    };
    static constexpr size_t kSets = 1024;

    static size_t Set(const QString& text, int flags, QSize box)
    {
        const size_t h = qHash(text, size_t(flags) * 31 + size_t(box.width()) * 131 + size_t(box.height()));
        return h & (kSets - 1);
    }
    // The set's entry that `same` accepts, else the one to fill; marked as just used.
    template <class E, class Same>
    E& Find(std::vector<E>& slots, size_t set, const Same& same)
    {
        E* a = &slots[2 * set];
        E* b = a + 1;
        E* e = same(*a) ? a : same(*b) ? b : a->used <= b->used ? a : b;
        e->used = ++m_tick;
        return *e;
    }
    template <class Same>
    Entry& Find(size_t set, const Same& same)
    {
        return Find(m_slots, set, same);
    }

    // Left-to-right text that one line holds as the painter's own single line does.
    static bool PlainLine(const QFont& font, const QString& text)
    {
        if (font.underline() || font.overline() || font.strikeOut() || text.isRightToLeft())
            return false;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029 || c.isSurrogate() || c.direction() == QChar::DirR ||
                c.direction() == QChar::DirAL || c.category() == QChar::Other_Format)
                return false;
        }
        return true;
    }
    static QList<QGlyphRun> Shape(const QFont& font, const QString& text, Qt::LayoutDirection direction)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            return {};
        }
        line.setLineWidth(1 << 24);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        QList<QGlyphRun> runs = line.glyphRuns();
        // From the baseline's start, where the painter puts the text's origin.
        const qreal base = line.ascent();
        for (QGlyphRun& run : runs) {
            QList<QPointF> at = run.positions();
            for (QPointF& p : at)
                p.ry() -= base;
            run.setPositions(at);
        }
        return runs;
    }

    std::vector<Entry> m_slots = std::vector<Entry>(2 * kSets);
    std::vector<Shaped> m_shaped = std::vector<Shaped>(2 * kSets);
    uint64_t m_tick = 0;
};

// The columns of a line's run (LineThrough) in a chunk of `count` points: how many of them
// stand each in the next column from `column` on with a row in [top, top + rows), their rows
// after rowsOf[0] and rowsOf[1] (where the segment before the chunk's first column starts, and
// that column's own row), and each column's span: its first row and its rows past that one.
// The span of a point's column is d / 2 rows towards the next point (its own segment's first
// steps) and (|d'| - 1) / 2 towards the one before (the rest of the segment before), d and d'
// the rows to them, halves rounded towards zero, the point's own row between. Plain loops
// without a branch a column, which the compiler vectorises: walked column by column, with a
// test a point and the side a line turns changing as prices do, a series line's columns cost
// twice the instructions.
[[gnu::always_inline]] inline size_t RunSpansBody(const QPoint* p, size_t count, int column, unsigned top, unsigned rows,
                                                  int* rowsOf, int* firstRow, int* spans)
{
    unsigned off = 0;
    for (size_t k = 0; k < count; ++k) {
        off |= (unsigned(p[k].x()) - unsigned(column + int(k))) | unsigned(unsigned(p[k].y()) - top >= rows);
        rowsOf[k + 2] = p[k].y();
    }
    size_t m = count;
    if (off != 0)
        for (m = 0; m < count && p[m].x() == column + int(m) && unsigned(p[m].y()) - top < rows;)
            ++m;
    for (size_t k = 0; k < m; ++k) {
        const int dy = rowsOf[k + 2] - rowsOf[k + 1], dyBefore = rowsOf[k + 1] - rowsOf[k];
        const int ahead = (dy + int(unsigned(dy) >> 31)) >> 1;
        const int toward = dyBefore - (dyBefore > 0) + (dyBefore < 0);
        const int back = -((toward + int(unsigned(toward) >> 31)) >> 1);
        const int lo = std::min(std::min(ahead, back), 0), hi = std::max(std::max(ahead, back), 0);
        firstRow[k] = rowsOf[k + 1] + lo;
        spans[k] = hi - lo;
    }
    return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] size_t RunSpansAvx2(const QPoint* p, size_t count, int column, unsigned top, unsigned rows,
                                            int* rowsOf, int* firstRow, int* spans)
{
    return RunSpansBody(p, count, column, top, rows, rowsOf, firstRow, spans);
}
#endif

size_t RunSpans(const QPoint* p, size_t count, int column, unsigned top, unsigned rows, int* rowsOf, int* firstRow,
                int* spans, bool avx2)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (avx2)
        return RunSpansAvx2(p, count, column, top, rows, rowsOf, firstRow, spans);
#endif
    (void)avx2;
    return RunSpansBody(p, count, column, top, rows, rowsOf, firstRow, spans);
}

// A solid 1-px segment from the pixel at `p` (its start) whose end, `w` columns and `h` rows on,
// is left out, as ThinSegment walks it; both ends lie inside the pixels that may be written, so
// every step between them does too. A step across the shorter axis comes where ThinSegment's
// error term first falls below zero: a segment crossing it at most once is two straight runs
// (most segments of a series line are), written without a test per pixel.
inline void WalkInside(uint32_t* p, ptrdiff_t stride, int w, int h, uint32_t pixel)
{
    const ptrdiff_t stepX = w >= 0 ? 1 : -1, stepY = h >= 0 ? stride : -stride;
    w = std::abs(w);
    h = std::abs(h);
    if (w >= h) {
        if (h <= 1) {
            const int first = h == 0 ? w : w / 2 + 1;
            std::fill_n(stepX > 0 ? p : p - (first - 1), first, pixel);
            if (first < w) {
                uint32_t* q = p + first * stepX + stepY;
                std::fill_n(stepX > 0 ? q : q - (w - first - 1), w - first, pixel);
            }
            return;
        }
        int err = w / 2;
        for (int i = 0; i < w; ++i) {
            *p = pixel;
            err -= h;
            if (err < 0) {
                err += w;
                p += stepY;
            }
            p += stepX;
        }
        return;
    }
    if (w <= 1) {
        const int first = w == 0 ? h : h / 2 + 1;
        for (int i = 0; i < first; ++i, p += stepY)
            *p = pixel;
        if (first < h) {
            p += stepX;
            for (int i = first; i < h; ++i, p += stepY)
                *p = pixel;
        }
        return;
    }
    int err = h / 2;
    for (int i = 0; i < h; ++i) {
        *p = pixel;
        err -= w;
        if (err < 0) {
            err += h;
            p += stepX;
        }
        p += stepY;
    }
}


QList<qreal> DashesOf(const Pattern& pat)
{
    QList<qreal> dashes;
    for (int i = 0; i < pat.count; ++i)
        dashes.push_back(pat.runs[i]);
    return dashes;
}

} // namespace

QFont MakeGdiFont(const QString& face, int height, int weight, bool italic, bool underline)
{
    QFont f = fontfaces::Make(face, italic);
    f.setWeight(QFont::Weight(std::clamp(weight <= 0 ? 400 : weight, 100, 900)));
    f.setItalic(italic);
    f.setUnderline(underline);
    if (height < 0) {
        f.setPixelSize(-height);
    } else if (height > 0) {
        // A cell height: scale the character size so ascent + descent comes out at it.
        f.setPixelSize(height);
        const int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != height)
            f.setPixelSize(std::max(1, height * height / cell));
    } else {
        f.setPixelSize(12);
    }
    return f;
}

Gdi::Gdi(QPainter& painter) : m_painter(painter)
{
    static std::atomic<uint64_t> serials{0};
    m_serial = ++serials;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

Gdi::~Gdi()
{
    // The painter may outlive the context with the clip selected last; one selected inside a
    // saved state goes with the painter's restore.
    if (m_saved.empty() && m_clipPending)
        ApplyClip();
    while (!m_saved.empty()) {
        m_saved.pop_back();
        m_painter.restore();
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

GdiPen Gdi::SelectPen(const GdiPen& pen)
{
    GdiPen old = m_s.pen;
    m_s.pen = pen;
    m_s.stylePos = 0;
    return old;
}

GdiBrush Gdi::SelectBrush(const GdiBrush& brush)
{
    GdiBrush old = m_s.brush;
    m_s.brush = brush;
    return old;
}

QFont Gdi::SelectFont(const QFont& font)
{
    QFont old = m_painter.font();
    m_painter.setFont(font);
    return old;
}

QFont Gdi::Font() const { return m_painter.font(); }

COLORREF Gdi::SetTextColor(COLORREF c) { return std::exchange(m_s.textColour, c); }
COLORREF Gdi::SetBkColor(COLORREF c) { return std::exchange(m_s.bkColour, c); }
int Gdi::SetBkMode(int mode) { return std::exchange(m_s.bkMode, mode); }
unsigned Gdi::SetTextAlign(unsigned align) { return std::exchange(m_s.textAlign, align); }
int Gdi::SetROP2(int rop) { return std::exchange(m_s.rop, rop); }

void Gdi::SaveDC()
{
    ++m_clipChanges;
    m_saved.push_back(m_s);
    // The painter saves the clip it has: the one selected goes on first.
    P().save();
}

void Gdi::RestoreDC()
{
    if (m_saved.empty())
        return;
    ++m_clipChanges;
    m_s = m_saved.back();
    m_saved.pop_back();
    // Back to the clip of SaveDC, which the painter took then; one selected since is dropped.
    m_clipPending = false;
    m_painter.restore();
}

Gdi::Selections Gdi::KeepSelections() const
{
    Selections s;
    s.state = m_s;
    s.font = m_painter.font();
    return s;
}

void Gdi::PutSelections(const Selections& s)
{
    m_s = s.state;
    m_painter.setFont(s.font);
}

void Gdi::IntersectClipRect(const GdiRect& r)
{
    ++m_clipChanges;
    const GdiRect n = Normalised(r);
    if (P().hasClipping())
        P().setClipRect(n.ToQRect(), Qt::IntersectClip);
    else
        P().setClipRect(m_bound ? n.ToQRect() & *m_bound : n.ToQRect(), Qt::ReplaceClip);
}

void Gdi::SelectClipRect(const GdiRect& r)
{
    ++m_clipChanges;
    const GdiRect n = Normalised(r);
    AskClip(m_bound ? n.ToQRect() & *m_bound : n.ToQRect());
}

void Gdi::SelectClipNone()
{
    ++m_clipChanges;
    AskClip(m_bound);
}

void Gdi::AskClip(const std::optional<QRect>& rect)
{
    m_pendingClip = rect;
    m_clipPending = true;
    if (!m_directAllowed)
        ApplyClip();
}

void Gdi::ApplyClip() const
{
    m_clipPending = false;
    if (m_pendingClip)
        m_painter.setClipRect(*m_pendingClip, Qt::ReplaceClip);
    else
        m_painter.setClipping(false);
}

void Gdi::SetClipBound(const std::optional<GdiRect>& bound)
{
    m_bound.reset();
    if (bound)
        m_bound = Normalised(*bound).ToQRect();
    SelectClipNone();
}

void Gdi::ApplyRop()
{
    switch (m_s.rop) {
    case Rop2Xor:
        P().setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case Rop2NotXor:
        P().setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    case Rop2Not:
        P().setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        P().setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

void Gdi::ApplyCopy() { P().setCompositionMode(QPainter::CompositionMode_SourceOver); }

QColor Gdi::PenColour() const
{
    if (m_s.rop == Rop2Black)
        return Qt::black;
    if (m_s.rop == Rop2White)
        return Qt::white;
    return ToQColor(m_s.pen.colour);
}

QColor Gdi::BrushColour() const
{
    if (m_s.rop == Rop2Black)
        return Qt::black;
    if (m_s.rop == Rop2White)
        return Qt::white;
    return ToQColor(m_s.brush.colour);
}

bool Gdi::ThinPen() const { return m_s.pen.width <= 1; }

bool Gdi::StyledThin() const { return ThinPen() && IsDashStyle(m_s.pen.style); }

QPen Gdi::WidePen() const
{
    QPen pen(PenColour());
    pen.setWidth(std::max(1, m_s.pen.width));
    pen.setCapStyle(m_s.pen.flatEnds ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(m_s.pen.flatEnds ? Qt::MiterJoin : Qt::RoundJoin);
    if (m_s.pen.geometric && IsDashStyle(m_s.pen.style)) {
        pen.setDashPattern(DashesOf(kWidePatterns[m_s.pen.style - PenDash]));
        pen.setCapStyle(Qt::FlatCap);  // round caps would close the gaps
    }
    return pen;
}

void Gdi::FillBlock(int x, int y, int w, int h, const QColor& c)
{
    if (w <= 0 || h <= 0)
        return;
    // Bars' bodies and frames are thousands of small blocks a paint: an opaque one copied over
    // is written straight into the image where it allows that. A large one is the painter's,
    // whose fill is vectorised.
    if (int64_t(w) * h <= kDirectBlockPixels && c.alpha() == 255 && c == QColor::fromRgba(c.rgba()) &&
        P().compositionMode() == QPainter::CompositionMode_SourceOver) {
        if (const Direct* d = DirectPixels()) {
            DirectBlock(*d, x, y, w, h, c.rgb());  // opaque: rgb() carries alpha 255
            return;
        }
    }
    P().fillRect(QRect(x, y, w, h), c);
}

void Gdi::DirectBlock(const Direct& d, int x, int y, int w, int h, uint32_t pixel)
{
    const int64_t l = std::max<int64_t>(int64_t(x) + d.dx, d.clip.left());
    const int64_t t = std::max<int64_t>(int64_t(y) + d.dy, d.clip.top());
    const int64_t r = std::min<int64_t>(int64_t(x) + d.dx + w, int64_t(d.clip.right()) + 1);
    const int64_t b = std::min<int64_t>(int64_t(y) + d.dy + h, int64_t(d.clip.bottom()) + 1);
    for (int64_t row = t; row < b && l < r; ++row)
        std::fill_n(d.bits + ptrdiff_t(row) * d.stride + ptrdiff_t(l), r - l, pixel);
}

const Gdi::Direct* Gdi::DirectPixels()
{
    if (!m_directAllowed || (m_s.rop != Rop2Copy && m_s.rop != Rop2Black && m_s.rop != Rop2White))
        return nullptr;
    if (m_directAt == m_clipChanges)
        return m_directOk ? &m_direct : nullptr;
    m_directAt = m_clipChanges;
    m_directOk = false;
    QPaintDevice* dev = P().device();
    if (!dev || dev->devType() != QInternal::Image || P().opacity() != 1.0 ||
        P().compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(dev);
    const QImage::Format f = image->format();
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
        !image->isDetached() || image->bytesPerLine() % 4 != 0)
        return nullptr;
    const QTransform t = P().deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()))
        return nullptr;
    Direct d;
    d.dx = int(t.dx());
    d.dy = int(t.dy());
    d.clip = image->rect();
    if (P().hasClipping()) {
        const QRegion r = P().clipRegion();
        if (r.rectCount() > 1)
            return nullptr;
        d.clip &= r.boundingRect().translated(d.dx, d.dy);
    }
    d.bits = reinterpret_cast<uint32_t*>(image->bits());
    d.stride = image->bytesPerLine() / 4;
    m_direct = d;
    m_directOk = true;
    return &m_direct;
}

const Gdi::Direct* Gdi::DirectSolid(uint32_t& pixel)
{
    if (m_s.pen.width > 1 || IsDashStyle(m_s.pen.style))
        return nullptr;
    const Direct* direct = DirectPixels();
    if (!direct)
        return nullptr;
    const COLORREF rgb = m_s.rop == Rop2Black ? 0 : m_s.rop == Rop2White ? 0xFFFFFF : m_s.pen.colour;
    pixel = OpaquePixel(rgb);
    return direct;
}

void Gdi::DirectSolidSegment(const Direct& d, QPoint a, QPoint b, uint32_t pixel)
{
    // The walk of ThinSegment, every step on: the steps outside the clip on the longer axis are
    // skipped before the walk, the others tested as they are written. The painter is not asked
    // for anything: a chart's lines are tens of thousands of such segments.
    // The clip in drawing coordinates, right and bottom outside.
    const int64_t cl = int64_t(d.clip.left()) - d.dx, ct = int64_t(d.clip.top()) - d.dy;
    const int64_t cr = cl + d.clip.width(), cb = ct + d.clip.height();
    if (a.x() >= cl && a.x() < cr && a.y() >= ct && a.y() < cb && b.x() >= cl && b.x() < cr && b.y() >= ct && b.y() < cb) {
        WalkInside(d.bits + ptrdiff_t(a.y() + d.dy) * d.stride + (a.x() + d.dx), d.stride, b.x() - a.x(), b.y() - a.y(), pixel);
        return;
    }
    if (a.y() == b.y() || a.x() == b.x()) {
        // A row or a column (a tool's level across the whole plot ends past the clip): its
        // pixels from a up to b, b left out, cut to the clip once.
        const bool row = a.y() == b.y();
        const int64_t fixed = row ? a.y() : a.x();
        if (fixed < (row ? ct : cl) || fixed >= (row ? cb : cr))
            return;
        const int64_t from = row ? a.x() : a.y(), to = row ? b.x() : b.y();
        const int64_t lo = std::max<int64_t>(from <= to ? from : to + 1, row ? cl : ct);
        const int64_t hi = std::min<int64_t>(from <= to ? to : from + 1, row ? cr : cb);
        if (lo >= hi)
            return;
        if (row) {
            std::fill_n(d.bits + ptrdiff_t(fixed + d.dy) * d.stride + ptrdiff_t(lo + d.dx), hi - lo, pixel);
        } else {
            uint32_t* q = d.bits + ptrdiff_t(lo + d.dy) * d.stride + ptrdiff_t(fixed + d.dx);
            for (int64_t i = lo; i < hi; ++i, q += d.stride)
                *q = pixel;
        }
        return;
    }
    const int64_t dx = std::abs(int64_t(b.x()) - a.x()), dy = std::abs(int64_t(b.y()) - a.y());
    const int sx = b.x() >= a.x() ? 1 : -1, sy = b.y() >= a.y() ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t e0 = major / 2;

    int64_t kFrom = 0, kTo = major;
    {
        const int64_t start = xMajor ? a.x() : a.y();
        const int step = xMajor ? sx : sy;
        const int64_t lo = (xMajor ? cl : ct) - 1, hi = (xMajor ? cr : cb) + 1;
        if (step > 0) {
            kFrom = std::max<int64_t>(kFrom, lo - start);
            kTo = std::min<int64_t>(kTo, hi - start);
        } else {
            kFrom = std::max<int64_t>(kFrom, start - (hi - 1));
            kTo = std::min<int64_t>(kTo, start - lo + 1);
        }
    }
    if (kFrom >= kTo)
        return;
    const int64_t t = kFrom * minor - e0;
    const int64_t moves = t <= 0 ? 0 : (t + major - 1) / major;
    int64_t err = e0 - kFrom * minor + moves * major;
    int64_t x = a.x() + (xMajor ? sx * kFrom : sx * moves);
    int64_t y = a.y() + (xMajor ? sy * moves : sy * kFrom);
    uint32_t* const bits = d.bits;
    const ptrdiff_t stride = d.stride;
    const int64_t ox = d.dx, oy = d.dy;
    for (int64_t i = kFrom; i < kTo; ++i) {
        if (x >= cl && x < cr && y >= ct && y < cb)
            bits[ptrdiff_t(y + oy) * stride + ptrdiff_t(x + ox)] = pixel;
        err -= minor;
        if (err < 0) {
            err += major;
            if (xMajor)
                y += sy;
            else
                x += sx;
        }
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}

void Gdi::ThinSegment(QPoint a, QPoint b, int& stylePos)
{
    // Steps along the longer axis; the end point is not drawn, whichever way the line runs.
    // Pixels that are on and follow each other on one row or column go out as one block. Steps
    // outside the device are skipped without walking them.
    const Pattern* pat = StyledThin() ? &kThinPatterns[m_s.pen.style - PenDash] : nullptr;
    const Direct* direct = DirectPixels();
    // The painter's colour only where the painter draws: making a QColor per segment showed.
    const QColor colour = direct ? QColor() : PenColour();
    const COLORREF rgb = m_s.rop == Rop2Black ? 0 : m_s.rop == Rop2White ? 0xFFFFFF : m_s.pen.colour;
    const uint32_t pixel = OpaquePixel(rgb);
    const int64_t dx = std::abs(int64_t(b.x()) - a.x()), dy = std::abs(int64_t(b.y()) - a.y());
    const int sx = b.x() >= a.x() ? 1 : -1, sy = b.y() >= a.y() ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t e0 = major / 2;

    int64_t kFrom = 0, kTo = major;
    QRect bounds;
    // Steps outside the clip of a direct write draw nothing either; the device's size is asked
    // of the image otherwise, a virtual call per segment.
    const bool bounded = direct ? (bounds = direct->clip.translated(-direct->dx, -direct->dy).adjusted(-1, -1, 1, 1), true)
                                : DeviceBounds(bounds);
    if (bounded) {
        const int64_t start = xMajor ? a.x() : a.y();
        const int step = xMajor ? sx : sy;
        const int64_t lo = xMajor ? bounds.left() : bounds.top();
        const int64_t hi = (xMajor ? bounds.left() + bounds.width() : bounds.top() + bounds.height());
        if (step > 0) {
            kFrom = std::max<int64_t>(kFrom, lo - start);
            kTo = std::min<int64_t>(kTo, hi - start);
        } else {
            kFrom = std::max<int64_t>(kFrom, start - (hi - 1));
            kTo = std::min<int64_t>(kTo, start - lo + 1);
        }
    }
    const int period = pat ? PatternLength(*pat) : 1;
    if (kFrom >= kTo) {
        stylePos = int((stylePos + major) % period);
        return;
    }
    // Where the walk stands after kFrom steps: the error term stays in [0, major).
    const int64_t t = kFrom * minor - e0;
    const int64_t moves = t <= 0 ? 0 : (t + major - 1) / major;
    int64_t err = e0 - kFrom * minor + moves * major;
    int64_t x = a.x() + (xMajor ? sx * kFrom : sx * moves);
    int64_t y = a.y() + (xMajor ? sy * moves : sy * kFrom);
    int pos = int((stylePos + kFrom) % period);

    auto block = [&](int bx, int by, int bw, int bh) {
        if (!direct) {
            FillBlock(bx, by, bw, bh, colour);
            return;
        }
        const QRect r = QRect(bx + direct->dx, by + direct->dy, bw, bh) & direct->clip;
        for (int row = r.top(); row <= r.bottom(); ++row)
            std::fill_n(direct->bits + ptrdiff_t(row) * direct->stride + r.left(), r.width(), pixel);
    };
    if (minor == 0) {
        // A level or a frame's side: each run of the pattern goes out whole instead of a step
        // at a time (a dashed level across a pane cost about as much as the indicator's own line).
        const int step = xMajor ? sx : sy;
        const int64_t start = xMajor ? x : y;  // at step kFrom
        // Straight into the pixels: the clip across the line is tested once, along it per run.
        uint32_t* line = nullptr;
        ptrdiff_t pitch = 0;
        int64_t lowest = 0, highest = -1;  // device pixels along the line that the clip keeps
        if (direct) {
            const int64_t across = xMajor ? y + direct->dy : x + direct->dx;
            const QRect& c = direct->clip;
            if (across < (xMajor ? c.top() : c.left()) || across > (xMajor ? c.bottom() : c.right())) {
                stylePos = int((stylePos + major) % period);
                return;
            }
            pitch = xMajor ? 1 : direct->stride;
            line = direct->bits + (xMajor ? ptrdiff_t(across) * direct->stride : ptrdiff_t(across));
            lowest = xMajor ? c.left() : c.top();
            highest = xMajor ? c.right() : c.bottom();
        }
        const int64_t shift = direct ? (xMajor ? direct->dx : direct->dy) : 0;
        for (int64_t i = kFrom; i < kTo;) {
            int64_t len = kTo - i;
            bool on = true;
            if (pat) {
                int r = 0, before = 0;
                while (pos >= before + pat->runs[r])
                    before += pat->runs[r++];
                len = std::min<int64_t>(len, before + pat->runs[r] - pos);
                on = (r & 1) == 0;
            }
            if (on) {
                const int64_t first = start + step * (i - kFrom);
                const int lo = int(step > 0 ? first : first - len + 1);
                if (line) {
                    const int64_t from = std::max<int64_t>(lo + shift, lowest);
                    const int64_t to = std::min<int64_t>(lo + shift + len - 1, highest);
                    for (int64_t k = from; k <= to; ++k)
                        line[ptrdiff_t(k) * pitch] = pixel;
                } else {
                    xMajor ? block(lo, int(y), int(len), 1) : block(int(x), lo, 1, int(len));
                }
            }
            i += len;
            pos = int((pos + len) % period);
        }
        stylePos = int((stylePos + major) % period);
        return;
    }
    int64_t runX = 0, runY = 0, runLen = 0;
    auto flush = [&] {
        if (runLen == 0)
            return;
        if (xMajor)
            block(int(sx > 0 ? runX : runX - runLen + 1), int(runY), int(runLen), 1);
        else
            block(int(runX), int(sy > 0 ? runY : runY - runLen + 1), 1, int(runLen));
        runLen = 0;
    };
    for (int64_t i = kFrom; i < kTo; ++i) {
        if (!pat || PatternOn(*pat, pos)) {
            const bool joins = runLen > 0 && (xMajor ? runY == y : runX == x);
            if (!joins) {
                flush();
                runX = x;
                runY = y;
            }
            ++runLen;
        } else {
            flush();
        }
        if (++pos == period)
            pos = 0;
        err -= minor;
        if (err < 0) {
            err += major;
            if (xMajor)
                y += sy;
            else
                x += sx;
        }
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
    flush();
    stylePos = int((stylePos + major) % period);
}

bool Gdi::DeviceBounds(QRect& bounds) const
{
    const QPaintDevice* dev = P().device();
    const QTransform& tr = P().transform();
    if (!dev || tr.type() > QTransform::TxTranslate)
        return false;
    // A pixel of margin each side: runs that start just outside still end inside.
    bounds = QRect(-1, -1, dev->width() + 2, dev->height() + 2).translated(-int(tr.dx()), -int(tr.dy()));
    return true;
}

QPoint Gdi::MoveTo(int x, int y)
{
    QPoint old = m_s.pos;
    m_s.pos = Bound(QPoint(x, y));
    m_s.stylePos = 0;
    return old;
}

void Gdi::LineTo(int x, int y)
{
    const QPoint from = m_s.pos;
    m_s.pos = Bound(QPoint(x, y));
    if (m_s.pen.IsNull())
        return;
    // Direct pixels are only had while the painter copies (SourceOver), which is how every
    // drawing call leaves it.
    uint32_t pixel;
    if (const Direct* direct = DirectSolid(pixel)) {
        DirectSolidSegment(*direct, from, m_s.pos, pixel);
        return;
    }
    ApplyRop();
    if (ThinPen()) {
        ThinSegment(from, m_s.pos, m_s.stylePos);
    } else {
        P().setPen(WidePen());
        P().drawLine(from, m_s.pos);
    }
    ApplyCopy();
}

void Gdi::Polyline(std::span<const QPoint> given)
{
    if (given.size() < 2 || m_s.pen.IsNull())
        return;
    uint32_t pixel;
    if (const Direct* direct = DirectSolid(pixel)) {
        QPoint from = Bound(given[0]);
        for (size_t i = 1; i < given.size(); ++i) {
            const QPoint to = Bound(given[i]);
            DirectSolidSegment(*direct, from, to, pixel);
            from = to;
        }
        return;
    }
    std::vector<QPoint> points(given.begin(), given.end());
    for (QPoint& p : points)
        p = Bound(p);
    ApplyRop();
    if (ThinPen()) {
        // Each segment without its end: the next one starts there, the last end stays out.
        int stylePos = 0;
        for (size_t i = 1; i < points.size(); ++i)
            ThinSegment(points[i - 1], points[i], stylePos);
    } else {
        P().setPen(WidePen());
        P().drawPolyline(points.data(), int(points.size()));
    }
    ApplyCopy();
}

void Gdi::LineThrough(std::span<const QPoint> points)
{
    if (points.empty())
        return;
    MoveTo(points[0].x(), points[0].y());
    uint32_t pixel;
    const Direct* direct = m_s.pen.IsNull() ? nullptr : DirectSolid(pixel);
    if (!direct) {
        for (size_t i = 1; i < points.size(); ++i) {
            m_s.stylePos = 0;
            LineTo(points[i].x(), points[i].y());
        }
        return;
    }
    // The clip in drawing coordinates: a segment with both ends inside is walked without tests,
    // and one a column wide (a series at a pixel a bar) is drawn column by column: its walk puts
    // its first h / 2 + 1 steps (h: its rows, at least one step) in its own column from its
    // start on and the rest in the next column up to the row before its end, so each column of
    // a run of such segments holds one unbroken span - what the segment before left there,
    // which ends next to the column's point, and the start of its own segment, which holds it.
    const Direct& d = *direct;
    const int cl = d.clip.left() - d.dx, ct = d.clip.top() - d.dy;
    const int cr = cl + d.clip.width(), cb = ct + d.clip.height();
    auto inside = [&](QPoint p) { return p.x() >= cl && p.x() < cr && p.y() >= ct && p.y() < cb; };
    auto at = [&](QPoint p) { return d.bits + ptrdiff_t(p.y() + d.dy) * d.stride + (p.x() + d.dx); };
    const ptrdiff_t stride = d.stride;
    // Rows from `lo` to `hi` of column `x`: up to four without a test per row, rows past the
    // span writing its last again.
    auto column = [&](int x, int lo, int hi) {
        uint32_t* q = d.bits + ptrdiff_t(lo + d.dy) * stride + (x + d.dx);
        const int len = hi - lo;
        q[0] = pixel;
        q[std::min(len, 1) * stride] = pixel;
        q[std::min(len, 2) * stride] = pixel;
        q[std::min(len, 3) * stride] = pixel;
        for (int r = 4; r <= len; ++r)
            q[r * stride] = pixel;
    };
    constexpr int kEmpty = std::numeric_limits<int>::max();
    int carriedLo = kEmpty, carriedHi = -kEmpty;  // rows the segment before left in the column of `from`
    QPoint from = m_s.pos;
    bool fromInside = inside(from);
    // A point inside the clip is within the coordinate bounds already, so the run below takes
    // the points as given; the rows are tested as unsigned offsets from the clip's top.
    const unsigned rows = unsigned(cb - ct);
    const size_t n = points.size();
    size_t i = 1;
    while (i < n) {
        if (fromInside) {
            // A run of one-column segments with both ends inside (nothing is carried into it:
            // a run ends at the last point or before a segment that draws what was carried).
            // The column of a point holds one span (RunSpans); the state stays in locals, as
            // the pixel stores may alias anything an int or a reference reaches.
            const ptrdiff_t rowStep = d.stride;
            const uint32_t value = pixel;
            const unsigned top = unsigned(ct);
            const QPoint* const given = points.data();
            // The run's columns end at the clip's right and at the last point.
            const size_t limit = std::min(n, i + size_t(std::max(cr - 1 - from.x(), 0)));
            // Point j of the run stands in column firstColumn + (j - i).
            const int firstColumn = from.x() + 1;
            uint32_t* col = d.bits + ptrdiff_t(d.dy) * rowStep + (from.x() + d.dx);
            // The run goes in chunks: its points checked and their spans worked out in vector
            // registers (RunSpans), then the spans written.
            constexpr size_t kChunk = 256;
            int rowsOf[kChunk + 2], firstRow[kChunk], spans[kChunk];
            const bool avx2 = UseAvx2();
            int y = from.y();
            int before = 0;  // the rows of the segment before, 0 at the run's start
            size_t j = i;
            for (bool more = true; more;) {
                rowsOf[0] = y - before;
                rowsOf[1] = y;
                const size_t m = RunSpans(given + j, std::min(limit - j, kChunk), firstColumn + int(j - i), top, rows, rowsOf,
                                          firstRow, spans, avx2);
                more = m == kChunk;
                for (size_t k = 0; k < m; ++k) {
                    uint32_t* const q = col + k + ptrdiff_t(firstRow[k]) * rowStep;
                    const int len = spans[k];
                    q[0] = value;
                    q[len * rowStep] = value;
                    for (int r = 1; r < len; ++r)
                        q[r * rowStep] = value;
                }
                col += m;
                j += m;
                y = rowsOf[m + 1];
                before = rowsOf[m + 1] - rowsOf[m];
            }
            // The rest of the last segment, seen from y: (|d| - 1) / 2 rows back.
            const int back = -((before - (before > 0) + (before < 0)) / 2);
            const int x = from.x() + int(j - i);
            i = j;
            from = QPoint(x, y);
            // The rest of the last segment, short of y: its column is drawn when the line
            // goes on elsewhere or ends.
            carriedLo = back == 0 ? kEmpty : back > 0 ? y + 1 : y + back;
            carriedHi = back == 0 ? -kEmpty : back > 0 ? y + back : y - 1;
            if (i == n)
                break;
        }
        const QPoint to = Bound(points[i]);
        const bool toInside = inside(to);
        if (carriedLo <= carriedHi)
            column(from.x(), carriedLo, carriedHi);
        carriedLo = kEmpty, carriedHi = -kEmpty;
        if (fromInside && toInside)
            WalkInside(at(from), stride, to.x() - from.x(), to.y() - from.y(), pixel);
        else
            DirectSolidSegment(d, from, to, pixel);
        from = to;
        fromInside = toInside;
        ++i;
    }
    if (carriedLo <= carriedHi)
        column(from.x(), carriedLo, carriedHi);
    m_s.pos = from;
}


void Gdi::Rectangle(int left, int top, int right, int bottom)
{
    if (!NormalisedBox(left, top, right, bottom))
        return;
    const int w = right - left, h = bottom - top;
    // A bar's body and frame (hundreds a paint) straight into the pixels: the painter is asked
    // for nothing, not even its composition mode.
    if (m_s.rop == Rop2Copy && !m_s.pen.IsNull() && ThinPen() && !IsDashStyle(m_s.pen.style)) {
        if (const Direct* d = DirectPixels()) {
            auto fill = [d](int x, int y, int bw, int bh, COLORREF c) { DirectBlock(*d, x, y, bw, bh, OpaquePixel(c)); };
            if (!m_s.brush.hollow && w > 2 && h > 2)
                fill(left + 1, top + 1, w - 2, h - 2, m_s.brush.colour);
            const COLORREF pen = m_s.pen.colour;
            fill(left, top, w, 1, pen);
            if (h > 1)
                fill(left, bottom - 1, w, 1, pen);
            if (h > 2) {
                fill(left, top + 1, 1, h - 2, pen);
                if (w > 1)
                    fill(right - 1, top + 1, 1, h - 2, pen);
            }
            return;
        }
    }
    ApplyRop();
    if (m_s.pen.IsNull()) {
        if (!m_s.brush.hollow)
            FillBlock(left, top, w - 1, h - 1, BrushColour());
        ApplyCopy();
        return;
    }
    if (!m_s.brush.hollow)
        FillBlock(left + 1, top + 1, w - 2, h - 2, BrushColour());
    if (StyledThin()) {
        int stylePos = 0;
        const QPoint c[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        for (int i = 1; i < 5; ++i)
            ThinSegment(c[i - 1], c[i], stylePos);
    } else if (ThinPen()) {
        // Four disjoint pieces, so an XOR frame inverts each pixel once.
        const QColor colour = PenColour();
        FillBlock(left, top, w, 1, colour);
        if (h > 1)
            FillBlock(left, bottom - 1, w, 1, colour);
        FillBlock(left, top + 1, 1, h - 2, colour);
        if (w > 1)
            FillBlock(right - 1, top + 1, 1, h - 2, colour);
    } else {
        const int pw = m_s.pen.width;
        QPen pen = WidePen();
        pen.setJoinStyle(Qt::MiterJoin);
        P().setPen(pen);
        P().setBrush(Qt::NoBrush);
        if (m_s.pen.style == PenInsideFrame)
            P().drawRect(QRectF(left + pw / 2.0, top + pw / 2.0, w - pw, h - pw));
        else
            P().drawRect(QRectF(left + 0.5, top + 0.5, w - 1, h - 1));
    }
    ApplyCopy();
}

void Gdi::Ellipse(int left, int top, int right, int bottom)
{
    if (!NormalisedBox(left, top, right, bottom))
        return;
    const int w = right - left, h = bottom - top;
    ApplyRop();
    P().setBrush(m_s.brush.hollow ? QBrush(Qt::NoBrush) : QBrush(BrushColour()));
    if (m_s.pen.IsNull()) {
        // The inside only, one pixel narrower and shorter, row by row so it stays symmetric:
        // a pixel is in when its centre is.
        if (!m_s.brush.hollow && w > 1 && h > 1) {
            const QColor colour = BrushColour();
            const double a = (w - 1) / 2.0, b = (h - 1) / 2.0;
            const double cx = left + a, cy = top + b;
            for (int y = top; y < bottom - 1; ++y) {
                const double dy = (y + 0.5 - cy) / b;
                if (dy * dy >= 1.0)
                    continue;
                const double half = a * std::sqrt(1.0 - dy * dy);
                const int x0 = int(std::ceil(cx - half - 0.5)), x1 = int(std::floor(cx + half - 0.5));
                FillBlock(x0, y, x1 - x0 + 1, 1, colour);
            }
        }
    } else if (ThinPen()) {
        QPen pen(PenColour(), 0);
        if (IsDashStyle(m_s.pen.style))
            pen.setDashPattern(DashesOf(kThinPatterns[m_s.pen.style - PenDash]));
        P().setPen(pen);
        P().drawEllipse(QRect(left, top, w - 1, h - 1));
    } else {
        P().setPen(WidePen());
        P().drawEllipse(QRectF(left + 0.5, top + 0.5, w - 1, h - 1));
    }
    P().setBrush(Qt::NoBrush);
    ApplyCopy();
}

void Gdi::Polygon(std::span<const QPoint> given)
{
    if (given.size() < 2)
        return;
    std::vector<QPoint> points(given.begin(), given.end());
    for (QPoint& p : points)
        p = Bound(p);
    ApplyRop();
    if (!m_s.brush.hollow && points.size() >= 3) {
        P().setPen(Qt::NoPen);
        P().setBrush(BrushColour());
        P().drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
        P().setBrush(Qt::NoBrush);
    }
    ApplyCopy();
    if (m_s.pen.IsNull())
        return;
    std::vector<QPoint> closed(points.begin(), points.end());
    closed.push_back(points.front());
    if (ThinPen()) {
        Polyline(closed);
    } else {
        ApplyRop();
        P().setPen(WidePen());
        P().setBrush(Qt::NoBrush);
        P().drawPolygon(points.data(), int(points.size()));
        ApplyCopy();
    }
}

void Gdi::FillSolidRect(const GdiRect& r, COLORREF c)
{
    const GdiRect n = Normalised(r);
    ApplyCopy();
    FillBlock(n.left, n.top, n.Width(), n.Height(), ToQColor(c));
}

void Gdi::FillRect(const GdiRect& r, const GdiBrush& brush)
{
    if (!brush.hollow)
        FillSolidRect(r, brush.colour);
}

void Gdi::FrameRect(const GdiRect& r, COLORREF c)
{
    const GdiRect n = Normalised(r);
    const int w = n.Width(), h = n.Height();
    if (w <= 0 || h <= 0)
        return;
    ApplyCopy();
    const QColor colour = ToQColor(c);
    FillBlock(n.left, n.top, w, 1, colour);
    FillBlock(n.left, n.bottom - 1, w, 1, colour);
    FillBlock(n.left, n.top, 1, h, colour);
    FillBlock(n.right - 1, n.top, 1, h, colour);
}

void Gdi::InvertRect(const GdiRect& r)
{
    const GdiRect n = Normalised(r);
    P().setCompositionMode(QPainter::RasterOp_NotDestination);
    FillBlock(n.left, n.top, n.Width(), n.Height(), Qt::black);
    ApplyCopy();
}

void Gdi::GradientFillH(const GdiRect& r, COLORREF c1, COLORREF c2) { GradientFill(r, c1, c2, true); }

void Gdi::GradientFillV(const GdiRect& r, COLORREF c1, COLORREF c2) { GradientFill(r, c1, c2, false); }

void Gdi::GradientFill(const GdiRect& r, COLORREF c1, COLORREF c2, bool horizontal)
{
    const GdiRect n = Normalised(r);
    if (n.IsEmpty())
        return;
    ApplyCopy();
    if ((horizontal ? n.Width() : n.Height()) == 1) {
        FillBlock(n.left, n.top, horizontal ? 1 : n.Width(), horizontal ? n.Height() : 1, ToQColor(c1));
        return;
    }
    // Pixel centres: the first column (row) gets colour 1 exactly, the last colour 2.
    QLinearGradient g = horizontal ? QLinearGradient(n.left + 0.5, 0, n.right - 0.5, 0)
                                   : QLinearGradient(0, n.top + 0.5, 0, n.bottom - 0.5);
    g.setColorAt(0, ToQColor(c1));
    g.setColorAt(1, ToQColor(c2));
    // Every row of a left-to-right gradient is the same: the painter fills the first row shown
    // and the others are copies of it (a price scale's strip is tens of thousands of pixels,
    // each worked out on its own by the painter).
    if (const Direct* d = horizontal ? DirectPixels() : nullptr) {
        const QRect shown = n.ToQRect().translated(d->dx, d->dy) & d->clip;
        if (shown.isEmpty())
            return;
        P().fillRect(QRect(n.left, shown.top() - d->dy, n.Width(), 1), g);
        const uint32_t* first = d->bits + ptrdiff_t(shown.top()) * d->stride + shown.left();
        for (int y = shown.top() + 1; y <= shown.bottom(); ++y)
            std::memcpy(d->bits + ptrdiff_t(y) * d->stride + shown.left(), first, size_t(shown.width()) * 4);
        return;
    }
    // Qt's raster engine hands a fill of more than 95 rows to its thread pool, which costs more
    // than a price scale's strip does; a gradient's pixel does not depend on where a band starts.
    const QRect all = n.ToQRect();
    constexpr int kBand = 64;
    for (int y = all.top(); y <= all.bottom(); y += kBand)
        P().fillRect(QRect(all.left(), y, all.width(), std::min(kBand, all.bottom() - y + 1)), g);
}

void Gdi::SetPixel(int x, int y, COLORREF c)
{
    ApplyCopy();
    // A pane's dotted grid is thousands of single pixels: a painter call each showed.
    if (const Direct* d = DirectPixels()) {
        const int64_t px = int64_t(Bound(x)) + d->dx, py = int64_t(Bound(y)) + d->dy;
        if (px >= d->clip.left() && px <= d->clip.right() && py >= d->clip.top() && py <= d->clip.bottom())
            d->bits[ptrdiff_t(py) * d->stride + ptrdiff_t(px)] = OpaquePixel(c);
        return;
    }
    FillBlock(Bound(x), Bound(y), 1, 1, ToQColor(c));
}

void Gdi::SetPixelsInColumn(int x, std::span<const int> ys, COLORREF c)
{
    ApplyCopy();
    const Direct* d = DirectPixels();
    if (!d) {
        for (const int y : ys)
            SetPixel(x, y, c);
        return;
    }
    const int64_t px = int64_t(Bound(x)) + d->dx;
    if (px < d->clip.left() || px > d->clip.right())
        return;
    const uint32_t pixel = OpaquePixel(c);
    uint32_t* const column = d->bits + ptrdiff_t(px);
    for (const int y : ys) {
        const int64_t py = int64_t(Bound(y)) + d->dy;
        if (py >= d->clip.top() && py <= d->clip.bottom())
            column[ptrdiff_t(py) * d->stride] = pixel;
    }
}

GdiRect Gdi::TextOutRect(int x, int y, const QString& text) const
{
    x = Bound(x);
    y = Bound(y);
    const TextMeasures::Line fm = TextMeasures::OfThread().Measure(m_painter.font(), text);
    const int width = fm.advance;
    int left = x;
    if ((m_s.textAlign & TaCenter) == TaCenter)
        left = x - width / 2;
    else if (m_s.textAlign & TaRight)
        left = x - width;
    int baseline;
    if ((m_s.textAlign & TaBaseline) == TaBaseline)
        baseline = y;
    else if (m_s.textAlign & TaBottom)
        baseline = y - fm.descent;
    else
        baseline = y + fm.ascent;
    return {left, baseline - fm.ascent, left + width, baseline + fm.descent};
}

void Gdi::TextOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    const GdiRect cell = TextOutRect(x, y, text);
    const int baseline = cell.top + TextMeasures::OfThread().Measure(P().font(), text).ascent;
    ApplyCopy();
    if (m_s.bkMode == BkOpaque)
        FillBlock(cell.left, cell.top, cell.Width(), cell.Height(), ToQColor(m_s.bkColour));
    QPainter& p = P();
    p.setPen(ToQColor(m_s.textColour));
    // Kept glyphs on images at their own scale only: a printer or a picture is handed the text
    // itself, and a scaled painter draws glyphs of another size.
    const QPaintDevice* device = p.device();
    const QList<QGlyphRun>* runs = device && device->devType() == QInternal::Image &&
                                           p.deviceTransform().type() <= QTransform::TxTranslate
                                       ? TextMeasures::OfThread().Glyphs(p.font(), text, p.layoutDirection())
                                       : nullptr;
    if (runs) {
        const QPointF origin(cell.left, baseline);
        for (const QGlyphRun& run : *runs)
            p.drawGlyphRun(origin, run);
    } else {
        p.drawText(QPoint(cell.left, baseline), text);
    }
    NoteText(cell.ToQRect(), text, false);
}

void Gdi::NoteText(const QRect& cell, const QString& text, bool cut)
{
    if (!m_room || cell.isEmpty() || text.isEmpty())
        return;
    QRect shown = cell;
    if (QRect device; DeviceBounds(device))
        shown &= device.adjusted(1, 1, -1, -1);  // the bounds have a pixel of margin each side
    if (P().hasClipping())
        shown &= P().clipBoundingRect().toAlignedRect();
    if (shown.isEmpty())
        return;
    m_room->AddText(GdiRect::FromQRect(cell), text, cut || shown != cell);
}

int Gdi::TextFlags(unsigned format)
{
    int flags = 0;
    if (format & DtCenter)
        flags |= Qt::AlignHCenter;
    else if (format & DtRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DtSingleLine) {
        flags |= Qt::TextSingleLine;
        if (format & DtVCenter)
            flags |= Qt::AlignVCenter;
        else if (format & DtBottom)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DtWordBreak)
            flags |= Qt::TextWordWrap;
    }
    if (format & DtNoClip)
        flags |= Qt::TextDontClip;
    return flags;
}

int Gdi::DrawText(const QString& text, GdiRect& r, unsigned format)
{
    Normalise(r.left, r.right);
    Normalise(r.top, r.bottom);
    const QFontMetrics fm(P().font());
    const int flags = TextFlags(format);
    QString shown = text;
    if ((format & DtEndEllipsis) && (format & DtSingleLine))
        shown = fm.elidedText(text, Qt::ElideRight, std::max(0, r.Width()));

    TextMeasures& measures = TextMeasures::OfThread();
    if (format & DtCalcRect) {
        QSize size;
        if (format & DtSingleLine) {
            const TextMeasures::Line line = measures.Measure(P().font(), shown);
            size = QSize(line.advance, line.ascent + line.descent);
        } else {
            const int wrap = (format & DtWordBreak) ? std::max(1, r.Width()) : 1 << 20;
            size = measures.Bounds(P().font(), QRect(0, 0, wrap, 1 << 20), flags, shown).size();
        }
        r.right = r.left + size.width();
        r.bottom = r.top + size.height();
        return size.height();
    }

    const QRect box = r.ToQRect();
    const QRect used = measures.Bounds(P().font(), box, flags, shown);
    ApplyCopy();
    P().save();
    if (!(format & DtNoClip))
        P().setClipRect(box, P().hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (m_s.bkMode == BkOpaque)
        P().fillRect(used, ToQColor(m_s.bkColour));
    P().setPen(ToQColor(m_s.textColour));
    P().drawText(box, flags, shown);
    P().restore();
    // What the box's clip leaves out of the text is cut too.
    NoteText(used, shown, !(format & DtNoClip) && !box.contains(used));
    if ((format & DtSingleLine) && (format & (DtVCenter | DtBottom)))
        return used.bottom() + 1 - r.top;
    return used.height();
}

bool Gdi::CanKeepFramedText(QImage::Format& format) const
{
    // Copied pixels are the drawn ones only on the same kind of image, through a whole-pixel
    // shift, with colours copied as they are.
    const QPaintDevice* dev = P().device();
    if (!dev || dev->devType() != QInternal::Image || m_s.rop != Rop2Copy || P().opacity() != 1.0)
        return false;
    const QTransform& tr = P().transform();
    if (tr.type() > QTransform::TxTranslate || tr.dx() != std::floor(tr.dx()) || tr.dy() != std::floor(tr.dy()))
        return false;
    const QImage& image = static_cast<const QImage&>(*dev);
    if (image.devicePixelRatio() != 1.0)
        return false;
    format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

bool Gdi::Holds(const GdiFramedText& keep, const GdiRect& frame, const QString& text, const GdiRect& box,
                unsigned format) const
{
    const GdiRect inFrame{box.left - frame.left, box.top - frame.top, box.right - frame.left, box.bottom - frame.top};
    return keep.kept && keep.text == text && keep.frame == QSize(frame.Width(), frame.Height()) &&
           keep.boxInFrame == inFrame && keep.format == format && keep.pen == m_s.pen && keep.brush == m_s.brush &&
           keep.textColour == m_s.textColour && keep.bkMode == m_s.bkMode &&
           (m_s.bkMode != BkOpaque || keep.bkColour == m_s.bkColour) && keep.hints == int(P().renderHints()) &&
           keep.font == P().font();
}

void Gdi::KeepFramedText(const GdiRect& frame, const QString& text, const GdiRect& box, unsigned format,
                         GdiFramedText& keep, QImage::Format deviceFormat, bool tryPixels)
{
    keep = GdiFramedText{P().font(), m_s.pen, m_s.brush, m_s.textColour, m_s.bkColour, m_s.bkMode, text, format,
                         QSize(frame.Width(), frame.Height()),
                         {box.left - frame.left, box.top - frame.top, box.right - frame.left, box.bottom - frame.top},
                         deviceFormat, int(P().renderHints()), true, tryPixels, QImage()};
    if (!tryPixels)
        return;
    // The text is clipped to its box and a thin frame stays in its rectangle, so nothing outside
    // the two is touched. A pixel outside the frame that keeps both grounds is untouched; one
    // inside that comes out the same on both covers its ground.
    if ((format & (DtNoClip | DtEndEllipsis | DtCalcRect)) || !ThinPen() || frame.IsEmpty() ||
        frame.Width() > 4096 || frame.Height() > 4096)
        return;
    const GdiRect all{std::min(frame.left, box.left), std::min(frame.top, box.top), std::max(frame.right, box.right),
                      std::max(frame.bottom, box.bottom)};
    if (all.Width() > 4096 || all.Height() > 4096)
        return;
    const QImage& device = static_cast<const QImage&>(*P().device());
    QImage drawn[2];
    const QRgb grounds[2] = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (int i = 0; i < 2; ++i) {
        drawn[i] = QImage(all.Width(), all.Height(), deviceFormat);
        drawn[i].setDotsPerMeterX(device.dotsPerMeterX());
        drawn[i].setDotsPerMeterY(device.dotsPerMeterY());
        drawn[i].fill(grounds[i]);
        QPainter p(&drawn[i]);
        p.translate(-all.left, -all.top);
        Gdi g(p);
        p.setRenderHints(P().renderHints());
        p.setLayoutDirection(P().layoutDirection());
        g.SelectFont(P().font());
        g.SelectPen(m_s.pen);
        g.SelectBrush(m_s.brush);
        g.SetTextColor(m_s.textColour);
        g.SetBkColor(m_s.bkColour);
        g.SetBkMode(m_s.bkMode);
        g.Rectangle(frame);
        GdiRect b = box;
        g.DrawText(text, b, format);
    }
    const QRect inside = frame.ToQRect().translated(-all.left, -all.top);
    for (int y = 0; y < all.Height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(drawn[0].constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(drawn[1].constScanLine(y));
        for (int x = 0; x < all.Width(); ++x) {
            if (inside.contains(x, y) ? a[x] != b[x] : a[x] != grounds[0] || b[x] != grounds[1])
                return;
        }
    }
    keep.pixels = drawn[0].copy(inside);
}

void Gdi::FramedText(const GdiRect& frame, const QString& text, const GdiRect& box, unsigned format,
                     GdiFramedText& keep)
{
    QImage::Format deviceFormat = QImage::Format_Invalid;
    const bool canKeep = CanKeepFramedText(deviceFormat);
    const GdiRect f = Normalised(frame), b = Normalised(box);
    if (canKeep) {
        if (!Holds(keep, f, text, b, format) || keep.deviceFormat != deviceFormat) {
            // Noted, not yet kept: most labels change before they come again.
            KeepFramedText(f, text, b, format, keep, deviceFormat, false);
        } else if (!keep.tried) {
            KeepFramedText(f, text, b, format, keep, deviceFormat, true);
        }
    }
    if (!canKeep || keep.pixels.isNull()) {
        Rectangle(frame);
        GdiRect r = box;
        DrawText(text, r, format);
        return;
    }
    ApplyCopy();
    P().drawImage(QPoint(f.left, f.top), keep.pixels);
    // The room learns of the text as DrawText tells it.
    const QRect qbox = b.ToQRect();
    const QRect used = TextMeasures::OfThread().Bounds(P().font(), qbox, TextFlags(format), text);
    NoteText(used, text, !qbox.contains(used));
}

QSize Gdi::GetTextExtent(const QString& text) const
{
    const TextMeasures::Line line = TextMeasures::OfThread().Measure(m_painter.font(), text);
    return QSize(line.advance, line.ascent + line.descent);
}

int Gdi::TextHeight() const
{
    // Kept with the measures: metrics of a font are looked up anew for each QFontMetrics.
    const TextMeasures::Line line = TextMeasures::OfThread().Measure(m_painter.font(), QString());
    return line.ascent + line.descent;
}

int Gdi::TextAscent() const { return TextMeasures::OfThread().Measure(m_painter.font(), QString()).ascent; }

} // namespace kh
