/*
 * Shows buying as bars above zero and selling as bars below it. SetSource copies the fixed pair
 * m_lines into m_param, Compute reads those series into outputs 0 and 1, and the range, painting
 * and hit test all work from the outputs. CPitTickVolume reuses all of this and has its own
 * descriptor and its own way of drawing the labels.
 */
#include "indicators/volume/pitvolume.h"

#include <algorithm>
#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/volume/volumecalc.h"

namespace kh {

namespace {
// The offset of -1 is no position in sPitLook; Paint passes the buy and sell looks to the
// histograms itself.
constexpr sOutputLine kPitOutputs[] = {
    {u"Volume Buy", -1, eWidth::F32, CIndicator::kHistogram, u"PitVol [Up]: ", u"Vol Buy"},
    {u"Volume Sell", -1, eWidth::F32, CIndicator::kHistogram, u"PitVol [Dn]: ", u"Vol Sell"},
};
constexpr sOutputLine kTickOutputs[] = {
    {u"Volume Buy", -1, eWidth::F32, CIndicator::kHistogram, u"PitTick [Up]: ", u"Vol Buy"},
    {u"Volume Sell", -1, eWidth::F32, CIndicator::kHistogram, u"PitTick [Dn]: ", u"Vol Sell"},
};
} // namespace

const sIndicatorDescriptor CPitVolume::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CPitVolume",
    .displayName = u"Pit Volume",
    .catalogue = {kCataloguePit, 1, u"Pit Volume"},
    .key = u"Pit Volume",
    .stem = u"PitVolume",
    .paramSize = sizeof(sPitParam),
    .appearanceSize = sizeof(sPitLook),
    .outputs = kPitOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleVolume",
    .digitsFromSource = false,
    .digits = 0,
    .sheetCaption = u"PitVolume/PitTickVolume Settings",
};

// Its own stem: "Save as Default" on its sheet sets new Pit Tick Volume indicators only.
const sIndicatorDescriptor CPitTickVolume::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CPitTickVolume",
    .displayName = u"Pit Tick Volume",
    .catalogue = {kCataloguePit, 3, u"Pit Tick Volume"},
    .key = u"Pit Tick Volume",
    .stem = u"PitTickVolume",
    .paramSize = sizeof(sPitParam),
    .appearanceSize = sizeof(sPitLook),
    .outputs = kTickOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleVolume",
    .digitsFromSource = false,
    .digits = 0,
    .sheetCaption = u"PitVolume/PitTickVolume Settings",
};

// For a CPitTickVolume this body runs before the derived part exists, so virtual calls made from
// Construct() reach CPitVolume's versions. What differs between the kinds therefore comes in as
// arguments.
CPitVolume::CPitVolume(IChartHost& host, const sIndicatorDescriptor& descriptor, sPitParam lines)
    : CVolumeFamily(host, descriptor, &m_param, &m_appearance), m_lines(lines)
{
    Construct();
}

// The index passed in is ignored. m_lines keeps the kind's own pair, so each new source starts
// from it again.
void CPitVolume::SetSource(CChartObject* source, int)
{
    CVolumeFamily::SetSource(source, m_lines.buy);
    std::lock_guard g(BufferLock());
    m_param = m_lines;
}

void CPitVolume::Compute()
{
    // A sell volume of 30 is stored as -30, so output 1 holds the lower bars ready for drawing and
    // for the range.
    CopyPlain(Input(m_param.buy), Output(0));
    CopyNegated(Input(m_param.sell), Output(1));
}

void CPitVolume::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    // Each output may move one end only: buying the maximum, selling the minimum. The other end
    // goes into this throwaway variable.
    float ignored = min;
    WidenRange(first, last, ignored, max, 0, false);
    ignored = max;
    WidenRange(first, last, min, ignored, 1, false);
    // Zero always shows with at least half a unit on each side.
    max = std::max(max, 0.5f);
    // If both ends are still 0 after the widening, the result is -0.5 to 0.5, so the scale has a
    // height to divide by.
    min = std::min(min, -0.5f);
}

void CPitVolume::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sPitLook look = LookOf<sPitLook>(view);
    view->ClipToPlotArea(dc);
    PaintHistogram(dc, view, 0, look.buy, look.buy);
    PaintHistogram(dc, view, 1, look.sell, look.sell);
    // The bars were clipped to the plot area; the wider clip must be back before the labels, or
    // parts outside the plot would be cut off.
    view->ClipToPane(dc);
    PaintLabels(dc, view, look);
}

// One flag, showBuy, turns both labels on or off here, as they are drawn as a pair. The second
// value is negative, being the last of the negated output.
void CPitVolume::PaintLabels(Gdi& dc, CChartObjectView* view, const sPitLook& look)
{
    if (look.showBuy)
        view->DrawPriceLabelPair(dc, look.buy, look.buyText, look.sell, look.sellText, LastValue(0), LastValue(1),
                                 GetDigits());
}

// Here each label has its own flag. Buying is drawn last and so lies on top where the two overlap.
void CPitTickVolume::PaintLabels(Gdi& dc, CChartObjectView* view, const sPitLook& look)
{
    view->DrawPriceLabel(dc, look.showSell, look.sell, look.sellText, LastValue(1), GetDigits());
    view->DrawPriceLabel(dc, look.showBuy, look.buy, look.buyText, LastValue(0), GetDigits());
}

// The x position is not needed, since the bar is already given. A hit on either histogram gives
// the same 1, so the caller can't tell buying from selling.
int CPitVolume::CheckPoint(int bar, int, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    return HitHistogram(bar, y, view, 1) || HitHistogram(bar, y, view, 0) ? 1 : 0;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CPitVolume, kh::CPitVolume::kTypeId);
KH_CHART_OBJECT_KIND(kh::CPitTickVolume, kh::CPitTickVolume::kTypeId);
