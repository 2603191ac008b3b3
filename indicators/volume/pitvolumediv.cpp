/*
 * Subtracts each bar's sell volume from its buy volume and draws the result as columns around a
 * zero line. SetSource fixes the two input lines, Compute writes the differences to output 0, and
 * the range, painting and hit test read that one output. SetSource, GetMinMax and CheckPoint hold
 * the buffer lock while they touch the shared parameters or values.
 */
#include "indicators/volume/pitvolumediv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/volume/volumecalc.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"Volume Divergence", -1, eWidth::F32, CIndicator::kHistogram, u"PVD (Delta): ", u"Vol Div"}};
} // namespace

const sIndicatorDescriptor CPitVolumeDiv::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CPitVolumeDiv",
    .displayName = u"Pit Volume Divergence (Market Delta)",
    .catalogue = {kCataloguePit, 2, u"Pit Volume Divergence (Market Delta)"},
    .key = u"Pit Volume Divergence",
    .stem = u"PitVolumeDiv",
    .paramSize = sizeof(sPitParam),
    .appearanceSize = sizeof(sVolumeLook),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleVolume",
    .digitsFromSource = false,
    .digits = 0,
    .sheetCaption = u"Pit Volume Divergence Settings",
};

// The base receives the addresses of m_param and m_appearance before those members are
// initialised, so Construct() waits for the body, when both hold their starting values.
CPitVolumeDiv::CPitVolumeDiv(IChartHost& host) : CVolumeFamily(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
}

void CPitVolumeDiv::SetSource(CChartObject* source, int)
{
    CVolumeFamily::SetSource(source, 9);
    std::lock_guard g(BufferLock());
    // Set after the base call, so the pair 9 and 10 stands whatever line index was asked for.
    m_param = {9, 10};
}

void CPitVolumeDiv::Compute() { VolumeDelta(Input(m_param.buy), Input(m_param.sell), Output(0)); }

void CPitVolumeDiv::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    WidenRange(first, last, min, max, 0, false);
    // Keeps zero in view and gives a flat window some height: 0 to 0 becomes -0.5 to 0.5, and 120
    // to 300 becomes -0.5 to 300.
    max = std::max(max, 0.5f);
    min = std::min(min, -0.5f);
}

void CPitVolumeDiv::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    const std::span<const FILETIME> times = GetTimes();
    const int n = GetBarCount();
    if (!view || n <= 0 || times.empty())
        return;
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    const sVolumeLook look = LookOf<sVolumeLook>(view);
    const std::span<const float> out = OutputValues(0);
    view->ClipToPlotArea(dc);
    const int zero = view->PriceToY(0.0f);
    // Half the column width: a bar width of 20 gives 7, so the column spans 2 * 7 + 1 = 15 pixels;
    // narrow bars stop at 1, or 3 pixels.
    const int h = std::max(1, int(view->GetBarWidth() * 0.5f - 3));
    const int end = std::min<int>({m_lastVisible + 1, n, int(times.size()), int(out.size())});
    for (int i = std::max(m_firstVisible, 0); m_firstVisible >= 0 && i < end; ++i) {
        const float fx = view->TimeToX(times[size_t(i)], GetPeriod());
        // Rounds to the nearest pixel; the clamp comes before the cast because converting a float
        // outside int's range is undefined.
        const int x = std::isfinite(fx) ? int(std::clamp(std::floor(fx + 0.5f), -1e6f, 1e6f)) : 0;
        const int y = view->PriceToY(out[size_t(i)]);
        // A zero delta shows as a one-pixel line of the negative colour on the zero level.
        if (y < zero)
            dc.FillRect({x - h, y, x + h + 1, zero + 1}, GdiBrush::Solid(look.up));
        else
            dc.FillRect({x - h, zero, x + h + 1, y + 1}, GdiBrush::Solid(look.down));
    }
    view->ClipToPane(dc);
    const float lastValue = LastValue(0);
    view->DrawPriceLabel(dc, look.showMarker, lastValue > 0 ? look.up : look.down, look.textColor, lastValue,
                         GetDigits());
}

int CPitVolumeDiv::CheckPoint(int bar, int, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    return HitHistogram(bar, y, view, 0);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CPitVolumeDiv, kh::CPitVolumeDiv::kTypeId);
