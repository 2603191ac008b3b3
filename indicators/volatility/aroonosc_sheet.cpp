// The Aroon Oscillator's editor (358): period and line, and under "Show advanced options" its
// marker, its level and the high and low series.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/volatility/aroonosc.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
// Byte offsets of the two nested line records in the appearance block, 8 and 28; adding
// offsetof(sLineI, ...) reaches a field inside one of them.
constexpr int kLine = offsetof(sAroonOscAppearance, line), kLevel = offsetof(sAroonOscAppearance, level);

// A row binds a control id to a byte offset. Rows marked A point into sAroonOscAppearance and the
// rest into sAroonParam, so an offset paired with the wrong block would address an unrelated
// field. enabledBy names the check a colour depends on, 1221 for the marker text and 1103 for the
// level, and has to follow if that id changes.
constexpr sControl kAroonOscControls[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(sAroonParam, period), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1216, .offset = kLine + offsetof(sLineI, width), .block = A, .label = IDC_LABEL + 1},
    {.kind = eCtl::Style, .id = 1217, .offset = kLine + offsetof(sLineI, penStyle), .block = A},
    {.kind = eCtl::Colour, .id = 1561, .offset = kLine + offsetof(sLineI, lineColor), .block = A},
    {.kind = eCtl::Check, .id = 1221, .offset = kLine + offsetof(sLineI, showMarker), .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1223, .offset = kLine + offsetof(sLineI, markerTextColor), .block = A, .label = 1222,
     .enabledBy = 1221, .advanced = true},
    {.kind = eCtl::Check, .id = 1103, .offset = offsetof(sAroonOscAppearance, showLevel), .block = A,
     .label = IDC_LABEL + 2, .advanced = true},
    {.kind = eCtl::Float, .id = 1095, .offset = offsetof(sAroonOscAppearance, levelValue), .block = A, .decimals = 2,
     .advanced = true},
    {.kind = eCtl::Int, .id = 1096, .offset = kLevel + offsetof(sLineI, width), .block = A, .advanced = true},
    {.kind = eCtl::Style, .id = 1577, .offset = kLevel + offsetof(sLineI, penStyle), .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1081, .offset = kLevel + offsetof(sLineI, lineColor), .block = A, .enabledBy = 1103,
     .advanced = true},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sAroonParam, high), .label = 1265, .advanced = true},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sAroonParam, low), .label = 1270, .advanced = true},
};

// The type has to match the field: the bits of 50.0f read as I32 are 1112014848, far over the
// limits here. The period starts at 1 because CalcAroonScan writes nothing for less.
constexpr sRule kAroonOscRules[] = {
    {.block = A, .offset = offsetof(sAroonOscAppearance, levelValue), .type = eField::F32, .lo = 0, .hi = 100,
     .message = res::IDS_LEVEL_RANGE},
    {.block = A, .offset = kLine + offsetof(sLineI, width), .type = eField::I32, .lo = 0, .hi = 100,
     .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(sAroonParam, period), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

bool OpenAroonOscEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 358, .controls = kAroonOscControls, .rules = kAroonOscRules});
}

} // namespace

} // namespace kh

// OpenAroonOscEditor sits in an unnamed namespace, so it can be named only within this source file
// and the macro has to stay here with it.
KH_OBJECT_SHEET(kh::CAroonOsc::kTypeId, kh::OpenAroonOscEditor);
