#pragma once
// Relative Index (kind 65): one input line as the percentage change from its value at the first
// bar the chart shows, so charts of different symbols compare from a common start. Scrolling
// moves the reference bar: painting recalculates when the first visible bar changed.

#include <atomic>
#include <cstdint>

#include "indicators/oscillators/oscillatorbase.h"

namespace kh {

struct sRelIndexParam {
    int32_t series = 3;
    int32_t carried[3] = {0, 0, 0};
};
static_assert(sizeof(sRelIndexParam) == 16);

struct sRelIndexAppearance {
    int32_t referenceShown = 1;
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
    sLineF reference{0, 0, 2, 1.0f, 0xDCDCDC};
    float referenceValue = 0.0f;
};
static_assert(sizeof(sRelIndexAppearance) == 48);

// Percent change from the first bar whose time is not before `reference` (bar 0 when there is
// none). A reference value of 0 gives a line of 0s: there is no change to measure from nothing.
void CalcRelIndex(std::span<const float> x, std::span<const FILETIME> times, std::span<float> out, FILETIME reference);

class CRelIndex final : public COscillatorKind {
public:
    static constexpr uint32_t kTypeId = 65;
    static const sIndicatorDescriptor kDescriptor;

    explicit CRelIndex(IChartHost& host);

    const sRelIndexParam& Param() const { return m_param; }
    FILETIME ReferenceTime() const { return m_reference; }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sRelIndexParam m_param{};
    sRelIndexAppearance m_appearance{};
    // Time of the first visible bar the line was last painted for; painting sets it, the
    // recalculation workers read it.
    std::atomic<FILETIME> m_reference{0};
};

} // namespace kh
