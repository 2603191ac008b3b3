/*
 * Divides the chart's height among stacked panes and draws their frames, grids, names and info
 * boxes. CChartAreas owns the panes in top-to-bottom order; Layout() turns their weights into
 * fractions, then pixel rectangles, and passes these to the attached price scales. Adding or
 * swapping panes changes only the list and weights, so a Layout() must follow before the
 * rectangles are right, while moving a splitter and removing unused panes lay out themselves.
 * Colours, grid and gradient settings are kept by the owner so that panes and scales attached
 * later receive them too. Dragging only computes a scroll value and a vertical distance here.
 */
#include "chart/view/panes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>

#include "chart/model/textroom.h"
#include "chart/view/timeaxis.h"
#include "core/kit/helpers.h"

namespace kh {

// ---------------------------------------------------------------- CChartArea

CChartArea::CChartArea(CChartAreas& owner, double weight)
    : m_owner(owner), m_weight(weight), m_textFont(MakeGdiFont(QStringLiteral("Segoe UI"), -18)),
      m_headerFont(MakeGdiFont(QStringLiteral("Segoe UI"), -17, 600))
{
}

CChartArea::~CChartArea() = default;

int CChartArea::GetRightLimit() const { return m_rect.right - m_owner.Axis().RightMargin(); }

// With the right edge at 1000, a margin of 80, period 60 and 0.1 pixels per minute, the pitch is 6
// and the result is int(1000 - 74 + 0.1) = 926.
int CChartArea::GetPlotEndX() const
{
    const CChartTimeAxis& a = m_owner.Axis();
    const double pitch = a.Period() * a.PixelsPerMinute();
    return int(m_rect.right - (a.RightMargin() - pitch) + a.PixelsPerMinute());
}

// Starts one pixel in, so that drawing under this clip does not cover the frame line at the left
// edge.
void CChartArea::ClipToArea(Gdi& dc) const { dc.SelectClipRect({m_rect.left + 1, m_rect.top, m_rect.right, m_rect.bottom}); }

void CChartArea::ClipToPlot(Gdi& dc) const
{
    const_cast<CChartArea*>(this)->m_stripWidth = kStripWidth;
    dc.SelectClipRect(PlotRect());
}

int CChartArea::GetPriceScaleWidth()
{
    m_stripWidth = kStripWidth;
    return m_stripWidth;
}

void CChartArea::SetValueRange(float, float, double) {}

void CChartArea::SetRect(const GdiRect& layout)
{
    const int H = layout.bottom - layout.top;
    m_rect.left = layout.left;
    m_rect.right = layout.right;
    // Top and bottom both come from cumulative fractions, not from a rounded height, so neighbours
    // meet. At height 401 with fractions 0.75 and 0.25, the first pane ends at 300 and the second
    // runs from 300 to 401.
    m_rect.top = int(layout.top + H * m_topFraction);
    m_rect.bottom = int(H * (m_topFraction + m_heightFraction)) + layout.top;
}

// Binds a scale to this pane, handing it the pane's rectangle and the owner's gradient settings;
// null just detaches. The rectangle and fractions are those of the last Layout().
void CChartArea::AttachScale(CPriceScale* scale)
{
    m_scale = scale;
    if (!scale)
        return;
    scale->SetPane(this, m_rect);
    scale->SetGradient(m_owner.GradientFlag());
    scale->SetColors(m_owner.GradientColour1(), m_owner.GradientColour2());
    // Fractions that add up to 1 mean the pane reaches the chart's bottom. The tolerance absorbs
    // rounding in the sum, and such a pane's scale gets a vertical shift of at least 14.
    if (std::abs(m_topFraction + m_heightFraction - 1) < 0.00001 && scale->VerticalShift() < 14)
        scale->SetVerticalShift(14);
}

bool CChartArea::IsOnPriceStrip(int x, int y) const
{
    return GdiRect{m_rect.right - m_stripWidth, m_rect.top, m_rect.right, m_rect.bottom}.Contains(x, y);
}

// The splitter belongs to the pane below it: a band reaching 4 pixels to either side of that
// pane's top edge.
bool CChartArea::IsOnSplitter(int x, int y) const
{
    return GdiRect{m_rect.left, m_rect.top - 4, m_rect.right, m_rect.top + 4}.Contains(x, y);
}

namespace {

// The bucket a bar's local time falls in: a new bucket draws a dense grid column.
int64_t GridBucket(const SYSTEMTIME& t, int period)
{
    // Bucket numbers repeat, as an hour does every day, which is enough because Draw() only
    // compares a bar with the one before. At period 1, minutes 9 and 10 fall in buckets 0 and 1,
    // so a dense column starts at minute 10.
    if (period < 3)
        return t.wMinute / 10;
    if (period < 8)
        return t.wMinute / 30;
    if (period < 16)
        return t.wHour;
    if (period < 1440)
        return t.wDay;
    if (period == 1440)
        return GetWeekOfYear(t);
    if (period == 10080)
        return t.wMonth;
    return t.wYear;
}

} // namespace

// Draws the frame, then the grid, then the name box, so that the name covers the dots beneath it.
// The name's place is settled before anything is drawn, because it also decides whether m_nameBox
// stays empty.
void CChartArea::Draw(Gdi& dc, std::span<const FILETIME> times, int period,
                      const std::function<FILETIME(FILETIME)>& localTime)
{
    // The font must be selected before the name is measured, or the box would be sized for another
    // font.
    dc.SelectFont(m_textFont);
    const QSize ext = m_name.isEmpty() ? QSize(0, 0) : dc.GetTextExtent(m_name);
    m_nameBox = {m_rect.left, m_rect.top, m_rect.left + ext.width() + 4, m_rect.top + ext.height()};
    // The name only where the pane holds its box and shadow whole, left of the strip and off
    // every text drawn: a pane too low for it shows no name rather than one over the next
    // pane's.
    const GdiRect nameArea{m_nameBox.left, m_nameBox.top, m_nameBox.right + 3, m_nameBox.bottom + 3};
    // May be null, in which case only the pane's own limits decide whether the name fits.
    CTextRoom* room = dc.TextRoom();
    if (m_name.isEmpty() || !RectInside(nameArea, {m_rect.left, m_rect.top, m_rect.right - kStripWidth, m_rect.bottom}) ||
        (room && !room->IsFree(nameArea)))
        m_nameBox = {};
    else if (room)
        room->Reserve(nameArea);

    const GdiPen old = dc.SelectPen(GdiPen::Solid(m_frameColour));
    dc.Line(m_rect.left, m_rect.top, m_rect.right - m_stripWidth, m_rect.top);
    dc.Line(m_rect.left, m_rect.top, m_rect.left, m_rect.bottom);
    m_stripWidth = kStripWidth;
    dc.Line(m_rect.right - kStripWidth, m_rect.top, m_rect.right - kStripWidth, m_rect.bottom);
    if (room)
        room->AddMark({m_rect.right - kStripWidth, m_rect.top, m_rect.right - kStripWidth + 1, m_rect.bottom});

    const CChartTimeAxis& axis = m_owner.Axis();
    if (m_grid && m_scale && !times.empty() && period > 0) {
        const CPriceScale* root = m_scale->GetRoot();
        const double pitch = period * axis.PixelsPerMinute();
        const int plotRight = axis.GetPlotRight();
        const double fine = root->MinorStep(), label = root->MajorStep();
        size_t i = 0;
        if (pitch > 0) {
            // Begins at the left edge of the first bar and steps over bars that start left of
            // pixel 0. With a pitch of 6 and a first edge at -13, the edges run -13, -7, -1, 5, so
            // drawing starts at bar 3.
            double x = axis.TimeToBarCentreX(times[0], period) - pitch / 2;
            while (x < 0 && i < times.size()) {
                x += pitch;
                ++i;
            }
        }
        // The rows of a column's dots at either step, the same in every column: worked out for
        // the first column that has them.
        std::vector<int> rows[2];
        bool rowsKnown[2] = {false, false};
        auto rowsAt = [&](bool dense) -> const std::vector<int>& {
            std::vector<int>& ys = rows[dense];
            // A separate flag is needed because a finished list may be empty, and would otherwise
            // be worked out again for every column.
            if (rowsKnown[dense])
                return ys;
            rowsKnown[dense] = true;
            const double step = dense ? fine : label;
            double v = root->BottomValue();
            if (v < 0)
                v -= 0.0000001;
            // Walks from the bottom value upwards, so y falls as v rises. The count caps the work
            // when the step is tiny against the range, and half a fine step of tolerance keeps
            // rounding from losing a row at the top value.
            for (int dots = 0; dots < 1001; ++dots) {
                if (v > root->TopValue() + fine / 2)
                    break;
                const int y = m_scale->ValueToY(v);
                if (y < m_rect.top)
                    break;
                if (y < m_rect.bottom)
                    ys.push_back(y);
                const double before = v;
                v += step;
                if (before < 0 && v > 0)
                    v += 0.0000003;
            }
            return ys;
        };
        // No bucket has this value, so the first column drawn is a dense one.
        int64_t lastBucket = INT64_MIN;
        for (; i < times.size(); ++i) {
            const int x = int(axis.TimeToX(times[i]));
            // Stopping here relies on the times being in ascending order.
            if (x > plotRight)
                break;
            // The time conversion is optional; without it the bar times are used as they are.
            const SYSTEMTIME st = FileTimeToSystemTime(localTime ? localTime(times[i]) : times[i]);
            const int64_t bucket = GridBucket(st, period);
            const bool dense = bucket != lastBucket;
            lastBucket = bucket;
            const double step = dense ? fine : label;
            // Written this way round so that a NaN step is skipped along with zero and negative
            // ones.
            if (!(step > 0))
                continue;
            dc.SetPixelsInColumn(x, rowsAt(dense), m_frameColour);
        }
    }

    if (!m_nameBox.IsEmpty()) {
        const GdiRect& b = m_nameBox;
        dc.SaveDC();
        dc.SelectPen(GdiPen::Solid(0xFFFFFF));
        dc.SelectBrush(GdiBrush::Solid(0xFFFFFF));
        dc.Rectangle(b.left + 1, b.top + 1, b.right, b.bottom);
        const COLORREF shades[3] = {0x404040, 0x808080, 0xC0C0C0};
        // Each pass draws the shadow one pixel further right and down in a lighter grey. The three
        // passes are why nameArea adds 3 pixels to the box on those sides.
        for (int k = 0; k < 3; ++k) {
            dc.SelectPen(GdiPen::Solid(shades[k]));
            dc.MoveTo(b.left + 2 + k, b.bottom + k);
            dc.LineTo(b.right + k, b.bottom + k);
            dc.LineTo(b.right + k, b.top + 1 + k - 1);
        }
        dc.SetTextColor(0x000000);
        dc.SetBkMode(BkTransparent);
        dc.SetTextAlign(TaLeft | TaTop);
        dc.TextOut(b.left + 2, b.top, m_name);
        dc.RestoreDC();
    }
    dc.SelectPen(old);
}

namespace {

// A blank row is a spacer. A header without text does not count as one and still takes a full
// line.
bool IsEmptyRow(const sInfoRow& r) { return r.first.isEmpty() && r.second.isEmpty() && !r.header; }

} // namespace

// Measures the box for these rows; an empty size means the pane gets none. Its row heights must
// match the steps in DrawInfo(): a header, two text rows and a spacer need 8 + 3 * 16 + 10 = 66
// pixels.
QSize CChartArea::InfoBoxSize(Gdi& dc, const std::vector<sInfoRow>& rows) const
{
    if (rows.empty() || m_rect.IsEmpty())
        return {};
    int width = 0, height = 8;
    for (const sInfoRow& r : rows) {
        if (IsEmptyRow(r)) {
            height += 10;
            continue;
        }
        height += 16;
        dc.SelectFont(r.header ? m_headerFont : m_textFont);
        // The two spaces keep a gap between the left and right texts of the widest row.
        width = std::max(width, dc.GetTextExtent(r.first + QStringLiteral("  ") + r.second).width());
    }
    return {width + 8, height};
}

void CChartArea::DrawInfo(Gdi& dc, QImage& image, const std::vector<sInfoRow>& rows, COLORREF background,
                          const GdiRect& box)
{
    // Cleared first, so a pane that shows no box this time does not keep the old rectangle.
    m_infoBox = {};
    if (rows.empty() || box.IsEmpty())
        return;
    m_infoBox = box;

    // Darkened background with the chart showing faintly through it.
    const QColor bg = ToQColor(background);
    const QColor dark(bg.red() * 95 / 100, bg.green() * 95 / 100, bg.blue() * 95 / 100);
    // Copied before the fill, since afterwards the chart pixels under the box are gone.
    const QImage under = image.copy(box.ToQRect());
    QPainter& p = dc.Painter();
    p.save();
    // Fill and faded copy must cover the whole box, whatever clip is still set; restore() brings
    // that clip back.
    p.setClipping(false);
    p.fillRect(box.ToQRect(), dark);
    p.setOpacity(30.0 / 255.0);
    p.drawImage(box.left, box.top, under);
    p.restore();

    dc.SaveDC();
    // Rows that do not fit stay in the box instead of running over the next one.
    dc.SelectClipRect(box);
    dc.SetTextColor(m_frameColour);
    dc.SetBkMode(BkTransparent);
    int y = box.top + 3;
    for (const sInfoRow& r : rows) {
        // Rows starting below the box are skipped altogether; one that starts inside is cut by the
        // clip.
        if (y >= box.bottom)
            break;
        if (IsEmptyRow(r)) {
            y += 10;
            continue;
        }
        dc.SelectFont(r.header ? m_headerFont : m_textFont);
        dc.SetTextAlign(TaLeft | TaTop);
        dc.TextOut(box.left + 4, y, r.first);
        dc.SetTextAlign(TaRight | TaTop);
        dc.TextOut(box.right - 4, y, r.second);
        y += 16;
    }
    // The border comes last so that no text overwrites it.
    dc.FrameRect(box, 0xDCDCDC);
    dc.RestoreDC();
}

// ---------------------------------------------------------------- CChartAreas

CChartAreas::CChartAreas(const CChartTimeAxis& axis) : m_axis(axis) {}

CChartAreas::~CChartAreas() = default;

// Appends a pane at the bottom with the current frame colour and grid flag. It has no place on the
// chart until the next Layout(). The returned pointer survives later additions, because the list
// holds owning pointers and not the panes themselves.
CChartArea* CChartAreas::AddPane(double weight)
{
    auto pane = std::make_unique<CChartArea>(*this, weight);
    pane->SetFrameColour(m_textColour);
    pane->SetGridFlag(m_grid);
    m_panes.push_back(std::move(pane));
    return m_panes.back().get();
}

// Adds a pane without letting it squeeze `main` below its present share, or below half if it had
// more. When `main` is not in the list or the weights add up to nothing, the new pane simply keeps
// the weight asked for.
CChartArea* CChartAreas::AddPane(double weight, const CChartArea* main)
{
    double sum = 0;
    for (const auto& p : m_panes)
        sum += p->m_weight;
    CChartArea* added = AddPane(weight);
    if (IndexOf(main) < 0 || !(sum > 0))
        return added;
    const double kept = main->m_weight;
    // Take main at 3, one other pane at 1 and a new one at 4. The share to keep is min(0.5, 3/4) =
    // 0.5, but main would have 3/8, so the rest must shrink to 3. The new pane gets 3 / 2 = 1.5
    // and the other is scaled to 1.5, leaving main 3 of 6.
    const double share = std::min(0.5, kept / sum);
    if (!(share > 0) || kept / (sum + added->m_weight) >= share)
        return added;
    // The weights of the other panes together, so that the main pane keeps its share.
    const double rest = kept * (1 - share) / share;
    int others = 0;
    double before = 0;
    for (const auto& p : m_panes)
        if (p.get() != main && p.get() != added && p->m_weight > 0) {
            ++others;
            before += p->m_weight;
        }
    added->m_weight = before > 0 ? rest / (others + 1) : rest;
    if (before > 0) {
        const double f = (rest - added->m_weight) / before;
        for (const auto& p : m_panes)
            if (p.get() != main && p.get() != added)
                p->m_weight *= f;
    }
    return added;
}

// Turns the weights into fractions and gives each pane and its scale a rectangle. The stored
// rectangle is one pixel taller than the one passed in, so a caller that lays out again from
// m_layout must take that pixel off first, or the chart would grow with every call.
void CChartAreas::Layout(const GdiRect& rect)
{
    m_layout = rect;
    m_layout.bottom += 1;
    double sum = 0;
    for (const auto& p : m_panes)
        sum += p->m_weight;
    // Without any weight there is nothing to divide by; the panes keep their rectangles.
    if (sum == 0)
        return;
    double top = 0;
    for (const auto& p : m_panes) {
        p->m_heightFraction = p->m_weight / sum;
        p->m_topFraction = top;
        top += p->m_heightFraction;
    }
    const std::vector<double> raised = RaisedHeights(m_layout.Height());
    // Edges accumulate unrounded, so rounding errors do not add up from pane to pane. The small
    // addition keeps a sum such as 299.9999999 from being cut to 299.
    double at = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        CChartArea* p = m_panes[i].get();
        if (raised.empty()) {
            p->SetRect(m_layout);
        } else {
            // Whole pixels as the weights give them; the sum's rounding never leaves a gap at
            // the bottom.
            const int top = m_layout.top + int(at + 1e-6);
            at += raised[i];
            p->m_rect = {m_layout.left, top, m_layout.right,
                         i + 1 == m_panes.size() ? m_layout.bottom : m_layout.top + int(at + 1e-6)};
        }
        // The scale maps values to pixels in the pane's rectangle, so it must follow each change
        // of it.
        if (p->m_scale)
            p->m_scale->SetRect(p->m_rect);
    }
}

