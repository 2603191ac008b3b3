/*
 * Base behaviour of a chart object computed from another object: it passes questions about times,
 * period and visible bars down the chain of sources, finds a bar by time, tests mouse hits and
 * paints value series through a view. An object whose source is not an indicator ends the chain
 * and gives its own period, no times and an empty range of -1. Painting takes the range in
 * m_firstVisible and m_lastVisible, so that range has to be set first; after a reset DrawSeries
 * and DrawPointMarkers draw nothing. The time and last-value lookups take BufferLock, while the
 * painting and hit-test methods here do not take it themselves.
 */
#include "chart/model/indicator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "chart/model/charthost.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/glyphstrip.h"
#include "chart/model/objectparts.h"
#include "chart/model/objectview.h"
#include "chart/model/scratch.h"

namespace kh {

CIndicator::CIndicator(IChartHost& host) : CChartObject(host) {}

// The IsIndicator check is what makes the static_cast valid. Null means there is no source or it
// is of another kind, and the methods that forward along the chain then fall back to their own
// answer.
CIndicator* CIndicator::SourceIndicator() const
{
    return m_source && m_source->IsIndicator() ? static_cast<CIndicator*>(m_source) : nullptr;
}

QString CIndicator::GetSourceText() const
{
    if (!m_source)
        return {};
    return QStringLiteral("%1, %2 bars").arg(GetAtomName(m_source->GetScaleAtom())).arg(m_barCount);
}

// The caller owns the returned view, while this object keeps only the raw pointer as its current
// view. Each view made also adds one use to this object.
std::unique_ptr<CChartObjectView> CIndicator::CreateView(IChartWindow* chart)
{
    auto view = std::make_unique<CChartObjectView>(this, chart);
    const std::vector<uint8_t> block = NewAppearance(0);
    view->SetAppearance(block.data(), uint32_t(block.size()));
    SetCurrentView(view.get());
    AddUse();
    return view;
}

// -1 marks a range not worked out yet. The source is reset as well, so no object along the chain
// keeps an old range.
void CIndicator::ResetVisibleRange()
{
    m_firstVisible = -1;
    m_lastVisible = -1;
    if (m_source)
        m_source->ResetVisibleRange();
}

QString CIndicator::GetDisplayName() const { return GetName() + QLatin1String(" / ") + GetTitle(); }

// Returns 0 when there is no source, no bar or no time. The bar count and the number of times can
// differ, so the smaller one picks the bar: with 100 bars and 98 times the answer is times[97].
FILETIME CIndicator::GetLastTime()
{
    std::lock_guard g(BufferLock());
    const std::span<const FILETIME> times = GetTimes();
    if (!m_source || m_barCount <= 0 || times.empty())
        return 0;
    return times[std::min<size_t>(size_t(m_barCount), times.size()) - 1];
}

// The lock spans both the read of m_barCount and the lookup, so the index belongs to the values
// being read. With no bars the index handed on is -1.
QString CIndicator::GetLastValueText(int line, int arg)
{
    std::lock_guard g(BufferLock());
    return GetValueText(line, m_barCount - 1, arg);
}

bool CIndicator::IsSymbolAndPeriod(const QString& symbol, int period) const
{
    return symbol == GetSymbolName() && period == m_period;
}

// Each indicator asks its source in turn, so the answer is the m_period of the indicator that ends
// the chain.
int CIndicator::GetPeriod() const
{
    if (CIndicator* src = SourceIndicator())
        return src->GetPeriod();
    return m_period;
}

void CIndicator::GetVisibleRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime)
{
    if (CIndicator* src = SourceIndicator()) {
        src->GetVisibleRange(first, last, firstTime, lastTime);
        return;
    }
    first = last = -1;
}

void CIndicator::FindIndexRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime)
{
    if (CIndicator* src = SourceIndicator()) {
        src->FindIndexRange(first, last, firstTime, lastTime);
        return;
    }
    first = last = -1;
}

std::span<const FILETIME> CIndicator::GetTimes() const
{
    if (CIndicator* src = SourceIndicator())
        return src->GetTimes();
    return {};
}

void CIndicator::RefreshSourceTexts()
{
    if (!m_source)
        return;
    // This object's lock before its source's: SetSymbolAndTitle takes ours, the getters theirs.
    const QString title = m_source->IsIndicator() ? static_cast<CIndicator*>(m_source)->GetTitle() : QString();
    SetSymbolAndTitle(m_source->GetSymbolName(), title);
}

