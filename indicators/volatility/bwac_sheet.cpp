// The BW Accelerator's editor (361): three lengths and the histogram colours and marker, and
// under "Show advanced options" the zero line and the data series.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/volatility/bwac.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;

// Rows without a block address sBWACParam, those marked A sBWAppearance. The marker's text colour
// depends on check 1143 through enabledBy, while the zero line has no check of its own, so its
// width, style and colour rows name none.
constexpr sControl kBWACControls[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sBWACParam, fast), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sBWACParam, slow), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(sBWACParam, signal), .label = IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1009, .offset = offsetof(sBWAppearance, upColour), .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Colour, .id = 1010, .offset = offsetof(sBWAppearance, downColour), .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::Check, .id = 1143, .offset = offsetof(sBWAppearance, showLabel), .block = A},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(sBWAppearance, labelTextColour), .block = A, .label = 1144,
     .enabledBy = 1143},
    {.kind = eCtl::Int, .id = 1096, .offset = offsetof(sBWAppearance, zeroWidth), .block = A, .label = IDC_LABEL + 5,
     .advanced = true},
    {.kind = eCtl::Style, .id = 1577, .offset = offsetof(sBWAppearance, zeroStyle), .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1081, .offset = offsetof(sBWAppearance, zeroColour), .block = A, .advanced = true},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sBWACParam, series), .label = 1264, .advanced = true},
};

// Each length is tested alone, from 1 to 1000, and no rule compares fast with slow. A length of 0
// would leave an average with no bars to divide by.
constexpr sRule kBWACRules[] = {
    {.offset = offsetof(sBWACParam, fast), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.offset = offsetof(sBWACParam, slow), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.offset = offsetof(sBWACParam, signal), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

bool OpenBWACEditor(const sSheetRequest& request)
{
    // Both tables are constants with static storage, so whatever the argument refers to stays
    // valid for the whole call.
    return RunIndicatorEditor(request, {.dialog = 361, .controls = kBWACControls, .rules = kBWACRules});
}

} // namespace

} // namespace kh

// The id comes from the class, which keeps the editor tied to the kind registered in bwac.cpp. The
// function is in an unnamed namespace, so the macro has to stay in this source file.
KH_OBJECT_SHEET(kh::CBWAC::kTypeId, kh::OpenBWACEditor);
