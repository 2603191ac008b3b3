/*
 * Computes the gap between a MACD line and its signal line and describes that one output to the
 * indicator kit. The kit gets the addresses of the parameter and appearance blocks at construction
 * and reaches their fields by the descriptor's sizes and offsets. Compute takes both lines from
 * the shared MACD code and keeps only their difference.
 */
#include "indicators/macd/osma.h"

#include <cstddef>
#include <vector>

#include "chart/model/kinds.h"
#include "indicators/macd/macdcalc.h"

namespace kh {

namespace {
constexpr sOutputLine kOsMAOutputs[] = {
    {u"OsMA Value", offsetof(sOsMAAppearance, line), eWidth::I32, CIndicator::kLine, u"OsMA: ", u"OsMA"}};
constexpr sDefaultLevel kOsMALevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor COsMA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"COsMA",
    .displayName = u"OsMA",
    .catalogue = {kCatalogueOscillators, 13, u"OsMA"},
    .key = u"OsMA",
    .stem = u"OsMA",
    .paramSize = sizeof(sOsMAParam),
    .appearanceSize = sizeof(sOsMAAppearance),
    .outputs = kOsMAOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleOsMA",
    .levels = kOsMALevels,
    .valueChange = false,
    .sheetCaption = u"OsMA Settings",
};

COsMA::COsMA(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    // Runs in the body because the base constructor received the blocks' addresses before their
    // defaults were set.
    Construct();
    SetDigits(4);  // until the source's digits are taken over
}

void COsMA::FixParams(CParamFix& fix) const
{
    sOsMAParam& p = fix.Block<sOsMAParam>();
    FixMACDPeriods(fix, p.fast, p.slow, p.signal, p.type);
}

QString COsMA::MakeLabel() const
{
    return MACDLabel(m_param.type, m_param.fast, m_param.slow, m_param.signal);
}

void COsMA::Compute()
{
    const std::span<const float> x = SeriesInput();
    const std::span<float> out = Output(0);
    // The signal line is scratch: it lives only for this call.
    std::vector<float> signal(out.size());
    CalcMACDLines(x, out, signal, m_param.fast, m_param.slow, m_param.signal, m_param.type);
    const size_t n = std::min(x.size(), out.size());
    // The output already holds the MACD line, so the subtraction is done in place: 1.5 with a
    // signal of 1.2 leaves 0.3.
    for (size_t i = 0; i < n; ++i)
        out[i] -= signal[i];
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::COsMA, kh::COsMA::kTypeId);
