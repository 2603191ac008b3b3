#pragma once
// The chart styles of the main series as pure functions over a span of history bars: plain bars,
// candles, line and dots, Pit bars, Heikin Ashi, Range bars, Three Line Break, Point & Figure,
// Kagi and Renko, then the inversion and the trim to the chart's bar limit. Every result holds
// sixteen output lines, the times and the codes, all of one length (at least one element), so
// nothing downstream can read one line past another's end.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/history/historyrecords.h"
#include "platform/filetime.h"

namespace kh {

// Chart style codes (0 and 9 are not used).
enum eChartStyle : int32_t {
    kStyleBars = 1,
    kStyleCandles = 2,
    kStyleLinear = 3,
    kStylePointFigure = 4,
    kStyleKagi = 5,
    kStyleRenko = 6,
    kStyleLineBreak = 7,
    kStyleHeikinAshi = 8,
    kStyleDots = 10,
    kStyleRangeBars = 11,
    kStylePitBars = 12,
    kStyleFootprint = 13,
    kStyleBarsNoOpen = 14,
};

// Output lines of the main series, by the index indicators ask for.
enum eSeriesLine : int {
    kLineOpen = 0,
    kLineHigh = 1,
    kLineLow = 2,
    kLineClose = 3,
    kLineVolume = 4,
    kLineMiddle = 5,
    kLineHlc3 = 6,
    kLineOhlc4 = 7,
    kLineTickVolume = 8,
    kLineVolumeUp = 9,
    kLineVolumeDown = 10,
    kLineTickVolumeUp = 11,
    kLineTickVolumeDown = 12,
    kLineOpenInterest = 13,
    kLineVolumeBid = 14,
    kLineVolumeOffer = 15,
    kSeriesLines = 16,
};

// Forex display modes: which side of a two-sided bar the prices come from.
enum eForexMode : int32_t { kModeBid = 1, kModeAsk = 2, kModeIndex = 3, kModeBidAsk = 4 };

// Bars whose UTC time of day lies in [start, end] (hour and minute, both ends in) take no part.
// A window whose end hour is below its start hour hides nothing.
struct sHiddenSession {
    bool on = false;
    int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;

    bool Hides(FILETIME utc) const;
    bool operator==(const sHiddenSession&) const = default;
};

struct sStyleParams {
    int32_t style = kStyleCandles;
    int32_t forexMode = kModeIndex;
    bool twoSided = false;
    int digits = 4;
    bool roundToDigits = true;  // false while the symbol's decimals are not known
    int32_t kagiBreak = 50;   // in points
    int32_t renkoBrick = 50;  // in points
    int32_t lineBreakLines = 3;
    int32_t pfBox = 50;       // in points
    int32_t pfReversal = 2;   // in boxes
    int32_t maxBars = 50000;  // derived bars (boxes, bricks) one build may make
    int chartMaxBars = 2500;  // the plain styles start this many valid bars before the end
    sHiddenSession hidden;

    bool operator==(const sStyleParams&) const = default;
};

// Where a build left off: what bringing it up to date with a changed newest bar needs.
struct sStyledTail {
    bool extendable = false;    // the style is built bar by bar (not Renko, Kagi, P&F, Line Break)
    size_t bars = 0;            // history bars built from
    size_t dataBeforeLast = 0;  // of them, bars holding data before the newest one
    size_t start = 0;           // the recent window's start (plain styles and Heikin Ashi)
    bool lastBarRow = false;    // the newest bar made the last row
};

struct sStyledSeries {
    std::array<std::vector<float>, kSeriesLines> lines;
    std::vector<FILETIME> times;
    std::vector<int32_t> codes;
    int count = 0;                  // bars built; the vectors hold max(count, 1) elements
    float lastBuiltPrice = 0;
    bool hasLastBuiltPrice = false; // an unknown display mode leaves the previous one
    bool tooMany = false;           // stopped at maxBars
    int digits = 4;                 // Range bars limit them to 9
    float kagiAmount = 0;           // Kagi: the reversal threshold used, in price units
    float pfBox = 0;                // Point & Figure: the box used, in price units
    sStyledTail tail;

    std::vector<float>& Line(int i) { return lines[size_t(i)]; }
    const std::vector<float>& Line(int i) const { return lines[size_t(i)]; }
};

// One unit of the last decimal: 10^-digits for 1..9 digits, else 1.
double PointOfDigits(int digits);
// Bars whose flags word (without the confirmed mark) is not zero hold data.
inline bool BarHoldsData(const sBar& b) { return (b.flags & ~kBarConfirmed) != 0; }

// Builds the bars of `p.style` from the history's bars. Middle, HLC/3 and OHLC/4 are filled.
sStyledSeries BuildStyledSeries(std::span<const sBar> bars, const sStyleParams& p);
// The same into `into`, whose storage is reused: a series rebuilt on every quote does not take
// fresh memory each time.
void BuildStyledSeries(std::span<const sBar> bars, const sStyleParams& p, sStyledSeries& into);
// Brings `s`, built from bars of which all but the newest are unchanged, up to date: `newest`
// holds the bars from that newest one on (it changed, and bars may have been appended). Only the
// rows those bars make are written, so a quote costs the same however long the series. False,
// and `s` unchanged, when the style or the change needs a whole build (or the series would pass
// `maxRows`).
bool UpdateNewestBars(std::span<const sBar> newest, const sStyleParams& p, sStyledSeries& s, int maxRows);
// Prices shown as 1/price; a bar with a zero price becomes a flat bar at 1.0.
void InvertStyledSeries(sStyledSeries& s);
// Keeps the newest `maxBars` bars of every line, the times and the codes together.
void KeepNewestBars(sStyledSeries& s, int maxBars);

} // namespace kh
