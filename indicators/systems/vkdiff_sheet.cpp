// VK Difference's editor (286): the tables of vkeditors.h.

#include "indicators/systems/vkdiff.h"
#include "indicators/systems/vkeditors.h"

namespace kh {

namespace {

bool OpenVKdiffEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, vk::kVKdiffEditor);
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CVKdiff::kTypeId, kh::OpenVKdiffEditor);