// Works out pane heights when the weights would make some pane lower than its least height. An
// empty result means nothing needs raising, and Layout() then uses the plain fractions.
std::vector<double> CChartAreas::RaisedHeights(double height) const
{
    const size_t n = m_panes.size();
    if (n < 2 || !(height > 0))
        return {};
    std::vector<double> h(n), least(n);
    double leastSum = 0;
    bool low = false;
    for (size_t i = 0; i < n; ++i) {
        h[i] = height * m_panes[i]->m_heightFraction;
        // Capped at the full height, so the price pane's least height can never exceed what there
        // is to share.
        least[i] = std::min(height, double(LeastHeight(m_panes[i].get())));
        leastSum += least[i];
        // Compared in whole pixels, so a shortfall that vanishes in rounding does not trigger the
        // redistribution.
        low = low || int(h[i]) < int(least[i]);
    }
    if (!low)
        return {};
    if (height >= leastSum) {
        // The low panes get their least height, from the others in proportion to what they
        // have above theirs.
        double deficit = 0, excess = 0;
        for (size_t i = 0; i < n; ++i) {
            if (h[i] < least[i])
                deficit += least[i] - h[i];
            else
                excess += h[i] - least[i];
        }
        // Suppose each least height is 60 and the weights give 300, 70 and 30 of 400. The deficit
        // is 30 and the excess 240 + 10 = 250, so keep is 220 / 250 = 0.88. The heights become
        // 271.2, 68.8 and 60, which still add up to 400.
        const double keep = excess > 0 ? (excess - deficit) / excess : 0;
        for (size_t i = 0; i < n; ++i)
            h[i] = h[i] < least[i] ? least[i] : least[i] + (h[i] - least[i]) * keep;
        return h;
    }
    // Too low for them all: the price pane keeps its least height, the others share the rest.
    const int price = IndexOf(m_pricePane);
    const double kept = price >= 0 ? least[size_t(price)] : 0;
    // With 100 pixels, three panes and a price pane needing 60, the other two get 20 each. Without
    // a price pane all share equally.
    const double each = (height - kept) / double(price >= 0 ? n - 1 : n);
    for (size_t i = 0; i < n; ++i)
        h[i] = int(i) == price ? kept : each;
    return h;
}

