// The sheet of Pit Volume and Pit Tick Volume: no parameters (509) and the buy and sell looks
// (514), each "Show" enabling its text colour.

#include "indicators/volume/pitvolume.h"
#include "indicators/volume/volumesheets.h"

namespace kh {

namespace {

// Each row ties a dialog control to a byte offset in sPitLook, so a field moved or retyped there
// must still fit the row that edits it. enabledBy holds the id of another row: text colour 1223
// depends on check 1221, and 1231 on check 1234.
constexpr sControl kPitLookRows[] = {
    {.kind = eCtl::Label, .id = 1049},
    {.kind = eCtl::Colour, .id = 1561, .offset = offsetof(sPitLook, buy), .block = eBlock::Appearance,
     .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Check, .id = 1221, .offset = offsetof(sPitLook, showBuy), .block = eBlock::Appearance},
    {.kind = eCtl::Colour, .id = 1223, .offset = offsetof(sPitLook, buyText), .block = eBlock::Appearance,
     .label = 1222, .enabledBy = 1221},
    {.kind = eCtl::Label, .id = 1053},
    {.kind = eCtl::Colour, .id = 1568, .offset = offsetof(sPitLook, sell), .block = eBlock::Appearance,
     .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Check, .id = 1234, .offset = offsetof(sPitLook, showSell), .block = eBlock::Appearance},
    {.kind = eCtl::Colour, .id = 1231, .offset = offsetof(sPitLook, sellText), .block = eBlock::Appearance,
     .label = 1233, .enabledBy = 1234},
};

bool OpenPitVolumeSheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 509, .params = kNoParamRows, .appearanceDialog = 514,
                                       .appearance = kPitLookRows});
}

} // namespace

} // namespace kh

// One sheet serves both kinds because CPitTickVolume inherits its sPitLook from CPitVolume, so the
// offsets in the rows fit either object.
KH_OBJECT_SHEET(kh::CPitVolume::kTypeId, kh::OpenPitVolumeSheet);
KH_OBJECT_SHEET(kh::CPitTickVolume::kTypeId, kh::OpenPitVolumeSheet);
