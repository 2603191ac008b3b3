#pragma once
// Pit Volume Share (kind 75): the percentage of each bar's volume that was buying, 50 for a bar
// without volume, on the shared 0-100 scale with a level at 50.

#include "indicators/volume/volumefamily.h"

namespace kh {

struct sShareLook {
    int32_t plotType = 0;  // 0 line, 1 histogram, 2 dots
    sLineF line{1, 0xF0F0F0, 0, 1.0f, 0xDC0000};
};
static_assert(sizeof(sShareLook) == 24);

class CPitVolShare final : public CVolumeFamily {
public:
    static constexpr uint32_t kTypeId = 75;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sShareLook kAppearanceDefaults{};

    explicit CPitVolShare(IChartHost& host);

    const sPitParam& Param() const { return m_param; }
    const sShareLook& Look() const { return m_appearance; }

    void SetSource(CChartObject* source, int) override;
    int GetSourceSeries(int index) const override { return index == 1 ? m_param.sell : m_param.buy; }
    void SyncWithSource() override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sPitParam m_param{};
    sShareLook m_appearance = kAppearanceDefaults;
};

} // namespace kh
