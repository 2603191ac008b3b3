#pragma once
// A row of an appearance page over one whole-number-width line record: its caption, width, style
// and colour and, when the row has them (ids[3] != 0), the marker check and its text colour.

#include <cstddef>
#include <vector>

#include "indicators/kit/descriptor.h"
#include "indicators/sheetkit/controls.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

inline void AddLineRow(std::vector<sControl>& rows, int record, uint32_t label, const int (&ids)[5])
{
    constexpr eBlock A = eBlock::Appearance;
    const auto at = [record](size_t field) { return record + int(field); };
    rows.push_back({.kind = eCtl::Label, .id = -1, .label = label});
    rows.push_back({.kind = eCtl::Int, .id = ids[0], .offset = at(offsetof(sLineI, width)), .block = A, .lo = 0, .hi = 100});
    rows.push_back({.kind = eCtl::StyleNoNull, .id = ids[1], .offset = at(offsetof(sLineI, penStyle)), .block = A});
    rows.push_back({.kind = eCtl::Colour, .id = ids[2], .offset = at(offsetof(sLineI, lineColor)), .block = A});
    if (ids[3] == 0)
        return;
    rows.push_back({.kind = eCtl::Check, .id = ids[3], .offset = at(offsetof(sLineI, showMarker)), .block = A});
    rows.push_back({.kind = eCtl::Colour, .id = ids[4], .offset = at(offsetof(sLineI, markerTextColor)), .block = A,
                    .enabledBy = ids[3]});
}

// The "Up:", "Middle:" and "Down:" rows of a channel: the shared two-line rows with the middle
// row (1178, 1179, 1698, 1183, 1181, caption IDC_LABEL + 7) between them.
inline std::vector<sControl> UpMiddleDownControls(int up, int middle, int down)
{
    std::vector<sControl> rows = TwoLineControls(up, down);
    std::vector<sControl> mid;
    AddLineRow(mid, middle, res::IDC_LABEL + 7, {1178, 1179, 1698, 1183, 1181});
    rows.insert(rows.begin() + ptrdiff_t(rows.size() / 2), mid.begin(), mid.end());
    return rows;
}

} // namespace kh
