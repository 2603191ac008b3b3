// The Market Facilitation Index's editor (355): the four bar colours and the marker, and under
// "Show advanced options" the volume, high and low series. Nothing to check.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/volatility/mfi.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
constexpr int kColours = offsetof(sMFIAppearance, colours);

constexpr sControl kMFIControls[] = {
    {.kind = eCtl::Colour, .id = 1561, .offset = kColours + 0, .block = A, .label = IDC_LABEL + 0},
    {.kind = eCtl::Colour, .id = 1568, .offset = kColours + 4, .block = A},
    {.kind = eCtl::Colour, .id = 1553, .offset = kColours + 8, .block = A},
    {.kind = eCtl::Colour, .id = 1564, .offset = kColours + 12, .block = A},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(sMFIAppearance, showMarker), .block = A},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sMFIAppearance, markerTextColour), .block = A, .label = 1560,
     .enabledBy = 1550},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sMFIParam, volume), .label = 1264, .advanced = true},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sMFIParam, high), .label = 1265, .advanced = true},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sMFIParam, low), .label = 1270, .advanced = true},
};

bool OpenMFIEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 355, .controls = kMFIControls});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CMFI::kTypeId, kh::OpenMFIEditor);
