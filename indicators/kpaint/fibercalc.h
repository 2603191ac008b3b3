#pragma once
// The evaluation of a KPaint condition block, bar by bar, over the lines of its operands: the
// value of each row's operator, the rows joined by their combine codes, and the "first only"
// operators keeping the first bar of each run. Pure: the fiber fetches the lines.

#include <cstdint>
#include <span>

#include "chart/model/kpaintconditions.h"
#include "core/kit/vectorwidth.h"

namespace kh {

// Operators that read only the row's first line (with or without the row's value).
inline constexpr bool IsKPaintSingleSource(uint32_t code) { return IsKPaintValueOperator(code) || code == 108; }

// Row 1 always; a later row while it and every row before it from row 2 on have a join.
bool IsKPaintRowInUse(const sKPaintConditions& c, int row);

// The operand slots in use (row r: 2r first, 2r + 1 second), in block order.
int KPaintSlotsInUse(const sKPaintConditions& c, int (&slots)[2 * sKPaintConditions::kRows]);

// Clears the indices of rows and second operands not in use (and the joins after a "None").
void ClearUnusedKPaintParts(sKPaintConditions& c);

// One row's value at bar i.
float KPaintRowValue(uint32_t op, const float* a, const float* b, float c, int i);

// The values of `out.size()` bars. `lines[slot]` is the line of each slot in use (the slots not in
// use are not read); every line in use holds at least out.size() values.
void EvaluateKPaint(const sKPaintConditions& c, const float* const (&lines)[2 * sKPaintConditions::kRows],
                    std::span<float> out);
// The same in the vector registers of `width` at most (what the processor has of them).
void EvaluateKPaint(const sKPaintConditions& c, const float* const (&lines)[2 * sKPaintConditions::kRows],
                    std::span<float> out, eVectorCap width);

} // namespace kh
