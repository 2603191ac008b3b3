// The sheet of Pit Volume Divergence: no parameters (509) and the positive and negative colours
// with the marker (549).

#include "indicators/volume/pitvolumediv.h"
#include "indicators/volume/volumesheets.h"

namespace kh {

namespace {

constexpr sControl kDivLookRows[] = {
    {.kind = eCtl::Label, .id = 1049},
    {.kind = eCtl::Colour, .id = 1561, .offset = offsetof(sVolumeLook, up), .block = eBlock::Appearance,
     .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Label, .id = 1053},
    {.kind = eCtl::Colour, .id = 1568, .offset = offsetof(sVolumeLook, down), .block = eBlock::Appearance,
     .label = res::IDC_LABEL + 2},
    kVolumeLookRows[2],
    kVolumeLookRows[3],
};

bool OpenPitVolumeDivSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 509, .params = kNoParamRows, .appearanceDialog = 549,
                                       .appearance = kDivLookRows});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CPitVolumeDiv::kTypeId, kh::OpenPitVolumeDivSheet);
