/*
 * Classifies each bar of a price series by its candle shape and draws the finds on the chart.
 * Compute hands the input series to CalcCandles, which writes one code per bar into the output,
 * mostly through vector lanes, with CandlePatternAt for the bars at either end. Paint turns those
 * codes into rectangles through kLooks and records them in m_labels. CheckPoint searches those
 * records and leaves its find in m_hitCode, which GetCursorValueAsText reads, so a paint and then
 * a hit test must come before the text. The labels and the hit code are written under BufferLock.
 */
#include "indicators/systems/candles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/vectorwidth.h"

namespace kh {

namespace {

constexpr sOutputLine kCandlesOutputs[] = {
    {u"Patterns Value", -1, eWidth::F32, CIndicator::kLine, nullptr, nullptr, false},
};

// These double as indexes into the fills array in Paint, so the order there must match.
constexpr int kUp = 0, kDown = 1, kNeutral = 2;
using A = sCandlesAppearance;

// Indexed directly by pattern code, so the rows must stay in the order of eCandlePattern; the
// empty first row stands for kNoPattern. Opposite patterns share one show flag, and the last
// number tells Paint how many bars to enclose.
constexpr sCandlePatternLook kLooks[kPatternCount] = {
    {},
    {u"Engulfing Bearish", u"EG", kDown, offsetof(A, showEngulfing), 2},
    {u"Engulfing Bullish", u"EG", kUp, offsetof(A, showEngulfing), 2},
    {u"Dark Cloud", u"DC", kDown, offsetof(A, showDarkCloud), 2},
    {u"Pearcing Line", u"PL", kUp, offsetof(A, showDarkCloud), 2},
    {u"Harami Up", u"HI", kUp, offsetof(A, showHarami), 2},
    {u"Harami Down", u"HI", kDown, offsetof(A, showHarami), 2},
    {u"Window Up", u"WN", kUp, offsetof(A, showWindow), 2},
    {u"Window Down", u"WN", kDown, offsetof(A, showWindow), 2},
    {u"Twin Top", u"TT", kDown, offsetof(A, showTwin), 2},
    {u"Twin Bottom", u"TB", kUp, offsetof(A, showTwin), 2},
    {u"Morning Star", u"MS", kUp, offsetof(A, showStars), 3},
    {u"Evening Star", u"ES", kDown, offsetof(A, showStars), 3},
    {u"Doji", u"DJ", kNeutral, offsetof(A, showDoji), 1},
    {u"Large Up", u"LU", kUp, offsetof(A, showLarge), 1},
    {u"Large Down", u"LD", kDown, offsetof(A, showLarge), 1},
    {u"Hammer/Hanging", u"HM", kUp, offsetof(A, showHammers), 1},
    {u"Hammer/Hanging", u"HM", kDown, offsetof(A, showHammers), 1},
};

} // namespace

const sIndicatorDescriptor CCandles::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CCandles",
    .displayName = u"Candlesticks Patterns",
    .catalogue = {kCataloguePatterns, 1, u"Candlesticks Patterns"},
    .key = u"Candlesticks Patterns",
    .stem = u"Candles",
    .paramSize = sizeof(sCandlesParam),
    .appearanceSize = sizeof(sCandlesAppearance),
    .outputs = kCandlesOutputs,
    .seriesField = offsetof(sCandlesParam, close),
    .valueChange = false,
    .sheetCaption = u"Candlestick Patterns Settings",
    .nameAtom = u"Candles",
};

const sCandlePatternLook* CandlePatternLook(int code)
{
    return code > kNoPattern && code < kPatternCount ? &kLooks[code] : nullptr;
}

float CandleAverageRange(std::span<const float> high, std::span<const float> low)
{
    const size_t n = std::min(high.size(), low.size());
    float sum = 0.0f;
    // Starts at the last 100 bars, or at 0 when there are fewer, so the unsigned subtraction
    // cannot wrap.
    for (size_t i = n - std::min<size_t>(n, 100); i < n; ++i)
        sum += high[i] - low[i];
    // With 20 bars of range 1 the result is 0.95 * 20 / 100 = 0.19, not 0.95, so a short series
    // lowers the size thresholds built on it.
    return 0.95f * sum / 100.0f;
}

