#pragma once
// Moving Average (kind 2): one average of the chosen input line, by method, shifted in time and
// in value.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sMovingParam {
    int32_t series = 0;
    float length = 21.0f;
    float shiftY = 0.0f;
    int32_t type = 0;  // method 0..4; +100000: shift Y in value units, else percent
    int32_t shiftX = 0;
};
static_assert(sizeof(sMovingParam) == 20);

class CMoving final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 2;
    static constexpr int kValueUnits = 100000;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sMovingParam kParamDefaults{};
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0xE16941};

    explicit CMoving(IChartHost& host);

    const sMovingParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    // "S: 21", "E: 12.500", "W: 14, 3".
    static QString MakeLabel(const sMovingParam& p);

protected:
    bool PaintsOwnLinesOnly() const override { return true; }
    QString MakeLabel() const override { return MakeLabel(m_param); }
    void Compute() override;
    int OutputShift(int) const override { return m_param.shiftX; }

private:
    sMovingParam m_param = kParamDefaults;
    sLineF m_appearance = kAppearanceDefaults;
};

} // namespace kh
