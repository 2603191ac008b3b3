#pragma once
// The MACD painting MACD and MACD Diamond share: the MACD as a line (over the difference's
// histogram, or alone) or as a histogram of its own, the signal line, and both value labels.

#include <cstdint>

#include "chart/model/indicator.h"
#include "indicators/kit/descriptor.h"

namespace kh {

enum eMACDDisplay { kMACDLines = 0, kMACDLinesAndDifference = 1, kMACDHistogram = 2 };

struct sMACDLook {
    int32_t displayAs = kMACDLines;
    sLineI macd;
    sLineI signal;
    COLORREF up = 0;    // rising bars
    COLORREF down = 0;  // falling bars
};

// Draws outputs 0 (MACD), 1 (signal) and 2 (difference) of `k` on `view`, every series with the
// MACD line's width, over the visible range the caller has fixed. Nothing without bars.
void PaintMACDLines(CIndicator& k, Gdi& dc, CChartObjectView& view, const sMACDLook& look,
                    const float* line, const float* signal, const float* difference);

} // namespace kh
