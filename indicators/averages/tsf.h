#pragma once
// TSF, Time Series Forecast (kind 20): the least-squares line through the last n values, taken
// at the newest bar of the window.

#include "chart/model/kernels.h"
#include "core/kit/vectorwidth.h"
#include "indicators/averages/lengthkind.h"

namespace kh {

// out[i] = x[i] for the first n bars; after them the regression line's value at bar i over bars
// i − n + 1 … i (abscissa 1 for the oldest, n for the newest), sums taken from the newest bar
// back, all in f32. A window of one bar (or less) has no slope: the input is copied.
// Runs at the widest register `width` allows on this processor; every width gives the same bits.
void CalcTSF(FloatIn x, FloatOut out, int n, eVectorCap width);
// At the width KH_VECTOR_WIDTH leaves.
void CalcTSF(FloatIn x, FloatOut out, int n);

class CTSF final : public CLengthKind {
public:
    static constexpr uint32_t kTypeId = 20;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLengthParam kParamDefaults{0, 14};
    static constexpr sLineI kAppearanceDefaults{1, 0xF0F0F0, 0, 1, 0x000096};

    explicit CTSF(IChartHost& host);

protected:
    void Compute() override;
};

} // namespace kh
