// Bill Williams Fractals' editor (437): the bars before and after, the two colours.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/bwfractal.h"
#include "resources/resource.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Rows without a block hold an offset into sBWFractalParam, and Appearance rows one into
// sBWFractalLook. Offset and block must change together, or a control would edit an unrelated
// field.
constexpr sControl kFractalControls[] = {
    {.kind = eCtl::Int, .id = 1482, .offset = offsetof(sBWFractalParam, before), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1483, .offset = offsetof(sBWFractalParam, after), .label = IDC_LABEL + 1},
    {.kind = eCtl::Colour, .id = 1009, .offset = offsetof(sBWFractalLook, up), .block = eBlock::Appearance,
     .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1173, .offset = offsetof(sBWFractalLook, down), .block = eBlock::Appearance,
     .label = IDC_LABEL + 3},
};

bool OpenFractalEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 437, .controls = kFractalControls});
}

} // namespace

} // namespace kh

// The opener has internal linkage, so this line must stay in the same source file as
// OpenFractalEditor.
KH_OBJECT_SHEET(kh::CBWFractal::kTypeId, kh::OpenFractalEditor);
