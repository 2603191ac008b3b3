#pragma once
// Stochastic (kind 4), fast or slow: where the close lies in the high-low range of K bars (%K,
// averaged over the slowing in the slow form) and its simple or modified average (%D).

#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"
#include "indicators/oscillators/stochblocks.h"

namespace kh {

struct sStochParam {
    int32_t series = 0;
    int32_t high = 1;
    int32_t low = 2;
    int32_t k = 8;
    int32_t d = 3;
    int32_t slowing = 3;
    int32_t calculation = 0;  // 0 "Simple", 1 "Modified"
    int32_t selector = 1;     // no operation reads it
};
static_assert(sizeof(sStochParam) == 32);

// What the object keeps and its record holds (from version 11): the parameters and the slow
// flag behind them (1: %K averaged over the slowing), stored as the default "StochParamSlow".
struct sStochBlock {
    sStochParam param;
    int32_t slow = 0;
};
static_assert(sizeof(sStochBlock) == 36);

class CStochastic final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 4;
    // Records of pages from this version on carry the slow flag behind the block.
    static constexpr int kSlowFlagVersion = 11;
    static const sIndicatorDescriptor kDescriptor;

    explicit CStochastic(IChartHost& host);

    const sStochParam& Param() const { return m_block.param; }
    bool IsSlow() const { return m_block.slow != 0; }
    void SetSlow(bool slow);
    void FixParams(CParamFix& fix) const override;
    QString GetDisplayName() const override;
    COLORREF GetColor() const override { return kNoColor; }
    // "StochParam" (32 bytes) and "StochParamSlow" (4 bytes).
    void WriteParamDefault(std::span<const uint8_t> block) const override;

protected:
    QString MakeLabel() const override;
    void Compute() override;
    bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block) override;

private:
    sStochBlock m_block{};
    sStochAppearance m_appearance{};
};

} // namespace kh
