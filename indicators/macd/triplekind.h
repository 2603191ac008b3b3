#pragma once
// What TDI and TRIX share: one input series, one f32 length of the triple average, one line of
// whole-number width in a pane of its own with a level at 0, the 48-byte appearance block of
// Momentum and ROC, and the labelled cursor text.

#include <cstdint>

#include "indicators/macd/ratiokind.h"
#include "indicators/macd/triplecalc.h"

namespace kh {

struct sTripleParam {
    int32_t series = 0;
    float length = 5.0f;
};
static_assert(sizeof(sTripleParam) == 8);

class CTripleKind : public CKitIndicator {
public:
    const sTripleParam& Param() const { return m_param; }
    // 1..100000: below 1 the average's weight leaves 0..1 (and −1 divides by zero).
    void FixParams(CParamFix& fix) const override { fix.Length(fix.Block<sTripleParam>().length, "Length"); }

protected:
    CTripleKind(IChartHost& host, const sIndicatorDescriptor& d) : CKitIndicator(host, d, &m_param, &m_appearance) {}
    void Compute() override { CalcTripleRate(SeriesInput(), Output(0), m_param.length); }

    sTripleParam m_param;
    sRatioAppearance m_appearance;
};

} // namespace kh
