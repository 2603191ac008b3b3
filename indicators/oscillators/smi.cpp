/*
 * Registers the SMI kind and connects its parameters to CalcSMI, which does the arithmetic and
 * fills both lines. Compute sends %K to output 0 and %D to output 1, the order of kOutputs. The
 * label and the length checks use the same four lengths.
 */
#include "indicators/oscillators/smi.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
// 12 and 32 are the byte offsets of the two line records in the appearance block: three 4-byte
// flags come first, then a 20-byte record.
constexpr sOutputLine kOutputs[] = {
    {u"SMI %K", 12, eWidth::I32, CIndicator::kLine, u"SMI [%K]: ", u"%K"},
    {u"SMI %D", 32, eWidth::I32, CIndicator::kLine, u"SMI [%D]: ", u"%D"},
};
constexpr sDefaultLevel kLevels[] = {{40.0, 1.0f, 2, 0xC80000}, {0.0, 1.0f, 2, 0x323232}, {-40.0, 1.0f, 2, 0x0000C8}};
} // namespace

const sIndicatorDescriptor CSMI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSMI",
    .displayName = u"SMI (Stochastic Momentum Index)",
    .catalogue = {kCatalogueOscillators, 18, u"SMI (Stochastic Momentum Index)"},
    .key = u"SMI (Stochastic Momentum Index)",
    .stem = u"SMI",
    .paramSize = sizeof(sSMIParam),
    .appearanceSize = sizeof(sStochAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100_2",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .sheetCaption = u"SMI (Stochastic Momentum Index) Settings",
};

CSMI::CSMI(IChartHost& host)
    : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::LabelHeadingValues})
{
    Construct();
}

void CSMI::FixParams(CParamFix& fix) const
{
    // Only the four lengths are checked; the series choices and the carried field are left alone
    // here.
    sSMIParam& p = fix.Block<sSMIParam>();
    fix.Length(p.k, "%K Length");
    fix.Length(p.smoothing1, "First Smoothing");
    fix.Length(p.smoothing2, "Second Smoothing");
    fix.Length(p.d, "%D Length");
}

QString CSMI::MakeLabel() const
{
    // With the defaults this reads "13, 25, 5, 5"; the %D length comes last.
    return QStringLiteral("%1, %2, %3, %4").arg(m_param.k).arg(m_param.smoothing1).arg(m_param.smoothing2).arg(m_param.d);
}

void CSMI::Compute()
{
    CalcSMI(Input(m_param.high), Input(m_param.low), SeriesInput(), Output(0), Output(1), m_param.k, m_param.smoothing1,
            m_param.smoothing2, m_param.d);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSMI, kh::CSMI::kTypeId);
