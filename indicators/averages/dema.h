#pragma once
// DEMA (kind 5): the difference of a fast and a slow exponential average of the input and an
// exponential average of that difference, in a pane of its own. Lengths are real numbers.

#include <bit>
#include <cstdint>

#include "chart/model/kernels.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

// With α = 2/(L + 1): E1 and E2 exponential averages of x with L1 and L2 seeded with x[0],
// dema = E1 − E2, signal seeded with dema[0] and following it with L3 (its new term in f64).
// Lengths of −1 or below (or not finite) have no α: nothing is written.
void CalcDEMA(FloatIn x, FloatOut dema, FloatOut signal, float fast, float slow, float smoothing);

struct sDEMAParam {
    int32_t series = 0;
    float length1 = std::bit_cast<float>(0x41063C36u);  // 8.3897
    float length2 = std::bit_cast<float>(0x418C25E3u);  // 17.5185
    float length3 = std::bit_cast<float>(0x4110CE07u);  // 9.0503
};
static_assert(sizeof(sDEMAParam) == 16);

struct sDEMAAppearance {
    int32_t flag = 1;  // not read; kept in place
    sLineI dema{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI signal{1, 0xF0F0F0, 0, 1, 0xDC0000};
    int32_t trailing[6] = {0, 0, 2, 1, 0xFFFFFF, 0};  // only copied
};
static_assert(sizeof(sDEMAAppearance) == 68);

class CDEMA final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 5;
    static const sIndicatorDescriptor kDescriptor;

    explicit CDEMA(IChartHost& host);

    const sDEMAParam& Param() const { return m_param; }
    COLORREF GetColor() const override { return kNoColor; }
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override;
    void Compute() override;
    void FixParams(CParamFix& fix) const override
    {
        sDEMAParam& p = fix.Block<sDEMAParam>();
        fix.Finite(p.length1, "Length 1");
        fix.Finite(p.length2, "Length 2");
        fix.Finite(p.length3, "Length 3");
    }

private:
    sDEMAParam m_param;
    sDEMAAppearance m_appearance;
};

} // namespace kh
