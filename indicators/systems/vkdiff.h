#pragma once
// VK Difference (kind 24): the four VK lines weighted into one balance, up/down − down/up, as a
// histogram in a pane of its own with one optional level line.

#include <cstdint>
#include <span>

#include "indicators/kit/kitindicator.h"
#include "indicators/systems/vkblocks.h"

namespace kh {

// up = f1·U1 + f2·U2, down = f1·L1 + f2·L2 of the VK lines, out = up/down − down/up after both
// lengths' bars; 0 before, on zero sums, and everywhere with fewer bars than Length 2.
void CalcVKDifference(std::span<const float> x, const sVKdiffParam& p, std::span<float> out);

class CVKdiff final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 24;
    static const sIndicatorDescriptor kDescriptor;

    explicit CVKdiff(IChartHost& host);

    const sVKdiffParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    int GetPlotStyle(int, CChartObjectView*) const override { return kHistogram; }
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    COLORREF GetColor() const override { return COLORREF(-1); }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sVKdiffParam m_param;
    sVKdiffLook m_appearance;
};

} // namespace kh
