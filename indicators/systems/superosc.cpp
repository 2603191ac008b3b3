/*
 * Shows how far a series lies from its own moving average, for three lengths at once. Compute
 * fetches the input once and runs CalcDetrended over it for each length, filling outputs 0, 1 and
 * 2 in the order of kSuperOscOutputs. Drawing is left to CKitIndicator, and so is hit testing once
 * the last bar has been ruled out.
 */
#include "indicators/systems/superosc.h"

#include <algorithm>
#include <vector>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"

namespace kh {

namespace {
// The numbers 0, 20 and 40 are the byte offsets of the three 20-byte line records in
// sSuperOscAppearance, which has no word before them.
constexpr sOutputLine kSuperOscOutputs[] = {
    {u"Fast", 0, eWidth::F32, CIndicator::kLine, u"[F]:  ", u"Fast"},
    {u"Medium", 20, eWidth::F32, CIndicator::kLine, u"[M]:  ", u"Medium"},
    {u"Slow", 40, eWidth::F32, CIndicator::kLine, u"[S]:  ", u"Slow"},
};
constexpr sDefaultLevel kSuperOscLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

void CalcDetrended(std::span<const float> x, int length, std::span<float> y)
{
    const size_t n = std::min(x.size(), y.size());
    // y is cleared before x is read, so the two must not overlap. A length below 1 ends with these
    // zeros.
    std::fill(y.begin(), y.begin() + std::ptrdiff_t(n), 0.0f);
    if (length < 1 || n == 0)
        return;
    std::vector<float> average(n, 0.0f);
    CalcSMA(x.first(n), average, length, 0);
    // With length 2, x of 1, 3, 8 has averages 1, 2, 5.5 and gives 0, 1, 2.5.
    for (size_t i = 0; i < n; ++i)
        y[i] = x[i] - average[i];
}

const sIndicatorDescriptor CSuperOsc::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSuperOsc",
    .displayName = u"Super Oscillator",
    .key = u"Super Oscillator",
    .stem = u"SuperOsc",
    .paramSize = sizeof(sSuperOscParam),
    .appearanceSize = sizeof(sSuperOscAppearance),
    .outputs = kSuperOscOutputs,
    .preferredSourceLine = 5,
    .ownPane = true,
    .scaleKey = u"SuperOSC",
    .digitsFromSource = false,
    .digits = 3,
    .levels = kSuperOscLevels,
    .seriesField = offsetof(sSuperOscParam, series),
    .priceMarkers = 3,
    .ui = eUi::Editor,
    .helpContext = 107,
    .sheetCaption = u"Alligator's Properties",
};

CSuperOsc::CSuperOsc(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
}

// The averages run over each length.
void CSuperOsc::FixParams(CParamFix& fix) const
{
    sSuperOscParam& p = fix.Block<sSuperOscParam>();
    fix.Length(p.length1, "Length 1", INT32_MIN);
    fix.Length(p.length2, "Length 2", INT32_MIN);
    fix.Length(p.length3, "Length 3", INT32_MIN);
}

QString CSuperOsc::MakeLabel() const
{
    return QString::asprintf("%d, %d, %d", m_param.length1, m_param.length2, m_param.length3);
}

void CSuperOsc::Compute()
{
    const std::span<const float> x = SeriesInput();
    CalcDetrended(x, m_param.length1, Output(0));
    CalcDetrended(x, m_param.length2, Output(1));
    CalcDetrended(x, m_param.length3, Output(2));
}

// The last bar is never hit.
int CSuperOsc::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    // With one bar or none, no index passes this test.
    if (bar < 0 || bar >= GetBarCount() - 1)
        return 0;
    return CKitIndicator::CheckPoint(bar, x, y, view);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSuperOsc, kh::CSuperOsc::kTypeId);
