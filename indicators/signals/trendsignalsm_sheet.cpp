// Trend Signals Modified's editor (296): the table of trendsignalseditor.h with "Smooth:".

#include "indicators/signals/trendsignalseditor.h"
#include "indicators/signals/trendsignalsm.h"

namespace kh {

namespace {
bool OpenTrendSignalsMEditor(const sSheetRequest& request) { return RunIndicatorEditor(request, ts::kTrendSignalsMEditor); }
} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CTrendSignalsM::kTypeId, kh::OpenTrendSignalsMEditor);