// Returns the bar whose time is equal to or the last one before the given time, by a search in
// halving steps that needs ascending times. 0 has several meanings: the first bar, a time before
// the first or after the last bar, or fewer than two bars. A caller that must tell them apart has
// to compare times[0] itself.
int CIndicator::FindBar(FILETIME time) const
{
    std::lock_guard g(BufferLock());
    const std::span<const FILETIME> times = GetTimes();
    // A negative count is raised to 0 before the cast, as it would otherwise turn into a huge
    // size_t and let the times' size win.
    const int n = int(std::min<size_t>(size_t(std::max(m_barCount, 0)), times.size()));
    if (n < 2)
        return 0;
    // Starts at the largest power of two not above n and moves by half the last step. With 5 bars
    // and a time between bars 2 and 3, p goes 4, 2, 3 and the check after the loop gives 2.
    int p = int(std::bit_floor(unsigned(n)));
    int s = p;
    while (s > 0) {
        // The pass in which s becomes 0 still compares times[p], so an exact match at the last
        // position reached is found.
        s /= 2;
        if (p < n) {
            if (time == times[size_t(p)])
                return p;
            if (time > times[size_t(p)]) {
                p += s;
                continue;
            }
        }
        // Reached when the time lies before bar p or when p is past the end; in the second case
        // the times are not read at all.
        p -= s;
    }
    if (time == times[0])
        return 0;
    // p may stand one past the last bar: a time after it has no bar.
    if (p >= 1 && p < n && times[size_t(p - 1)] <= time && time < times[size_t(p)])
        return p - 1;
    // The search can also stop on the bar just before the time. With 5 bars and a time between
    // bars 1 and 2, p goes 4, 2, 1 and bar 1 is the answer.
    if (p >= 0 && p < n - 1 && times[size_t(p)] <= time && time < times[size_t(p + 1)])
        return p;
    return 0;
}

// Measures from the point to the segment between bar i and its neighbour on the side of x. The
// last bar is refused because the right-hand neighbour must exist, and the series must hold values
// for the bars up to i + 1.
bool CIndicator::IsNearLine(int i, const float* series, int x, int y) const
{
    CChartObjectView* view = GetCurrentView();
    const std::span<const FILETIME> times = GetTimes();
    if (!view || !series || i < 0 || i >= m_barCount - 1 || size_t(i + 1) >= times.size())
        return false;
    double x0 = std::trunc(view->TimeToX(times[size_t(i)], GetPeriod()));
    double y0 = view->PriceToYf(series[i]);
    double x1, y1;
    if (x < x0) {
        if (i == 0)
            return false;
        x1 = x0;
        y1 = y0;
        x0 = std::trunc(view->TimeToX(times[size_t(i - 1)], 0));
        y0 = view->PriceToYf(series[i - 1]);
    } else {
        x1 = std::trunc(view->TimeToX(times[size_t(i + 1)], 0));
        y1 = view->PriceToYf(series[i + 1]);
    }
    // Two bars can fall on the same pixel column; the slope is then taken as 0 instead of dividing
    // by zero.
    const double k = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
    const double yl = std::trunc((x - x0) * k + y0);
    // The cosine turns the vertical gap into the distance at right angles to the line, so steep
    // lines are not harder to hit. At slope 1 a vertical gap of 4 pixels counts as about 2.8.
    return std::fabs(yl - y) * std::cos(std::atan(k)) <= kHitDistance;
}

// Only the height is tested, so the caller must already have chosen the bar from x. Taking the
// minimum and maximum serves bars on both sides of zero, both ends included.
bool CIndicator::IsInHistogramBar(int index, int barY, int, int y, CChartObjectView* view) const
{
    if (!view || index < 1 || index > m_barCount - 1)
        return false;
    const int zero = view->PriceToY(0.f);
    return y >= std::min(barY, zero) && y <= std::max(barY, zero);
}

// The style packs two things: style / 2 is the glyph, and an odd style stacks downwards, an even
// one upwards. Style 5 is glyph 2 placed below.
void CIndicator::DrawGlyph(Gdi& dc, int style, int x, int& position, COLORREF brush, COLORREF pen)
{
    const int g = style / 2;
    if (g == 14) {
        const GdiPen old = dc.SelectPen(GdiPen::Solid(pen));
        const CChartObjectView* view = GetCurrentView();
        const int bottom = view && view->GetChart() ? view->GetChart()->GetClientHeight() : 0;
        // The series line goes on from where it was, not from the foot of this line.
        const QPoint at = dc.CurrentPosition();
        dc.Line(x, 0, x, bottom);
        dc.MoveTo(at.x(), at.y());
        dc.SelectPen(old);
    } else if (const sGlyphStrip* strip = Host().GlyphStrip()) {
        // Six pixels to the left centres the 13-pixel cell on the bar's x.
        strip->DrawGlyph(dc, g, x - 6, position, brush);
    }
    // The caller's position moves by a cell and one pixel of gap, so the next mark of the same bar
    // does not cover this one. It moves even when no glyph was drawn.
    position += (style % 2) ? 14 : -14;
}

