#pragma once
// What the volume family's kinds share: their blocks (the two-colour histogram look, the
// line/histogram/dots look, the buy/sell pair of series), value texts without a change part, and
// the two ways they draw one series: a histogram coloured by rise, and a line whose plot type the
// view chooses. Also `CCopiedLine`, the body of Open Interest and the Total Bid and Total Offer
// volumes: one line of the main series copied with the feed's gaps repaired.

#include <cstdint>
#include <cstring>
#include <span>

#include "indicators/kit/kitindicator.h"

namespace kh {

// Two-colour histogram: Volume, Tick volume, Pit Volume Divergence.
struct sVolumeLook {
    COLORREF up = 0x00FF00;
    COLORREF down = 0x008000;
    int32_t showMarker = 1;
    COLORREF textColor = 0x000000;
};
static_assert(sizeof(sVolumeLook) == 16);

// One line drawn as a line, a histogram or dots: Open Interest, Total Bid and Total Offer.
struct sPlotLook {
    sLineF line{1, 0xF0F0F0, 0, 2.0f, 0xDC0000};
    int32_t plotType = 0;  // 0 line, 1 histogram, 2 dots
};
static_assert(sizeof(sPlotLook) == 24);

// One input series index: Volume, Open Interest, Total Bid and Total Offer.
struct sSeriesParam {
    int32_t series = 0;
};
static_assert(sizeof(sSeriesParam) == 4);

// The buy and sell series of the Pit kinds, fixed by the source setting.
struct sPitParam {
    int32_t buy = 0;
    int32_t sell = 0;
};
static_assert(sizeof(sPitParam) == 8);

// "Vol: 2500K": the value alone, after its prefix when asked.
QString PrefixedValue(const char16_t* prefix, float value, int digits, int withPrefix);

class CVolumeFamily : public CKitIndicator {
public:
    bool HasSourceConditions() const override { return false; }
    // The heading, then "Name: value" of each output the descriptor names for the cursor.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    // The value alone after the line's prefix (a line past the table reads the first).
    QString GetValueText(int line, int bar, int withPrefix) const override;
    // Kinds drawn by their own painter lead their look with this colour.
    COLORREF GetColor() const override;

protected:
    using CKitIndicator::CKitIndicator;

    // Bars from zero to the value, `up` where the value rose against the bar before, else `down`.
    void PaintHistogram(Gdi& dc, CChartObjectView* view, int line, COLORREF up, COLORREF down);
    // Inside the histogram bar of `line` at `bar`.
    int HitHistogram(int bar, int y, CChartObjectView* view, int line);
    // The line in the look's pen, as line (0), histogram (1) or dots (2), with its price label.
    void PaintPlotted(Gdi& dc, CChartObjectView* view, int line, const sLineF& look, int32_t plotType);
    int HitPlotted(int bar, int x, int y, CChartObjectView* view, int line, int32_t plotType);
    // Visible bars widen the range; `skipZeros`: empty values take no part.
    void WidenRange(FILETIME first, FILETIME last, float& min, float& max, int line, bool skipZeros);
    float LastValue(int line) const;
    float ValueAt(int line, int bar) const;
};

// Open Interest, Total Bid and Total Offer: one chosen line of the source, repaired.
class CCopiedLine : public CVolumeFamily {
public:
    const sPlotLook& Look() const { return m_appearance; }
    const sSeriesParam& Param() const { return m_param; }

    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    // The heading, the label, then the value without a name.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

protected:
    CCopiedLine(IChartHost& host, const sIndicatorDescriptor& descriptor, sSeriesParam param, sPlotLook look);
    QString MakeLabel() const override { return {}; }
    void Compute() override;

    sSeriesParam m_param;
    sPlotLook m_appearance;
};

} // namespace kh
