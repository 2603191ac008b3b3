#pragma once
// Candlesticks Patterns (kind 68): seventeen one-, two- and three-bar candle patterns found on the
// source's bars, each marked on the source's pane by a filled rectangle around its bars with a
// two-letter label under it; pointing at a label names the pattern. The one output carries each
// bar's pattern code (0 none, 1..17) for other indicators and alerts.

#include <cstdint>
#include <span>
#include <vector>

#include "chart/model/gdi.h"
#include "core/kit/vectorwidth.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

struct sCandlesParam {
    int32_t open = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t close = 3;  // set by the source setting
    int32_t volume = 4;
    int32_t trend = 9;
    uint32_t useVolume = 1;
};
static_assert(sizeof(sCandlesParam) == 28);

struct sCandlesAppearance {
    COLORREF up = 0xCEFFCE;
    COLORREF down = 0xCECEFF;
    COLORREF neutral = 0x80FFFF;
    COLORREF text = 0x000000;
    uint32_t showHarami = 1;
    uint32_t showDoji = 1;
    uint32_t showLarge = 0;
    uint32_t showHammers = 1;
    uint32_t showDarkCloud = 1;
    uint32_t showEngulfing = 1;
    uint32_t showTwin = 1;
    uint32_t showStars = 1;
    uint32_t showWindow = 1;
};
static_assert(sizeof(sCandlesAppearance) == 52);

enum eCandlePattern : int {
    kNoPattern = 0,
    kEngulfingBearish = 1,
    kEngulfingBullish = 2,
    kDarkCloud = 3,
    kPiercingLine = 4,
    kHaramiUp = 5,
    kHaramiDown = 6,
    kWindowUp = 7,
    kWindowDown = 8,
    kTwinTop = 9,
    kTwinBottom = 10,
    kMorningStar = 11,
    kEveningStar = 12,
    kDoji = 13,
    kLargeUp = 14,
    kLargeDown = 15,
    kHammer = 16,
    kHangingMan = 17,
    kPatternCount = 18,
};

// What the chart shows of a pattern: its cursor name, label, fill (0 up, 1 down, 2 neutral), the
// appearance flag that shows it (byte offset in sCandlesAppearance) and the bars it spans.
struct sCandlePatternLook {
    const char16_t* name;
    const char16_t* label;
    int fill;
    int showFlag;
    int bars;
};
// Code 0 and codes past the table: null.
const sCandlePatternLook* CandlePatternLook(int code);

struct sCandleBars {
    std::span<const float> open, high, low, close, volume;
};

// A = 0.95 × Σ(high − low) over the last min(n, 100) bars / 100 (always 100, however few bars).
float CandleAverageRange(std::span<const float> high, std::span<const float> low);
// The pattern code of bar i (> trend, and trend ≥ 0) with average range `a`; the later of two
// patterns found wins, a gap (window) last of all. The volume test fails where `volume` has no value.
int CandlePatternAt(const sCandleBars& bars, size_t i, int trend, bool useVolume, float a);
// Every bar's code into `codes` (bars 0..trend, and bars some input lacks, are 0).
void CalcCandles(const sCandleBars& bars, std::span<float> codes, int trend, bool useVolume);
// The same in the vector registers of `width` at most (what the processor has of them).
void CalcCandles(const sCandleBars& bars, std::span<float> codes, int trend, bool useVolume, eVectorCap width);

class CCandles final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 68;
    static const sIndicatorDescriptor kDescriptor;

    explicit CCandles(IChartHost& host);

    const sCandlesParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void SyncWithSource() override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }
    COLORREF GetColor() const override;

protected:
    QString MakeLabel() const override { return QString::number(m_param.trend); }
    void Compute() override;

private:
    struct sLabel {
        GdiRect rect;
        int code;
    };
    sCandlesParam m_param;
    sCandlesAppearance m_appearance;
    // The labels the last paint drew, in drawing order; emptied when the bars change, so a hit
    // test never names a pattern from bars that are gone.
    std::vector<sLabel> m_labels;
    int m_hitCode = 0;
};

} // namespace kh
