#pragma once
// Vortex (kind 90): VI+ and VI-, the upward and downward vortex movements of the last period
// bars over their true ranges, in a pane of its own.

#include <cstdint>
#include <vector>

#include "indicators/kit/familykind.h"

namespace kh {

struct sVortexParam {
    int32_t reference = 0;  // the previous close (the source's series)
    int32_t high = 1;
    int32_t low = 2;
    int32_t period = 14;  // 0: every value leaves the window as it enters, both lines 0
};
static_assert(sizeof(sVortexParam) == 16);

struct sVortexAppearance {
    sLineI plus{1, 0xF0F0F0, 0, 1, 0x009600};
    sLineI minus{1, 0xF0F0F0, 0, 1, 0x0000C8};
};
static_assert(sizeof(sVortexAppearance) == 40);

// VI+ and VI- over reference, high and low (the bars all three have, within the outputs); `work`
// holds the per-bar movements and ranges. Nothing for a negative period.
void CalcVortex(std::span<const float> reference, std::span<const float> high, std::span<const float> low,
                std::span<float> plus, std::span<float> minus, int period, std::vector<float>& work);

class CVortex final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 90;
    static const sIndicatorDescriptor kDescriptor;

    explicit CVortex(IChartHost& host);

    const sVortexParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    bool HasSourceConditions() const override { return false; }
    COLORREF GetColor() const override { return kNoColor; }
    // The name alone, without the symbol and period.
    QString GetDisplayName() const override { return GetName(); }

protected:
    QString MakeLabel() const override { return QString::number(m_param.period); }
    void Compute() override;

private:
    sVortexParam m_param;
    sVortexAppearance m_appearance;
    std::vector<float> m_work;
};

} // namespace kh
