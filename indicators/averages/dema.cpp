/*
 * Computes the difference of a fast and a slow exponential average, plus a smoothed signal of that
 * difference, and shows both as lines in their own pane. CalcDEMA does the arithmetic in one pass
 * over the input, and Compute feeds it the series, the two outputs and the three lengths.
 */
#include "indicators/averages/dema.h"

#include <algorithm>
#include <cmath>

#include "chart/model/kinds.h"
#include "core/kit/helpers.h"

namespace kh {

void CalcDEMA(FloatIn x, FloatOut dema, FloatOut signal, float fast, float slow, float smoothing)
{
    // The negated comparison also catches NaN, and a length of -1 would divide by zero below.
    // FixParams only asks for finite lengths, so such a value can arrive here.
    for (float l : {fast, slow, smoothing})
        if (!(l > -1.0f) || !std::isfinite(l))
            return;
    const size_t n = std::min({x.size(), dema.size(), signal.size()});
    if (n == 0)
        return;
    const float a1 = 2.0f / (fast + 1.0f), a2 = 2.0f / (slow + 1.0f), a3 = 2.0f / (smoothing + 1.0f);
    // Both averages start from the same value, so the first difference and the first signal are 0
    // for finite input.
    float e1 = x[0], e2 = x[0];
    dema[0] = e1 - e2;
    float s = dema[0];
    signal[0] = s;
    for (size_t i = 1; i < n; ++i) {
        // With lengths 1, 3 and 3 the factors are 1, 0.5 and 0.5. Inputs 10 then 14 give averages
        // of 14 and 12, a difference of 2 and a signal of 1.
        e1 = (1.0f - a1) * e1 + a1 * x[i];
        e2 = (1.0f - a2) * e2 + a2 * x[i];
        const float d = e1 - e2;
        dema[i] = d;
        // The old signal's share is multiplied in float and only then widened, so moving the cast
        // changes the rounding.
        s = float(double((1.0f - a3) * s) + double(a3) * double(d));
        signal[i] = s;
    }
}

namespace {
// The offsets 4 and 24 skip the leading flag of sDEMAAppearance and then the 20-byte dema record.
constexpr sOutputLine kDEMAOutputs[] = {
    {u"DEMA", 4, eWidth::I32, CIndicator::kLine, u"DEMA: ", u"DEMA"},
    {u"Signal", 24, eWidth::I32, CIndicator::kLine, u"DEMA [Sig]: ", u"Signal"},
};
constexpr sDefaultLevel kDEMALevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CDEMA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CDEMA",
    .displayName = u"DEMA",
    .catalogue = {kCatalogueOscillators, 7, u"DEMA"},
    .key = u"DEMA",
    .stem = u"DEMA",
    .paramSize = sizeof(sDEMAParam),
    .appearanceSize = sizeof(sDEMAAppearance),
    .outputs = kDEMAOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleDEMA",
    .levels = kDEMALevels,
    .labelBeforeDefaults = true,
    .paintLastFirst = true,
    .valueChange = false,
    .sheetCaption = u"DEMA Settings",
};

// Four digits until the source's are taken over.
CDEMA::CDEMA(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);
}

QString CDEMA::MakeLabel() const
{
    return FormatNumber(m_param.length1, 4) + QLatin1String(", ") + FormatNumber(m_param.length2, 4) +
           QLatin1String(", ") + FormatNumber(m_param.length3, 4);
}

void CDEMA::Compute()
{
    CalcDEMA(SeriesInput(), Output(0), Output(1), m_param.length1, m_param.length2, m_param.length3);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CDEMA, kh::CDEMA::kTypeId);
