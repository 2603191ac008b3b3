#pragma once
// Volume (kind 10) and Tick volume (kind 52): the main series' volume or tick-volume line as a
// histogram in a pane of its own, each bar coloured by whether it rose against the bar before.
// The two share everything but their names, the line they read and their value prefix.

#include "indicators/volume/volumefamily.h"

namespace kh {

class CVolume : public CVolumeFamily {
public:
    static constexpr uint32_t kTypeId = 10;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sVolumeLook kAppearanceDefaults{};

    explicit CVolume(IChartHost& host) : CVolume(host, kDescriptor, 4) {}

    const sSeriesParam& Param() const { return m_param; }
    const sVolumeLook& Look() const { return m_appearance; }

    // Whatever line is asked for, the kind reads its own.
    void SetSource(CChartObject* source, int) override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    int GetPlotStyle(int, CChartObjectView*) const override { return kHistogram; }

protected:
    CVolume(IChartHost& host, const sIndicatorDescriptor& descriptor, int32_t line);
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    int32_t m_line;
    sSeriesParam m_param{};
    sVolumeLook m_appearance = kAppearanceDefaults;
};

class CVolumeTick final : public CVolume {
public:
    static constexpr uint32_t kTypeId = 52;
    static const sIndicatorDescriptor kDescriptor;

    explicit CVolumeTick(IChartHost& host) : CVolume(host, kDescriptor, 8) {}
};

} // namespace kh
