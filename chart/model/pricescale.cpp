#include "chart/model/pricescale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <QIODevice>

#include "chart/model/objectview.h"
#include "chart/model/textroom.h"
#include "core/kit/helpers.h"
#include "resources/chartcommandlist.h"
#include "core/kit/vectorstate.h"
#include "platform/record.h"

namespace kh {

namespace {

// No y leaves +-2^24: far beyond any screen, and every sum of a few of them fits an int.
constexpr int kPixelLimit = 1 << 24;
// Range bounds stay where doubles count every integer.
constexpr double kBoundLimit = 9007199254740992.0;  // 2^53

int ToPixel(double v, int ifUndefined)
{
    if (std::isnan(v))
        return ifUndefined;
    return int(std::clamp(v, double(-kPixelLimit), double(kPixelLimit)));  // truncates
}

int64_t ToBound(double v) { return int64_t(std::clamp(v, -kBoundLimit, kBoundLimit)); }

int ClampPixel(int64_t v) { return int(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)); }

// The strip's numbers start this far right of its left edge: its ticks reach 4 px into it, and
// two free pixels keep them off the first glyph.
constexpr int kNumberLeft = 6;
// The smallest pixel size a number is drawn in to fit the strip.
constexpr int kLeastNumberPixels = 8;

struct Step {
    int64_t upTo;
    int64_t major, minor;
};
// Label and tick steps by the span of the range in units of the last digit.
constexpr Step kSteps[] = {
    {5, 1, 1},
    {10, 2, 1},
    {25, 5, 1},
    {50, 10, 2},
    {100, 25, 5},
    {500, 50, 10},
    {1'000, 100, 20},
    {2'500, 500, 100},
    {5'000, 1'000, 200},
    {10'000, 2'500, 500},
    {25'000, 5'000, 1'000},
    {50'000, 10'000, 2'000},
    {100'000, 25'000, 5'000},
    {250'000, 50'000, 10'000},
    {500'000, 100'000, 20'000},
    {1'000'000, 250'000, 50'000},
    {2'500'000, 500'000, 100'000},
    {5'000'000, 1'000'000, 200'000},
    {10'000'000, 2'500'000, 500'000},
    {25'000'000, 5'000'000, 1'000'000},
    {50'000'000, 10'000'000, 2'000'000},
    {100'000'000, 25'000'000, 5'000'000},
    {250'000'000, 50'000'000, 10'000'000},
    {500'000'000, 100'000'000, 25'000'000},
};
constexpr Step kAboveSteps = {0, 200'000'000, 50'000'000};

} // namespace

CPriceScale::CPriceScale(int digits, CPriceScale* master) : m_digits(digits)
{
    SetMaster(master);
}

CPriceScale::~CPriceScale()
{
    ResetZoom();
    while (!m_linkedFrom.empty())
        m_linkedFrom.back()->ResetZoom();
    if (m_master)
        Remove(m_master->m_dependants, this);
    for (CPriceScale* d : m_dependants)
        d->m_master = nullptr;
}

void CPriceScale::Remove(std::vector<CPriceScale*>& list, CPriceScale* gone)
{
    list.erase(std::remove(list.begin(), list.end(), gone), list.end());
}

void CPriceScale::SetMaster(CPriceScale* master)
{
    if (m_master || !master)
        return;
    for (const CPriceScale* s = master; s; s = s->m_master)
        if (s == this)
            return;
    m_master = master;
    master->m_dependants.push_back(this);
}

CPriceScale* CPriceScale::GetRoot()
{
    CPriceScale* s = this;
    while (s->m_master)
        s = s->m_master;
    return s;
}

const CPriceScale* CPriceScale::GetRoot() const { return const_cast<CPriceScale*>(this)->GetRoot(); }

bool CPriceScale::IsLogarithmic() const { return GetRoot()->m_logarithmic; }

bool CPriceScale::GetRangeLocked() const { return GetRoot()->m_fed; }

bool CPriceScale::HasDependentScale() const
{
    for (const CPriceScale* s = this; s; s = s->m_master)
        if (s->m_partner)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Mapping

int CPriceScale::LinearY(double value) const
{
    const double k = m_pixelsPerUnit * m_zoom;
    const double y = double(m_rect.bottom) - (value - m_minimum) * k + m_offset - m_verticalShift;
    return ToPixel(y, m_rect.bottom);
}

int CPriceScale::LogY(double value) const
{
    // Values at or below 0 have no place on a log scale: they go to the bottom.
    if (!(value > 0.0) || !(m_dataMax > 0.0f))
        return m_rect.bottom;
    const double k = m_pixelsPerUnit * m_zoom;
    const float span = float(std::log(double(m_dataMax))) - float(std::log(value));
    return ClampPixel(int64_t(m_rect.top) + ToPixel(double(span) * k, kPixelLimit) + 18);
}

int CPriceScale::ValueToY(double value) const
{
    const CPriceScale* r = GetRoot();
    return r->m_logarithmic ? r->LogY(value) : r->LinearY(value);
}

namespace {

// LinearY's sum and ToPixel with the scale's factors taken once, in the same order of operations;
// two values at a time where the processor has the instructions.
struct LinearTerms {
    double k, bottom, minimum, offset, shift;
    int undefined;

    int Y(float value) const { return ToPixel(bottom - (double(value) - minimum) * k + offset - shift, undefined); }
#if defined(__SSE2__)
    struct Wide {
        __m128d k, bottom, minimum, offset, shift, high, low;
        __m128i undefined;
    };
    Wide Widened() const
    {
        return {_mm_set1_pd(k),         _mm_set1_pd(bottom), _mm_set1_pd(minimum), _mm_set1_pd(offset), _mm_set1_pd(shift),
                _mm_set1_pd(double(kPixelLimit)), _mm_set1_pd(double(-kPixelLimit)), _mm_set1_epi32(undefined)};
    }
    // The y of values[0] and values[1] in the low two lanes.
    static __m128i Pair(const Wide& w, const float* values)
    {
        const __m128 pair = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values)));
        const __m128d v = _mm_cvtps_pd(pair);
        const __m128d at = _mm_sub_pd(_mm_add_pd(_mm_sub_pd(w.bottom, _mm_mul_pd(_mm_sub_pd(v, w.minimum), w.k)), w.offset), w.shift);
        const __m128i whole = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(at, w.low), w.high));
        // NaN lanes take the bottom, as ToPixel gives.
        const __m128i nan = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpunord_pd(at, at)), _MM_SHUFFLE(3, 3, 2, 0));
        return _mm_or_si128(_mm_and_si128(nan, w.undefined), _mm_andnot_si128(nan, whole));
    }
#endif
};

LinearTerms TermsOf(double pixelsPerUnit, double zoom, int bottom, double minimum, double offset, double shift)
{
    return {pixelsPerUnit * zoom, double(bottom), minimum, offset, shift, bottom};
}

#if defined(__x86_64__) && defined(__GNUC__)
// The SSE2 loop's points four at a time, the y's in one register of four doubles: the same
// operations in the same order (no fused multiply-add), so the same pixels to the bit.
[[gnu::target("avx2")]] size_t PointsAvx2(const LinearTerms& t, const float* values, size_t n, const float* x, QPoint* points)
{
    const __m128 xHigh = _mm_set1_ps(16'777'216.0f), xLow = _mm_set1_ps(-16'777'216.0f);
    const __m256d k = _mm256_set1_pd(t.k), bottom = _mm256_set1_pd(t.bottom), minimum = _mm256_set1_pd(t.minimum);
    const __m256d offset = _mm256_set1_pd(t.offset), shift = _mm256_set1_pd(t.shift);
    const __m256d high = _mm256_set1_pd(double(kPixelLimit)), low = _mm256_set1_pd(double(-kPixelLimit));
    const __m256d undefined = _mm256_set1_pd(double(t.undefined));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 xs = _mm_loadu_ps(x + i);
        const __m128 nan = _mm_cmpunord_ps(xs, xs);
        const __m128i xi = _mm_andnot_si128(_mm_castps_si128(nan), _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(xs, xLow), xHigh)));
        const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(values + i));
        const __m256d at = _mm256_sub_pd(_mm256_add_pd(_mm256_sub_pd(bottom, _mm256_mul_pd(_mm256_sub_pd(v, minimum), k)), offset), shift);
        // NaN lanes take the bottom, as ToPixel gives; any int is exact as a double.
        const __m256d bounded = _mm256_min_pd(_mm256_max_pd(at, low), high);
        const __m128i yi = _mm256_cvttpd_epi32(_mm256_blendv_pd(bounded, undefined, _mm256_cmp_pd(at, at, _CMP_UNORD_Q)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(points + i), _mm_unpacklo_epi32(xi, yi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(points + i + 2), _mm_unpackhi_epi32(xi, yi));
    }
    return i;
}
#endif

} // namespace

void CPriceScale::ValuesToPoints(std::span<const float> values, const float* x, QPoint* points) const
{
    ValuesToPoints(values, x, points, UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
}

void CPriceScale::ValuesToPoints(std::span<const float> values, const float* x, QPoint* points, eVectorCap width) const
{
    const CPriceScale* r = GetRoot();
    if (r->m_logarithmic) {
        for (size_t i = 0; i < values.size(); ++i)
            points[i] = QPoint(BoundedInt(x[i]), r->LogY(values[i]));
        return;
    }
    // One pass that writes each point whole: a series line's points cost more placed in turns
    // (x, then y, then the two put together) than its pixels.
    const LinearTerms t = TermsOf(r->m_pixelsPerUnit, r->m_zoom, r->m_rect.bottom, r->m_minimum, r->m_offset, r->m_verticalShift);
    size_t i = 0;
    static_assert(sizeof(QPoint) == 2 * sizeof(int));
#if defined(__x86_64__) && defined(__GNUC__)
    if (width != eVectorCap::Plain && ProcessorVectorUnits().avx2)
        i = PointsAvx2(t, values.data(), values.size(), x, points);
#endif
    ClearVectorUpperHalves();
#if defined(__SSE2__)
    const LinearTerms::Wide w = t.Widened();
    const __m128 xHigh = _mm_set1_ps(16'777'216.0f), xLow = _mm_set1_ps(-16'777'216.0f);
    for (; i + 4 <= values.size(); i += 4) {  // what the wider loop left: all of it on a plain path
        const __m128 xs = _mm_loadu_ps(x + i);
        const __m128 nan = _mm_cmpunord_ps(xs, xs);
        const __m128i xi = _mm_andnot_si128(_mm_castps_si128(nan), _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(xs, xLow), xHigh)));
        const __m128i yi = _mm_unpacklo_epi64(LinearTerms::Pair(w, values.data() + i), LinearTerms::Pair(w, values.data() + i + 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(points + i), _mm_unpacklo_epi32(xi, yi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(points + i + 2), _mm_unpackhi_epi32(xi, yi));
    }
#endif
    for (; i < values.size(); ++i)
        points[i] = QPoint(BoundedInt(x[i]), t.Y(values[i]));
}

float CPriceScale::ValueToYF(double value) const { return float(ValueToY(value)); }

float CPriceScale::YToValue(int y) const
{
    const CPriceScale* r = GetRoot();
    const double k = r->m_pixelsPerUnit * r->m_zoom;
    if (k == 0.0 || std::isnan(k))
        return 0.0f;
    double v;
    if (r->m_logarithmic) {
        // The inverse of the log mapping, so cross-hair values, anchors and snapping agree.
        if (!(r->m_dataMax > 0.0f))
            return 0.0f;
        const double top = float(std::log(double(r->m_dataMax)));
        v = std::exp(top - (double(y) - r->m_rect.top - 18) / k);
    } else {
        v = (double(r->m_rect.bottom) - r->m_verticalShift - y + r->m_offset) / k + r->m_minimum;
    }
    if (std::isnan(v))
        return 0.0f;
    return float(std::clamp(v, double(-FLT_MAX), double(FLT_MAX)));
}

// ---------------------------------------------------------------------------------------------
// Range

void CPriceScale::ResetRange()
{
    m_minAcc = 1e6f;
    m_maxAcc = -1e6f;
    m_fed = false;
    if (m_partner)
        m_autoScale = true;
}

void CPriceScale::LockRange()
{
    for (CPriceScale* s = this; s; s = s->m_master)
        s->m_fed = true;
}

void CPriceScale::UpdateRange()
{
    m_dataMin = m_minAcc;
    m_dataMax = m_maxAcc;
    if (!(m_dataMin <= m_dataMax)) {
        // Nothing fed.
        m_lowBound = 0;
        m_highBound = 1;
        m_minimum = m_maximum = m_bottomValue = m_topValue = 0.0;
        m_minorStep = m_majorStep = 1.0;
        m_minorStepF = m_majorStepF = 1.0f;
        return;
    }
    double lo = m_dataMin, hi = m_dataMax;
    if (hi - lo > 4e10) {
        m_minAcc = -1.0f;
        m_maxAcc = 1.0f;
    }
    // Up to 8 digits count as they are; anything else counts as 9, for the scaling here and
    // the division below alike.
    if (m_digits < 0 || m_digits > 8)
        m_digits = 9;
    const int d = m_digits;
    const double scale = std::pow(10.0, d);
    lo *= scale;
    hi *= scale;

    int64_t L = ToBound(lo);
    if (double(L) > lo)
        --L;
    int64_t H = ToBound(hi + 5.0 / 9.0);
    if (hi > double(H))
        ++H;

    const int64_t span = H - L;
    Step step = kAboveSteps;
    for (const Step& s : kSteps)
        if (span <= s.upTo) {
            step = s;
            break;
        }
    const int64_t M = step.major, m = step.minor;
    if (m_autoScale) {
        if (M > 1) {
            L = L >= 0 ? M * (L / M) : M * (L / M - 1);
            const int64_t h = M * (H / M);
            H = h < H ? h + M : h;
        }
    }
    if (L == H) {
        L -= M;
        H += M;
    }
    m_lowBound = L;
    m_highBound = H;
    m_majorStep = double(M);
    m_minorStep = double(m);
    m_majorStepF = float(M);
    m_minorStepF = float(m);
    if (m_autoScale) {
        m_minimum = double(L);
        m_maximum = double(H);
        m_minAcc = float(double(L) + 0.001);
        m_maxAcc = float(double(H) - 0.001);
    }
    for (int i = 0; i < d; ++i) {
        m_majorStep /= 10.0;
        m_minorStep /= 10.0;
        m_majorStepF /= 10.0f;
        m_minorStepF /= 10.0f;
        if (m_autoScale) {
            m_minAcc /= 10.0f;
            m_maxAcc /= 10.0f;
            m_minimum /= 10.0;
            m_maximum /= 10.0;
        }
    }

    const int64_t room = int64_t(m_rect.bottom) - m_verticalShift - m_rect.top;
    if (m_logarithmic) {
        if (m_minAcc <= 0.0f)
            m_minAcc = 0.5f;
        if (m_maxAcc <= 0.0f || m_minAcc <= 0.0f || !(m_dataMin > 0.0f) || !(m_dataMax > 0.0f)) {
            // Data at or below 0 has no logarithm.
            m_pixelsPerUnit = 1.0;
        } else {
            const float g = float(std::log(double(m_dataMax))) - float(std::log(double(m_dataMin)));
            m_pixelsPerUnit = g < 5e-5f ? 1.0 : double(float(room - 28) / g);
        }
    } else if (m_autoScale) {
        const double height = m_maximum - m_minimum;
        m_pixelsPerUnit = height < 1e-7 ? 1.0 : double(float(room - 8)) / height;
    }
    m_bottomValue = m_minimum;
    m_topValue = m_maximum;
    if (L == 0 && H == 1)
        m_bottomValue = m_topValue = 0.0;
}

// ---------------------------------------------------------------------------------------------
// Dragging

void CPriceScale::BeginDrag(int x, int y)
{
    m_dragX = x;
    m_dragY = y;
    m_dragPending = true;
    m_dragMin = float(m_minimum);
    m_dragMax = float(m_maximum);
    m_dragPixelsPerUnit = float(m_pixelsPerUnit);
}

void CPriceScale::ZoomDrag(int, int y)
{
    int n = int(std::clamp<int64_t>(int64_t(m_dragY) - y, -kPixelLimit, kPixelLimit));  // pixels moved up
    if (m_dragPending) {
        m_pixelsPerUnit = m_dragPixelsPerUnit;
        if (n > -25 && n < 25)
            return;
        n += n > 0 ? -25 : 25;
        m_dragPending = false;
        m_dragY = y + n;
        m_autoScale = false;
    }
    const float factor = n > 0 ? 1.0f + 0.05f * float(n) : 1.0f / (1.0f - 0.05f * float(n));
    m_pixelsPerUnit = std::max(double(m_dragPixelsPerUnit * factor), double(1e-5f));
    const float height = float(int64_t(m_rect.bottom) - m_verticalShift - m_rect.top - 8) / float(m_pixelsPerUnit);
    const float top = m_dragMax + (height - (m_dragMax - m_dragMin)) * 0.5f;
    m_maximum = top;
    m_minimum = top - height;
}

void CPriceScale::ScrollDrag(int, int y)
{
    int n = int(std::clamp<int64_t>(int64_t(m_dragY) - y, -kPixelLimit, kPixelLimit));
    if (m_dragPending) {
        m_pixelsPerUnit = m_dragPixelsPerUnit;
        if (n > -30 && n < 30)
            return;
        n += n > 0 ? -30 : 30;
        m_dragPending = false;
        m_dragY = y + n;
    }
    m_autoScale = false;
    // A scale without pixels per unit has no distance to move by.
    const float shift = m_dragPixelsPerUnit != 0.0f ? float(n) * 1.5f / m_dragPixelsPerUnit : 0.0f;
    m_maximum = m_dragMax - shift;
    m_minimum = m_dragMin - shift;
}

// ---------------------------------------------------------------------------------------------
// Links

void CPriceScale::SetPartner(CPriceScale* other)
{
    if (other == this)
        return;
    m_refMax = m_maximum;
    m_refMin = m_minimum;
    m_refPixelsPerUnit = m_pixelsPerUnit;
    if (m_partner)
        Remove(m_partner->m_linkedFrom, this);
    m_partner = other;
    if (other)
        other->m_linkedFrom.push_back(this);
}

void CPriceScale::ResetZoom()
{
    m_zoom = 1.0;
    if (m_partner)
        Remove(m_partner->m_linkedFrom, this);
    m_partner = nullptr;
    m_offset = 0.0;
}

void CPriceScale::ComputeZoom()
{
    if (m_refPixelsPerUnit == 0.0)
        return;
    m_zoom = m_pixelsPerUnit / m_refPixelsPerUnit;
    m_offset = m_minimum - m_refMin;
    m_naturalHeight = (m_maximum - m_minimum) * m_pixelsPerUnit;
}

void CPriceScale::MatchDependentZoom()
{
    if (!m_partner)
        return;
    if (m_partner->m_zoom > 0.0 && m_zoom > m_partner->m_zoom)
        m_pixelsPerUnit /= m_zoom / m_partner->m_zoom;
    m_linkOffset = -(m_offset * m_pixelsPerUnit);
}

void CPriceScale::BalanceDependentOffset()
{
    if (!m_partner)
        return;
    const double e = m_linkOffset - m_partner->m_linkOffset;
    if (e > 0) {
        m_linkOffset = 0.0;
        m_partner->m_linkOffset = -e;
    } else {
        m_linkOffset = e;
        m_partner->m_linkOffset = 0.0;
    }
}

void CPriceScale::FitDependent()
{
    if (!m_partner)
        return;
    const double h = (m_maximum - m_minimum) * m_pixelsPerUnit - m_linkOffset;
    if (h != 0.0 && h > m_naturalHeight) {
        const double f = m_naturalHeight / h;
        m_fitFactor = f;
        m_pixelsPerUnit *= f;
        m_linkOffset *= f;
        m_partner->m_pixelsPerUnit *= f;
        m_partner->m_linkOffset *= f;
    }
}

void CPriceScale::SyncDependent()
{
    m_zoom = 1.0;
    m_offset = m_linkOffset;
    m_bottomValue = YToValue(m_rect.bottom);
    m_topValue = YToValue(m_rect.top);
    auto empty = [](const CPriceScale* s) {
        return (s->m_lowBound == 0 && s->m_highBound == 1) || (s->m_minimum == 0.0 && s->m_maximum == 0.0);
    };
    if (empty(this) || (m_partner && empty(m_partner))) {
        m_bottomValue = m_topValue = 0.0;
        m_pixelsPerUnit = 0.01;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CPriceScale::DrawStripTicks(Gdi& gdi, int right, COLORREF colour) const
{
    if (m_gradient)
        gdi.GradientFillH({m_rect.right - m_stripWidth, m_rect.top, m_rect.right, m_rect.bottom}, m_gradientColour1,
                          m_gradientColour2);
    gdi.SaveDC();
    // Ticks stay in the pane: the one above the top value, or any the user has dragged out,
    // would print over the neighbouring pane's.
    gdi.IntersectClipRect({0, m_rect.top, std::max(right, m_rect.right) + 1, m_rect.bottom});
    gdi.SelectPen(GdiPen::Solid(colour));
    const int x0 = right - m_stripWidth + 4;
    // The strip's ends of the ticks, which its numbers keep clear of.
    CTextRoom* room = gdi.TextRoom();
    auto mark = [&](int left, int y) {
        if (room && y >= m_rect.top && y < m_rect.bottom)
            room->AddMark({left, y, x0, y + 1});
    };

    double v = m_bottomValue;
    for (int count = 0; count < 1001; ++count) {
        const int y = ValueToY(v);
        if (y >= 0) {
            gdi.Line(x0 - 4, y, x0, y);
            gdi.Line(0, y, 4, y);
            mark(x0 - 4, y);
        }
        if (y < m_rect.top || v > m_topValue)
            break;
        v += m_minorStep;
    }

    v = m_bottomValue;
    for (int count = 0; count < 1001; ++count) {
        const int y = ValueToY(v);
        gdi.Line(x0 - 7, y, x0, y);
        gdi.Line(0, y, 7, y);
        mark(x0 - 7, y);
        if (y < m_rect.top || v > m_topValue + m_minorStep * 0.5)
            break;
        v += m_majorStep;
    }
    gdi.RestoreDC();
}

void CPriceScale::DrawStripNumbers(Gdi& gdi, int right, COLORREF colour) const
{
    gdi.SaveDC();
    gdi.SetTextColor(colour);
    gdi.SetBkMode(BkTransparent);
    gdi.SetTextAlign(TaRight | TaTop);
    const CTextRoom* room = gdi.TextRoom();
    struct Number {
        int y;
        QString text;
    };
    std::vector<Number> numbers;
    double v = m_bottomValue;
    for (int count = 0; count < 1001; ++count) {
        const int y = ValueToY(v);
        if (y < m_rect.top || v > m_topValue + m_minorStep * 0.5)
            break;
        numbers.push_back({y, FormatNumber(float(v), m_digits)});
        v += m_majorStep;
    }
    // The numbers stand right of the ticks' ends with a gap of two pixels, clear of the ticks
    // and of the strip's line: a font too wide for that room is drawn smaller, as measured.
    const int space = m_stripWidth - kNumberLeft;
    QFont font = gdi.Font();
    auto widest = [&] {
        int w = 0;
        for (const Number& n : numbers)
            w = std::max(w, gdi.GetTextExtent(n.text).width());
        return w;
    };
    while (font.pixelSize() > kLeastNumberPixels && widest() > space) {
        font.setPixelSize(font.pixelSize() - 1);
        gdi.SelectFont(font);
    }
    // A number keeps its own height, and 16 px at least, from the one below it.
    const int apart = std::max(16, gdi.TextHeight());
    int lastY = 0;
    bool first = true;
    for (const Number& n : numbers) {
        // Only a number the pane holds whole, right of the ticks and clear of every text and value
        // label drawn: one cut at the pane's edge would print over the neighbouring pane's, one
        // under a value label cannot be read.
        const GdiRect cell = gdi.TextOutRect(right, n.y - 9, n.text);
        if (RectInside(cell, m_rect) && cell.left >= right - m_stripWidth + kNumberLeft && (first || lastY - n.y >= apart) &&
            (!room || room->IsFree(cell))) {
            gdi.TextOut(right, n.y - 9, n.text);
            lastY = n.y;
            first = false;
        }
    }
    gdi.RestoreDC();
}

void CPriceScale::DrawValueLabel(Gdi& gdi, COLORREF boxColour, COLORREF textColour, double value, int digits,
                                 int arrow, bool percent, double percentValue, double placement, bool onLevel) const
{
    sValueLabel l;
    l.boxColour = boxColour;
    l.textColour = textColour;
    l.arrow = arrow;
    l.percent = percent;
    l.font = m_pane ? m_pane->LabelFont() : gdi.Font();
    l.text = FormatNumber(float(value), digits);
    // Measured in the label's font: only the font changes, and it goes back after.
    const QFont oldFont = gdi.SelectFont(l.font);
    std::tie(l.blanks, l.left) = LabelBlanksAndLeft(gdi, l.text);
    const int y = ValueToY(placement != 0.0 ? placement : value);
    const int right = m_rect.right;
    if (percent) {
        const QString number = FormatNumber(float(percentValue), 2);
        l.percentText = percentValue < 0 ? number + QStringLiteral("% ") : QStringLiteral("+") + number + QStringLiteral("% ");
        l.left = std::min(l.left, right - gdi.GetTextExtent(l.percentText).width() - 2);
    }
    // A box 15 px high, higher by the same on each side for a font that needs it.
    l.grow = std::max(0, (gdi.TextHeight() - 15 + 1) / 2);
    gdi.SelectFont(oldFont);
    // The percent goes under the value; where the pane ends before it, even with the value moved
    // as far as it may stray from its level, it goes above, so both show whole.
    const int reach = 7 + l.grow;
    l.percentAbove = percent && y + 25 + 3 * l.grow - reach > m_rect.bottom && y - 24 - 3 * l.grow + reach >= m_rect.top;
    CTextRoom* room = gdi.TextRoom();
    if (!room) {
        PaintValueLabel(gdi, l, y);
        return;
    }
    // The room places it: on its level, or stepped aside off what is drawn, or left out.
    const GdiRect whole{l.left, l.percentAbove ? y - 24 - 3 * l.grow : y - 9 - l.grow, right,
                        percent && !l.percentAbove ? y + 25 + 3 * l.grow : y + 8 + l.grow};
    room->AddLabel(gdi, {m_rect, whole, y, reach, l.text, [this, l, y](Gdi& d, int shift) {
                             // In its pane, as the objects draw their labels.
                             d.SelectClipRect({m_rect.left + 1, m_rect.top, m_rect.right, m_rect.bottom});
                             PaintValueLabel(d, l, y + shift);
                         },
                         onLevel});
}

std::pair<int, int> CPriceScale::LabelBlanksAndLeft(const Gdi& gdi, const QString& text) const
{
    // The number ends two blanks before the box's right end.
    const int blanks = gdi.GetTextExtent(QStringLiteral("  ")).width();
    // A number wider than the strip widens the badge to the left, never losing its first digits
    // (the value's box reaches 5 px past the strip, the percent's ends at it).
    const int right = m_rect.right;
    return {blanks, std::min(right - m_stripWidth, right + 5 - gdi.GetTextExtent(text).width() - blanks - 2)};
}

int CPriceScale::ValueLabelLeft(Gdi& gdi, double value, int digits) const
{
    gdi.SaveDC();
    gdi.SelectFont(m_pane ? m_pane->LabelFont() : gdi.Font());
    const int left = LabelBlanksAndLeft(gdi, FormatNumber(float(value), digits)).second;
    gdi.RestoreDC();
    return left;
}

void CPriceScale::PaintValueLabel(Gdi& gdi, const sValueLabel& l, int y) const
{
    // It selects no clip: the rest goes back as it was, without the painter's save.
    const Gdi::Selections before = gdi.KeepSelections();
    gdi.SelectBrush(GdiBrush::Solid(l.boxColour));
    gdi.SelectPen(GdiPen::Solid(MakeColorRef(uint8_t(RedOf(l.boxColour) * 0.7), uint8_t(GreenOf(l.boxColour) * 0.7),
                                             uint8_t(BlueOf(l.boxColour) * 0.7))));
    gdi.SetTextColor(l.textColour);
    gdi.SetBkMode(BkTransparent);
    gdi.SelectFont(l.font);
    const int right = m_rect.right, left = l.left, grow = l.grow;
    const GdiRect frame{left, y - 7 - grow, right, y + 8 + grow};
    const GdiRect box{left, y - 9 - grow, right + 5 - l.blanks, y + 8 + grow};
    constexpr unsigned kFormat = DtSingleLine | DtVCenter | DtRight;
    gdi.FramedText(frame, l.text, box, kFormat, KeptLabel(gdi, frame, l.text, box, kFormat));

    if (l.arrow == 1 || l.arrow == 2) {
        // Rows of 1, 1, 3, 3, 5, 5 pixels from the point down (up arrow) or the other way.
        const int t = y - 9;
        static constexpr int kHalf[6] = {0, 0, 1, 1, 2, 2};
        for (int row = 0; row < 6; ++row) {
            const int half = kHalf[l.arrow == 1 ? row : 5 - row];
            for (int x = left + 4 - half; x <= left + 4 + half; ++x)
                gdi.SetPixel(x, t + 5 + row, l.textColour);
        }
    }

    if (l.percent) {
        gdi.SelectBrush(GdiBrush::Solid(l.textColour));
        gdi.SetTextColor(l.boxColour);
        // Its text right under the value's (or right over it), so the two do not meet.
        GdiRect pbox{left, y + 8 + grow, right, y + 25 + 3 * grow};
        if (l.percentAbove) {
            gdi.Rectangle(left, y - 21 - 3 * grow, right, y - 6 - grow);
            pbox = {left, y - 24 - 3 * grow, right, y - 7 - grow};
        } else {
            gdi.Rectangle(left, y + 7 + grow, right, y + 22 + 3 * grow);
        }
        gdi.DrawText(l.percentText, pbox, DtSingleLine | DtVCenter | DtRight);
    }
    gdi.PutSelections(before);
}

GdiFramedText& CPriceScale::KeptLabel(const Gdi& gdi, const GdiRect& frame, const QString& text, const GdiRect& box,
                                      unsigned format) const
{
    const uint64_t paint = gdi.Serial();
    if (paint != m_labelPaint) {
        const uint64_t last = m_labelPaint;
        m_labelPaint = paint;
        std::erase_if(m_labelPixels, [last](const LabelPixels& l) { return l.paint != last; });
    }
    for (LabelPixels& l : m_labelPixels) {
        if (gdi.Holds(l.pixels, frame, text, box, format)) {
            l.paint = paint;
            return l.pixels;
        }
    }
    m_labelPixels.push_back({GdiFramedText{}, paint});
    return m_labelPixels.back().pixels;
}

void CPriceScale::DrawValueLabelPair(Gdi& gdi, COLORREF box1, COLORREF text1, COLORREF box2, COLORREF text2,
                                     double value1, double value2, int digits) const
{
    const int y1 = ValueToY(value1), y2 = ValueToY(value2);
    double at1 = value1, at2 = value2;
    if (std::abs(int64_t(y1) - y2) <= 14) {
        const int middle = int((int64_t(y1) + y2) / 2);
        at1 = YToValue(middle - 7);
        at2 = YToValue(middle + 8);
    }
    DrawValueLabel(gdi, box1, text1, value1, digits, 0, false, 0.0, at1);
    DrawValueLabel(gdi, box2, text2, value2, digits, 0, false, 0.0, at2);
}

std::vector<sScaleMenuItem> CPriceScale::ContextMenuItems() const
{
    const auto item = [](uint32_t command, bool checked, bool enabled) {
        return sScaleMenuItem{int(command), chartcmd::MenuText(command), checked, enabled};
    };
    return {
        item(chartcmd::kAutoScale, m_autoScale, true),
        item(chartcmd::kLogScale, m_logarithmic, true),
        item(chartcmd::kLinkScale, false, m_partner == nullptr),
        item(chartcmd::kUnlinkScale, false, m_partner != nullptr),
        item(chartcmd::kManualScale, false, false),
    };
}

// ---------------------------------------------------------------------------------------------
// Records

void CPriceScale::WriteRange(RecordWriter& w) const
{
    w.U32(m_autoScale ? 1u : 0u).F64(m_maximum).F64(m_minimum).F64(m_pixelsPerUnit);
}

bool CPriceScale::ReadRange(RecordReader& r)
{
    if (!r.Has(kStateRecordSize)) {
        r.Skip(kStateRecordSize);  // marks the reader failed
        return false;
    }
    m_autoScale = r.U32() != 0;
    m_maximum = r.F64();
    m_minimum = r.F64();
    m_pixelsPerUnit = r.F64();
    return true;
}

void CPriceScale::WriteReference(RecordWriter& w) const { w.F64(m_refMax).F64(m_refMin).F64(m_refPixelsPerUnit); }

bool CPriceScale::ReadReference(RecordReader& r)
{
    if (!r.Has(kReferenceRecordSize)) {
        r.Skip(kReferenceRecordSize);
        return false;
    }
    m_refMax = r.F64();
    m_refMin = r.F64();
    m_refPixelsPerUnit = r.F64();
    return true;
}

bool CPriceScale::WriteRange(QIODevice& dev) const
{
    RecordWriter w;
    WriteRange(w);
    return WriteExact(dev, w.Data().data(), w.Size());
}

bool CPriceScale::ReadRange(QIODevice& dev)
{
    uint8_t buf[kStateRecordSize];
    if (!ReadExact(dev, buf, sizeof buf))
        return false;
    RecordReader r(buf, sizeof buf);
    return ReadRange(r);
}

bool CPriceScale::WriteReference(QIODevice& dev) const
{
    RecordWriter w;
    WriteReference(w);
    return WriteExact(dev, w.Data().data(), w.Size());
}

bool CPriceScale::ReadReference(QIODevice& dev)
{
    uint8_t buf[kReferenceRecordSize];
    if (!ReadExact(dev, buf, sizeof buf))
        return false;
    RecordReader r(buf, sizeof buf);
    return ReadReference(r);
}

} // namespace kh
