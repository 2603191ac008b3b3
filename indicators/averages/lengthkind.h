#pragma once
// The one-line kinds whose parameter block is a series index and a whole-number length
// (Highest, Lowest, Hull MA, TSF, KAMA): the block, the "Len: %d" style label, the length
// check and the old-file width upgrade. Each kind gives its descriptor and calculation.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sLengthParam {
    int32_t series = 0;
    int32_t length = 14;
};
static_assert(sizeof(sLengthParam) == 8);

class CLengthKind : public CKitIndicator {
public:
    const sLengthParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void UpgradeAppearance(int version, std::vector<uint8_t>& block) override;

protected:
    struct sShape {
        const char* labelPrefix;  // "Len: " or "Period: "
        int32_t minLength;        // the smallest length the calculation defines
        int intWidthBefore;       // files older than this kept the width as an i32 (0: none)
    };
    // `line` is the kind's 20-byte line record (sLineF or sLineI) with its built-in values.
    CLengthKind(IChartHost& host, const sIndicatorDescriptor& descriptor, sLengthParam param, const void* line,
                sShape shape);
    QString MakeLabel() const override;

    sLengthParam m_param;
    uint8_t m_appearance[20] = {};

private:
    sShape m_shape;
};

} // namespace kh
