// VK_ALL_2's editor (284): the tables of vkeditors.h.

#include "indicators/systems/vk2.h"
#include "indicators/systems/vkeditors.h"

namespace kh {

namespace {

bool OpenVK2Editor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, vk::kVK2Editor);
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CVK2::kTypeId, kh::OpenVK2Editor);
