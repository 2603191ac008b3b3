#pragma once
// Keltner Channel (kind 38): a moving average of the close with bands a percentage of the
// average true range above and below it, over the source's pane. Edited in one dialog.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sKeltnerParam {
    int32_t close = 0;
    int32_t high = 1;
    int32_t low = 2;
    float length = 10.0f;
    int32_t type = 0;  // 0 simple, 1 exponential (passed on as the moving-average method)
    int32_t unused1 = 1;
    int32_t unused2 = 0;
    float percent = 50.0f;
};
static_assert(sizeof(sKeltnerParam) == 32);

// Centre, upper and lower records; every line is drawn with the upper record's width.
struct sKeltnerAppearance {
    sLineI centre{1, 0xF0F0F0, 0, 1, 0xC80000};
    sLineI upper{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI lower{1, 0xF0F0F0, 0, 1, 0x0000DC};
};
static_assert(sizeof(sKeltnerAppearance) == 60);

class CKeltner final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 38;
    static const sIndicatorDescriptor kDescriptor;

    explicit CKeltner(IChartHost& host);

    const sKeltnerParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    // Line 0 is the upper band here, 1 the centre line, 2 the lower band.
    QString GetValueText(int line, int bar, int withPrefix) const override;
    COLORREF GetColor() const override { return kNoColor; }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sKeltnerParam m_param;
    sKeltnerAppearance m_appearance;
};

} // namespace kh