CChartArea* CChartAreas::GetAt(int index) const
{
    return index >= 0 && index < int(m_panes.size()) ? m_panes[size_t(index)].get() : nullptr;
}

// Compares addresses only and never reads the pane, so null or a pane no longer in the list gives
// -1.
int CChartAreas::IndexOf(const IChartPane* pane) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].get() == pane)
            return int(i);
    return -1;
}

CChartArea* CChartAreas::PaneAt(int x, int y) const
{
    for (const auto& p : m_panes)
        if (p->Contains(x, y))
            return p.get();
    return nullptr;
}

CChartArea* CChartAreas::SplitterAt(int x, int y) const
{
    // Starts at the second pane, because the top edge of the first one separates nothing.
    for (size_t i = 1; i < m_panes.size(); ++i)
        if (m_panes[i]->IsOnSplitter(x, y))
            return m_panes[i].get();
    return nullptr;
}

int CChartAreas::PriceScaleWidth() const
{
    if (m_panes.empty())
        return CChartArea::kStripWidth;
    return m_panes.front()->GetPriceScaleWidth();
}

void CChartAreas::MoveSplitter(CChartArea* pane, int y)
{
    const int i = IndexOf(pane);
    if (i < 1)
        return;
    CChartArea* a = m_panes[size_t(i - 1)].get();
    CChartArea* b = pane;
    const int top = a->m_rect.top, bottom = b->m_rect.bottom;
    const auto [lowest, highest] = SplitterRange(pane);
    y = std::clamp(y, lowest, highest);
    double e = bottom <= top ? 0 : double(y - top) / double(bottom - top);
    e = std::clamp(e, 0.0, 1.0);
    const double sum = a->m_weight + b->m_weight;
    a->m_weight = sum * e;
    b->m_weight = sum - sum * e;
    GdiRect r = m_layout;
    // Takes off the pixel that Layout() adds again.
    r.bottom -= 1;
    Layout(r);
}

