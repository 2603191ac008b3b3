/*
 * Computes a volume-weighted average price with an upper and a lower band, and formats their
 * values as text. Compute collects prices, volumes and, for period 0, anchor keys, and CalcVWAP
 * fills outputs 0, 1 and 2 from them. GetValueText reads those outputs under the buffer lock. The
 * order main, upper, lower has to agree between kOutputs, Compute and GetValueText.
 */
#include "indicators/volume/vwap.h"

#include <cmath>
#include <cstring>

#include "chart/model/kinds.h"
#include "core/kit/helpers.h"
#include "indicators/volume/volumecalc.h"

namespace kh {

namespace {
// The bands alone set the range; the cursor text names the bands.
constexpr sOutputLine kOutputs[] = {
    {u"VWAP", 0, eWidth::I32, CIndicator::kLine, u"VWAP: ", nullptr, false},
    {u"Upper Line", 20, eWidth::I32, CIndicator::kLine, u"VWAP [UL]: ", u"Upper Line"},
    {u"Lower Line", 20, eWidth::I32, CIndicator::kLine, u"VWAP [LL]: ", u"Lower Line"},
};
} // namespace

// Both bands in kOutputs use offset 20, the `channel` record that follows the 20-byte `main` in
// sVWAPLook.
const sIndicatorDescriptor CVWAP::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVWAP",
    .displayName = u"VWAP",
    .catalogue = {kCatalogueTrend, 26, u"VWAP (Volume Weighted Average Price)"},
    .key = u"VWAP",
    .stem = u"VWAP",
    .paramSize = sizeof(sVWAPParam),
    .appearanceSize = sizeof(sVWAPLook),
    .outputs = kOutputs,
    .sheetCaption = u"VWAP (Volume Weighted Average Price) Settings",
};

CVWAP::CVWAP(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

void CVWAP::FixParams(CParamFix& fix) const
{
    // The period sizes the window every bar sums over.
    sVWAPParam& p = fix.Block<sVWAPParam>();
    fix.Range(p.period, "Period", 0, kMaxPeriod);
    // A NaN or infinite multiplier would spoil both bands.
    fix.Finite(p.deviations, "Deviations");
}

QString CVWAP::MakeLabel(const sVWAPParam& p)
{
    return QStringLiteral("Per. %1, Dev. %2").arg(p.period).arg(p.deviations, 0, 'f', 2);
}

QString CVWAP::GetValueText(int line, int bar, int withPrefix) const
{
    std::lock_guard g(BufferLock());
    if (bar < 0 || bar >= GetBarCount())
        return {};
    // Any line other than the two bands reads the average.
    const int l = line == 1 || line == 2 ? line : 0;
    const std::span<const float> out = OutputValues(l);
    const QString value = FormatNumber(size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f, GetDigits());
    return withPrefix ? QString::fromUtf16(kOutputs[l].valuePrefix) + value : value;
}

void CVWAP::Compute()
{
    std::vector<int64_t> keys;
    // `keys` stays empty for a rolling window, and also without a base-data source to supply
    // trading days. A 60-minute chart gets trading days as keys, a daily chart month numbers.
    if (m_param.period == 0)
        if (const CChartObject* base = GetSource(); base && base->IsBaseData())
            keys = AnchorKeys(GetTimes(), GetPeriod(), [base](FILETIME t) { return int64_t(base->TradingDayOfTime(t)); });
    CalcVWAP(SeriesInput(), Input(m_param.volume), keys, m_param.period, m_param.deviations, Output(0), Output(1),
             Output(2));
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVWAP, kh::CVWAP::kTypeId);
