// Super Oscillator's editor (712): the three lengths, the three lines and the data series. A
// length outside 1..1000 and a width outside 0..100 are refused; the width's message wins.

#include <cstddef>

#include "indicators/sheetkit/editor.h"
#include "indicators/systems/superosc.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using A = sSuperOscAppearance;
// Marks the rows and rules whose offset counts from the start of sSuperOscAppearance. The length
// and series rows leave the block out and count from sSuperOscParam. The offset alone cannot tell
// them apart: 8 is length1 in one block and lies inside `fast` in the other.
constexpr eBlock kLook = eBlock::Appearance;

// The macro writes the five rows of one line: width, style, colour, marker check and marker text
// colour, the last enabled by the check of the same line. Its `n` continues the label ids after
// the three lengths, so fast, medium and slow use IDC_LABEL + 3, + 4 and + 5.
constexpr sControl kControls[] = {
    {.kind = eCtl::Int, .id = 1130, .offset = offsetof(sSuperOscParam, length1), .label = res::IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1131, .offset = offsetof(sSuperOscParam, length2), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1132, .offset = offsetof(sSuperOscParam, length3), .label = res::IDC_LABEL + 2},
#define KH_SUPEROSC_LINE(line, n, idW, idS, idC, idShow, idText)                                                          \
    {.kind = eCtl::Float, .id = idW, .offset = offsetof(A, line.width), .block = kLook, .label = res::IDC_LABEL + 3 + n,  \
     .decimals = 1},                                                                                                     \
    {.kind = eCtl::Style, .id = idS, .offset = offsetof(A, line.penStyle), .block = kLook},                              \
    {.kind = eCtl::Colour, .id = idC, .offset = offsetof(A, line.lineColor), .block = kLook},                            \
    {.kind = eCtl::Check, .id = idShow, .offset = offsetof(A, line.showMarker), .block = kLook},                         \
    {.kind = eCtl::Colour, .id = idText, .offset = offsetof(A, line.markerTextColor), .block = kLook, .label = 1560,     \
     .enabledBy = idShow}
    KH_SUPEROSC_LINE(fast, 0, 1216, 1217, 1561, 1221, 1223),
    KH_SUPEROSC_LINE(medium, 1, 1106, 1108, 1568, 1234, 1231),
    KH_SUPEROSC_LINE(slow, 2, 1110, 1112, 1553, 1237, 1235),
#undef KH_SUPEROSC_LINE
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sSuperOscParam, series), .label = 1264},
};

// The last failing check speaks: lengths, then widths.
constexpr sRule kRules[] = {
    {.offset = offsetof(sSuperOscParam, length1), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.offset = offsetof(sSuperOscParam, length2), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.offset = offsetof(sSuperOscParam, length3), .type = eField::I32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.block = kLook, .offset = offsetof(A, fast.width), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.block = kLook, .offset = offsetof(A, medium.width), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.block = kLook, .offset = offsetof(A, slow.width), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
};

// LastFailing makes the order of kRules matter: with Length 1 at 0 and the slow width at 150 both
// rules fail, and the width message is shown because its rule comes later. Moving a rule can
// change which message the user sees.
bool OpenSuperOscEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 712, .controls = kControls, .rules = kRules, .policy = eRulePolicy::LastFailing});
}

} // namespace

} // namespace kh

// The editor function sits in an unnamed namespace, so it can be named only in this source file
// and must be tied to its kind here.
KH_OBJECT_SHEET(kh::CSuperOsc::kTypeId, kh::OpenSuperOscEditor);
