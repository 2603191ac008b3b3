// The Keltner Channel's editor (298): parameters and the three lines in one dialog; the marker
// rows and the data series fold under "Show advanced options".

#include <cstddef>
#include <cstring>
#include <span>

#include "indicators/averages/keltner.h"
#include "indicators/sheetkit/editor.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Rows marked with A hold offsets into sKeltnerAppearance; the rows without a block hold offsets
// into sKeltnerParam.
constexpr eBlock A = eBlock::Appearance;
// Byte offsets of the three line records: 0, 20 and 40. They are not the constants of the same
// names in keltner.cpp, which are output indices. The tables add a field's place inside the
// record: 0 marker switch, 4 marker colour, 8 style, 12 width, 16 line colour. So kUpper + 16 is
// byte 36, the upper line's colour.
constexpr int kCentre = offsetof(sKeltnerAppearance, centre), kUpper = offsetof(sKeltnerAppearance, upper),
              kLower = offsetof(sKeltnerAppearance, lower);

// One width edit for the three lines: it shows the centre record's and goes into all three.
constexpr sControl kKeltnerControls[] = {
    {.kind = eCtl::Float, .id = 1541, .offset = offsetof(sKeltnerParam, length), .label = IDC_LABEL + 0, .decimals = 3},
    {.kind = eCtl::Float, .id = 1278, .offset = offsetof(sKeltnerParam, percent), .label = IDC_LABEL + 1, .decimals = 2},
    {.kind = eCtl::Enum, .id = 1546, .offset = offsetof(sKeltnerParam, type), .label = IDC_LABEL + 2,
     .firstItem = res::IDS_CALC_SIMPLE, .items = 2},
    {.kind = eCtl::Int, .id = 1547, .offset = kCentre + 12, .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::StyleNoNull, .id = 1175, .offset = kUpper + 8, .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = kCentre + 8, .block = A, .label = IDC_LABEL + 5},
    {.kind = eCtl::StyleNoNull, .id = 1174, .offset = kLower + 8, .block = A, .label = IDC_LABEL + 6},
    {.kind = eCtl::Colour, .id = 1009, .offset = kUpper + 16, .block = A, .label = IDC_LABEL + 7},
    {.kind = eCtl::Colour, .id = 1549, .offset = kCentre + 16, .block = A, .label = IDC_LABEL + 8},
    {.kind = eCtl::Colour, .id = 1173, .offset = kLower + 16, .block = A, .label = IDC_LABEL + 9},
    {.kind = eCtl::Check, .id = 1165, .offset = kUpper, .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1169, .offset = kUpper + 4, .block = A, .label = 1167, .enabledBy = 1165, .advanced = true},
    {.kind = eCtl::Check, .id = 1550, .offset = kCentre, .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1012, .offset = kCentre + 4, .block = A, .label = 1560, .enabledBy = 1550, .advanced = true},
    {.kind = eCtl::Check, .id = 1166, .offset = kLower, .block = A, .advanced = true},
    {.kind = eCtl::Colour, .id = 1170, .offset = kLower + 4, .block = A, .label = 1168, .enabledBy = 1166, .advanced = true},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sKeltnerParam, close), .label = 1264, .advanced = true},
    {.kind = eCtl::Series, .id = 1254, .offset = offsetof(sKeltnerParam, high), .label = 1265, .advanced = true},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sKeltnerParam, low), .label = 1270, .advanced = true},
};

// The width first, then the length; the first failing check speaks.
constexpr sRule kKeltnerRules[] = {
    {.block = A, .offset = kCentre + 12, .type = eField::I32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
    {.offset = offsetof(sKeltnerParam, length), .type = eField::F32, .lo = 1, .hi = 1000, .message = res::IDS_LENGTH_RANGE},
};

// The dialog edits only the centre record's width, while the lines are drawn with the upper
// record's, so without this copy an edited width would not show. A width of 3 at bytes 12 to 15 is
// repeated at bytes 32 to 35 and 52 to 55.
void OneWidthForAllLines(std::span<uint8_t> appearance)
{
    // The copies reach byte 55 of the 60-byte block. A shorter block is left as it is, not partly
    // changed.
    if (appearance.size() < sizeof(sKeltnerAppearance))
        return;
    // The block is plain bytes, so the 4-byte width is moved with memcpy and not through a typed
    // pointer. The centre record is only read, so the order of the two copies does not matter.
    std::memcpy(appearance.data() + kUpper + 12, appearance.data() + kCentre + 12, 4);
    std::memcpy(appearance.data() + kLower + 12, appearance.data() + kCentre + 12, 4);
}

// The width rule looks at the centre record alone; that is enough because the correction gives the
// other two records the same number.
bool OpenKeltnerEditor(const sSheetRequest& request)
{
    return RunIndicatorEditor(request, {.dialog = 298, .controls = kKeltnerControls, .rules = kKeltnerRules,
                                        .correctAppearance = OneWidthForAllLines});
}

} // namespace

} // namespace kh

// This must stay in the same source file as the opener, which sits in an unnamed namespace and
// cannot be named from elsewhere.
KH_OBJECT_SHEET(kh::CKeltner::kTypeId, kh::OpenKeltnerEditor);
