#pragma once
// Appearance rows the oscillator sheets share: a line record behind its row caption, and the
// two-line page of Stochastic and SMI (%K on 1135/1137/1139/1143/1145, %D on
// 1140/1141/1142/1111/1017).

#include <cstddef>
#include <vector>

#include "indicators/oscillators/stochblocks.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/resource.h"

namespace kh {

// Row captions of the appearance pages (static texts of each dialog).
inline constexpr uint32_t kRowCaption1 = res::IDC_LABEL + 10;
inline constexpr uint32_t kRowCaption2 = res::IDC_LABEL + 11;
inline constexpr uint32_t kRowCaption3 = res::IDC_LABEL + 12;

inline void AddLineRows(std::vector<sControl>& rows, uint32_t caption, eWidth width, int offset, const int (&ids)[5],
                        uint32_t textLabel)
{
    rows.push_back({.kind = eCtl::Label, .id = -1, .label = caption});
    const std::vector<sControl> line = LineRecordControls(width, offset, ids, textLabel);
    rows.insert(rows.end(), line.begin(), line.end());
}

inline std::vector<sControl> StochAppearanceControls()
{
    std::vector<sControl> rows;
    AddLineRows(rows, kRowCaption1, eWidth::I32, offsetof(sStochAppearance, k), {1135, 1137, 1139, 1143, 1145}, 1144);
    AddLineRows(rows, kRowCaption2, eWidth::I32, offsetof(sStochAppearance, d), {1140, 1141, 1142, 1111, 1017}, 1107);
    return rows;
}

} // namespace kh