namespace {

// The x of bar i: its time's, or past the last bar the steps beyond the last time; none for a
// bar within the count whose time is missing (nothing after it is placed either).
std::optional<int> BarX(CChartObjectView* view, std::span<const FILETIME> times, int timesN, int n, int period, int i)
{
    if (i < n)
        return i < timesN ? std::optional<int>(BoundedInt(view->TimeToX(times[size_t(i)], period))) : std::nullopt;
    return BoundedInt(view->TimeToXEx(timesN ? times[size_t(timesN - 1)] : 0, period, i - n));
}

} // namespace

// A positive shift lets values run past the last bar, and a negative one drops the bars at the
// end. Histogram and dots put the old pen and brush back; the line and step styles leave the last
// pen selected.
void CIndicator::DrawSeries(Gdi& dc, const float* series, CChartObjectView* view, int style, const GdiPen& linePen,
                            int paintWidth, COLORREF colour, COLORREF secondColour, int line, int shift)
{
    const std::span<const FILETIME> times = GetTimes();
    if (!series || !view || times.empty() || m_firstVisible == -1 || m_lastVisible == -1)
        return;
    if (style < kLine || style > kStepsNoZero)
        return;
    const int n = m_barCount;
    const int period = GetPeriod();
    // The buffer holds n values plus the forward shift; neither the bars nor the times are read
    // past their ends whatever the visible range says.
    const int stored = n + std::max(shift, 0);
    const int timesN = int(std::min<size_t>(times.size(), size_t(std::max(n, 0))));
    const float w = view->GetBarWidth();
    const int h = style == kHistogram ? std::max(1, int(w * 0.5f - 3)) : std::max(1, int(w * 0.5f));
    const int zeroY = style == kHistogram ? view->PriceToY(0.f) : 0;
    const bool anyMarker = GetMarkerCount() > 0;

    // Without markers no bar can need its own pen, so the line can be drawn in one call.
    if (style == kLine && !anyMarker) {
        DrawPlainLine(dc, series, view, linePen, shift);
        return;
    }

    const GdiPen oldPen = dc.Pen();
    const GdiBrush oldBrush = dc.Brush();
    const GdiPen colourPen = GdiPen::Solid(colour);
    const GdiPen secondPen = GdiPen::Solid(secondColour);
    if (style == kDots) {
        dc.SelectPen(colourPen);
        dc.SelectBrush(GdiBrush::Solid(colour));
    }

    const int first = std::max(m_firstVisible, 0);
    const int last = m_lastVisible + std::max(shift, 0);
    for (int i = first; i <= last && i < stored; ++i) {
        // With 100 bars and a shift of -3, bars 97 to 99 are skipped.
        if (shift < 0 && i >= n + shift)
            continue;
        const std::optional<int> at = BarX(view, times, timesN, n, period, i);
        if (!at)
            break;
        const int x = *at;
        const int y = view->PriceToY(series[i]);

        // KPaint marks of this bar.
        bool painted = false;
        if (i < n && anyMarker) {
            const bool lineStyle = style == kLine || style == kSteps || style == kStepsNoZero;
            // For line styles the 13-pixel cells start 15 above or 4 below the point, which leaves
            // the line itself visible. Both positions live for one bar, shared by its markers.
            int above = lineStyle ? y - 15 : y;
            int below = lineStyle ? y + 4 : y;
            for (int m = 0; m < GetMarkerCount(); ++m) {
                IBarMarker* f = GetMarker(m);
                if (!f || (lineStyle && (f->TargetObject() != this || f->TargetLine() != line)))
                    continue;
                // Reading times[i] is within bounds here: BarX has already ended the loop for a
                // bar below n without a time.
                if (!f->IsTrueAtTime(times[size_t(i)]))
                    continue;
                if (f->Flags() & IBarMarker::kGlyph) {
                    const int gs = f->GlyphStyle();
                    DrawGlyph(dc, gs, x, (gs % 2) ? below : above, f->MarkBrushColor(), f->MarkPenColor());
                }
                if (f->Flags() & IBarMarker::kPaint) {
                    if (lineStyle) {
                        dc.SelectPen(GdiPen::Solid(f->PaintColor(), paintWidth));
                    } else {
                        dc.SelectPen(GdiPen::Solid(f->PaintColor()));
                        dc.SelectBrush(GdiBrush::Solid(f->PaintColor()));
                    }
                    // A later marker replaces the pen of an earlier one, so the last that is true
                    // decides the colour. The flag keeps the style's normal pen from being
                    // selected over it.
                    painted = true;
                }
            }
        }

        switch (style) {
        case kLine:
            if (!painted)
                dc.SelectPen(linePen);
            // A marker's pen therefore colours the segment that ends at its bar, not the one that
            // leaves it.
            if (i == first)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
            break;
        case kHistogram: {
            if (!painted) {
                const bool rising = i > 0 && series[i] > series[i - 1];
                dc.SelectPen(rising ? colourPen : secondPen);
                dc.SelectBrush(GdiBrush::Solid(rising ? colour : secondColour));
            }
            // The added 1 makes up for the right and bottom edges being left out, so a value of
            // zero still shows as a row one pixel high.
            dc.Rectangle(x - h, std::min(y, zeroY), x + h + 1, std::max(y, zeroY) + 1);
            break;
        }
        case kDots:
            if (!painted) {
                dc.SelectPen(colourPen);
                dc.SelectBrush(GdiBrush::Solid(colour));
            }
            dc.Ellipse(x - 2, y - 2, x + 2, y + 2);
            break;
        case kSteps:
        case kStepsNoZero:
            if (style == kStepsNoZero && series[i] == 0.f)
                break;
            if (!painted)
                dc.SelectPen(linePen);
            dc.MoveTo(x - h, y);
            dc.LineTo(anyMarker ? x + h : x + h + 1, y);
            break;
        }
    }
    if (style == kHistogram || style == kDots) {
        dc.SelectPen(oldPen);
        dc.SelectBrush(oldBrush);
    }
}

