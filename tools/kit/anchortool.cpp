/*
 * Common behaviour of tools with one to three anchors: creation by clicks, painting positions, hit
 * tests, drops, moves, re-fitting and storage. Times and prices live in a byte block supplied by
 * the derived tool, reached through Time, Price and SetAnchor, while m_fit holds each anchor's
 * attachment and period under the same index. PlaceAnchors stores the pixels in m_px and whether
 * that worked in m_shown. Anything that reorders anchors must therefore keep the block and m_fit
 * in step.
 */
#include "tools/kit/anchortool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/model/chartio.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {

// Anchors are packed as a time directly followed by its price, without padding, so this is a sum
// and not the size of a struct.
constexpr size_t kAnchorBytes = sizeof(FILETIME) + sizeof(float);

} // namespace

bool AnchorsDrawable(const CChartObjectView* view, std::span<const FILETIME> times, bool fromFirstBar)
{
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart)
        return false;
    if (!fromFirstBar)
        return true;
    const FILETIME first = chart->GetVisibleBarTime(0);
    // With fromFirstBar a single anchor before the first visible bar hides the whole tool, as does
    // a chart without a first bar.
    return first != 0 && std::none_of(times.begin(), times.end(), [first](FILETIME t) { return t < first; });
}

bool PlaceAnchorPixels(const CChartObjectView* view, std::span<const FILETIME> times, std::span<const float> prices,
                       bool fromFirstBar, sAnchorPixels& px)
{
    // The shortest of the inputs and the pixel arrays decides how many anchors are placed.
    const size_t n = std::min({times.size(), prices.size(), px.x.size()});
    if (!AnchorsDrawable(view, times.first(n), fromFirstBar))
        return false;
    const IChartWindow* chart = view->GetChart();
    px.count = int(n);
    for (size_t k = 0; k < n; ++k) {
        // The fractional x is kept beside the whole pixel: LinePixels reads fx, while the hit test
        // here reads x.
        px.fx[k] = chart->TimeToBarCentreX(times[k], 0);
        px.x[k] = BoundedInt(px.fx[k]);
        px.y[k] = view->PriceToY(prices[k]);
    }
    // The slope comes from whole pixels and needs two anchors; a single one gets 1.0.
    px.slope = n < 2 ? 1.0 : Slope(px.x[0], px.y[0], px.x[1], px.y[1]);
    return true;
}

int WholeAnchorHit(const sAnchorPixels& px, double slope, int plotEnd, int x, int y)
{
    if (x > plotEnd)
        return -1;
    // The clamp keeps first(n) within the arrays whatever count holds.
    const size_t n = size_t(std::clamp(px.count, 0, 3));
    if (const int anchor = AnchorSquareHit<int>(std::span(px.x).first(n), std::span(px.y).first(n), x, y))
        return anchor;
    // Takes the line through anchor 1 without end to the left. From (100, 50) at slope 0.5, x =
    // 120 expects y = 60, and the tolerance applies to the vertical distance from there.
    return std::abs(BoundedInt(double(x - px.x[0]) * slope) + px.y[0] - y) <= CKitTool::kHitTolerance ? 0 : -1;
}

// The anchor block is not copied, so it must outlive the tool. Clamping count to 1 to 3 keeps the
// three-element arrays used throughout within range.
CAnchorTool::CAnchorTool(IChartHost& host, const sToolDescriptor& descriptor, void* anchors, void* param,
                         void* appearance, sAnchorOptions options)
    : CKitTool(host, descriptor, param, appearance), m_anchors(static_cast<uint8_t*>(anchors)),
      m_count(std::clamp(options.count, 1, 3)), m_ordered(options.ordered), m_fromFirstBar(options.fromFirstBar)
{
}

FILETIME CAnchorTool::Time(int anchor) const
{
    FILETIME t;
    // memcpy is used because a packed time or price need not be aligned for its type.
    std::memcpy(&t, m_anchors + Index(anchor) * kAnchorBytes, sizeof t);
    return t;
}

float CAnchorTool::Price(int anchor) const
{
    float p;
    std::memcpy(&p, m_anchors + Index(anchor) * kAnchorBytes + sizeof(FILETIME), sizeof p);
    return p;
}

void CAnchorTool::SetAnchor(int anchor, FILETIME time, float price)
{
    uint8_t* at = m_anchors + Index(anchor) * kAnchorBytes;
    std::memcpy(at, &time, sizeof time);
    std::memcpy(at + sizeof time, &price, sizeof price);
}

bool CAnchorTool::Drawable(const CChartObjectView* view) const
{
    std::array<FILETIME, 3> times;
    for (int n = 1; n <= m_count; ++n)
        times[Index(n)] = Time(n);
    return AnchorsDrawable(view, std::span(times).first(size_t(m_count)), m_fromFirstBar);
}

bool CAnchorTool::PlaceAnchors(const CChartObjectView* view)
{
    std::array<FILETIME, 3> times;
    std::array<float, 3> prices;
    for (int n = 1; n <= m_count; ++n) {
        times[Index(n)] = Time(n);
        prices[Index(n)] = Price(n);
    }
    const size_t count = size_t(m_count);
    // When placing fails, m_px keeps the pixels of an earlier paint, so m_shown tells whether they
    // are current.
    m_shown = PlaceAnchorPixels(view, std::span(times).first(count), std::span(prices).first(count), m_fromFirstBar, m_px);
    return m_shown;
}

