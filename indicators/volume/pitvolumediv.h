#pragma once
// Pit Volume Divergence (kind 71): each bar's buy volume minus its sell volume as a column from
// the zero line, in the positive colour above zero and the negative colour at or below it.

#include "indicators/volume/volumefamily.h"

namespace kh {

class CPitVolumeDiv final : public CVolumeFamily {
public:
    static constexpr uint32_t kTypeId = 71;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sVolumeLook kAppearanceDefaults{0x00C800, 0x0000C8, 1, 0x000000};

    explicit CPitVolumeDiv(IChartHost& host);

    const sPitParam& Param() const { return m_param; }
    const sVolumeLook& Look() const { return m_appearance; }

    void SetSource(CChartObject* source, int) override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    int GetPlotStyle(int, CChartObjectView*) const override { return kHistogram; }

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sPitParam m_param{};
    sVolumeLook m_appearance = kAppearanceDefaults;
};

} // namespace kh
