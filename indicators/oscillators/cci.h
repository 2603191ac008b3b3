#pragma once
// CCI, Commodity Channel Index (kind 7): the input's distance from its simple average over n
// bars in units of 0.015 mean deviations; "Modified CCI" measures a window typical price
// (highest high, lowest low, close) against the same average.

#include <cstdint>

#include "core/kit/vectorwidth.h"
#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sCCIParam {
    int32_t series = 0;
    int32_t length = 9;
    int32_t modified = 0;
};
static_assert(sizeof(sCCIParam) == 12);

struct sCCIAppearance {
    int32_t leading = 1;
    sLineI line{1, 0xF0F0F0, 0, 1, 0xDC0000};
    int32_t trailing[6] = {0, 0, 2, 1, 0xFFFFFF, 0};
};
static_assert(sizeof(sCCIAppearance) == 48);

// The first n bars are 0. With `high`, `low` and `close` given (modified), the price is the
// typical price of the window's highest high and lowest low and the bar's close; the average
// and the deviation always follow `x`.
void CalcCCI(std::span<const float> x, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, std::span<float> out, int length, bool modified);
// The same on the vector path of `width` at most; every width gives the same bits.
void CalcCCI(std::span<const float> x, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, std::span<float> out, int length, bool modified,
             eVectorCap width);

class CCCI final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 7;
    // Records of pages older than this hold no modified flag.
    static constexpr int kModifiedVersion = 3;
    static const sIndicatorDescriptor kDescriptor;

    explicit CCCI(IChartHost& host);

    const sCCIParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;

protected:
    QString MakeLabel() const override { return QString::number(m_param.length); }
    void Compute() override;
    bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block) override;

private:
    sCCIParam m_param{};
    sCCIAppearance m_appearance{};
};

} // namespace kh
