/*
 * Describes and registers an indicator whose calculation and drawing come from its base,
 * CSDCountKind; only the descriptor and the constructor arguments set it apart.
 */
#include "indicators/signals/sdhicount.h"

#include "chart/model/kinds.h"

namespace kh {

namespace {
// The look's line style is read at offset 0, so it must remain the first member of sSDCountLook.
constexpr sOutputLine kOutputs[] = {{u"HiCount Value", 0, eWidth::F32, CIndicator::kLine, u"HiCnt: ", nullptr}};
} // namespace

const sIndicatorDescriptor CSDHiCount::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSDHiCount",
    .displayName = u"HiCount",
    .catalogue = {kCatalogueBrisko, 2, u"HiCount"},
    .key = u"HiCount",
    .stem = u"SDHiCount",
    .paramSize = sizeof(sSDParam),
    .appearanceSize = sizeof(sSDCountLook),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"SDCount",
    .digitsFromSource = false,
    .digits = 0,
    .valueChange = false,
    .ui = eUi::Editor,
    .helpContext = 133,
    .sheetCaption = u"HiCount Properties",
};

CSDHiCount::CSDHiCount(IChartHost& host) : CSDCountKind(host, kDescriptor, 1, true)
{
    // Called here, not in the base, so that the object is already a CSDHiCount when virtual calls
    // are made.
    Construct();
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSDHiCount, kh::CSDHiCount::kTypeId);
