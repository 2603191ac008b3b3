// Automatic Trendlines' editor (383): length, begin bars and sensitivity, each line's width,
// style, colour and marker, and below the fold the two data series. Nothing is checked: the
// calculation copes with any value.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/autotrend.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
using P = sAutoTrendParam;
// Entries marked with this block take their offset inside sAutoTrendLook; entries without it take
// one inside sAutoTrendParam, so block and offset have to be changed together.
constexpr eBlock A = eBlock::Appearance;
// Start of the upper line's record plus the field's offset within sLineI. The look is 40 bytes for
// two records, so Up(f) is f itself and Down(f) is 20 + f.
constexpr int Up(size_t field) { return int(offsetof(sAutoTrendLook, up) + field); }
constexpr int Down(size_t field) { return int(offsetof(sAutoTrendLook, down) + field); }

// The ids don't run in line order: 1171 and 1175 are the upper line's width and style, while 1172,
// 1174 and 1173 are the lower line's width, style and colour. Each marker text colour names its
// line's check box in enabledBy, so renumbering a check box means changing both places.
constexpr sControl kAutoTrendControls[] = {
    {.kind = eCtl::Int, .id = 1541, .offset = offsetof(P, length), .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1425, .offset = offsetof(P, beginBars), .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1544, .offset = offsetof(P, sensitivity), .label = IDC_LABEL + 2},
    {.kind = eCtl::Int, .id = 1171, .offset = Up(offsetof(sLineI, width)), .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Style, .id = 1175, .offset = Up(offsetof(sLineI, penStyle)), .block = A},
    {.kind = eCtl::Colour, .id = 1009, .offset = Up(offsetof(sLineI, lineColor)), .block = A},
    {.kind = eCtl::Int, .id = 1172, .offset = Down(offsetof(sLineI, width)), .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::Style, .id = 1174, .offset = Down(offsetof(sLineI, penStyle)), .block = A},
    {.kind = eCtl::Colour, .id = 1173, .offset = Down(offsetof(sLineI, lineColor)), .block = A},
    {.kind = eCtl::Check, .id = 1165, .offset = Up(offsetof(sLineI, showMarker)), .block = A},
    {.kind = eCtl::Colour, .id = 1169, .offset = Up(offsetof(sLineI, markerTextColor)), .block = A, .label = 1167,
     .enabledBy = 1165},
    {.kind = eCtl::Check, .id = 1166, .offset = Down(offsetof(sLineI, showMarker)), .block = A},
    {.kind = eCtl::Colour, .id = 1170, .offset = Down(offsetof(sLineI, markerTextColor)), .block = A, .label = 1168,
     .enabledBy = 1166},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(P, high), .label = 1265, .advanced = true},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(P, low), .label = 1270, .advanced = true},
};

bool OpenAutoTrendEditor(const sSheetRequest& request)
{
    // No rules are passed, because FindTrendLines and Paint absorb odd input: a length or
    // sensitivity of 0 finds no line, begin bars below 1 start the search at the last bar, and
    // Paint clamps the width to 0..100.
    return RunIndicatorEditor(request, {.dialog = 383, .controls = kAutoTrendControls});
}

} // namespace

} // namespace kh

// The opener sits in an unnamed namespace within kh, so the qualified name resolves only in this
// source file and after the definition.
KH_OBJECT_SHEET(kh::CAutoTrend::kTypeId, kh::OpenAutoTrendEditor);
