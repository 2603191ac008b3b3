#pragma once
// RSI (kind 3): the relative strength of one input series, 0..100, in a pane on the shared
// 0-100 scale with levels at 80, 50 and 20.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sRSIParam {
    int32_t series = 0;
    float period = 9.0f;
    int32_t type = 0;  // stored and carried; the calculation has one smoothing
};
static_assert(sizeof(sRSIParam) == 12);

// Only the line record is drawn and edited; the rest is carried unchanged.
struct sRSIAppearance {
    int32_t flags[3] = {1, 1, 1};
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
    sLineF upper{0, 0, 2, 1.0f, 0x0000DC};
    sLineF middle{0, 0, 2, 1.0f, 0xFFFFFF};
    sLineF lower{0, 0, 2, 1.0f, 0xDC0000};
    float upperValue = 80.0f;
    float middleValue = 50.0f;
    float lowerValue = 20.0f;
    int32_t zone = 1;
    COLORREF zoneColour = 0x0000DC;
    float zoneLow = 25.0f;
    float zoneHigh = 75.0f;
};
static_assert(sizeof(sRSIAppearance) == 120);

class CRSI final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 3;
    // Files before this version hold a 104-byte appearance with whole-number widths.
    static constexpr int kFloatWidthVersion = 20;
    static constexpr uint32_t kOldAppearanceSize = 104;
    static const sIndicatorDescriptor kDescriptor;

    explicit CRSI(IChartHost& host);

    const sRSIParam& Param() const { return m_param; }
    bool HasSourceConditions() const override { return false; }
    void FixParams(CParamFix& fix) const override;
    uint32_t GetAppearanceSize(int version) const override;
    void UpgradeAppearance(int version, std::vector<uint8_t>& block) override;

protected:
    bool PaintsOwnLinesOnly() const override { return true; }
    QString MakeLabel() const override;
    void Compute() override;

private:
    sRSIParam m_param;
    sRSIAppearance m_appearance;
};

} // namespace kh
