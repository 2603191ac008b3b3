// MKS6's editor (420): colour, width and hour offset of each line, and below the fold the data
// series. Nothing is checked; the times of day have no control.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/systems/mks6.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using A = sMKS6Appearance;
constexpr eBlock kLook = eBlock::Appearance;

#define KH_MKS6_LINE(k, idColour, idWidth, idHours)                                                                        \
    {.kind = eCtl::Colour, .id = idColour, .offset = int(offsetof(A, lines) + k * sizeof(sLineF) + offsetof(sLineF, lineColor)), \
     .block = kLook, .label = res::IDC_LABEL + k},                                                                            \
    {.kind = eCtl::Float, .id = idWidth, .offset = int(offsetof(A, lines) + k * sizeof(sLineF) + offsetof(sLineF, width)),       \
     .block = kLook, .decimals = 1},                                                                                          \
    {.kind = eCtl::Enum, .id = idHours, .offset = int(offsetof(sMKS6Param, hourOffset) + k * 4),                              \
     .firstItem = res::IDS_MKS6_HOURS, .items = 9, .base = -4}
// The ids of each line go in the order colour, width, hours; swapping two would tie a control to a
// field of another type.
constexpr sControl kControls[] = {
    {.kind = eCtl::Label, .id = -1, .label = res::IDC_LABEL + 4},
    {.kind = eCtl::Label, .id = -1, .label = res::IDC_LABEL + 5},
    {.kind = eCtl::Label, .id = -1, .label = res::IDC_LABEL + 6},
    KH_MKS6_LINE(0, 1561, 1216, 1366),
    KH_MKS6_LINE(1, 1568, 1106, 1369),
    KH_MKS6_LINE(2, 1553, 1110, 1374),
    KH_MKS6_LINE(3, 1564, 1218, 1368),
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sMKS6Param, series), .label = 1270, .advanced = true},
};
#undef KH_MKS6_LINE

bool OpenMKS6Editor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 420, .controls = kControls});
}

} // namespace

} // namespace kh

KH_OBJECT_SHEET(kh::CMKS6::kTypeId, kh::OpenMKS6Editor);
