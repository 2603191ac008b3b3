/*
 * Computes the RVI and its signal line and shows them either as two lines or as one histogram of
 * their difference. Compute hands the chosen input series to CalcRVI, which fills output 0 and
 * output 1; painting and hit testing then read those stored values. The `type` parameter must mean
 * the same throughout: CalcRVI changes what output 0 holds, while GetPlotStyle, Paint and
 * CheckPoint change how it is drawn and hit.
 */
#include "indicators/systems/rvi.h"

#include <algorithm>
#include <vector>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
constexpr sOutputLine kRVIOutputs[] = {
    {u"RVI", 4, eWidth::F32, CIndicator::kLine, u"RVI: ", u"RVI"},
    {u"Signal", 24, eWidth::F32, CIndicator::kLine, u"RVI [Sig]: ", u"Signal"},
};
constexpr sDefaultLevel kRVILevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

void CalcRVI(std::span<const float> open, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, int period, int type, float multiplier, std::span<float> rvi,
             std::span<float> signal)
{
    const size_t n = std::min({open.size(), high.size(), low.size(), close.size(), rvi.size(), signal.size()});
    // Bars 0 to 2 keep these zeros, and a window may reach them: with period 3, bar 3 sums bars 1
    // to 3.
    std::vector<float> body(n, 0.0f), range(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        rvi[i] = 0.0f;
        signal[i] = 0.0f;
    }
    // Weights 1, 2, 2, 1 from the oldest bar to the newest: 1, 2, 3, 4 give (1 + 4 + 6 + 4) / 6 =
    // 2.5. It reads three bars back, so i must be at least 3.
    const auto weighted = [](const float* v, size_t i) { return (v[i - 1] * 2 + v[i] + v[i - 2] * 2 + v[i - 3]) / 6; };
    std::vector<float> b(n), r(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = close[i] - open[i];
        r[i] = high[i] - low[i];
    }
    for (size_t i = 3; i < n; ++i) {
        body[i] = weighted(b.data(), i);
        range[i] = weighted(r.data(), i);
        // The sign is tested before the cast, as a negative period would turn into a huge size_t.
        // With period 10 the first value is at bar 10, over bars 1 to 10.
        if (period > 0 && i >= size_t(period)) {
            float sb = 0, sr = 0;
            for (size_t j = i + 1 - size_t(period); j <= i; ++j) {
                sb += body[j];
                sr += range[j];
            }
            rvi[i] = sr == 0.0f ? 0.0f : multiplier * sb / sr;
        }
        signal[i] = weighted(rvi.data(), i);
    }
    // This waits for the whole loop, because each signal value reads the plain RVI of its own bar
    // and the three before.
    if (type == 1)
        for (size_t i = 0; i < n; ++i)
            rvi[i] -= signal[i];
}

const sIndicatorDescriptor CRVI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CRVI",
    .displayName = u"RVI (Relative Vigor Index)",
    .catalogue = {kCatalogueOscillators, 17, u"RVI (Relative Vigor Index)"},
    .key = u"RVI (Relative Vigor Index)",
    .stem = u"RVI",
    .paramSize = sizeof(sRVIParam),
    .appearanceSize = sizeof(sRVIAppearance),
    .outputs = kRVIOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100_2",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kRVILevels,
    .seriesField = offsetof(sRVIParam, close),
    .valueChange = false,
    .sheetCaption = u"RVI (Relative Vigor Index) Settings",
    .nameAtom = u"RVI",
};

CRVI::CRVI(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    // The base gets the addresses of m_param and m_appearance before they are initialised; here in
    // the body they hold their defaults.
    Construct();
}

// The window sums run over the period at every bar.
void CRVI::FixParams(CParamFix& fix) const
{
    sRVIParam& p = fix.Block<sRVIParam>();
    fix.Length(p.period, "Period", INT32_MIN);
    fix.Finite(p.multiplier, "Multiplier");
}

QString CRVI::MakeLabel() const
{
    return QString::asprintf("%d, ", m_param.period) + FormatNumber(m_param.multiplier, 3);
}

void CRVI::Compute()
{
    CalcRVI(Input(m_param.open), Input(m_param.high), Input(m_param.low), Input(m_param.close), m_param.period,
            m_param.type, m_param.multiplier, Output(0), Output(1));
}

int CRVI::GetPlotStyle(int, CChartObjectView*) const
{
    return m_param.type == 1 ? kHistogram : kLine;
}

// The histogram: bars from zero in the RVI colour when above the bar before, else in the
// signal colour; only the RVI value goes on the scale.
void CRVI::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (m_param.type != 1) {
        CKitIndicator::Paint(dc, first, last, view);
        return;
    }
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sRVIAppearance a = LookOf<sRVIAppearance>(view);
    const std::span<const float> values = OutputValues(0);
    const GdiPen pen = GdiPen::Geometric(PenNull, 1, a.rvi.lineColor);
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(pen);
    DrawSeries(dc, values.data(), view, kHistogram, pen, 1, a.rvi.lineColor, a.signal.lineColor, 0, 0);
    dc.SelectPen(old);
    view->ClipToPane(dc);
    // The value is that of the last bar of the series, not of the visible range, and output 0
    // holds RVI minus signal here.
    view->DrawPriceLabel(dc, a.rvi.showMarker, a.rvi.lineColor, a.rvi.markerTextColor, values[size_t(n - 1)],
                         GetDigits());
}

// The last bar is never hit.
int CRVI::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (bar < 0 || bar > GetBarCount() - 2)
        return 0;
    if (m_param.type != 1)
        return CKitIndicator::CheckPoint(bar, x, y, view);
    if (!view)
        return 0;
    // Paint is entered with this lock held; here it is taken for reading the value.
    std::lock_guard g(BufferLock());
    return IsInHistogramBar(bar, view->PriceToY(OutputValues(0)[size_t(bar)]), x, y, view) ? 1 : 0;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CRVI, kh::CRVI::kTypeId);