std::pair<int, int> CChartAreas::SplitterRange(const CChartArea* pane) const
{
    const int i = IndexOf(pane);
    if (i < 1)
        return {0, 0};
    const CChartArea* above = m_panes[size_t(i - 1)].get();
    const int top = above->m_rect.top, bottom = pane->m_rect.bottom;
    // Where both least heights do not fit, each is limited to half the span, so the range never
    // turns inside out, as std::clamp requires. With least heights of 60, a span from 100 to 300
    // allows 160 to 240, but one from 100 to 180 allows only 140.
    const int half = std::max(0, (bottom - top) / 2);
    const int upper = std::min(LeastHeight(above), half), lower = std::min(LeastHeight(pane), half);
    return {top + upper, std::max(top + upper, bottom - lower)};
}

// Exchanges only the places in the list; pointers to both panes stay valid, and their rectangles
// change with the next Layout().
void CChartAreas::SwapPanes(CChartArea* a, CChartArea* b)
{
    const int i = IndexOf(a), j = IndexOf(b);
    if (i < 0 || j < 0 || i == j)
        return;
    std::swap(m_panes[size_t(i)], m_panes[size_t(j)]);
}

// First half of a sweep: after this the caller marks the panes still needed, and RemoveUnused()
// deletes the others.
void CChartAreas::MarkAllUnused()
{
    for (const auto& p : m_panes)
        p->m_inUse = false;
}