// Tests run from weak to strong and each match overwrites `code`, so the order of the statements
// is the priority. CandleLanes repeats these tests in vector form; a change to one must be made in
// the other, or a bar's code would depend on whether it fell into a full block.
int CandlePatternAt(const sCandleBars& b, size_t i, int trend, bool useVolume, float a)
{
    const size_t n = std::min({b.open.size(), b.high.size(), b.low.size(), b.close.size()});
    // The sign is tested before the cast, which would turn a negative trend into a huge index.
    // Requiring i > trend also guarantees that bar i - 1 exists, even with trend 0.
    if (trend < 0 || i >= n || i <= size_t(trend))
        return kNoPattern;
    const float o = b.open[i], h = b.high[i], l = b.low[i], c = b.close[i];
    const float o1 = b.open[i - 1], h1 = b.high[i - 1], l1 = b.low[i - 1], c1 = b.close[i - 1];
    const float body = std::fabs(o - c), range = h - l;
    const bool volumeRises = !useVolume || (i < b.volume.size() && b.volume[i] > b.volume[i - 1]);
    // The middle bar of a star is small, the first and the last are large.
    auto star = [&](bool firstRose) {
        // With trend 0, bar 1 gets this far and has no bar two back.
        if (i < 2)
            return false;
        const float o2 = b.open[i - 2], c2 = b.close[i - 2];
        return (firstRose ? c2 > o2 : o2 > c2) && (firstRose ? c < o : c > o) && std::fabs(o1 - c1) <= 0.25f * a &&
               std::fabs(o2 - c2) >= 0.75f * a && body >= 0.75f * a;
    };
    // After a bar that moved with the trend: a doji, or a small body at one end of a long range.
    auto oneBar = [&](int code, int smallBody) {
        // A bar of range 1.00 is a doji with a body up to 0.02. A flat bar, with no range and no
        // body, passes too.
        if (0.02f * range >= body)
            code = kDoji;
        // With a = 2 the body may be at most 0.5 and the range must be at least 1. The small-body
        // code is set after the doji and so replaces it.
        const bool small = body <= 0.25f * a && range >= 0.5f * a;
        if (small && h - std::min(o, c) <= 0.25f * range)
            code = smallBody;
        if (small && std::max(o, c) - l <= 0.25f * range)
            code = smallBody;
        return code;
    };

    int code = kNoPattern;
    if (body >= 0.75f * a)
        code = o < c ? kLargeUp : kLargeDown;
    // With trend 0 this is the bar's own close, so neither branch below is entered and just the
    // large bars and windows can be found.
    const float then = b.close[i - size_t(trend)];
    if (c > then) {
        if (c1 > o1)
            code = oneBar(code, kHangingMan);
        // Engulfing comes before dark cloud because a close under the previous open is also under
        // the midpoint. After a bar from 10 to 12, opening at 12.5 and closing at 9.5 engulfs it;
        // closing at 10.5, under the midpoint 11, is a dark cloud.
        if (c < o && c1 > o1 && c <= o1 && o >= c1 && range >= 0.5f * a) {
            // When volume does not rise the earlier code stays, and the remaining shapes of this
            // chain are not tried.
            if (volumeRises)
                code = kEngulfingBearish;
        } else if (c < o && c1 > o1 && c < (o1 + c1) / 2 && o > c1) {
            if (volumeRises)
                code = kDarkCloud;
        } else if (c1 >= o1 && o1 <= o && o <= c1 && o1 <= c && c <= c1 && std::fabs(o1 - c1) > 6 * body) {
            code = kHaramiDown;
        }
        if (star(true))
            code = kEveningStar;
        // Needs exactly equal highs, and replaces even an evening star.
        if (h1 == h)
            code = kTwinTop;
    } else if (c < then) {
        if (o1 > c1)
            code = oneBar(code, kHammer);
        // Set when an engulfing or piercing shape matches, even if the volume test then rejects
        // it. It keeps harami and twin bottom from replacing that result, whereas a twin top has
        // no such bar.
        bool toStar = false;
        if (c > o && c1 < o1 && c >= o1 && o <= c1 && range >= 0.5f * a) {
            if (volumeRises)
                code = kEngulfingBullish;
            toStar = true;
        } else if (c > o && c1 < o1 && c > (o1 + c1) / 2 && o < c1) {
            if (volumeRises)
                code = kPiercingLine;
            toStar = true;
        }
        if (!toStar) {
            // A body inside the previous one ends the search even when it is too large for a
            // harami, so equal lows are not looked at then. A body of 1 needs a previous body of
            // more than 6.
            if (c1 <= o1 && c1 <= o && o <= o1 && c1 <= c && c <= o1) {
                if (o1 - c1 > 6 * body)
                    code = kHaramiUp;
            } else if (l1 == l) {
                code = kTwinBottom;
            }
        }
        if (star(false))
            code = kMorningStar;
    }
    // Windows ignore the trend and override whatever was found: a previous low of 10 with a high
    // of 9.8 now is a window down.
    if (l1 > h)
        code = kWindowDown;
    if (l > h1)
        code = kWindowUp;
    return code;
}

