#pragma once
// ZigZag (kind 50): alternating swing highs and lows of the source's highs and lows, a new swing
// needing a move beyond a percentage of the last swing price or a fixed amount, joined by legs
// over the source's pane, optionally with dotted retracement lines and their ratios.

#include <cstdint>
#include <vector>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sZigZagParam {
    int32_t series = 3;  // handed to the source; must exist, not read
    int32_t high = 1;
    int32_t low = 2;
    float percent = 5.0f;
    float value = 0.01f;
    int32_t mode = 0;  // 0 percent, 1 value
    int32_t showRetracement = 0;
};
static_assert(sizeof(sZigZagParam) == 28);

// Swings of highs `h` and lows `l`: `out` holds the swing price at every swing bar (the low when a
// bar is both), `peak` and `trough` their own kind; 0 elsewhere. All spans of one length.
void CalcZigZag(std::span<const float> h, std::span<const float> l, std::span<float> out, std::span<float> peak,
                std::span<float> trough, const sZigZagParam& p);

class CZigZag final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 50;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0x0000DC};

    explicit CZigZag(IChartHost& host);

    const sZigZagParam& Param() const { return m_param; }
    // "5.00 %" in percent mode, "0.0100" in value mode.
    static QString MakeLabel(const sZigZagParam& p);

    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }

protected:
    QString MakeLabel() const override { return MakeLabel(m_param); }
    void Compute() override;
    void FixParams(CParamFix& fix) const override
    {
        sZigZagParam& p = fix.Block<sZigZagParam>();
        fix.Finite(p.percent, "Percent");
        fix.Finite(p.value, "Value");
    }

private:
    struct sVertex {
        int x = 0, y = 0;
        float value = 0;
    };
    sZigZagParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
    std::vector<float> m_peak, m_trough;
    // Rebuilt by every paint, read by the hit test (both on the UI thread).
    std::vector<sVertex> m_vertices;
};

} // namespace kh
