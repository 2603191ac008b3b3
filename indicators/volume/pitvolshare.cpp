/*
 * Plots the share of buying in each bar's volume. SetSource fixes the buy and sell series, Compute
 * hands both to BuyShare, which fills output 0, and Paint draws that output. Paint and CheckPoint
 * both take the plot type from the view's look, so the hit test follows the shape on screen.
 */
#include "indicators/volume/pitvolshare.h"

#include <cstring>

#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/volume/volumecalc.h"

namespace kh {

namespace {
// Offset 4 skips the plotType that comes before the line in sShareLook.
constexpr sOutputLine kOutputs[] = {{u"Value", 4, eWidth::F32, CIndicator::kLine, u"PVS: ", u"PV Share"}};
constexpr sDefaultLevel kLevels[] = {{50.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CPitVolShare::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CPitVolShare",
    .displayName = u"Pit Volume Share",
    .catalogue = {kCataloguePit, 4, u"Pit Volume Share"},
    .key = u"Pit Volume Share",
    .stem = u"PitVolShare",
    .paramSize = sizeof(sPitParam),
    .appearanceSize = sizeof(sShareLook),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .widthAtLeastOne = false,
    .sheetCaption = u"Pit Volume Share Settings",
};

CPitVolShare::CPitVolShare(IChartHost& host) : CVolumeFamily(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// The caller's series index is ignored: the base gets 9, and the pair is put back to 9 and 10 each
// time a source is set. The lock is taken only after the base call has returned.
void CPitVolShare::SetSource(CChartObject* source, int)
{
    CVolumeFamily::SetSource(source, 9);
    std::lock_guard g(BufferLock());
    m_param = {9, 10};
}

void CPitVolShare::SyncWithSource()
{
    // The base goes first, so the 2 digits set below replace whatever it left.
    CVolumeFamily::SyncWithSource();
    if (GetSource())
        SetDigits(2);
}

void CPitVolShare::Compute()
{
    const std::span<const float> buy = Input(m_param.buy), sell = Input(m_param.sell);
    if (buy.empty() || sell.empty())
        return;  // the output keeps its zeros
    BuyShare(buy, sell, Output(0));
}

void CPitVolShare::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sShareLook look = LookOf<sShareLook>(view);
    PaintPlotted(dc, view, 0, look.line, look.plotType);
}

int CPitVolShare::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    // Without a view there is no look to take the plot type from.
    if (!view)
        return 0;
    std::lock_guard g(BufferLock());
    return HitPlotted(bar, x, y, view, 0, LookOf<sShareLook>(view).plotType);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CPitVolShare, kh::CPitVolShare::kTypeId);
