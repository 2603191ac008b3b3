/*
 * Supplies the descriptor and construction for a triple-average rate of change drawn as a line;
 * the base class holds the blocks and does the calculation. The value is a percentage, so its two
 * digits are fixed and not taken from the source.
 */
#include "indicators/macd/tdi.h"

#include <cstddef>

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kTDIOutputs[] = {
    {u"TDI Value", offsetof(sRatioAppearance, line), eWidth::I32, CIndicator::kLine, u"TDI: ", u"Value"}};
// Zero is the value of an average that did not change over the bar.
constexpr sDefaultLevel kTDILevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CTDI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTDI",
    .displayName = u"TDI (Trend Detection Index)",
    .catalogue = {kCatalogueTrend, 21, u"TDI (Trend Detection Index)"},
    .key = u"TDI",
    .stem = u"TDI",
    .paramSize = sizeof(sTripleParam),
    .appearanceSize = sizeof(sRatioAppearance),
    .outputs = kTDIOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleTDI",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kTDILevels,
    .valueChange = false,
    .sheetCaption = u"TDI (Trend Detection Index) Settings",
};

CTDI::CTDI(IChartHost& host) : CTripleKind(host, kDescriptor) { Construct(); }

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CTDI, kh::CTDI::kTypeId);
