// The sheet of Volume and Tick volume: no parameters (509) and the two-colour look (508).

#include "indicators/volume/volume.h"
#include "indicators/volume/volumesheets.h"

namespace kh {

namespace {

bool OpenVolumeSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 509, .params = kNoParamRows, .appearanceDialog = 508,
                                       .appearance = kVolumeLookRows});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CVolume::kTypeId, kh::OpenVolumeSheet);
KH_OBJECT_SHEET(kh::CVolumeTick::kTypeId, kh::OpenVolumeSheet);
