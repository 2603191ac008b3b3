/*
 * Sorts traded volume into price bins and draws them as horizontal bars at the right of the price
 * pane. Compute stores the bins, Paint turns them into bars and records a rectangle for each in
 * m_hitRects, CheckPoint looks the mouse position up in those rectangles and keeps the bin in
 * m_hitBin, and GetCursorValueAsText reports that bin's volume. The hover text therefore depends
 * on a paint followed by a hit test.
 */
#include "indicators/volume/volumeprofile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
// Allocated and kept zero: the profile is drawn from its bins.
constexpr sOutputLine kOutputs[] = {{u"Null Value", -1, eWidth::F32, CIndicator::kLine, nullptr, nullptr, false}};
} // namespace

const sIndicatorDescriptor CVolumeProfile::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVolumeProfile",
    .displayName = u"Volume Profile",
    .catalogue = {kCatalogueGeneral, 16, u"Volume Profile"},
    .key = u"Volume Profile",
    .stem = u"VolumeProfile",
    .paramSize = sizeof(sProfileParam),
    .appearanceSize = sizeof(sProfileLook),
    .outputs = kOutputs,
    .digitsFromSource = true,
    .digits = 2,
    .seriesField = 0,
    .ui = eUi::Editor,
    .helpContext = 129,
    .sheetCaption = u"Volume Profile Properties",
};

CVolumeProfile::CVolumeProfile(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    SetDigits(2);
    Construct();
}

// The same kMaxBins sizes m_hitRects, which Paint and CheckPoint index by bin number.
void CVolumeProfile::FixParams(CParamFix& fix) const
{
    // The bins have room for 201.
    fix.Range(fix.Block<sProfileParam>().bins, "Bins", 1, sVolumeBins::kMaxBins);
}

// The caller's second argument is dropped; 4 is also the default of sProfileParam::volume.
void CVolumeProfile::SetSource(CChartObject* source, int) { CKitIndicator::SetSource(source, 4); }

void CVolumeProfile::Compute()
{
    // The bins are worked out in a local, so this lock covers just the copy. Bins() takes the same
    // lock and gets either the old set or the new one, never a mixture.
    const sVolumeBins bins =
        CalcVolumeBins(Input(m_param.volume), Input(m_param.high), Input(m_param.low), m_param.calcBars, m_param.bins);
    std::lock_guard g(BufferLock());
    m_bins = bins;
}

sVolumeBins CVolumeProfile::Bins() const
{
    std::lock_guard g(BufferLock());
    return m_bins;
}

void CVolumeProfile::GetMinMax(FILETIME first, FILETIME last, float&, float&, int&)
{
    // The profile adds nothing to the price range.
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
}

void CVolumeProfile::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // Cleared before the early returns, so a paint that draws nothing leaves no old bar to hit. No
    // point lies inside {-1, -1, -1, -1}, as its right edge is not beyond its left.
    for (auto& r : m_hitRects)
        r = {-1, -1, -1, -1};
    if (!view || GetBarCount() <= 0 || !m_bins.has)
        return;
    QRect pane;
    if (!view->GetPaneRect(pane))
        return;
    sProfileLook look;
    std::memcpy(&look, AppearanceOf(view).data(), sizeof look);
    const COLORREF colour = look.colour;
    view->ClipToPlotArea(dc);
    const GdiPen oldPen = dc.SelectPen(GdiPen::Solid(colour));
    const GdiBrush oldBrush = dc.SelectBrush(GdiBrush::Solid(colour));
    // The bars start 10 pixels beyond the plot's right edge, and the clip cuts the overhang. With
    // the edge at 800, `right` is 810 and the largest bin reaches left to 709.
    const int right = view->GetPlotRight() + 10;
    for (int j = 0; j < m_bins.count; ++j) {
        // Pixel rows grow downwards, so the bin's lower price gives the larger y. Taking 1 off
        // lifts the bar clear of the one beneath it.
        const int yb = view->PriceToY(m_bins.lower[size_t(j)]) - 1;
        const int yt = view->PriceToY(m_bins.lower[size_t(j)] + m_bins.height);
        // One pixel per percent of the largest bin. If the largest is 0, the division gives NaN,
        // which clamp would let through and which has no defined conversion to int; hence the
        // isfinite test.
        const float share = m_bins.volume[size_t(j)] / m_bins.largest * 100.0f;
        const int length = std::isfinite(share) ? int(std::clamp(share, 0.0f, 100.0f)) : 0;
        const int left = right - length - 1;
        dc.Rectangle(left, yt, right, yb);
        // A bar wholly above or below the pane cannot be hit. The others accept the mouse 3 pixels
        // past either end, which helps with short bars.
        if (yt > pane.bottom() || yb < pane.top())
            m_hitRects[size_t(j)] = {-1, -1, -1, -1};
        else
            m_hitRects[size_t(j)] = {left - 3, yt, right + 3, yb};
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    view->ClipToPane(dc);
}

int CVolumeProfile::CheckPoint(int, int x, int y, CChartObjectView*)
{
    // Reset first, so that a miss also clears the bin of the previous hit.
    m_hitBin = -1;
    for (int j = 0; j < m_bins.count; ++j) {
        const auto& r = m_hitRects[size_t(j)];
        // Inside as a point in a rectangle is: left and top included, right and bottom not.
        if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) {
            m_hitBin = j;
            return 1;
        }
    }
    return 0;
}

QString CVolumeProfile::GetCursorValueAsText(const QString&, FILETIME, CChartObjectView* view)
{
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    // The bins may have been recomputed since the hit test: a hit on bin 150 gives an empty text
    // once only 100 are left.
    if (m_hitBin < 0 || m_hitBin >= m_bins.count)
        return {};
    return GetLabel() + QLatin1String("\nValue: ") + FormatNumber(m_bins.volume[size_t(m_hitBin)], 0);
}

COLORREF CVolumeProfile::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    // The colour belongs to the view's own block; m_appearance does not stand in when there is no
    // view.
    if (!view)
        return kNoColor;
    sProfileLook look;
    std::memcpy(&look, AppearanceOf(view).data(), sizeof look);
    return look.colour;
}

uint32_t CVolumeProfile::GetAppearanceSize(int version) const
{
    // Version 21 gives 20 bytes, version 22 gives 4.
    return version >= kOldLookFirst && version <= kOldLookLast ? 20 : sizeof(sProfileLook);
}

std::vector<uint8_t> CVolumeProfile::NewAppearance(int version) const
{
    // Room for whatever that version stored; the colour leads.
    std::vector<uint8_t> block(GetAppearanceSize(version), 0);
    // The 4-byte look fits either size; in a 20-byte block the other 16 bytes stay zero.
    std::memcpy(block.data(), &m_appearance, sizeof m_appearance);
    return block;
}

// Shrinking keeps the leading bytes, so the colour of a 20-byte record survives.
void CVolumeProfile::UpgradeAppearance(int, std::vector<uint8_t>& block) { block.resize(sizeof(sProfileLook)); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVolumeProfile, kh::CVolumeProfile::kTypeId);
