/*
 * Computes the distance between the upper and lower Bollinger bands of the input series and shows
 * it as a line or a histogram in its own pane. Compute fills output 0, and the painting, hit test
 * and cursor text read their values back from there. The display field of a view's appearance
 * block decides whether the base class handles the drawing and hit test as a line or the histogram
 * code here does. CheckPoint and GetCursorValueAsText take the buffer lock themselves, while Paint
 * is declared to need it already held.
 */
#include "indicators/averages/bbwidth.h"

#include <algorithm>
#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
// The 8 is the byte offset of the value record in sBBWidthAppearance, behind two 4-byte fields, so
// a change to the fields before it must be matched here.
constexpr sOutputLine kBBWidthOutputs[] = {{u"Value", 8, eWidth::I32, CIndicator::kLine, u"BBW: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CBBWidth::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CBBWidth",
    .displayName = u"Bollinger Bands Width",
    .catalogue = {kCatalogueTrend, 5, u"Bollinger Bands Width", u"BBW"},
    .key = u"Bollinger Bands Width",
    .stem = u"BBWidth",
    .paramSize = sizeof(sBBWidthParam),
    .appearanceSize = sizeof(sBBWidthAppearance),
    .outputs = kBBWidthOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleBBWidth",
    .valueChange = false,
    .sheetCaption = u"BBWidth (Bollinger Bands Width) Settings",
    .nameAtom = u"BBWidth",
};

// Four digits until the source's are taken over.
CBBWidth::CBBWidth(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    // The base constructor receives the addresses of two members that are not yet initialised, so
    // Construct waits for the body, when both blocks hold their defaults.
    Construct();
    SetDigits(4);
}

// The deviation sums run over L bars at every bar: a length past the bound (or NaN) is refused.
void CBBWidth::FixParams(CParamFix& fix) const
{
    sBBWidthParam& p = fix.Block<sBBWidthParam>();
    fix.FiniteRange(p.length, "Length", -kMaxKindLength, kMaxKindLength);
    fix.Finite(p.deviations, "Deviations");
}

QString CBBWidth::MakeLabel() const
{
    return QString::asprintf("Period: %1.3f, Dev: %1.3f", double(m_param.length), double(m_param.deviations));
}

void CBBWidth::Compute()
{
    const std::span<const float> x = SeriesInput();
    // Bands the kernel refuses to build (length of 0 or below, an unknown type) stay zero, so
    // the width reads 0 rather than whatever the bands held.
    m_upper.assign(x.size(), 0.0f);
    m_lower.assign(x.size(), 0.0f);
    CalcBollinger(x, m_upper, m_lower, m_param.length, m_param.deviations, m_param.type);
    const std::span<float> out = Output(0);
    // The shorter of the two lengths bounds the loop, so neither the bands nor the output is
    // overrun.
    const size_t n = std::min(x.size(), out.size());
    for (size_t i = 0; i < n; ++i)
        out[i] = m_upper[i] - m_lower[i];
}

int32_t CBBWidth::DisplayOf(const CChartObjectView* view) const
{
    int32_t display = 0;
    // Display is the first field of the appearance block, so its first four bytes are enough. They
    // come from the view's block, not from m_appearance.
    std::memcpy(&display, AppearanceOf(view).data(), 4);
    return display;
}

int CBBWidth::GetPlotStyle(int, CChartObjectView* view) const
{
    return DisplayOf(view) == kHistogramBars ? kHistogram : kLine;
}

void CBBWidth::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    // The base call must come first because it sets the range that is then widened: widths from
    // 0.8 to 2.5 give a scale from 0 to 2.5, and a min already below zero stays.
    CKitIndicator::GetMinMax(first, last, min, max, digits);
    // The zero line is always in range.
    if (min > 0.0f)
        min = 0.0f;
}

void CBBWidth::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    // Without a view there is no appearance block to read, so the base class paints it as lines.
    const int32_t display = view ? DisplayOf(view) : kLines;
    if (display == kLines) {
        CKitIndicator::Paint(dc, first, last, view);
        return;
    }
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    sBBWidthAppearance a;
    std::memcpy(&a, AppearanceOf(view).data(), sizeof a);
    const std::span<const float> values = OutputValues(0);
    if (display == kHistogramBars) {
        // A stored width of 0 means automatic, a ninth of the bar width. The result is cut to a
        // whole number from 1 to 100: bars 27 wide give 3, and bars 4 wide give 0.44, which
        // truncates to 0 and is raised to 1.
        const float w = a.value.width == 0 ? view->GetBarWidth() / 9.0f : float(a.value.width);
        const int width = std::max(w > 0 ? int(std::min(w, 100.0f)) : 0, 1);
        const int style = PenStyleOf(a.value.penStyle);
        const GdiPen pen = GdiPen::Geometric(style, width, a.value.lineColor);
        view->ClipToPlotArea(dc);
        const GdiPen old = dc.SelectPen(pen);
        DrawSeries(dc, values.data(), view, kHistogram, pen, width, a.up, a.down, 0, 0);
        dc.SelectPen(old);
    }
    // Another display value draws no series, only the last value on the scale.
    view->ClipToPane(dc);
    view->DrawPriceLabel(dc, a.value.showMarker, a.value.lineColor, a.value.markerTextColor, values[size_t(n - 1)],
                         GetDigits());
}

int CBBWidth::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (bar < 0 || bar >= GetBarCount())
        return 0;
    // Line display is handed to the base class before the lock is taken here.
    if (!view || DisplayOf(view) != kHistogramBars)
        return CKitIndicator::CheckPoint(bar, x, y, view);
    std::lock_guard g(BufferLock());
    return IsInHistogramBar(bar, view->PriceToY(OutputValues(0)[size_t(bar)]), x, y, view) ? 1 : 0;
}

QString CBBWidth::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    // A time with no matching bar shows the value 0 instead of reading outside the output.
    const float v = bar >= 0 && bar < GetBarCount() ? OutputValues(0)[size_t(bar)] : 0.0f;
    return heading + QLatin1String("\n\nValue: ") + FormatNumber(v, GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CBBWidth, kh::CBBWidth::kTypeId);
