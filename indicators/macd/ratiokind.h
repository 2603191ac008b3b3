#pragma once
// What Momentum and ROC share: one input series over a whole-number length, a value from the
// quotient of each bar and the bar n back, one line of whole-number width in a pane of its own
// with one level line, and the 48-byte appearance block both store.

#include <cstdint>

#include "chart/model/kernels.h"
#include "indicators/kit/familykind.h"

namespace kh {

struct sRatioParam {
    int32_t series = 0;
    int32_t length = 10;
};
static_assert(sizeof(sRatioParam) == 8);

// Only the line record is drawn and edited; the leading flag and the trailing record are
// carried at their offsets.
struct sRatioAppearance {
    int32_t flag = 1;
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    int32_t trail0 = 0;
    int32_t trail1 = 0;
    int32_t trailStyle = 2;
    int32_t trailWidth = 1;
    COLORREF trailColour = 0xDCDCDC;
    float trailValue = 0.0f;
};
static_assert(sizeof(sRatioAppearance) == 48);

// out[i] = (x[i] / x[i − n] − offset) × 100 from bar n on, 0 before. A zero (or non-finite
// quotient from a zero) base bar gives 0, not an infinity, so no scale or text sees one.
void CalcRatio(FloatIn x, FloatOut out, int n, float offset);

class CRatioKind : public CFamilyKind {
public:
    const sRatioParam& Param() const { return m_param; }
    bool HasSourceConditions() const override { return false; }
    void FixParams(CParamFix& fix) const override { fix.Length(fix.Block<sRatioParam>().length, "Length"); }

protected:
    CRatioKind(IChartHost& host, const sIndicatorDescriptor& d, float offset, float trailValue)
        : CFamilyKind(host, d, &m_param, &m_appearance, eCursor::Bare), m_offset(offset)
    {
        m_appearance.trailValue = trailValue;
    }
    QString MakeLabel() const override { return QString::number(m_param.length); }
    void Compute() override { CalcRatio(SeriesInput(), Output(0), m_param.length, m_offset); }

private:
    sRatioParam m_param;
    sRatioAppearance m_appearance;
    float m_offset;
};

} // namespace kh
