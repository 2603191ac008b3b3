#pragma once
// VK_ALL_2 (kind 23): four positive lines from one series — e^(±avg/100) of a CCI-like
// oscillator for Length 1 (lines 1, 2) and Length 2 (lines 3, 4) — with two level lines.

#include <cstdint>

#include "indicators/kit/kitindicator.h"
#include "indicators/systems/vkblocks.h"

namespace kh {

class CVK2 final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 23;
    static const sIndicatorDescriptor kDescriptor;

    explicit CVK2(IChartHost& host);

    const sVK2Param& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    // The heading, a blank line and line 1's value.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    COLORREF GetColor() const override { return COLORREF(-1); }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sVK2Param m_param;
    sVK2Look m_appearance;
};

} // namespace kh
