// LoCount's editor (397).

#include "indicators/signals/sdlocount.h"
#include "indicators/signals/sdswingeditor.h"

namespace kh {

namespace {
bool OpenCSDLowCountEditor(const sSheetRequest& request)
{
    // The count table matches the sSDCountLook block named in the descriptor; kRules checks its
    // main width, not the level's.
    return RunIndicatorEditor(request, {.dialog = 397, .controls = sd::kCountControls, .rules = sd::kRules});
}
} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSDLowCount::kTypeId, kh::OpenCSDLowCountEditor);
