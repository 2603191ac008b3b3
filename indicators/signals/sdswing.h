#pragma once
// What the four swing kinds share (HiCount, LoCount, HiPeak Tracks, LoPeak Tracks): the swing
// rule, their blocks and texts. A swing high is a bar above the two bars after it with two lower
// bars before it, found looking back before any higher bar (an equal bar restarts the count); a
// swing low mirrors it. A swing is known on its confirming bar, two bars later.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sSDParam {
    int32_t series = 1;
    int32_t reserved = 5;  // no editor, not read
};
static_assert(sizeof(sSDParam) == 8);

struct sSDCountLook {
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0x0000DC};
    int32_t showLevel = 1;
    float levelValue = 15.0f;
    sLineF level{0, 0xF0F0F0, 1, 1.0f, 0x0000DC};
};
static_assert(sizeof(sSDCountLook) == 48);

// Whether bar i confirms a swing (high or low) at bar i − 2.
bool ConfirmsSwing(std::span<const float> x, size_t i, bool high);
// Counts: bars since the last confirmed swing (1 on the confirming bar). Peaks: the price of the
// last confirmed swing (the first value until one is found).
void CalcSDSwing(std::span<const float> x, std::span<float> out, bool high, bool count);

class CSDSwingKind : public CKitIndicator {
public:
    const sSDParam& Param() const { return m_param; }
    // The heading, a blank line, "Value: " and the value.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;

protected:
    CSDSwingKind(IChartHost& host, const sIndicatorDescriptor& d, void* appearance, int32_t series, bool high, bool count);

    QString MakeLabel() const override { return {}; }
    void Compute() override;

    sSDParam m_param;

private:
    bool m_high, m_count;
};

// The counts: a pane of their own, one level line.
class CSDCountKind : public CSDSwingKind {
public:
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());

protected:
    CSDCountKind(IChartHost& host, const sIndicatorDescriptor& d, int32_t series, bool high);

    sSDCountLook m_appearance;
};

// The peak tracks: a step line over the source.
class CSDPeakKind : public CSDSwingKind {
protected:
    CSDPeakKind(IChartHost& host, const sIndicatorDescriptor& d, int32_t series, bool high, COLORREF colour);

    sLineF m_appearance;
};

} // namespace kh