namespace {

// CandlePatternAt for N bars side by side in vector lanes: every test of a bar worked out, the
// code picked by selects (which tests hold follows the prices, which a branch would guess wrong
// time and again). The same tests in the same order give the same codes. N is what one register
// holds: four in the build's SSE2 (wider vectors there were taken apart lane by lane), eight with
// AVX2.
template <size_t N>
struct sCandleVectors;
// Float and integer lanes have the same width, so a comparison of floats gives a mask that can
// select between integer codes lane by lane.
template <>
struct sCandleVectors<4> {
    using F = float __attribute__((vector_size(16)));
    using I = int32_t __attribute__((vector_size(16)));
};
template <>
struct sCandleVectors<8> {
    using F = float __attribute__((vector_size(32)));
    using I = int32_t __attribute__((vector_size(32)));
};

// The helpers below are always inlined, so no vector crosses a call between builds for
// different registers: the warning about such calls does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V>
[[gnu::always_inline]] inline V LoadLanes(const float* p)
{
    // Copied rather than dereferenced as a vector, because addresses such as open + i - 1 need not
    // have a vector's alignment.
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class F, class I>
[[gnu::always_inline]] inline F AbsLanes(F v)
{
    I bits;
    std::memcpy(&bits, &v, sizeof v);
    // Clears the sign bit of each float and leaves the rest, so -1.5 becomes 1.5.
    bits &= 0x7FFFFFFF;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The bars from `first` (at least 2, past the trend) to n, N at a time; the rest are left.
template <size_t N>
[[gnu::always_inline]] inline size_t CandleLanes(const sCandleBars& b, size_t first, size_t n, float* codes, size_t trend,
                                                 bool useVolume, float a)
{
    using F8 = typename sCandleVectors<N>::F;
    using I8 = typename sCandleVectors<N>::I;
    const auto Load8 = [](const float* p) { return LoadLanes<F8>(p); };
    const auto Abs8 = [](F8 v) { return AbsLanes<F8, I8>(v); };
    const float *const open = b.open.data(), *const high = b.high.data(), *const low = b.low.data();
    const float *const close = b.close.data(), *const volume = b.volume.data();
    auto all = [](int v) { return I8{} + v; };
    size_t i = first;
    // Stops when fewer than N bars remain. With N = 8, first = 10 and n = 30 it handles 10..17 and
    // 18..25 and returns 26 for the caller to continue from.
    for (; i + N <= n; i += N) {
        const F8 o = Load8(open + i), h = Load8(high + i), l = Load8(low + i), c = Load8(close + i);
        const F8 o1 = Load8(open + i - 1), h1 = Load8(high + i - 1), l1 = Load8(low + i - 1), c1 = Load8(close + i - 1);
        const F8 o2 = Load8(open + i - 2), c2 = Load8(close + i - 2);
        const F8 body = Abs8(o - c), range = h - l;
        // A lane that passes holds -1, all bits set, so all(-1) means every bar passes. Volume is
        // read only when it is used, since otherwise it may be shorter than n.
        const I8 volumeRises = useVolume ? I8(Load8(volume + i) > Load8(volume + i - 1)) : all(-1);
        const I8 starBars = (Abs8(o1 - c1) <= 0.25f * a) & (Abs8(o2 - c2) >= 0.75f * a) & (body >= 0.75f * a);
        const I8 doji = 0.02f * range >= body;
        const I8 small = (body <= 0.25f * a) & (range >= 0.5f * a);
        const F8 lower = c < o ? c : o, upper = o < c ? c : o;  // std::min (o, c), std::max (o, c)
        const I8 smallBody = small & ((h - lower <= 0.25f * range) | (upper - l <= 0.25f * range));
        // The small body is asked first here because a select keeps its first match, while the
        // scalar code keeps its last assignment.
        auto oneBar = [&](I8 code, int smallCode) { return smallBody ? all(smallCode) : doji ? all(kDoji) : code; };

        const I8 code = body >= 0.75f * a ? (o < c ? all(kLargeUp) : all(kLargeDown)) : all(kNoPattern);
        const F8 then = Load8(close + i - trend);
        // After a rise.
        I8 up = c1 > o1 ? oneBar(code, kHangingMan) : code;
        const I8 engulfing = (c < o) & (c1 > o1) & (c <= o1) & (o >= c1) & (range >= 0.5f * a);
        const I8 darkCloud = (c < o) & (c1 > o1) & (c < (o1 + c1) / 2) & (o > c1);
        const I8 haramiDown = (c1 >= o1) & (o1 <= o) & (o <= c1) & (o1 <= c) & (c <= c1) & (Abs8(o1 - c1) > 6 * body);
        // Nested selects stand for the scalar else-if chain; the inner `up` keeps the earlier code
        // where volume does not rise.
        up = engulfing ? (volumeRises ? all(kEngulfingBearish) : up)
             : darkCloud ? (volumeRises ? all(kDarkCloud) : up)
                         : (haramiDown ? all(kHaramiDown) : up);
        up = (starBars & (c2 > o2) & (c < o)) ? all(kEveningStar) : up;
        up = h1 == h ? all(kTwinTop) : up;
        // After a fall.
        I8 down = o1 > c1 ? oneBar(code, kHammer) : code;
        const I8 engulfingUp = (c > o) & (c1 < o1) & (c >= o1) & (o <= c1) & (range >= 0.5f * a);
        const I8 piercing = (c > o) & (c1 < o1) & (c > (o1 + c1) / 2) & (o < c1);
        const I8 inside = (c1 <= o1) & (c1 <= o) & (o <= o1) & (c1 <= c) & (c <= o1);
        // `inside` is chosen before the harami size test, so an inside bar that fails it keeps its
        // code instead of becoming a twin bottom.
        down = engulfingUp ? (volumeRises ? all(kEngulfingBullish) : down)
               : piercing  ? (volumeRises ? all(kPiercingLine) : down)
               : inside    ? (o1 - c1 > 6 * body ? all(kHaramiUp) : down)
                           : (l1 == l ? all(kTwinBottom) : down);
        down = (starBars & (o2 > c2) & (c > o)) ? all(kMorningStar) : down;
        // Both directions were worked out for every lane; the trend picks one here. Equal closes
        // keep the plain large-bar code.
        I8 result = c > then ? up : c < then ? down : code;
        result = l1 > h ? all(kWindowDown) : result;
        result = l > h1 ? all(kWindowUp) : result;
        // The output buffer holds floats; codes this small convert exactly.
        const F8 out = __builtin_convertvector(result, F8);
        std::memcpy(codes + i, &out, sizeof out);
    }
    return i;
}

#pragma GCC diagnostic pop

size_t CandleLanesSse(const sCandleBars& b, size_t first, size_t n, float* codes, size_t trend, bool useVolume, float a)
{
    return CandleLanes<4>(b, first, n, codes, trend, useVolume, a);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Only this function is built for AVX2, and the inlined template takes on that target, so it may
// be called only after the processor check in CalcCandles.
__attribute__((target("avx2"))) size_t CandleLanesAvx2(const sCandleBars& b, size_t first, size_t n, float* codes,
                                                      size_t trend, bool useVolume, float a)
{
    return CandleLanes<8>(b, first, n, codes, trend, useVolume, a);
}
#endif

} // namespace

void CalcCandles(const sCandleBars& bars, std::span<float> codes, int trend, bool useVolume)
{
    CalcCandles(bars, codes, trend, useVolume, UseAvx2() ? eVectorCap::Avx2 : eVectorCap::Plain);
}

void CalcCandles(const sCandleBars& bars, std::span<float> codes, int trend, bool useVolume, eVectorCap width)
{
    // Bars without every input carry no pattern rather than an earlier calculation's.
    std::fill(codes.begin(), codes.end(), 0.0f);
    // The shortest series sets n, and volume counts only when it is used; codes past n keep the
    // zero just written.
    size_t n = std::min({bars.open.size(), bars.high.size(), bars.low.size(), bars.close.size(), codes.size()});
    if (useVolume)
        n = std::min(n, bars.volume.size());
    const float a = CandleAverageRange(bars.high.first(n), bars.low.first(n));
    if (trend < 0)
        return;
    // The first bars one at a time (a star looks two bars back), then eight at a time, then the
    // last few one at a time.
    size_t i = size_t(trend) + 1;
    // Runs only with trend 0, for bar 1; with trend 1 or more, i is already at least 2, as the
    // lanes' two-back loads require.
    for (; i < std::min<size_t>(n, 2); ++i)
        codes[i] = float(CandlePatternAt(bars, i, trend, useVolume, a));
#if defined(__x86_64__) && defined(__GNUC__)
    // The processor is asked again, so a caller requesting AVX2 on a machine without it still gets
    // the four-lane code.
    i = width != eVectorCap::Plain && ProcessorVectorUnits().avx2
            ? CandleLanesAvx2(bars, i, n, codes.data(), size_t(trend), useVolume, a)
            : CandleLanesSse(bars, i, n, codes.data(), size_t(trend), useVolume, a);
#else
    i = CandleLanesSse(bars, i, n, codes.data(), size_t(trend), useVolume, a);
#endif
    // Finishes the fewer than N bars left over, or does nothing if the series ended before i.
    for (; i < n; ++i)
        codes[i] = float(CandlePatternAt(bars, i, trend, useVolume, a));
}

CCandles::CCandles(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    SetDigits(4);
    Construct();
}

void CCandles::FixParams(CParamFix& fix) const
{
    // Trend 0 is meaningful (no bar is in a trend); a negative one would read past the bars.
    fix.Length(fix.Block<sCandlesParam>().trend, "Trend", 0);
}

void CCandles::SyncWithSource()
{
    // Labels are dropped only when the bar count changes; otherwise they stay until the next
    // paint.
    const int before = GetBarCount();
    CKitIndicator::SyncWithSource();
    if (GetBarCount() != before) {
        std::lock_guard g(BufferLock());
        m_labels.clear();
        m_hitCode = 0;
    }
}

void CCandles::Compute()
{
    const sCandleBars bars{Input(m_param.open), Input(m_param.high), Input(m_param.low), Input(m_param.close),
                           Input(m_param.volume)};
    CalcCandles(bars, Output(0), m_param.trend, m_param.useVolume != 0);
}

void CCandles::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    // Emptied before the early returns, so a paint that draws nothing leaves nothing to hit.
    m_labels.clear();
    if (!PaintBegins(first, last, view))
        return;
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const std::span<const uint8_t> look = AppearanceOf(view);
    const sCandlesAppearance a = BlockOf<sCandlesAppearance>(look);
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> high = Input(m_param.high), low = Input(m_param.low), codes = OutputValues(0);
    // One past the last bar to draw, cut to the shortest series so every index in the loop is
    // valid.
    const int end = std::min({m_lastVisible + 1, GetBarCount(), int(times.size()), int(high.size()), int(low.size()),
                              int(codes.size())});

    view->ClipToPlotArea(dc);
    const float w = view->GetBarWidth();
    const unsigned oldAlign = dc.SetTextAlign(TaCenter);
    const COLORREF oldText = dc.SetTextColor(a.text);
    const GdiBrush fills[3] = {GdiBrush::Solid(a.up), GdiBrush::Solid(a.down), GdiBrush::Solid(a.neutral)};
    // Selected here just to obtain the previous brush, which must be back in the context before
    // the local fills are destroyed.
    const GdiBrush oldBrush = dc.SelectBrush(fills[kNeutral]);
    for (int i = std::max(m_firstVisible, 0); i < end; ++i) {
        const sCandlePatternLook* p = CandlePatternLook(int(codes[size_t(i)]));
        // Skips bars without a pattern and patterns that would reach before bar 0.
        if (!p || i + 1 < p->bars)
            continue;
        uint32_t shown = 0;
        // showFlag is a byte offset into the view's appearance block, so the flag is copied out as
        // four raw bytes.
        std::memcpy(&shown, look.data() + p->showFlag, 4);
        if (!shown)
            continue;
        const float x = std::trunc(view->TimeToX(times[size_t(i)], GetPeriod()));
        // The rectangle spans the pattern's bars, five pixels beyond their extremes.
        int top = view->PriceToY(high[size_t(i)]), bottom = view->PriceToY(low[size_t(i)]);
        for (int k = 1; k < p->bars; ++k) {
            top = std::min(top, view->PriceToY(high[size_t(i - k)]));
            bottom = std::max(bottom, view->PriceToY(low[size_t(i - k)]));
        }
        // With x = 100 and w = 10, one bar gives left 95 and right 107; three bars give 100 - 25 +
        // 1 = 76 and 76 + 30 + 2 = 108.
        const int left = p->bars == 1 ? int(x - w / 2) : int(x - (float(p->bars) - 0.5f) * w + 1);
        const GdiRect r{left, top - 5, int(float(left) + float(p->bars) * w + 2), bottom + 5};
        dc.SelectBrush(fills[p->fill]);
        // The row's position in kLooks is the pattern code, which CheckPoint later hands on.
        m_labels.push_back({r, int(p - kLooks)});
        dc.Rectangle(r);
        dc.TextOut((r.left + r.right) / 2, r.bottom + 1, QString::fromUtf16(p->label));
    }
    dc.SelectBrush(oldBrush);
    dc.SetTextColor(oldText);
    dc.SetTextAlign(oldAlign);
    view->ClipToPane(dc);
}

int CCandles::CheckPoint(int, int x, int y, CChartObjectView*)
{
    std::lock_guard g(BufferLock());
    m_hitCode = 0;
    // Where rectangles overlap, the first drawn wins, which is the one of the earlier bar. The
    // text below a rectangle is not part of the hit area.
    for (const sLabel& l : m_labels)
        if (l.rect.Contains(x, y)) {
            m_hitCode = l.code;
            return 1;
        }
    return 0;
}

QString CCandles::GetCursorValueAsText(const QString& heading, FILETIME, CChartObjectView*)
{
    // Uses the code left by the last CheckPoint; after a miss it is 0, the lookup gives null and
    // only the heading and blank lines remain.
    const sCandlePatternLook* p = CandlePatternLook(m_hitCode);
    return heading + QLatin1String("\n\n") + (p ? QString::fromUtf16(p->name) : QString());
}

COLORREF CCandles::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    return view ? LookOf<sCandlesAppearance>(view).neutral : kNoColor;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CCandles, kh::CCandles::kTypeId);
