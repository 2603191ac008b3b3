/*
 * Draws a source's volume or tick volume as a histogram that stands on zero. SetSource binds the
 * object to the line number given at construction, Compute copies that line into output 0, and the
 * range, painting and hit test work from that copy. CVolumeTick adds no methods of its own: it
 * passes another descriptor and line number to the CVolume constructor and inherits the rest.
 */
#include "indicators/volume/volume.h"

#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/volume/volumecalc.h"

namespace kh {

namespace {
constexpr sOutputLine kVolumeOutputs[] = {{u"Volume Value", -1, eWidth::F32, CIndicator::kHistogram, u"Vol: ", u"Value"}};
constexpr sOutputLine kTickOutputs[] = {{u"Volume Value", -1, eWidth::F32, CIndicator::kHistogram, u"VolTick: ", u"Value"}};
} // namespace

// Both read and write the same stored defaults.
const sIndicatorDescriptor CVolume::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVolume",
    .displayName = u"Volume",
    .catalogue = {kCatalogueGeneral, 15, u"Volume"},
    .key = u"Volume",
    .stem = u"Volume",
    .paramSize = sizeof(sSeriesParam),
    .appearanceSize = sizeof(sVolumeLook),
    .outputs = kVolumeOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleVolume",
    .digitsFromSource = false,
    .digits = 0,
    .helpContext = 113,
    .sheetCaption = u"Volume/TickVolume Settings",
};

// The scale key differs from CVolume's, unlike the stem, so tick counts do not share a scale with
// volumes.
const sIndicatorDescriptor CVolumeTick::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVolumeTick",
    .displayName = u"Tick volume",
    .catalogue = {kCatalogueGeneral, 17, u"Tick volume"},
    .key = u"Tick volume",
    .stem = u"Volume",
    .paramSize = sizeof(sSeriesParam),
    .appearanceSize = sizeof(sVolumeLook),
    .outputs = kTickOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleTickVolume",
    .digitsFromSource = false,
    .digits = 0,
    .helpContext = 113,
    .sheetCaption = u"Volume/TickVolume Settings",
};

// The line is 4 for Volume and 8 for Tick volume. Construct() runs in the body because the base
// was given pointers to members that are initialised only after it.
CVolume::CVolume(IChartHost& host, const sIndicatorDescriptor& descriptor, int32_t line)
    : CVolumeFamily(host, descriptor, &m_param, &m_appearance), m_line(line)
{
    Construct();
}

void CVolume::SetSource(CChartObject* source, int) { CVolumeFamily::SetSource(source, m_line); }

// A plain copy: zeros and outsized values stay as the feed gave them, unlike with CopyRepaired,
// which puts the previous bar's output in their place.
void CVolume::Compute() { CopyPlain(SeriesInput(), Output(0)); }

void CVolume::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    // Volumes are never negative: the range always holds zero.
    min = 0;
    WidenRange(first, last, min, max, 0, false);
}

void CVolume::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sVolumeLook look = LookOf<sVolumeLook>(view);
    view->ClipToPlotArea(dc);
    PaintHistogram(dc, view, 0, look.up, look.down);
    view->ClipToPane(dc);
    // The marker takes the rising colour even when the last bar fell.
    view->DrawPriceLabel(dc, look.showMarker, look.up, look.textColor, LastValue(0), GetDigits());
}

int CVolume::CheckPoint(int bar, int, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    return HitHistogram(bar, y, view, 0);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVolume, kh::CVolume::kTypeId);
KH_CHART_OBJECT_KIND(kh::CVolumeTick, kh::CVolumeTick::kTypeId);
