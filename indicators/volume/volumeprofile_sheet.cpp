// The editor of Volume Profile (392): "Calc. bars:" and the bar colour, no checks.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/volume/volumeprofile.h"
#include "resources/resource.h"

namespace kh {

namespace {

constexpr sControl kProfileControls[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sProfileParam, calcBars), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sProfileLook, colour), .block = eBlock::Appearance,
     .label = res::IDC_LABEL + 1},
};

bool OpenVolumeProfileEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 392, .controls = kProfileControls});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CVolumeProfile::kTypeId, kh::OpenVolumeProfileEditor);
