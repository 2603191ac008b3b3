#pragma once
// T3 and T3X share their parameter block, label, line record and checks; they differ in the
// smoothing step (chart/model/kernels.h: CalcT3, CalcT3X) and in the old-file width upgrade.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sT3Param {
    int32_t series = 0;
    float length = 10.0f;
    float volumeFactor = 0.7f;
    int32_t type = 3;   // number of passes, 1..6
    int32_t shift = 0;  // shown in the label; neither the values nor the drawing move
};
static_assert(sizeof(sT3Param) == 20);

class CT3Kind : public CKitIndicator {
public:
    static constexpr sLineF kAppearanceDefaults{1, 0xF0F0F0, 0, 1.0f, 0x000096};

    const sT3Param& Param() const { return m_param; }
    // "W: 10, 0.700": the prefix is picked by the pass count as the averaging methods name them.
    static QString MakeLabel(const sT3Param& p);

protected:
    CT3Kind(IChartHost& host, const sIndicatorDescriptor& descriptor);
    QString MakeLabel() const override { return MakeLabel(m_param); }
    void FixParams(CParamFix& fix) const override
    {
        // A length above 0 and a pass count of 1..6, or the line would calculate nothing and
        // stay under a label it was not made with.
        sT3Param& p = fix.Block<sT3Param>();
        fix.Positive(p.length, "Length");
        fix.Finite(p.volumeFactor, "Volume Factor");
        fix.Choice(p.type, "Passes", 1, 6);
    }

    sT3Param m_param;
    sLineF m_appearance = kAppearanceDefaults;
};

} // namespace kh