void CChartAreas::RemoveUnused()
{
    // Runs backwards so that erasing a pane does not shift those still to be checked.
    for (int i = int(m_panes.size()) - 1; i >= 0; --i) {
        if (m_panes[size_t(i)]->m_inUse)
            continue;
        // The price pane is remembered by a plain pointer, which would dangle once the pane is
        // erased.
        if (m_panes[size_t(i)].get() == m_pricePane)
            m_pricePane = nullptr;
        m_panes.erase(m_panes.begin() + i);
        GdiRect r = m_layout;
        r.bottom -= 1;
        Layout(r);
    }
}

// The text colour doubles as the panes' frame colour, and is kept for panes that AddPane() makes
// later.
void CChartAreas::SetTextColour(COLORREF c)
{
    m_textColour = c;
    for (const auto& p : m_panes)
        p->SetFrameColour(c);
}

void CChartAreas::SetGridFlag(bool on)
{
    m_grid = on;
    for (const auto& p : m_panes)
        p->SetGridFlag(on);
}

// Reaches only panes that have a scale now; AttachScale() passes the stored flag to later ones.
void CChartAreas::SetGradientFlag(bool on)
{
    m_gradient = on;
    for (const auto& p : m_panes)
        if (p->m_scale)
            p->m_scale->SetGradient(on);
}

