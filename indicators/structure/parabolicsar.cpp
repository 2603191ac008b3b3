/*
 * Computes a stop level that trails the price and jumps to the other side when a bar touches it,
 * then shows it as one dot per bar. CalcParabolicSAR is a single forward pass whose state (side,
 * level, extreme and factor) carries from bar to bar, so a level depends on all the bars before
 * it. Compute runs it over the source's series 1 and 2 into output 0. Paint, CheckPoint and the
 * cursor text then read that output, the latter two under BufferLock.
 */
#include "indicators/structure/parabolicsar.h"

#include <cmath>

#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// Drawn by the kind's own painter (the appearance has no line record).
constexpr sOutputLine kParSAROutputs[] = {{u"Value", -1, eWidth::F32, CIndicator::kDots, u"ParSAR: ", nullptr}};
} // namespace

const sIndicatorDescriptor CParabolicSAR::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CParabolicSAR",
    .displayName = u"Parabolic SAR",
    .catalogue = {kCatalogueTrend, 16, u"Parabolic SAR", u"PSAR"},
    .key = u"Parabolic SAR",
    .stem = u"ParSAR",
    .paramSize = sizeof(sParSARParam),
    .appearanceSize = sizeof(sParSARAppearance),
    .outputs = kParSAROutputs,
    .seriesField = -1,
    .priceMarkers = 1,
    .sheetCaption = u"Parabolic SAR Settings",
};

void CalcParabolicSAR(std::span<const float> high, std::span<const float> low, std::span<float> out, float start,
                      float step, float stop, int type)
{
    const size_t n = std::min({high.size(), low.size(), out.size()});
    if (n < 2)
        return;
    // Both the first bar read and the shift of the result. With five bars, type 1 reads bars 1 to
    // 3 and writes 2 to 4, leaving low[0] in the first two; type 0 reads and writes all five.
    const size_t k = type == 0 ? 0 : 1;
    // Under type 0 the first bar compares high[0] with itself, so the pass turns long at once with
    // the level at low[0].
    float sar = high[0], hh = high[0], ll = low[0], af = start;
    bool longSide = false;
    out[0] = out[1] = low[0];
    for (size_t i = k; i + k < n; ++i) {
        if (longSide) {
            if (low[i] > sar) {
                if (high[i] > hh) {
                    // A new high raises the factor before it is used on the same bar. With level
                    // 100, factor 0.02, step 0.02 and a new high of 112, the factor becomes 0.04
                    // and the level 100.48. From 0.02 it takes nine new highs to reach the cap of
                    // 0.2.
                    af = af + step > stop ? stop : af + step;
                    hh = high[i];
                }
                sar = sar + (hh - sar) * af;
            } else {
                // A low equal to the level already reverses. The new level is the highest high of
                // the long run without this bar's own high, and the factor starts over.
                longSide = false;
                sar = hh;
                ll = low[i];
                af = start;
            }
        } else {
            if (sar > high[i]) {
                if (low[i] < ll) {
                    af = af + step > stop ? stop : af + step;
                    ll = low[i];
                }
                sar = sar + (ll - sar) * af;
            } else {
                // The mirror case: a high at or above the level turns long from the lowest low of
                // the short run.
                longSide = true;
                sar = ll;
                hh = high[i];
                af = start;
            }
        }
        out[i + k] = sar;
    }
}

CParabolicSAR::CParabolicSAR(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
}

void CParabolicSAR::FixParams(CParamFix& fix) const
{
    // Factors are taken as typed, but as numbers; the type picks a loop bound.
    sParSARParam& p = fix.Block<sParSARParam>();
    fix.Finite(p.start, "Start");
    fix.Finite(p.step, "Step");
    fix.Finite(p.stop, "Maximum");
    fix.Choice(p.type, "Type", 0, 1);
}

// The series index passed in is ignored, and the block is rewritten to the same 1 and 2 that
// Compute reads.
void CParabolicSAR::SetSource(CChartObject* source, int)
{
    m_source = source;
    m_param.high = 1;
    m_param.low = 2;
}

QString CParabolicSAR::MakeLabel() const
{
    return FormatNumber(m_param.start, 3) + QLatin1String(", ") + FormatNumber(m_param.step, 3) + QLatin1String(", ") +
           FormatNumber(m_param.stop, 3);
}

void CParabolicSAR::Compute()
{
    CalcParabolicSAR(Input(1), Input(2), Output(0), m_param.start, m_param.step, m_param.stop, m_param.type);
}

void CParabolicSAR::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sParSARAppearance a = LookOf<sParSARAppearance>(view);
    view->ClipToPlotArea(dc);
    // A null pen draws no outline; the dots' colour goes to DrawSeries as an argument.
    const GdiPen pen = GdiPen::Cosmetic(PenNull, 1, a.dotColour);
    const GdiPen old = dc.SelectPen(pen);
    DrawSeries(dc, OutputValues(0).data(), view, kDots, pen, 1, a.dotColour, 0, 0, 0);
    dc.SelectPen(old);
    view->ClipToPane(dc);
    // Labels the level of the last bar of the series, not of the last visible bar, so at least one
    // bar must exist.
    view->DrawPriceLabel(dc, a.showMarker, a.dotColour, a.markerTextColour, OutputValues(0)[size_t(n - 1)], GetDigits());
}

int CParabolicSAR::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    if (!view || bar < 0 || bar >= GetBarCount())
        return 0;
    const std::span<const FILETIME> times = GetTimes();
    if (size_t(bar) >= times.size())
        return 0;
    const int bx = int(view->TimeToX(times[size_t(bar)], GetPeriod()));
    const int by = view->PriceToY(OutputValues(0)[size_t(bar)]);
    // A 12 by 12 pixel box around the dot of this bar only: a dot at x = 200 is hit from 194 to
    // 205.
    return x >= bx - 6 && x < bx + 6 && y >= by - 6 && y < by + 6 ? 1 : 0;
}

QString CParabolicSAR::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    // A time that matches no bar shows 0 rather than reading outside the output.
    const float v = bar >= 0 && bar < GetBarCount() ? OutputValues(0)[size_t(bar)] : 0.0f;
    return heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\n\n") + FormatNumber(v, GetDigits());
}

COLORREF CParabolicSAR::GetColor() const
{
    // The colour belongs to a view's look, so without a current view there is none to report.
    const CChartObjectView* view = GetCurrentView();
    return view ? LookOf<sParSARAppearance>(view).dotColour : kNoColor;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CParabolicSAR, kh::CParabolicSAR::kTypeId);
