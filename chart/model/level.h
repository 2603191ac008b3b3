#pragma once
// A horizontal reference level of an indicator's pane (the 50 line of an oscillator): a value
// in the indicator's units, the pen it is drawn with and an optional value label on the price
// scale. Each chart object owns an ordered list of them; kinds seed it with their defaults.

#include <cstdint>

#include "chart/model/chartobject.h"
#include "chart/model/objectparts.h"

namespace kh {

class CLevel final : public ILinkedLevel {
public:
    // Records carry an f64 value from this file version on; f32 before.
    static constexpr int kDoubleValueVersion = 91;
    static constexpr size_t kRecordSize = 28;
    static constexpr size_t kOldRecordSize = 24;

    // A new level: dashed, width 1, colour 0xC80000, no marker.
    explicit CLevel(double value = 0.0);
    // A kind's default level.
    CLevel(double value, float width, uint32_t style, COLORREF colour);

    bool Write(QIODevice& file) const override;
    bool Read(QIODevice& file, int version) override;
    // A value that is not a number cannot be drawn; a width that is not a finite number of at
    // least 0 becomes 1.
    bool FixLoaded(QStringList& notes) override;
    // Under the objects of the pane: the line across the plot area, then its label.
    void Draw(Gdi& dc, CChartObjectView* view) override;

    // The whole pixels of a pen of this width (NaN and negatives are 0; nothing past 100).
    static int PenWidth(float width);

    double value = 0.0;
    uint32_t showMarker = 0;
    COLORREF markerTextColor = 0xF2F2F2;
    uint32_t penStyle = 1;
    float width = 1.0f;
    COLORREF lineColor = 0xC80000;
};

} // namespace kh
