#pragma once
// Volume Profile (kind 56): over its source's price pane, the traded volume of the last
// "Calc. bars" bars by price, as bars growing leftwards from the right edge of the plot area.
// Hovering a bin shows its volume.

#include <array>

#include "indicators/kit/kitindicator.h"
#include "indicators/volume/volumecalc.h"

namespace kh {

struct sProfileParam {
    int32_t volume = 4;  // series of the volumes (4, whatever the source setting is given)
    int32_t high = 1;
    int32_t low = 2;
    int32_t calcBars = 1000;
    int32_t bins = 200;  // no editor; 1..201
};
static_assert(sizeof(sProfileParam) == 20);

struct sProfileLook {
    COLORREF colour = 0x2894FF;
};
static_assert(sizeof(sProfileLook) == 4);

class CVolumeProfile final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 56;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sProfileParam kParamDefaults{};
    static constexpr sProfileLook kAppearanceDefaults{};
    // Views of files 1..21 kept a 20-byte record whose first four bytes are the colour.
    static constexpr int kOldLookFirst = 1, kOldLookLast = 21;

    explicit CVolumeProfile(IChartHost& host);

    const sProfileParam& Param() const { return m_param; }
    sVolumeBins Bins() const;
    // The bin the last hit test found, -1 none.
    int HitBin() const { return m_hitBin; }

    void FixParams(CParamFix& fix) const override;
    void SetSource(CChartObject* source, int) override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }
    COLORREF GetColor() const override;
    uint32_t GetAppearanceSize(int version) const override;
    std::vector<uint8_t> NewAppearance(int version) const override;
    void UpgradeAppearance(int version, std::vector<uint8_t>& block) override;

protected:
    QString MakeLabel() const override { return QString::number(m_param.calcBars); }
    void Compute() override;

private:
    sProfileParam m_param = kParamDefaults;
    sProfileLook m_appearance = kAppearanceDefaults;
    sVolumeBins m_bins;
    // Built by each paint, read by the hit test (both on the UI thread): left, top, right, bottom.
    std::array<std::array<int, 4>, sVolumeBins::kMaxBins> m_hitRects{};
    int m_hitBin = -1;
};

} // namespace kh
