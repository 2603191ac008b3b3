/*
 * Turns bars of per-price volume into what a footprint chart draws: widths, coloured spans, cell
 * texts, price extents and a series of output lines. Prices are handled as whole levels, multiples
 * of the tick; PriceLevel goes from price to level, and BarExtent, CompositeLabels and CursorText
 * multiply back. No state is kept between calls, but BuildSeries also writes each bar's volume,
 * delta and running delta into the bars it is given.
 */
#include "chart/model/footprint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/kit/helpers.h"

namespace kh::footprint {

namespace {

bool NarrowType(int32_t type) { return type == kTypeDelta || type == kTypeProfileDelta; }

// The offset of 40 keeps a zero share from going black: with a span of 160, shares 0, 0.5 and 1
// give 40, 120 and 200.
uint8_t Shade(double f, double span) { return uint8_t(std::clamp(int(f * span + 40), 0, 255)); }

} // namespace

float BarWidth(const sFootprintSettings& s)
{
    if (s.barWidth != 0)
        return float(s.barWidth);
    if (NarrowType(s.type))
        return 50;
    return s.type == kTypeProfile ? 60 : 80;
}

float ColumnWidth(const sFootprintSettings& s)
{
    // The composite needs its fixed room, so it overrides even an explicit bar width, which
    // otherwise comes first.
    if (s.showComposite)
        return 160;
    if (s.barWidth != 0)
        return float(s.barWidth);
    if (NarrowType(s.type))
        return 30;
    return s.type == kTypeProfile ? 40 : 60;
}

int32_t PriceLevel(double price, double tick)
{
    // Written as a negation so that a NaN tick is rejected along with zero and negative ones.
    if (!(tick > 0) || !std::isfinite(tick) || !std::isfinite(price))
        return 0;
    // The small addition absorbs division error: 0.3 / 0.1 comes out just under 3 and would
    // otherwise floor to level 2.
    const double l = std::floor(price / tick + 0.001);
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return int32_t(std::clamp(l, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

COLORREF CellColour(int32_t ask, int32_t bid, int64_t largest)
{
    if (ask == bid)
        return kColourEqual;
    const int64_t total = int64_t(ask) + bid;
    // Band 0 is a total at or above the largest, 1 more than half of it, 2 the rest: with a
    // largest of 100, totals of 100, 51 and 50 give 0, 1 and 2.
    const int band = total >= largest ? 0 : (2 * total > largest ? 1 : 2);
    static constexpr COLORREF kAsk[3] = {0x61AE5D, 0x9FCF9F, 0xD4E9D3};
    static constexpr COLORREF kBid[3] = {0x8584C2, 0x999ACC, 0xD7D6EA};
    return ask > bid ? kAsk[band] : kBid[band];
}

COLORREF SignColour(double value)
{
    return value > 0 ? kColourPositive : value < 0 ? kColourNegative : kColourEqual;
}

int64_t LargestTotal(const sDHistoryBar& bar) { return bar.largest > 0 ? bar.largest : 1; }

int64_t PeakSide(const sDHistoryBar& bar)
{
    // Starts at 1 so that a bar without levels or volume still gives a usable divisor.
    int64_t s = 1;
    for (const sPriceLevelVolume& l : bar.levels)
        s = std::max({s, int64_t(l.up), int64_t(l.down)});
    return s;
}

std::vector<sCellSpan> CellSpans(int32_t type, float x, float bw, const sPriceLevelVolume& level,
                                 int64_t largest, int64_t peak)
{
    const COLORREF colour = CellColour(level.up, level.down, largest);
    const double m = double(std::max<int64_t>(largest, 1));
    switch (type) {
    case kTypeProfile:
    case kTypeProfileBidAsk:
    case kTypeProfileDelta:
        // The extra unit keeps a level without volume visible; with bw 60 and half the largest
        // volume the span is 31 wide.
        return {{x, float(x + 1 + bw * double(level.Volume()) / m), colour}};
    case kTypeVolume: {
        const double s = double(std::max<int64_t>(peak, 1));
        // Both sides are divided by the same peak, so the up half (right of centre) and the down
        // half (left) can be compared by length.
        const double f = level.up / s, g = level.down / s;
        const float centre = x + bw / 2;
        return {{centre, float(centre + bw / 2 * f), MakeColorRef(Shade(f, 80), Shade(f, 160), Shade(f, 80))},
                {float(centre - (bw / 2 * g - 1)), centre, MakeColorRef(Shade(g, 160), Shade(g, 80), Shade(g, 80))}};
    }
    default:
        return {{x, x + bw, colour}};
    }
}

QString CellText(int32_t type, const sPriceLevelVolume& level, int height)
{
    if (height <= kTextMinCellHeight)
        return {};
    switch (type) {
    case kTypeBidAsk:
    case kTypeProfileBidAsk:
        return QStringLiteral("%1x%2").arg(level.down).arg(level.up);
    case kTypeDelta:
    case kTypeProfileDelta:
        return QString::number(int64_t(level.up) - level.down);
    default:
        return {};
    }
}

// Halves round up, and the 'f' format keeps large volumes out of exponent notation.
QString VolumeRowText(float volume) { return QString::number(std::floor(double(volume) + 0.5), 'f', 0); }

QString CumulativeDeltaText(int32_t cumulative) { return QString::number(cumulative); }

void BuildSeries(std::span<sDHistoryBar> bars, const std::function<int64_t(FILETIME)>& tradingDay,
                 sStyledSeries& out)
{
    const size_t n = bars.size();
    // One element is kept even without bars, as sStyledSeries requires; lines not filled in the
    // loop stay zero.
    const size_t room = std::max<size_t>(n, 1);
    for (auto& line : out.lines)
        line.assign(room, 0.f);
    out.times.assign(room, 0);
    out.codes.assign(room, 0);
    out.count = int(n);
    out.tooMany = false;

    double running = 0;
    int64_t day = 0;
    for (size_t i = 0; i < n; ++i) {
        sDHistoryBar& b = bars[i];
        double up = 0, down = 0;
        for (const sPriceLevelVolume& l : b.levels) {
            up += l.up;
            down += l.down;
        }
        out.times[i] = b.time;
        out.Line(kLineOpen)[i] = b.open;
        out.Line(kLineHigh)[i] = b.high;
        out.Line(kLineLow)[i] = b.low;
        out.Line(kLineClose)[i] = b.close;
        out.Line(kLineVolume)[i] = float(up + down);
        out.Line(kLineVolumeUp)[i] = float(up);
        out.Line(kLineVolumeDown)[i] = float(down);
        b.volume = float(up + down);
        b.delta = float(up - down);

        // Without a tradingDay function every bar gets day 0, so the running delta never restarts.
        const int64_t d = tradingDay ? tradingDay(b.time) : 0;
        if (i == 0 || d != day)
            running = 0;
        day = d;
        running += double(b.delta);
        const double held = std::clamp(std::trunc(running), double(std::numeric_limits<int32_t>::min()),
                                       double(std::numeric_limits<int32_t>::max()));
        // The signed running delta is stored as its 32-bit pattern, so a reader must cast it back
        // to int32_t. Deltas of +5 and -8 on one day, then +2 on the next, store 5, -3 and 2.
        b.reserved = uint32_t(int32_t(held));
    }
    if (n > 0) {
        out.lastBuiltPrice = bars[n - 1].close;
        out.hasLastBuiltPrice = true;
    }
}

sExtent BarExtent(const sDHistoryBar& bar, double tick)
{
    // A level covers the tick above its price, hence the + 1: levels 100 to 103 at tick 0.25 span
    // 25.0 to 26.0.
    return {double(bar.lowest) * tick, (double(bar.highest) + 1) * tick};
}

sCompositeCell CompositeCell(int paneRight, const sPriceLevelVolume& level, int64_t largest)
{
    const int64_t t = largest > 0 ? largest : 1;
    const int64_t w = std::clamp<int64_t>(level.Volume() * 100 / t, 0, 100);
    sCompositeCell c;
    // The cell grows leftwards by one pixel per whole percent: 50 of 200 gives w = 25 and left =
    // paneRight - 105. A share below one percent is drawn like one percent.
    c.left = w == 0 ? paneRight - 81 : int(paneRight - w - 80);
    c.right = paneRight - 79;
    c.colour = level.up > level.down ? kColourPositive : level.down > level.up ? kColourNegative : kColourEqual;
    c.outlined = level.Volume() == largest;
    return c;
}

sCompositeLabels CompositeLabels(int32_t lowest, int32_t pocOffset, int32_t vaLow, int32_t vaHigh, double tick)
{
    // The offsets count from the composite's lowest level, and the last label takes its level's
    // upper edge. Lowest 100, offsets 3, 1 and 5 and tick 0.5 give 51.5, 50.5 and 53.
    return {(double(lowest) + pocOffset) * tick, (double(lowest) + vaLow) * tick,
            (double(lowest) + 1 + vaHigh) * tick};
}

QString CursorText(int32_t c, const sDHistoryBar& bar, int32_t compositeLowest,
                   std::span<const sPriceLevelVolume> composite, double tick, int digits)
{
    if (c < bar.lowest || c > bar.highest)
        return {};
    const int64_t k = int64_t(c) - bar.lowest;
    // A level inside the bar's range but past the end of its stored levels reads as zero volume;
    // the composite lookup below also guards against a negative index, since it may start above c.
    const sPriceLevelVolume own = k < int64_t(bar.levels.size()) ? bar.levels[size_t(k)] : sPriceLevelVolume{};
    const int64_t j = int64_t(c) - compositeLowest;
    const sPriceLevelVolume all =
        j >= 0 && j < int64_t(composite.size()) ? composite[size_t(j)] : sPriceLevelVolume{};
    return QStringLiteral("Lumetra\u2122\nPrice Range: %1 - %2\n\nPrice Vol: %3\nBxA Vol: %4x%5\n\nBxA: %6x%7\nDelta: %8")
        .arg(FormatNumber(float(c * tick), digits), FormatNumber(float((double(c) + 1) * tick), digits))
        .arg(all.Volume())
        .arg(all.down)
        .arg(all.up)
        .arg(own.down)
        .arg(own.up)
        .arg(int64_t(own.up) - own.down);
}

} // namespace kh::footprint
