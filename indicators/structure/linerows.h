#pragma once
// A row of an appearance page over one whole-number-width line record: its caption, width, style
// and colour and, when the row has them (ids[3] != 0), the marker check and its text colour.

#include <cstddef>
#include <vector>

#include "indicators/kit/descriptor.h"
#include "indicators/sheetkit/controls.h"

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

} // namespace kh
