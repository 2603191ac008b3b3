// BW Alligator's editor (402): the three lengths and offsets, a row per line, the data series.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/signals/bwalligator.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;
constexpr eBlock A = eBlock::Appearance;
using P = sBWAlligatorParam;
// Byte offset of a field in the record of the given line. A record is 20 bytes, so a field of the
// green line (2) lies at 40 plus its own offset.
constexpr int Rec(int line, size_t field) { return int(line * sizeof(sLineF) + field); }

// One line's row: width, style, colour, "Show marker" and the text colour it enables.
#define KH_ALLIGATOR_ROW(line, idWidth, idStyle, idColour, idShow, idText)                                                       \
    {.kind = eCtl::Float, .id = idWidth, .offset = Rec(line, offsetof(sLineF, width)), .block = A,                       \
     .label = IDC_LABEL + 6 + line, .decimals = 1},                                                                    \
        {.kind = eCtl::Style, .id = idStyle, .offset = Rec(line, offsetof(sLineF, penStyle)), .block = A},               \
        {.kind = eCtl::Colour, .id = idColour, .offset = Rec(line, offsetof(sLineF, lineColor)), .block = A},            \
        {.kind = eCtl::Check, .id = idShow, .offset = Rec(line, offsetof(sLineF, showMarker)), .block = A},              \
        {.kind = eCtl::Colour, .id = idText, .offset = Rec(line, offsetof(sLineF, markerTextColor)), .block = A,         \
         .label = IDC_LABEL + 9 + line, .enabledBy = idShow}

// The + 0, + 4 and + 8 step through the int32_t elements of length and shift, in the order blue,
// red, green. The series index comes first in the block, so length[2] lies at byte 12 and shift[0]
// at 16. Labels must not collide: the whole numbers take IDC_LABEL + 0 to 5, and the row macro
// adds the line to 6 for the width and to 9 for the text colour, reaching 11 with the third row.
// Widths use a Float control because sLineF, unlike sLineI, stores the width as a float.
constexpr sControl kAlligatorControls[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(P, length) + 0, .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(P, length) + 4, .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(P, length) + 8, .label = IDC_LABEL + 2},
    {.kind = eCtl::Int, .id = 1134, .offset = offsetof(P, shift) + 0, .label = IDC_LABEL + 3},
    {.kind = eCtl::Int, .id = 1136, .offset = offsetof(P, shift) + 4, .label = IDC_LABEL + 4},
    {.kind = eCtl::Int, .id = 1138, .offset = offsetof(P, shift) + 8, .label = IDC_LABEL + 5},
    KH_ALLIGATOR_ROW(0, 1216, 1217, 1561, 1221, 1223),
    KH_ALLIGATOR_ROW(1, 1106, 1108, 1568, 1234, 1231),
    KH_ALLIGATOR_ROW(2, 1110, 1112, 1553, 1237, 1235),
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(P, series), .label = 1264},
};
#undef KH_ALLIGATOR_ROW

// The widths speak before the lengths.
constexpr sRule kAlligatorRules[] = {
    {.block = A, .offset = Rec(0, offsetof(sLineF, width)), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.block = A, .offset = Rec(1, offsetof(sLineF, width)), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.block = A, .offset = Rec(2, offsetof(sLineF, width)), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(P, length) + 0, .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.offset = offsetof(P, length) + 4, .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.offset = offsetof(P, length) + 8, .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

bool OpenAlligatorEditor(const sSheetRequest& request)
{
    // The rules cover the widths (0 to 100) and the lengths (1 to 1000). The shifts have no rule
    // in this table; their range is set in CBWAlligator::FixParams. A line added to the indicator
    // needs its row, its length and shift controls and its two rules here.
    return RunIndicatorEditor(request, {.dialog = 402, .controls = kAlligatorControls, .rules = kAlligatorRules});
}

} // namespace

} // namespace kh

// Placed outside the namespace, hence the full names; the type id ties this editor to the same
// kind that the indicator's own source registers.
KH_OBJECT_SHEET(kh::CBWAlligator::kTypeId, kh::OpenAlligatorEditor);
