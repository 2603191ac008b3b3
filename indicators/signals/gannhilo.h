#pragma once
// Gann HiLo Activator (kind 44): one stepping line over its source, the simple average of the
// lows while the data series is judged rising, of the highs while it is judged falling.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sGannHiLoParam {
    int32_t series = 0;  // the data series compared with the averages
    int32_t high = 1;
    int32_t low = 2;
    int32_t length = 10;
};
static_assert(sizeof(sGannHiLoParam) == 16);

class CGannHiLo final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 44;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLineI kAppearanceDefaults{1, 0xF0F0F0, 0, 1, 0xFF0000};

    explicit CGannHiLo(IChartHost& host);

    const sGannHiLoParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    // The label first, then the heading; no "Locked".
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override { return QStringLiteral("Period: %1").arg(m_param.length); }
    void Compute() override;

private:
    sGannHiLoParam m_param;
    sLineI m_appearance = kAppearanceDefaults;
};

} // namespace kh