void CChartAreas::SetGradientColours(COLORREF c1, COLORREF c2)
{
    m_gradient1 = c1;
    m_gradient2 = c2;
    for (const auto& p : m_panes)
        if (p->m_scale)
            p->m_scale->SetColors(c1, c2);
}

// Notes where the press was and arms a dead zone for each axis, so a slightly shaky click does not
// move the chart.
void CChartAreas::BeginDrag(int x, int y)
{
    m_dragValue = m_scrollCopy;
    m_dragStartX = x;
    m_dragStartY = y;
    m_dragDx = m_dragDy = 0;
    m_deadX = m_deadY = true;
}

// Follows the mouse from BeginDrag(), leaving the new scroll offset in m_dragValue and the
// vertical distance in m_dragDy. Each axis waits until the mouse has left its own dead zone, so a
// sideways pan need not move anything vertically.
void CChartAreas::DragTo(int x, int y)
{
    m_dragDx = m_dragStartX - x;
    m_dragDy = m_dragStartY - y;
    bool moveX = true;
    if (m_deadX) {
        m_dragValue = m_scrollCopy;
        if (m_dragDx > -kDeadZone && m_dragDx < kDeadZone) {
            moveX = false;
        } else {
            m_dragDx += m_dragDx > 0 ? -kDeadZone : kDeadZone;
            // Shifts the start by the dead zone so that movement begins without a jump. If the
            // zone were 5, a move from 100 to 90 would leave a distance of 5 and a start of 95,
            // and the next call measures from 95.
            m_dragStartX = x + m_dragDx;
            m_deadX = false;
        }
    }
    if (moveX) {
        const double pitch = m_axis.PixelsPerMinute() * m_axis.Period();
        if (pitch != 0) {
            // A pitch of a tiny fraction of a pixel (periods of a damaged page) moves billions of bars.
            const double value = m_dragDx / pitch + m_scrollCopy;
            // Clamped while still a double, because converting a value outside the range of int is
            // undefined.
            m_dragValue = int(std::clamp(value, double(-CChartTimeAxis::kMaxScrollBars), double(kMaxDragOffset)));
        }
    }
    if (m_deadY) {
        if (m_dragDy > -kDeadZone && m_dragDy < kDeadZone)
            return;
        m_dragDy += m_dragDy > 0 ? -kDeadZone : kDeadZone;
        m_dragStartY = y + m_dragDy;
        m_deadY = false;
    }
}

