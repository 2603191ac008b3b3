// LoPeak Tracks's editor (395).

#include "indicators/signals/sdlopeak.h"
#include "indicators/signals/sdswingeditor.h"

namespace kh {

namespace {
bool OpenCSDLowPeakEditor(const sSheetRequest& request)
{
    // The peak table fits because CSDPeakKind stores a single sLineF; there is no level group to
    // edit.
    return RunIndicatorEditor(request, {.dialog = 395, .controls = sd::kPeakControls, .rules = sd::kRules});
}
} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSDLowPeak::kTypeId, kh::OpenCSDLowPeakEditor);
