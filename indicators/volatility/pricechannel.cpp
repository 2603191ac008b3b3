/*
 * Fills a two-line channel: Compute writes the highest of one input series to output 0 and the
 * lowest of another to output 1, both over the same period. The descriptor ties each output to its
 * line look by a byte offset into the appearance block, so the order of kPriceChannelOutputs must
 * match the output indices Compute uses.
 */
#include "indicators/volatility/pricechannel.h"

#include <cstddef>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kPriceChannelOutputs[] = {
    {u"Upper Line", offsetof(sPriceChannelAppearance, upper), eWidth::I32, CIndicator::kLine, u"PC [UL]: ", u"Upper Line"},
    {u"Lower Line", offsetof(sPriceChannelAppearance, lower), eWidth::I32, CIndicator::kLine, u"PC [LL]: ", u"Lower Line"},
};
} // namespace

const sIndicatorDescriptor CPriceChannel::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CPriceChannel",
    .displayName = u"Price Channel",
    .catalogue = {kCatalogueTrend, 17, u"Price Channel"},
    .key = u"Price Channel",
    .stem = u"PriceChannel",
    .paramSize = sizeof(sPriceChannelParam),
    .appearanceSize = sizeof(sPriceChannelAppearance),
    .outputs = kPriceChannelOutputs,
    .seriesField = -1,
    .sheetCaption = u"Price Channel Settings",
};

CPriceChannel::CPriceChannel(IChartHost& host)
    : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    // The base took the addresses of m_param and m_appearance before those members were
    // initialised; here in the body both hold their defaults.
    Construct();
    SetShortName(QStringLiteral("PriceChannel"));
}

void CPriceChannel::FixParams(CParamFix& fix) const
{
    // Periods of 1 or less have a meaning (the inputs themselves); a window past any chart has not.
    fix.Length(fix.Block<sPriceChannelParam>().period, "Period", INT32_MIN);
}

void CPriceChannel::Compute()
{
    // With period 3 and upper inputs 5, 7, 6, 4, the last bar gets max(7, 6, 4) = 7.
    CalcHighest(Input(m_param.upper), Output(0), m_param.period);
    CalcLowest(Input(m_param.lower), Output(1), m_param.period);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CPriceChannel, kh::CPriceChannel::kTypeId);
