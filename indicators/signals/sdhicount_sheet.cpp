// HiCount's editor (398).

#include "indicators/signals/sdhicount.h"
#include "indicators/signals/sdswingeditor.h"

namespace kh {

namespace {
bool OpenCSDHiCountEditor(const sSheetRequest& request)
{
    // kCountControls holds offsets into sSDCountLook, so it suits only a kind whose appearance
    // block is that struct.
    return RunIndicatorEditor(request, {.dialog = 398, .controls = sd::kCountControls, .rules = sd::kRules});
}
} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CSDHiCount::kTypeId, kh::OpenCSDHiCountEditor);
