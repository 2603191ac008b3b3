#pragma once
// Pit Volume (kind 69) and Pit Tick Volume (kind 70): each bar's buy part as a bar above zero and
// its sell part as a bar below, from the main series' up and down volumes (lines 9 and 10) or
// tick volumes (11 and 12), with the last values on the price scale.

#include "indicators/volume/volumefamily.h"

namespace kh {

struct sPitLook {
    COLORREF buy = 0x00C800;
    COLORREF sell = 0x0000C8;
    int32_t showBuy = 1;
    COLORREF buyText = 0x000000;
    int32_t showSell = 1;
    COLORREF sellText = 0x000000;
};
static_assert(sizeof(sPitLook) == 24);

class CPitVolume : public CVolumeFamily {
public:
    static constexpr uint32_t kTypeId = 69;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sPitLook kAppearanceDefaults{};

    explicit CPitVolume(IChartHost& host) : CPitVolume(host, kDescriptor, {9, 10}) {}

    const sPitParam& Param() const { return m_param; }
    const sPitLook& Look() const { return m_appearance; }

    void SetSource(CChartObject* source, int) override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    int GetPlotStyle(int, CChartObjectView*) const override { return kHistogram; }

protected:
    CPitVolume(IChartHost& host, const sIndicatorDescriptor& descriptor, sPitParam lines);
    QString MakeLabel() const override { return {}; }
    void Compute() override;
    // Pit Volume draws its two labels as a pair governed by the buy "Show"; the tick kind draws
    // each by its own flag.
    virtual void PaintLabels(Gdi& dc, CChartObjectView* view, const sPitLook& look);

private:
    sPitParam m_lines;
    sPitParam m_param{};
    sPitLook m_appearance = kAppearanceDefaults;
};

class CPitTickVolume final : public CPitVolume {
public:
    static constexpr uint32_t kTypeId = 70;
    static const sIndicatorDescriptor kDescriptor;

    explicit CPitTickVolume(IChartHost& host) : CPitVolume(host, kDescriptor, {11, 12}) {}

protected:
    void PaintLabels(Gdi& dc, CChartObjectView* view, const sPitLook& look) override;
};

} // namespace kh
