/*
 * Sets up the quotient kind as a percentage change: the base class does the calculation, and this
 * code supplies the descriptor, the offset and the short name. The offset of 1 passed to the base
 * makes an unchanged value read 0, which is where the default level lies.
 */
#include "indicators/macd/roc.h"

#include <cstddef>

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kROCOutputs[] = {
    {u"ROC Value", offsetof(sRatioAppearance, line), eWidth::I32, CIndicator::kLine, u"ROC: ", nullptr}};
constexpr sDefaultLevel kROCLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CROC::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CROC",
    .displayName = u"ROC (Rate of Change)",
    .catalogue = {kCatalogueOscillators, 15, u"ROC"},
    .key = u"ROC (Rate of Change)",
    .stem = u"ROC",
    .paramSize = sizeof(sRatioParam),
    .appearanceSize = sizeof(sRatioAppearance),
    .outputs = kROCOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleROC",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kROCLevels,
    .sheetCaption = u"ROC (Rate of Change) Settings",
};

// The class key is the display name; the name atom is the short "ROC".
CROC::CROC(IChartHost& host) : CRatioKind(host, kDescriptor, 1.0f, 0.0f)
{
    // The base classes are complete and the blocks hold their defaults by now.
    Construct();
    SetShortName(QStringLiteral("ROC"));
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CROC, kh::CROC::kTypeId);