void CIndicator::DrawPlainLine(Gdi& dc, const float* series, CChartObjectView* view, const GdiPen& linePen, int shift)
{
    // The points DrawSeries places bar by bar, those of bars with times placed in one call for
    // the x's and one for the points, then the line through them.
    const std::span<const FILETIME> times = GetTimes();
    const int n = m_barCount;
    const int period = GetPeriod();
    const int stored = n + std::max(shift, 0);
    const int timesN = int(std::min<size_t>(times.size(), size_t(std::max(n, 0))));
    const int first = std::max(m_firstVisible, 0);
    const int last = m_lastVisible + std::max(shift, 0);
    // End of the bars whose own times place them. With 100 bars, a shift of 3 and bar 99 the last
    // visible, this is 100, and bars 100 to 102 are placed one by one below.
    const int timed = std::min({last + 1, stored, timesN, shift < 0 ? n + shift : n});
    const size_t count = timed > first ? size_t(timed - first) : 0;
    // Bars past the timed ones (a line shifted forward) get a point each below.
    const int extraFrom = std::max(first, timed), extraTo = std::min(last, stored - 1);
    // An upper bound: the loop below may skip bars or stop early, so the number actually stored is
    // counted in used.
    const size_t room = count + size_t(std::max(extraTo - extraFrom + 1, 0));
    // The thread's working arrays, shared by every line it draws: one line's x's and points
    // stay in the nearest cache for its pixels, where arrays of each line's own were fetched
    // from memory at every paint.
    Scratch<float> xs(int64_t(std::max<size_t>(count, 1)));
    Scratch<QPoint> buffer(int64_t(std::max<size_t>(room, 1)));
    QPoint* const points = buffer.data();
    if (count > 0) {
        // The x's are read through the returned pointer, not from xs directly.
        const float* x = view->TimesToX(times.subspan(size_t(first), count), period, xs.data());
        view->PricesToPoints(std::span<const float>(series + first, count), x, points);
    }
    size_t used = count;
    for (int i = extraFrom; i <= last && i < stored; ++i) {
        if (shift < 0 && i >= n + shift)
            continue;
        const std::optional<int> at = BarX(view, times, timesN, n, period, i);
        if (!at)
            break;
        const int x = *at;
        points[used++] = QPoint(x, view->PriceToY(series[i]));
    }
    if (used == 0)
        return;
    dc.SelectPen(linePen);
    dc.LineThrough(std::span<const QPoint>(points, used));
}

// Marks every eighth bar counted from the first visible one, so the marked bars change as the
// chart scrolls: a range of 10 to 30 marks 10, 18 and 26. With no times the end is -1 and the loop
// does not run.
void CIndicator::DrawPointMarkers(Gdi& dc, const float* series, CChartObjectView* view, COLORREF colour)
{
    const std::span<const FILETIME> times = GetTimes();
    if (!series || !view || m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const int end = std::min({m_lastVisible, m_barCount - 1, int(times.size()) - 1});
    for (int i = m_firstVisible; i <= end; i += 8)
        view->DrawSquareMarker(dc, BoundedInt(view->TimeToX(times[size_t(i)], GetPeriod())), view->PriceToY(series[i]),
                               colour);
}

} // namespace kh
