// HiPeak Tracks's editor (396).

#include "indicators/signals/sdhipeak.h"
#include "indicators/signals/sdswingeditor.h"

namespace kh {

namespace {
bool OpenCSDHiPeakEditor(const sSheetRequest& request)
{
    // The appearance block here is a bare sLineF; the count table's level offsets would reach past
    // its end.
    return RunIndicatorEditor(request, {.dialog = 396, .controls = sd::kPeakControls, .rules = sd::kRules});
}
} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSDHiPeak::kTypeId, kh::OpenCSDHiPeakEditor);
