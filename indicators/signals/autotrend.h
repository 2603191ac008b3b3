#pragma once
// Automatic Trendlines (kind 54): finds by itself one line through two swing highs and one
// through two swing lows of the newest bars and draws each from its first point to the last bar
// over the source's pane. It fills no value series of its own.

#include <cstdint>
#include <span>

#include "indicators/kit/kitindicator.h"
#include "platform/filetime.h"

namespace kh {

struct sAutoTrendParam {
    int32_t high = 1;         // source line searched for swing highs
    int32_t low = 2;          // source line searched for swing lows
    int32_t length = 150;     // bars back from the last bar that are searched
    int32_t beginBars = 2;    // newest bars left out of the search
    int32_t sensitivity = 3;  // least distance in bars between a line's two points
    int32_t unused = 0;
};
static_assert(sizeof(sAutoTrendParam) == 24);

struct sAutoTrendLook {
    sLineI up{1, 0xFFFFFF, 0, 1, 0xDC0000};
    sLineI down{1, 0xFFFFFF, 0, 1, 0x0000DC};
};
static_assert(sizeof(sAutoTrendLook) == 40);

// A found line: through (a, va) and (k, vk), a != k.
struct sTrendLine {
    bool found = false;
    int a = 0, k = 0;
    float va = 0, vk = 0;
    FILETIME ta = 0, tk = 0;
    // The line's value at `bar`.
    float ValueAt(int bar) const
    {
        return k == a ? va : float(double(va) + double(bar - a) * (double(vk) - double(va)) / double(k - a));
    }
};
struct sTrendLines {
    sTrendLine up, down;
};

// The two lines over highs and lows (bar times from `times`, 0 past its end). Only finite values
// are swing points; a value that is not a number breaks no line.
sTrendLines FindTrendLines(std::span<const float> highs, std::span<const float> lows, std::span<const FILETIME> times,
                           const sAutoTrendParam& p);

class CAutoTrend final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 54;
    static const sIndicatorDescriptor kDescriptor;

    explicit CAutoTrend(IChartHost& host);

    const sAutoTrendParam& Param() const { return m_param; }
    sTrendLines Lines() const;

    // The source is taken; both series indices stay as they are.
    void SetSource(CChartObject* source, int inputSeries) override;
    // The high line's series, the low line's for any other index.
    int GetSourceSeries(int index) const override { return index ? m_param.low : m_param.high; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }
    FILETIME GetLastTime() override;
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sAutoTrendParam m_param;
    sAutoTrendLook m_appearance;
    sTrendLines m_lines;  // under the buffer lock
};

} // namespace kh
