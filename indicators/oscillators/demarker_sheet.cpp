// DeMarker's editor (394): length, duration, the line, and below the fold the marker, the three
// levels and both data series. Every check runs and the last failing one speaks.

#include <cstddef>

#include "indicators/oscillators/demarker.h"
#include "indicators/sheetkit/editor.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using A = sDeMarkerAppearance;
// Rows and rules without this tag address the parameter block. Offsets in both blocks count from
// 0, so a forgotten tag points into the wrong struct: line.width is at 24, already past the 20
// bytes of sDeMarkerParam.
constexpr eBlock kLook = eBlock::Appearance;

// The level macro writes five rows for level n. Flags and values are 4 bytes apart and the line
// records 20, with the style at 8, the width at 12 and the colour at 16 inside each; for level 2
// the width is 40 + 12 bytes into `level`. These numbers are written out by hand, so a change to
// sLineF has to be carried over here. Each colour row names its level's check box in enabledBy, as
// the marker colour does with 1550.
constexpr sControl kControls[] = {
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sDeMarkerParam, length), .label = res::IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Int, .id = 1188, .offset = offsetof(sDeMarkerParam, duration), .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Float, .id = 1547, .offset = offsetof(A, line.width), .block = kLook, .label = res::IDC_LABEL + 2, .decimals = 1},
    {.kind = eCtl::Style, .id = 1548, .offset = offsetof(A, line.penStyle), .block = kLook, .label = res::IDC_LABEL + 3},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(A, line.lineColor), .block = kLook, .label = res::IDC_LABEL + 4},
    {.kind = eCtl::Check, .id = 1550, .offset = offsetof(A, line.showMarker), .block = kLook, .advanced = true},
    {.kind = eCtl::Colour, .id = 1012, .offset = offsetof(A, line.markerTextColor), .block = kLook, .label = 1560,
     .enabledBy = 1550, .advanced = true},
#define KH_DEMARKER_LEVEL(n, show, value, width, style, colour)                                                          \
    {.kind = eCtl::Check, .id = show, .offset = offsetof(A, showLevel) + 4 * n, .block = kLook,                          \
     .label = res::IDC_LABEL + 5 + n, .advanced = true},                                                                 \
    {.kind = eCtl::Float, .id = value, .offset = offsetof(A, levelValue) + 4 * n, .block = kLook, .decimals = 2,          \
     .advanced = true},                                                                                                  \
    {.kind = eCtl::Float, .id = width, .offset = offsetof(A, level) + 20 * n + 12, .block = kLook, .decimals = 1,         \
     .advanced = true},                                                                                                  \
    {.kind = eCtl::Style, .id = style, .offset = offsetof(A, level) + 20 * n + 8, .block = kLook, .advanced = true},      \
    {.kind = eCtl::Colour, .id = colour, .offset = offsetof(A, level) + 20 * n + 16, .block = kLook, .enabledBy = show,   \
     .advanced = true}
    KH_DEMARKER_LEVEL(0, 1103, 1095, 1096, 1577, 1081),
    KH_DEMARKER_LEVEL(1, 1117, 1100, 1101, 1086, 1092),
    KH_DEMARKER_LEVEL(2, 1119, 1097, 1098, 1099, 1102),
#undef KH_DEMARKER_LEVEL
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sDeMarkerParam, upSeries), .label = 1264, .advanced = true},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sDeMarkerParam, downSeries), .label = 1265, .advanced = true},
};

// The order matters under the LastFailing policy: with a length of 0 and a line width of 200, both
// rules fail and the width message is the one shown. The offsets 0, 4 and 8 step through the three
// floats of levelValue, which share one message.
constexpr sRule kRules[] = {
    {.offset = offsetof(sDeMarkerParam, length), .type = eField::F32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
    {.block = kLook, .offset = offsetof(A, line.width), .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.block = kLook, .offset = offsetof(A, levelValue) + 0, .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_LEVEL_RANGE},
    {.block = kLook, .offset = offsetof(A, levelValue) + 4, .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_LEVEL_RANGE},
    {.block = kLook, .offset = offsetof(A, levelValue) + 8, .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_LEVEL_RANGE},
};

bool OpenDeMarkerEditor(const sSheetRequest& request)
{
    // A single dialog holds the settings and the look together, so there is one control table for
    // both blocks, where the property sheets of the other indicators take two. This goes with
    // eUi::Editor in the descriptor.
    return RunIndicatorEditor(request, {.dialog = 394, .controls = kControls, .rules = kRules, .policy = eRulePolicy::LastFailing});
}

} // namespace

} // namespace kh

// The opener sits in an unnamed namespace, so it can only be registered from this source file.
KH_OBJECT_SHEET(kh::CDeMarker::kTypeId, kh::OpenDeMarkerEditor);
