// The DEMA's sheet: three lengths (498) and the DEMA and Signal rows (499).

#include <cstddef>

#include "indicators/averages/dema.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"

namespace kh {

namespace {

using res::IDC_LABEL;

// Each control edits the field at its offsetof in sDEMAParam, so a moved field takes its control
// along. These rows leave the block at its default, while the appearance rows name theirs.
constexpr sControl kDEMAParams[] = {
    {.kind = eCtl::Heading, .id = 1513},
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sDEMAParam, series), .label = 1264},
    {.kind = eCtl::Float, .id = 1130, .offset = offsetof(sDEMAParam, length1), .label = IDC_LABEL + 0, .decimals = 4},
    {.kind = eCtl::Float, .id = 1131, .offset = offsetof(sDEMAParam, length2), .label = IDC_LABEL + 1, .decimals = 4},
    {.kind = eCtl::Float, .id = 1132, .offset = offsetof(sDEMAParam, length3), .label = IDC_LABEL + 2, .decimals = 4},
};

// Only the start of each line's settings comes from offsetof. The steps added in the table (0
// check, 4 the colour it enables, 8 style, 12 whole number, 16 colour) are written by hand and
// don't follow a reordering of the fields.
constexpr int kDema = offsetof(sDEMAAppearance, dema), kSignal = offsetof(sDEMAAppearance, signal);
constexpr eBlock A = eBlock::Appearance;
// Both groups use the same steps from their own base. enabledBy takes a control id, not an offset:
// 1143 governs 1145 and 1111 governs 1017, so a copied row needs the check of its own group.
constexpr sControl kDEMAAppearance[] = {
    {.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 0},
    {.kind = eCtl::Int, .id = 1135, .offset = kDema + 12, .block = A, .label = IDC_LABEL + 2, .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1137, .offset = kDema + 8, .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Colour, .id = 1139, .offset = kDema + 16, .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::Check, .id = 1143, .offset = kDema, .block = A},
    {.kind = eCtl::Colour, .id = 1145, .offset = kDema + 4, .block = A, .label = 1144, .enabledBy = 1143},
    {.kind = eCtl::Label, .id = -1, .label = IDC_LABEL + 1},
    {.kind = eCtl::Int, .id = 1140, .offset = kSignal + 12, .block = A, .label = IDC_LABEL + 2, .lo = 0, .hi = 100},
    {.kind = eCtl::Style, .id = 1141, .offset = kSignal + 8, .block = A, .label = IDC_LABEL + 3},
    {.kind = eCtl::Colour, .id = 1142, .offset = kSignal + 16, .block = A, .label = IDC_LABEL + 4},
    {.kind = eCtl::Check, .id = 1111, .offset = kSignal, .block = A},
    {.kind = eCtl::Colour, .id = 1017, .offset = kSignal + 4, .block = A, .label = 1107, .enabledBy = 1111},
};

bool OpenDEMASheet(const sSheetRequest& request)
{
    return RunIndicatorSheet(request, {.paramDialog = 498, .params = kDEMAParams, .appearanceDialog = 499,
                                       .appearance = kDEMAAppearance});
}

} // namespace

} // namespace kh

// Stands outside the namespaces, hence the qualified names; the unnamed namespace is still
// reachable within this source file.
KH_OBJECT_SHEET(kh::CDEMA::kTypeId, kh::OpenDEMASheet);
