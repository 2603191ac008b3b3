/*
 * Feeds a data series with a high and a low series to CalcGannHiLo, which fills the single output
 * line, and builds the cursor text for that line. Compute writes the output from the current
 * parameters, and GetCursorValueAsText reads it back under the buffer lock.
 */
#include "indicators/signals/gannhilo.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "core/kit/helpers.h"
#include "indicators/kit/familykind.h"

namespace kh {

namespace {
// The appearance is a bare sLineI, so the line's style sits at offset 0.
constexpr sOutputLine kGannHiLoOutputs[] = {{u"Value", 0, eWidth::I32, CIndicator::kLine, u"GannHiLo: ", nullptr}};
} // namespace

const sIndicatorDescriptor CGannHiLo::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CGannHiLo",
    .displayName = u"Gann HiLo Activator",
    .catalogue = {kCatalogueNamed, 2, u"Gann HiLo Activator"},
    .key = u"Gann HiLo Activator",
    .stem = u"GannHiLo",
    .paramSize = sizeof(sGannHiLoParam),
    .appearanceSize = sizeof(sLineI),
    .outputs = kGannHiLoOutputs,
    .valueChange = false,
    .ui = eUi::Editor,
    .sheetCaption = u"Gann HiLo Activator Properties",
    .nameAtom = u"GannHiLo",
};

CGannHiLo::CGannHiLo(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

void CGannHiLo::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sGannHiLoParam>().length, "Length");
}

void CGannHiLo::Compute()
{
    const std::span<const float> data = SeriesInput(), high = Input(m_param.high), low = Input(m_param.low);
    // All three inputs are needed; if one is empty the method leaves the output untouched.
    if (data.empty() || high.empty() || low.empty())
        return;
    CalcGannHiLo(data, high, low, Output(0), m_param.length);
}

QString CGannHiLo::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    const std::span<const float> out = OutputValues(0);
    // A time without a bar, or a bar beyond the output's end, shows as 0 instead of reading
    // outside the span.
    const float v = bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f;
    return GetLabel() + QLatin1Char('\n') + heading + QLatin1String("\n\nValue: ") + FormatNumber(v, GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CGannHiLo, kh::CGannHiLo::kTypeId);