// Takes one creation click and returns true once the last anchor is set. The stage counts the
// anchors placed so far and goes back to 0 on completion.
bool CAnchorTool::AddAnchorClick(FILETIME time, float value, int snap)
{
    value = SafePrice(value);
    const int n = CreationStage() + 1;
    if (n == 1) {
        // Anchors still to come start at the first click.
        for (int k = 1; k <= m_count; ++k)
            SetAnchor(k, time, value);
    } else if (n == 2 && m_ordered && time <= Time(1)) {
        // Anchor 1 must be copied to anchor 2 before it is overwritten. A first click at 10:00 and
        // a second at 9:00 end as anchor 1 at 9:00 and anchor 2 at 10:00, each with its own snap.
        SetAnchor(2, Time(1), Price(1));
        SetAttach(2, Attach(1));
        SetAnchor(1, time, value);
        SetAttach(1, snap);
        // A three-anchor tool still waits for its third click; with two anchors the tool is
        // complete.
        SetStage(m_count > 2 ? 2 : 0);
        return m_count == 2;
    } else {
        SetAnchor(n, time, value);
    }
    SetAttach(n, snap);
    if (n < m_count) {
        SetStage(n);
        return false;
    }
    SetStage(0);
    return true;
}

// True means that part names an anchor, even if nothing moved; false leaves the drag to the
// caller, which may then move the whole tool.
bool CAnchorTool::DropAnchor(int part, FILETIME time, float value, int snap)
{
    if (part < 1 || part > m_count)
        return false;
    if (time != 0) {  // off the bars the anchor stays
        SetAnchor(part, time, value);
        SetAttach(part, snap);
    }
    return true;
}

bool CAnchorTool::MovedTimes(const CChartObjectView& view, int count, int dx, bool fromPaint, std::span<FILETIME> times) const
{
    // Results are gathered here first, so a false return leaves the caller's times untouched.
    std::array<FILETIME, 3> moved{};
    for (int n = 1; n <= std::min<int>({count, m_count, int(times.size())}); ++n) {
        // The position comes either from the last paint or afresh from the view's time scale,
        // which needs no paint.
        const int x = fromPaint ? X(n) + dx : BoundedInt(view.TimeToX(Time(n), 0) + dx);
        moved[Index(n)] = BarTimeAt(&view, x);
        // Moved off the chart's bars, the tool keeps its times rather than lose them.
        if (moved[Index(n)] == 0)
            return false;
    }
    std::copy_n(moved.begin(), std::min<size_t>(times.size(), size_t(count)), times.begin());
    return true;
}

void CAnchorTool::BindPeriods() { BindAnchorPeriods(GetCurrentView(), GetScaleAtom(), std::span(m_fit).first(size_t(m_count))); }

void CAnchorTool::RefitAttached()
{
    // The block is the authority for time and price; m_fit only carries them through the fit, and
    // the result is written back below.
    for (int n = 1; n <= m_count; ++n) {
        m_fit[Index(n)].time = Time(n);
        m_fit[Index(n)].price = Price(n);
    }
    RefitAnchors(GetCurrentView(), GetScaleAtom(), std::span(m_fit).first(size_t(m_count)));
    for (int n = 1; n <= m_count; ++n)
        SetAnchor(n, m_fit[Index(n)].time, SafePrice(m_fit[Index(n)].price));
}

void CAnchorTool::DetachAll()
{
    // Clears all slots, including those beyond the tool's count; periods stay.
    for (sAnchorFit& f : m_fit)
        f.attach = -1;
}

void CAnchorTool::SwapFirstAnchors()
{
    const FILETIME t = Time(1);
    const float p = Price(1);
    SetAnchor(1, Time(2), Price(2));
    SetAnchor(2, t, p);
    // Attachment and period travel with their anchor. The time and price in m_fit need no swap,
    // since RefitAttached reloads them.
    std::swap(m_fit[0].attach, m_fit[1].attach);
    std::swap(m_fit[0].period, m_fit[1].period);
}

void CAnchorTool::FixAnchorPrices(CParamFix& fix) const
{
    // Works on the block held by fix, not on the tool's own anchors; the count decides which
    // struct that block is read as.
    if (m_count < 3) {
        sAnchorPair& a = fix.Block<sAnchorPair>();
        a.price1 = FixedPrice(fix, a.price1, "Price 1");
        a.price2 = FixedPrice(fix, a.price2, "Price 2");
        return;
    }
    sAnchorTrio& a = fix.Block<sAnchorTrio>();
    a.price1 = FixedPrice(fix, a.price1, "Price 1");
    a.price2 = FixedPrice(fix, a.price2, "Price 2");
    a.price3 = FixedPrice(fix, a.price3, "Price 3");
}

bool CAnchorTool::SavePeriods(QIODevice& file) const
{
    using chartio::Put;
    // All periods come first, then all attachments; LoadPeriods relies on this order and on the
    // 32-bit width.
    for (int n = 1; n <= m_count; ++n)
        if (!Put(file, Period(n)))
            return false;
    for (int n = 1; n <= m_count; ++n)
        if (!Put(file, int32_t(Attach(n))))
            return false;
    return true;
}

bool CAnchorTool::LoadPeriods(QIODevice& file)
{
    std::array<uint32_t, 3> period{};
    std::array<int32_t, 3> attach{};
    for (int n = 1; n <= m_count; ++n)
        if (!chartio::Get(file, period[Index(n)]))
            return false;
    for (int n = 1; n <= m_count; ++n)
        if (!chartio::Get(file, attach[Index(n)]))
            return false;
    // Stored only after every read succeeded, so a short file leaves the present periods and
    // attachments as they were.
    for (int n = 1; n <= m_count; ++n) {
        m_fit[Index(n)].period = period[Index(n)];
        m_fit[Index(n)].attach = attach[Index(n)];
    }
    return true;
}

} // namespace kh
