// Trend Signals' editor (292): the table of trendsignalseditor.h. The block keeps moveYlo as
// stored, so a shift typed with 750 added (the ahead markers) shows that way again.

#include "indicators/signals/trendsignals.h"
#include "indicators/signals/trendsignalseditor.h"

namespace kh {

namespace {
bool OpenTrendSignalsEditor(const sSheetRequest& request) { return RunIndicatorEditor(request, ts::kTrendSignalsEditor); }
} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CTrendSignals::kTypeId, kh::OpenTrendSignalsEditor);
