#pragma once
// Footprint bars: the pure maths of the footprint chart style. Bars come from a footprint
// history (volume per price level, split into volume taken at the ask and at the bid); these
// functions turn its records into the series' lines and say what each cell, row and composite
// level looks like, so the painter only places rectangles and text.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QString>

#include "chart/model/basedata.h"
#include "chart/model/chartstyles.h"
#include "chart/model/gdi.h"
#include "core/profiles/intradayrecords.h"

namespace kh::footprint {

enum eType : int32_t {
    kTypeBidAsk = 0,
    kTypeDelta = 1,
    kTypeProfile = 2,
    kTypeProfileBidAsk = 3,
    kTypeProfileDelta = 4,
    kTypeVolume = 5,
};

inline constexpr COLORREF kColourEqual = 0xC4FFFF;
inline constexpr COLORREF kColourPositive = 0x9FCF9F;
inline constexpr COLORREF kColourNegative = 0x999ACC;
inline constexpr COLORREF kColourCursor = 0x9FCFFF;
inline constexpr COLORREF kColourRising = 0x00D200;
inline constexpr COLORREF kColourFalling = 0x0000C8;
inline constexpr COLORREF kColourValueArea = 0x006400;
// Cells taller than this carry their text.
inline constexpr int kTextMinCellHeight = 12;
// Height of the three bottom rows together; the scale keeps this room under the bars.
inline constexpr int kBottomRowsHeight = 42;
inline constexpr int kScaleShift = 45;

// Pixel width of one bar and of the right-hand column.
float BarWidth(const sFootprintSettings& s);
float ColumnWidth(const sFootprintSettings& s);

// The level holding a price: floor(price / tick + 0.001); 0 for a tick that numbers no levels
// and held at the 32-bit limits.
int32_t PriceLevel(double price, double tick);

// The colour of a level by ask against bid and its total against the bar's largest total.
COLORREF CellColour(int32_t ask, int32_t bid, int64_t largest);
// Bottom rows and composite levels by sign.
COLORREF SignColour(double value);

// One filled part of a cell, from left (included) to right (excluded).
struct sCellSpan {
    float left = 0;
    float right = 0;
    COLORREF colour = 0;
};
// The filled parts of a level's cell in a bar at x of width bw: one for types 0-4, two for
// type 5 (ask right of the centre, bid left). `largest` is the bar's largest level total, `peak`
// its largest single ask or bid value (type 5 only).
std::vector<sCellSpan> CellSpans(int32_t type, float x, float bw, const sPriceLevelVolume& level,
                                 int64_t largest, int64_t peak);
// The text of a cell `height` pixels high; empty when the type writes none or the cell is too low.
QString CellText(int32_t type, const sPriceLevelVolume& level, int height);
// The bar's largest level total (1 when 0) and largest single ask or bid value (at least 1).
int64_t LargestTotal(const sDHistoryBar& bar);
int64_t PeakSide(const sDHistoryBar& bar);

// The bottom rows' texts: total volume and delta rounded half up, the cumulative delta.
QString VolumeRowText(float volume);
QString CumulativeDeltaText(int32_t cumulative);

// Fills the series' lines from the history's bars and writes each record's total volume, delta
// and cumulative delta (kept in the record's reserved word). The running delta restarts whenever
// `tradingDay` of a bar's time differs from the previous bar's. All sixteen lines, the times and
// the codes end up with max(count, 1) elements.
void BuildSeries(std::span<sDHistoryBar> bars, const std::function<int64_t(FILETIME)>& tradingDay,
                 sStyledSeries& out);
inline int32_t CumulativeDelta(const sDHistoryBar& bar) { return int32_t(bar.reserved); }

// The price extent of a bar record: lowest level × tick to (highest level + 1) × tick.
struct sExtent {
    double low = 0;
    double high = 0;
};
sExtent BarExtent(const sDHistoryBar& bar, double tick);

// One composite level: the filled rectangle from left to right (excluded) ending 79 px before
// the pane's right edge, and whether it is the largest (outlined).
struct sCompositeCell {
    int left = 0;
    int right = 0;
    COLORREF colour = 0;
    bool outlined = false;
};
sCompositeCell CompositeCell(int paneRight, const sPriceLevelVolume& level, int64_t largest);

// The composite's point of control and value area as prices. `pocOffset`, `vaLow` and `vaHigh`
// are offsets from the composite's lowest level; the high end is the top of its level.
struct sCompositeLabels {
    double poc = 0;
    double valueLow = 0;
    double valueHigh = 0;
};
sCompositeLabels CompositeLabels(int32_t lowest, int32_t pocOffset, int32_t vaLow, int32_t vaHigh, double tick);

// The cursor text over level c of a bar, with the composite's entry at the same level (zero when
// the composite does not reach it). Empty when c lies outside the bar's levels.
QString CursorText(int32_t c, const sDHistoryBar& bar, int32_t compositeLowest,
                   std::span<const sPriceLevelVolume> composite, double tick, int digits);

} // namespace kh::footprint
