/*
 * Turns stored bars into the rows a chart style draws: price, volume and average lines with times
 * and codes. Plain and smoothed styles write one row for each bar that takes part, by index into
 * storage kept from earlier builds. Line break, point and figure, Kagi and Renko append rows
 * through Builder and may still alter the newest one. Both paths end in Settle, which sets the
 * count and brings the vectors to one length. A row-by-row build also leaves a tail record, from
 * which UpdateNewestBars can rewrite the last bar and add newer ones without a rebuild. Inverting
 * and trimming work on a finished series.
 */
#include "chart/model/chartstyles.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <deque>

#include "core/kit/helpers.h"
#include "platform/prefault.h"

namespace kh {

namespace {

// A derived style never makes more than this many bars in one build, whatever a file says.
constexpr int32_t kMaxDerivedBars = 1'000'000;

struct Ohlc {
    float o, h, l, c;
};

Ohlc FirstSide(const sBar& b) { return {b.open1, b.high1, b.low1, b.close1}; }
// Read only after p.twoSided was checked: for one-sided bars VolumeRow takes volume and count
// splits from the bar's `second` values.
Ohlc SecondSide(const sBar& b) { return {b.Second(kOpen2), b.Second(kHigh2), b.Second(kLow2), b.Second(kClose2)}; }

float Mid(float a, float b) { return (a + b) * 0.5f; }

// The four prices of a bar as the display mode picks them.
Ohlc ModePrices(const sBar& b, const sStyleParams& p)
{
    const Ohlc bid = FirstSide(b);
    if (!p.twoSided)
        return bid;
    const Ohlc ask = SecondSide(b);
    switch (p.forexMode) {
    case kModeIndex: {
        // The nudge goes in whether or not the caller rounds afterwards. The mid closes of
        // MidClose, LineBreakPrice and LastBuiltByMode go without it.
        constexpr float kNudge = 0.00001f;  // halves round up, not to even
        return {Mid(bid.o, ask.o) + kNudge, Mid(bid.h, ask.h) + kNudge, Mid(bid.l, ask.l) + kNudge,
                Mid(bid.c, ask.c) + kNudge};
    }
    case kModeBid:
        return bid;
    case kModeAsk:
        return ask;
    // The remaining mode mixes the sides: open and low from the bid, high and close from the ask,
    // so the bar reaches from the lowest bid to the highest ask.
    default:
        return {bid.o, ask.h, bid.l, ask.c};
    }
}

// Kagi and Renko follow the mid close of two-sided bars whatever the display mode.
float MidClose(const sBar& b, const sStyleParams& p) { return p.twoSided ? Mid(b.close1, b.Second(kClose2)) : b.close1; }

// For two-sided bars, a mode that is neither index nor bid takes the ask close, which agrees with
// the close ModePrices gives for the mixed mode.
float LineBreakPrice(const sBar& b, const sStyleParams& p)
{
    if (!p.twoSided)
        return b.close1;
    if (p.forexMode == kModeIndex)
        return Mid(b.close1, b.Second(kClose2));
    return p.forexMode == kModeBid ? b.close1 : b.Second(kClose2);
}

// The integer part, defined for any float.
int32_t WholePart(float v)
{
    // Only NaN differs from itself. Converting NaN or an out-of-range float to an integer is
    // undefined in C++, so these cases are settled before the cast.
    if (!(v == v))
        return 0;
    // INT32_MAX has no exact float; the nearest one is 2147483648, already too large. The test is
    // therefore "at or above", and the largest float that passes on to the cast is 2147483520.
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

// Appends rows to a series whose rows may still change. Add pushes to the price and volume lines,
// the times and the codes together, so one index is valid in all of them.
class Builder {
public:
    Builder(sStyledSeries& s, size_t expected) : m_s(s)
    {
        for (auto& line : m_s.lines) {
            line.clear();
            line.reserve(expected);
        }
        m_s.times.clear();
        m_s.times.reserve(expected);
        m_s.codes.clear();
        m_s.codes.reserve(expected);
    }

    // A new bar at that time, every value 0; its index.
    size_t Add(FILETIME t)
    {
        for (auto& line : m_s.lines)
            line.push_back(0.f);
        m_s.times.push_back(t);
        m_s.codes.push_back(0);
        return m_s.times.size() - 1;
    }
    size_t Count() const { return m_s.times.size(); }
    // The reference lasts only until the next Add, which may move the line's storage.
    float& operator()(int line, size_t i) { return m_s.lines[size_t(line)][i]; }

    void SetOhlc(size_t i, float o, float h, float l, float c)
    {
        (*this)(kLineOpen, i) = o;
        (*this)(kLineHigh, i) = h;
        (*this)(kLineLow, i) = l;
        (*this)(kLineClose, i) = c;
    }
    void SetVolumes(size_t i, const sBar& b)
    {
        (*this)(kLineVolume, i) = float(b.volume);
        (*this)(kLineTickVolume, i) = float(b.ticks);
    }
    void AddVolumes(size_t i, const sBar& b)
    {
        (*this)(kLineVolume, i) += float(b.volume);
        (*this)(kLineTickVolume, i) += float(b.ticks);
    }

private:
    sStyledSeries& m_s;
};

bool TakesPart(const sBar& b, const sStyleParams& p) { return BarHoldsData(b) && !p.hidden.Hides(b.time); }

// Reads the last bar of the span even when that bar made no row, because it holds no data or is
// hidden. A mode outside the four leaves the earlier price and flag alone.
void LastBuiltByMode(sStyledSeries& s, std::span<const sBar> bars, const sStyleParams& p)
{
    if (bars.empty())
        return;
    const sBar& b = bars.back();
    if (!p.twoSided) {
        s.lastBuiltPrice = b.close1;
    } else if (p.forexMode == kModeIndex) {
        s.lastBuiltPrice = Mid(b.close1, b.Second(kClose2));
    } else if (p.forexMode == kModeBid) {
        s.lastBuiltPrice = b.close1;
    } else if (p.forexMode == kModeAsk || p.forexMode == kModeBidAsk) {
        s.lastBuiltPrice = b.Second(kClose2);
    } else {
        return;
    }
    s.hasLastBuiltPrice = true;
}

// Plain and smoothed styles write each row once, by index, into storage sized once: every
// line, the derived ones too, in the same loop.

// Room for `n` rows in every line, the times and the codes; storage of an earlier build is kept
// as it is (every row written is written whole).
void Grow(sStyledSeries& s, size_t n)
{
    // The length of the times stands for the lines and codes too, since they are always resized
    // together.
    if (s.times.size() >= n)
        return;
    // Fresh storage made present in one call a line rather than a fault a page; it grows as
    // resize alone would grow it (at least double), so live rows still add at amortised cost.
    auto grow = [n](auto& v) {
        if (v.capacity() < n) {
            // Going from 1000 rows to 1001 reserves 2000 but prefaults only the 1001 about to be
            // used. The prefaulted range includes rows already moved over, so the call has to
            // leave their contents intact.
            v.reserve(std::max(n, 2 * v.size()));
            PrefaultForWrite(v.data(), n * sizeof(v[0]));
        }
        v.resize(n);
    };
    for (auto& line : s.lines)
        grow(line);
    grow(s.times);
    grow(s.codes);
}

// Reads the row's four prices, so they must be written first. FillDerived holds the same formulas
// for the derived styles; a change here belongs there too.
void DerivedRow(sStyledSeries& s, size_t i)
{
    const float o = s.lines[kLineOpen][i], h = s.lines[kLineHigh][i], l = s.lines[kLineLow][i],
                c = s.lines[kLineClose][i];
    s.lines[kLineMiddle][i] = (h + l) / 2;
    s.lines[kLineHlc3][i] = (h + l + c) / 3;
    s.lines[kLineOhlc4][i] = (o + h + l + c) / 4;
}

// The volume lines of a row: up and down as Builder::SetUpDown makes them, the rest zero.
void VolumeRow(sStyledSeries& s, size_t i, const sBar& b, bool twoSided, bool upDown)
{
    auto line = [&](int n) -> float& { return s.lines[size_t(n)][i]; };
    line(kLineVolume) = float(b.volume);
    line(kLineTickVolume) = float(b.ticks);
    float up = 0, down = 0, tickUp = 0, tickDown = 0;
    // Two-sided bars have no up and down split of their own here, so the whole volume counts as up
    // and the down lines stay 0.
    if (upDown && twoSided) {
        up = float(b.volume);
        tickUp = float(b.ticks);
    } else if (upDown) {
        up = float(b.second[kVolumeUnflagged]);
        down = float(b.second[kVolumeFlagged]);
        tickUp = float(b.second[kCountUnflagged]);
        tickDown = float(b.second[kCountFlagged]);
    }
    line(kLineVolumeUp) = up;
    line(kLineVolumeDown) = down;
    line(kLineTickVolumeUp) = tickUp;
    line(kLineTickVolumeDown) = tickDown;
    // Storage is reused between builds, so lines without a value for this row are zeroed;
    // otherwise a row of an earlier build would show through.
    line(kLineOpenInterest) = line(kLineVolumeBid) = line(kLineVolumeOffer) = 0;
    s.codes[i] = 0;
}

void PlainRow(const sBar& b, const sStyleParams& p, bool pit, sStyledSeries& s, size_t i)
{
    auto line = [&](int n) -> float& { return s.lines[size_t(n)][i]; };
    const Ohlc m = ModePrices(b, p);
    auto round = [&p](float v) { return p.roundToDigits ? RoundToDecimals(v, p.digits) : v; };
    line(kLineOpen) = round(m.o);
    line(kLineHigh) = round(m.h);
    line(kLineLow) = round(m.l);
    line(kLineClose) = round(m.c);
    s.times[i] = b.time;
    if (pit && p.twoSided) {
        // Pit bars split the volume by the side it traded on.
        VolumeRow(s, i, b, p.twoSided, false);
        // These overwrite the zeros VolumeRow has just written, so they must follow it. Volume and
        // tick volume get the same split.
        line(kLineVolumeUp) = line(kLineTickVolumeUp) = float(b.times2);
        line(kLineVolumeDown) = line(kLineTickVolumeDown) = float(b.times1);
    } else {
        VolumeRow(s, i, b, p.twoSided, true);
        // The carried field holds the bits of a float, so they are reinterpreted, not converted.
        // One-sided bars also keep its whole part as the row's code: 1234.7 gives 1234.
        const float openInterest = std::bit_cast<float>(b.carried);
        if (!p.twoSided)
            s.codes[i] = WholePart(openInterest);
        line(kLineVolumeBid) = float(b.times1);
        line(kLineVolumeOffer) = float(b.times2);
        line(kLineOpenInterest) = openInterest;
    }
    // Comes last so that the averages are made from the rounded prices.
    DerivedRow(s, i);
}

// Heikin Ashi over the bid side of the recent bars, and Range bars over the display-mode prices
// of every bar (the first open rounded): each row opens from the row before.
void SmoothedRow(const sBar& b, const sStyleParams& p, bool range, sStyledSeries& s, size_t i)
{
    auto line = [&](int n) -> float& { return s.lines[size_t(n)][i]; };
    const Ohlc m = range ? ModePrices(b, p) : FirstSide(b);
    float open;
    // The first row has no row before it and opens at the bar's own open. Later rows read row i -
    // 1, so rows must be written in rising order.
    if (i == 0)
        open = range && p.roundToDigits ? RoundToDecimals(m.o, s.digits) : m.o;
    else
        open = (s.lines[kLineOpen][i - 1] + s.lines[kLineClose][i - 1]) / 2;
    // A bar of 10, 14, 8, 12 closes at 44 / 4 = 11. After a row that opened at 9 and closed at 10
    // it opens at 9.5, with high 14 and low 8.
    const float close = (m.o + m.h + m.l + m.c) / 4;
    line(kLineOpen) = open;
    // The computed open can lie outside the bar after a gap: with a bar high of 14 and an open of
    // 21 the row's high becomes 21, so the row still encloses its open and close.
    line(kLineHigh) = std::max({m.h, open, close});
    line(kLineLow) = std::min({m.l, open, close});
    line(kLineClose) = close;
    s.times[i] = b.time;
    VolumeRow(s, i, b, p.twoSided, !range);
    DerivedRow(s, i);
    // Keeps the real last price, not the averaged close the row shows.
    s.lastBuiltPrice = range ? m.c : b.close1;
    s.hasLastBuiltPrice = true;
}

bool IsSmoothed(int32_t style) { return style == kStyleHeikinAshi || style == kStyleRangeBars; }

// The recent window's first bar for a count of bars holding data.
size_t WindowStart(size_t dataBars, const sStyleParams& p)
{
    if (p.style == kStyleRangeBars)
        return 0;
    // A limit below 1 counts as 1. With 1500 bars holding data and a limit of 1000 the window
    // starts at 500; with 800 it starts at 0.
    const size_t keep = size_t(std::max(p.chartMaxBars, 1));
    return dataBars > keep ? dataBars - keep : 0;
}

// The rows of the bars taking part, from row `rows` on (room made before); the rows then.
size_t WriteRows(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& s, size_t rows)
{
    const bool smoothed = IsSmoothed(p.style), range = p.style == kStyleRangeBars, pit = p.style == kStylePitBars;
    for (const sBar& b : bars) {
        if (!TakesPart(b, p))
            continue;
        if (smoothed)
            SmoothedRow(b, p, range, s, rows++);
        else
            PlainRow(b, p, pit, s, rows++);
    }
    // SmoothedRow has already set the last price with each row; the plain styles take it once,
    // from the end of the span.
    if (!smoothed)
        LastBuiltByMode(s, bars, p);
    return rows;
}

// Plain bars, candles, line, dots, Pit bars, Heikin Ashi and Range bars: the rows count.
size_t BuildRowByRow(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& s)
{
    const size_t dataBars = size_t(std::count_if(bars.begin(), bars.end(), BarHoldsData));
    const size_t start = WindowStart(dataBars, p);
    // An upper bound: bars without data and hidden bars make no row, and Settle later cuts the
    // storage to the rows written.
    Grow(s, bars.size() - std::min(start, bars.size()));
    const size_t rows = WriteRows(bars.subspan(std::min(start, bars.size())), p, s, 0);
    if (!bars.empty()) {
        // What UpdateNewestBars needs to replace the last bar: the bar count, the data bars before
        // the last one, the window start, and whether the last bar made a row. For 1500 bars all
        // holding data and a limit of 1000 that is 1500, 1499, 500 and, unless the bar is hidden,
        // true. Empty input leaves the tail reset, so it cannot be extended.
        s.tail = {true, bars.size(), dataBars - (BarHoldsData(bars.back()) ? 1 : 0), start,
                  bars.size() - 1 >= start && TakesPart(bars.back(), p)};
    }
    return rows;
}

// The largest High and smallest Low of the last n lines, kept as lines are added.
class LastLinesExtremes {
public:
    explicit LastLinesExtremes(size_t n) : m_n(n) {}
    // Lines must come in rising index order. An older high that is not above the new one can never
    // be the maximum again, as it leaves the window first, so it is dropped; the highs then fall
    // from front to back and the front is the largest. For n = 3 and highs 5, 3, 4, 2 the queue
    // ends as 4, 2. The lows mirror this.
    void Push(size_t j, float high, float low)
    {
        while (!m_max.empty() && m_max.back().second <= high)
            m_max.pop_back();
        m_max.emplace_back(j, high);
        while (!m_min.empty() && m_min.back().second >= low)
            m_min.pop_back();
        m_min.emplace_back(j, low);
        // The first index still in the window. With n at least 1 it never passes j, so the entry
        // just pushed stays and neither queue runs empty.
        const size_t oldest = j + 1 > m_n ? j + 1 - m_n : 0;
        while (m_max.front().first < oldest)
            m_max.pop_front();
        while (m_min.front().first < oldest)
            m_min.pop_front();
    }
    // Needs at least one Push before; BuildLineBreak asks only once a line exists.
    float High() const { return m_max.front().second; }
    float Low() const { return m_min.front().second; }

private:
    size_t m_n;
    std::deque<std::pair<size_t, float>> m_max, m_min;
};

void BuildLineBreak(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& s)
{
    Builder out(s, 1024);
    LastLinesExtremes window(size_t(std::max(p.lineBreakLines, 1)));
    for (const sBar& b : bars) {
        if (!TakesPart(b, p))
            continue;
        const float price = LineBreakPrice(b, p);
        s.lastBuiltPrice = price;
        s.hasLastBuiltPrice = true;
        const size_t n = out.Count();
        size_t i;
        if (n == 0) {
            i = out.Add(b.time);
            out.SetOhlc(i, price, price, price, price);
        } else if (price > window.High()) {
            i = out.Add(b.time);
            const float low = out(kLineHigh, n - 1);
            out.SetOhlc(i, low, price, low, price);
        } else if (price < window.Low()) {
            i = out.Add(b.time);
            const float high = out(kLineLow, n - 1);
            out.SetOhlc(i, high, high, price, price);
        } else {
            // A price inside the range, or equal to its edge, makes no line. Its volume joins the
            // newest line, whose prices stay, so the window needs no update.
            out.AddVolumes(n - 1, b);
            continue;
        }
        out.SetVolumes(i, b);
        window.Push(i, out(kLineHigh, i), out(kLineLow, i));
    }
}

void BuildPointFigure(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& s)
{
    // With 2 digits and a pfBox of 50 the box is 0.01 * 50 = 0.5.
    const float box = float(PointOfDigits(p.digits) * double(p.pfBox));
    s.pfBox = box;
    // The loops below step by the box, so a zero, negative or infinite one is refused and the
    // series stays empty. The negated test also catches NaN.
    if (!(box > 0) || !std::isfinite(box))
        return;
    const float reversal = float(p.pfReversal) * box;
    const int64_t limit = std::clamp(p.maxBars, 1, kMaxDerivedBars);
    int64_t boxes = 0;
    // One box more; false once the build has made as many as it may.
    auto more = [&] {
        // Counts boxes over the whole build, not per column. It also ends a loop whose box is too
        // small to change a float price when added.
        if (++boxes < limit)
            return true;
        s.tooMany = true;
        return false;
    };

    Builder out(s, 1024);
    for (const sBar& b : bars) {
        if (s.tooMany)
            break;
        if (!TakesPart(b, p))
            continue;
        const float h = b.high1, l = b.low1, c = b.close1;
        s.lastBuiltPrice = c;
        s.hasLastBuiltPrice = true;
        const size_t n = out.Count();
        if (n == 0) {
            const size_t i = out.Add(b.time);
            // With a box of 0.5 and a bar from 10.2 to 11.3 the low becomes 10 and the high climbs
            // to 11.5, the first edge above the bar. Open takes the bar's low and close its high,
            // which marks the column as rising.
            const float low = std::trunc(l / box) * box;
            float high = low;
            while (high <= h) {
                high += box;
                if (!more())
                    break;
            }
            out.SetOhlc(i, l, high, low, h);
            out.SetVolumes(i, b);
            continue;
        }
        const size_t j = n - 1;
        const float open = out(kLineOpen, j), close = out(kLineClose, j);
        // References into the lines: they must not be used after Add below, which may move the
        // storage. Open and close are copies.
        float& high = out(kLineHigh, j);
        float& low = out(kLineLow, j);
        // Close below open marks a falling column. The reversal is tested before the extension, so
        // a bar that does both turns the column; a bar that does neither leaves prices and volumes
        // as they are.
        if (close < open) {
            if (h > low + reversal) {
                // The new column starts one box above the old low. With box 0.5, reversal 3 and an
                // old low of 9.5, a high of 11.2 passes 11 and gives a column from 10 to 11.5.
                float newLow = low + box, newHigh = newLow + box;
                if (more()) {
                    while (newHigh <= h) {
                        newHigh += box;
                        if (!more())
                            break;
                    }
                }
                const size_t i = out.Add(b.time);
                out.SetOhlc(i, l, newHigh, newLow, c);
                out.SetVolumes(i, b);
            } else if (l < low) {
                // The low ends at the first edge below the bar: from 9.5, a bar low of 8.8 moves
                // it to 8.5.
                low -= box;
                if (more()) {
                    while (l <= low) {
                        low -= box;
                        if (!more())
                            break;
                    }
                }
                out(kLineClose, j) = l;
                out.AddVolumes(j, b);
            }
        } else {
            if (l < high - reversal) {
                float newHigh = high - box, newLow = newHigh - box;
                if (more()) {
                    while (l <= newLow) {
                        newLow -= box;
                        if (!more())
                            break;
                    }
                }
                const size_t i = out.Add(b.time);
                out.SetOhlc(i, h, newHigh, newLow, l);
                out.SetVolumes(i, b);
            } else if (h > high) {
                high += box;
                if (more()) {
                    while (high <= h) {
                        high += box;
                        if (!more())
                            break;
                    }
                }
                out(kLineClose, j) = h;
                out.AddVolumes(j, b);
            }
        }
    }
}

// Draws one line per swing of the close. A rising line at 10 with a threshold of 0.5 extends at
// 10.2 if the price gets there; from 10, a fall to 9.6 changes nothing and its volume is not
// counted, while 9.4 starts a falling line from 10 to 9.4. A move of exactly the threshold does
// not turn the line.
void BuildKagi(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& s)
{
    const float threshold = float(PointOfDigits(p.digits) * double(p.kagiBreak));
    s.kagiAmount = threshold;
    Builder out(s, 1024);
    float startPrice = 0;
    int seen = 0;
    bool up = true;
    for (const sBar& b : bars) {
        if (!TakesPart(b, p))
            continue;
        const float price = MidClose(b, p);
        s.lastBuiltPrice = price;
        s.hasLastBuiltPrice = true;
        if (seen++ == 0) {
            const size_t i = out.Add(b.time);
            out.SetOhlc(i, price, price, price, price);
            out.SetVolumes(i, b);
            startPrice = price;
            continue;
        }
        const size_t j = out.Count() - 1;
        // The second bar only fixes the direction, without regard to the threshold; an unchanged
        // price counts as up.
        if (seen == 2) {
            out(kLineClose, j) = price;
            up = price >= startPrice;
            out(up ? kLineHigh : kLineLow, j) = price;
            out.AddVolumes(j, b);
            continue;
        }
        if (up) {
            if (price > out(kLineHigh, j)) {
                out(kLineClose, j) = out(kLineHigh, j) = price;
                out.AddVolumes(j, b);
            } else if (price < out(kLineHigh, j) - threshold) {
                const float from = out(kLineClose, j);
                const size_t i = out.Add(b.time);
                out.SetOhlc(i, from, from, price, price);
                out.SetVolumes(i, b);
                up = false;
            }
        } else {
            if (price < out(kLineLow, j)) {
                out(kLineClose, j) = out(kLineLow, j) = price;
                out.AddVolumes(j, b);
            } else if (price > out(kLineLow, j) + threshold) {
                const float from = out(kLineClose, j);
                const size_t i = out.Add(b.time);
                out.SetOhlc(i, from, price, from, price);
                out.SetVolumes(i, b);
                up = true;
            }
        }
    }
}

void BuildRenko(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& s)
{
    float brick = float(PointOfDigits(p.digits) * double(p.renkoBrick));
    // Unlike the point and figure box, an unusable brick is replaced by 0.01 and the build goes
    // on.
    if (!(brick > 0) || !std::isfinite(brick))
        brick = 0.01f;
    const size_t limit = size_t(std::clamp(p.maxBars, 1, kMaxDerivedBars));
    Builder out(s, 1024);
    auto brickAt = [&](FILETIME t, float open, float high, float low, float close) {
        const size_t i = out.Add(t);
        out.SetOhlc(i, open, high, low, close);
        // Bricks do not carry the volumes of their bar; each counts as 1.
        out(kLineVolume, i) = out(kLineTickVolume, i) = 1.0f;
    };
    for (const sBar& b : bars) {
        if (!TakesPart(b, p))
            continue;
        if (out.Count() >= limit) {
            s.tooMany = true;
            break;
        }
        float price = MidClose(b, p);
        if (out.Count() == 0) {
            // Puts the first row on a multiple of the brick, and later bricks follow from it. With
            // a brick of 0.5 a first price of 10.3 gives a flat row at 10.
            price = std::trunc(price / brick) * brick;
            brickAt(b.time, price, price, price, price);
        } else {
            // Each brick of the bar gets its own time, one 100-ns unit after the one before.
            FILETIME k = 0;
            // One bar may add several bricks: from a high of 10, a price of 11.2 adds 10-10.5 and
            // 10.5-11. To turn from there the price must fall a full brick below the last low, to
            // 10 or less, not just below 11.
            while (out.Count() < limit && out(kLineHigh, out.Count() - 1) + brick <= price) {
                const float low = out(kLineHigh, out.Count() - 1);
                brickAt(b.time + ++k, low, low + brick, low, low + brick);
            }
            while (out.Count() < limit && price <= out(kLineLow, out.Count() - 1) - brick) {
                const float high = out(kLineLow, out.Count() - 1);
                brickAt(b.time + ++k, high, high, high - brick, high - brick);
            }
            if (out.Count() >= limit)
                s.tooMany = true;
        }
        s.lastBuiltPrice = price;
        s.hasLastBuiltPrice = true;
    }
}

void FillDerived(sStyledSeries& s, size_t from)
{
    auto& o = s.lines[kLineOpen];
    auto& h = s.lines[kLineHigh];
    auto& l = s.lines[kLineLow];
    auto& c = s.lines[kLineClose];
    auto& mid = s.lines[kLineMiddle];
    auto& hlc = s.lines[kLineHlc3];
    auto& ohlc = s.lines[kLineOhlc4];
    for (size_t i = from; i < size_t(s.count); ++i) {
        mid[i] = (h[i] + l[i]) / 2;
        hlc[i] = (h[i] + l[i] + c[i]) / 3;
        ohlc[i] = (o[i] + h[i] + l[i] + c[i]) / 4;
    }
}

// Every line, the times and the codes at max(rows, 1) elements.
void Settle(sStyledSeries& s, size_t rows)
{
    s.count = int(rows);
    // An empty series still has one zero element in each line, so s.count and not a vector's size
    // tells the number of rows.
    const size_t n = std::max<size_t>(rows, 1);
    for (auto& line : s.lines)
        line.resize(n, 0.f);
    s.times.resize(n, 0);
    s.codes.resize(n, 0);
    if (rows == 0) {
        // The one element of an empty series is zero, whatever storage it came from.
        for (auto& line : s.lines)
            line[0] = 0;
        s.times[0] = 0;
        s.codes[0] = 0;
    }
}

} // namespace

bool sHiddenSession::Hides(FILETIME utc) const
{
    // An end hour before the start hour hides nothing, so a session across midnight has no effect.
    if (!on || endHour < startHour)
        return false;
    // Hour first, then minute, whatever the fields hold.
    auto key = [](int64_t hour, int64_t minute) { return hour * 65536 + minute; };
    // A FILETIME counts 100-ns units from a midnight, so the remainder of a day is the UTC time of
    // day. Seconds are dropped, and as both ends are included, an end of 22:30 still hides
    // 22:30:59.
    const FILETIME minuteOfDay = utc % kFileTimePerDay / (60 * kFileTimePerSecond);
    const int64_t t = key(int64_t(minuteOfDay / 60), int64_t(minuteOfDay % 60));
    return key(startHour, startMinute) <= t && t <= key(endHour, endMinute);
}

double PointOfDigits(int digits)
{
    static constexpr double kPoints[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
    // Four digits give 0.0001; a count outside 1 to 9 gives 1.
    return digits >= 1 && digits <= 9 ? kPoints[digits] : 1.0;
}

sStyledSeries BuildStyledSeries(std::span<const sBar> bars, const sStyleParams& p)
{
    sStyledSeries s;
    BuildStyledSeries(bars, p, s);
    return s;
}

void BuildStyledSeries(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& s)
{
    // The series may hold an earlier build, so its single values are reset here while the vectors
    // stay for reuse. Clearing the tail keeps UpdateNewestBars from extending a derived style.
    s.count = 0;
    s.lastBuiltPrice = 0;
    s.hasLastBuiltPrice = false;
    s.tooMany = false;
    s.kagiAmount = 0;
    s.pfBox = 0;
    s.tail = {};
    // SmoothedRow rounds the first Range open with this value, not with p.digits.
    s.digits = p.style == kStyleRangeBars ? std::min(p.digits, 9) : p.digits;
    switch (p.style) {
    case kStyleLineBreak:
    case kStylePointFigure:
    case kStyleKagi:
    case kStyleRenko:
        break;
    // A style not listed above is built here too, as plain rows.
    default:
        // Row by row into the storage as it is.
        Settle(s, BuildRowByRow(bars, p, s));
        return;
    }
    // The derived styles change rows after making them: rows are appended, the derived lines
    // filled at the end.
    for (auto& line : s.lines)
        line.clear();
    // Builder clears as well, but BuildPointFigure can return before making one, and rows of an
    // earlier build would then be counted below.
    s.times.clear();
    s.codes.clear();
    switch (p.style) {
    case kStyleLineBreak:
        BuildLineBreak(bars, p, s);
        break;
    case kStylePointFigure:
        BuildPointFigure(bars, p, s);
        break;
    case kStyleKagi:
        BuildKagi(bars, p, s);
        break;
    default:
        BuildRenko(bars, p, s);
        break;
    }
    // The row count must be set first, since FillDerived runs up to s.count.
    Settle(s, s.times.size());
    FillDerived(s, 0);
}

// The first of `newest` is the last bar of the build before, sent again with its present values;
// the others follow it. False means the series was left untouched and needs a full build. The rows
// before the last bar are kept, so `p` has to match the earlier build.
bool UpdateNewestBars(std::span<const sBar> newest, const sStyleParams& p, sStyledSeries& s, int maxRows)
{
    sStyledTail& t = s.tail;
    if (!t.extendable || newest.empty() || t.bars == 0)
        return false;
    // Counts the data bars as a full build would. With a limit of 1000 and 1000 data bars, a
    // resent last bar keeps the window start at 0, but one bar more moves it to 1 and the update
    // is refused.
    size_t dataBars = t.dataBeforeLast;
    size_t added = 0;
    for (const sBar& b : newest) {
        dataBars += BarHoldsData(b) ? 1 : 0;
        added += TakesPart(b, p) ? 1 : 0;
    }
    // A window that moves, or rows past the chart's limit, change more than the newest rows.
    if (WindowStart(dataBars, p) != t.start)
        return false;
    // Drops the last bar's row, if it made one, so that WriteRows writes it anew. At least one row
    // must remain before it.
    size_t rows = size_t(std::max(s.count, 0)) - (t.lastBarRow ? 1 : 0);
    if (rows == 0 || rows + added > size_t(std::max(maxRows, 1)))
        return false;
    Grow(s, rows + added);
    rows = WriteRows(newest, p, s, rows);
    Settle(s, rows);
    // The resent bar was already counted: two bars after a build of 500 make 501.
    t.bars += newest.size() - 1;
    t.dataBeforeLast = dataBars - (BarHoldsData(newest.back()) ? 1 : 0);
    t.lastBarRow = TakesPart(newest.back(), p);
    return true;
}

void InvertStyledSeries(sStyledSeries& s)
{
    auto& o = s.lines[kLineOpen];
    auto& h = s.lines[kLineHigh];
    auto& l = s.lines[kLineLow];
    auto& c = s.lines[kLineClose];
    for (size_t i = 0; i < size_t(s.count); ++i) {
        // A zero price has no reciprocal, so the whole row becomes 1.
        if (o[i] == 0 || c[i] == 0 || h[i] == 0 || l[i] == 0) {
            o[i] = h[i] = l[i] = c[i] = 1.0f;
            continue;
        }
        // Reciprocals swap the extremes, so the old high is kept until the low is written: high 2
        // and low 1.6 become high 0.625 and low 0.5.
        const float high = h[i];
        o[i] = 1 / o[i];
        c[i] = 1 / c[i];
        h[i] = 1 / l[i];
        l[i] = 1 / high;
    }
    // The averages are made again from the inverted prices, as the reciprocal of an average is not
    // the average of the reciprocals.
    FillDerived(s, 0);
    if (s.lastBuiltPrice != 0)
        s.lastBuiltPrice = 1 / s.lastBuiltPrice;
}

void KeepNewestBars(sStyledSeries& s, int maxBars)
{
    // A limit below 1 means no limit.
    if (maxBars < 1 || s.count <= maxBars)
        return;
    // The oldest rows stand at the front: 1200 rows with a limit of 1000 lose the first 200.
    // Lines, times and codes drop the same number, so the indices still match.
    const auto drop = std::ptrdiff_t(s.count - maxBars);
    for (auto& line : s.lines)
        line.erase(line.begin(), line.begin() + drop);
    s.times.erase(s.times.begin(), s.times.begin() + drop);
    s.codes.erase(s.codes.begin(), s.codes.begin() + drop);
    s.count = maxBars;
}

} // namespace kh