void CChartAreas::Draw(Gdi& dc, std::span<const FILETIME> times, int period,
                       const std::function<FILETIME(FILETIME)>& localTime)
{
    dc.SaveDC();
    dc.SelectPen(GdiPen::Solid(m_textColour));
    dc.SelectBrush(GdiBrush::Hollow());
    for (const auto& p : m_panes)
        p->Draw(dc, times, period, localTime);
    dc.RestoreDC();
}

void CChartAreas::DrawInfo(Gdi& dc, QImage& image, const std::vector<std::vector<sInfoRow>>& rows, COLORREF background)
{
    // All boxes are measured before any is drawn, since the place of one depends on the boxes
    // below it.
    std::vector<QSize> sizes(m_panes.size());
    for (size_t i = 0; i < m_panes.size() && i < rows.size(); ++i)
        sizes[i] = m_panes[i]->InfoBoxSize(dc, rows[i]);
    const std::vector<GdiRect> boxes = StackInfoBoxes(sizes);
    static const std::vector<sInfoRow> kNone;
    // Panes without rows are called too, with an empty list, so that they clear their old info
    // box.
    for (size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i]->DrawInfo(dc, image, i < rows.size() ? rows[i] : kNone, background, boxes[i]);
}

// Places the boxes from the lowest pane upwards, each at its pane's bottom left unless the box
// below already reaches higher. If the lower pane ends at 400 with a box 150 high, that box starts
// at 250; a 66-pixel box of the pane ending at 300 then runs from 184 to 250.
std::vector<GdiRect> CChartAreas::StackInfoBoxes(std::span<const QSize> sizes) const
{
    std::vector<GdiRect> out(m_panes.size());
    int limit = INT_MAX;  // the top of the box below
    for (size_t k = std::min(sizes.size(), m_panes.size()); k-- > 0;) {
        const GdiRect& r = m_panes[k]->m_rect;
        if (sizes[k].isEmpty() || r.IsEmpty())
            continue;
        const int bottom = std::min(r.bottom, limit);
        // A box never rises above the chart's top; it is cut short there, and one left with no
        // height is dropped.
        const int top = std::max(bottom - sizes[k].height(), m_layout.top);
        if (top >= bottom)
            continue;
        out[k] = {r.left + 1, top, r.left + 1 + sizes[k].width(), bottom};
        limit = top;
    }
    return out;
}

} // namespace kh
