#include "indicators/kpaint/fibercalc.h"

#include <cmath>

namespace kh {

bool IsKPaintRowInUse(const sKPaintConditions& c, int row)
{
    if (row < 0 || row >= sKPaintConditions::kRows)
        return false;
    for (int r = 1; r <= row; ++r)
        if (c.joins[r - 1] == 0)
            return false;
    return true;
}

int KPaintSlotsInUse(const sKPaintConditions& c, int (&slots)[2 * sKPaintConditions::kRows])
{
    int n = 0;
    for (int r = 0; r < sKPaintConditions::kRows && IsKPaintRowInUse(c, r); ++r) {
        slots[n++] = 2 * r;
        if (!IsKPaintSingleSource(c.operators[r]))
            slots[n++] = 2 * r + 1;
    }
    return n;
}

void ClearUnusedKPaintParts(sKPaintConditions& c)
{
    for (int r = 0; r < sKPaintConditions::kRows; ++r) {
        if (!IsKPaintRowInUse(c, r)) {
            c.First(r) = {};
            c.Second(r) = {};
            if (r >= 2)
                c.joins[r - 1] = 0;
            continue;
        }
        if (IsKPaintSingleSource(c.operators[r]))
            c.Second(r) = {};
    }
}

float KPaintRowValue(uint32_t op, const float* a, const float* b, float c, int i)
{
    const float x = a[i];
    auto y = [&](int k) { return b[k]; };
    switch (op) {
    case 1: return x > c ? 1.0f : 0.0f;
    case 2: return x >= c ? 1.0f : 0.0f;
    case 3: return x < c ? 1.0f : 0.0f;
    case 4: return x <= c ? 1.0f : 0.0f;
    case 5: return i >= 1 && a[i - 1] <= c && x > c ? 1.0f : 0.0f;
    case 6: return i >= 1 && a[i - 1] >= c && x < c ? 1.0f : 0.0f;
    case 7: return i >= 1 && x > a[i - 1] ? 1.0f : 0.0f;
    case 8: return i >= 1 && x < a[i - 1] ? 1.0f : 0.0f;
    case 9: return i >= 2 && a[i - 1] <= a[i - 2] && x > a[i - 1] ? 1.0f : 0.0f;
    case 10: return i >= 2 && a[i - 1] >= a[i - 2] && x < a[i - 1] ? 1.0f : 0.0f;
    case 11: return x > y(i) ? 1.0f : 0.0f;
    case 12: return x >= y(i) ? 1.0f : 0.0f;
    case 13: return x < y(i) ? 1.0f : 0.0f;
    case 14: return x <= y(i) ? 1.0f : 0.0f;
    case 15: return i >= 1 && a[i - 1] <= y(i - 1) && x > y(i) ? 1.0f : 0.0f;
    case 16: return i >= 1 && a[i - 1] >= y(i - 1) && x < y(i) ? 1.0f : 0.0f;
    case 17: return x > y(i) ? 1.0f : x < y(i) ? -1.0f : 0.0f;
    case 18:
    case 22: return i >= 1 && x > a[i - 1] && y(i) > y(i - 1) ? 1.0f : 0.0f;
    case 19:
    case 23: return i >= 1 && x < a[i - 1] && y(i) < y(i - 1) ? 1.0f : 0.0f;
    case 20: return i >= 4 && a[i - 3] < a[i - 2] && a[i - 2] < a[i - 1] && a[i - 1] < x ? 1.0f : 0.0f;
    case 21: return i >= 4 && a[i - 3] > a[i - 2] && a[i - 2] > a[i - 1] && a[i - 1] > x ? 1.0f : 0.0f;
    case 100: return x + c;
    case 101: return x - c;
    case 102: return x * c;
    case 103: return c == 0.0f ? 0.0f : x / c;
    case 108: return std::fabs(x);
    case 104: return x + y(i);
    case 105: return x - y(i);
    case 106: return x * y(i);
    case 107: return y(i) == 0.0f ? 0.0f : x / y(i);
    case 109: return y(i) > x ? y(i) : x;
    case 110: return x > y(i) ? y(i) : x;
    case 200: return x > 0 && y(i) > 0 ? 1.0f : 0.0f;
    case 201: return x > 0 || y(i) > 0 ? 1.0f : 0.0f;
    default: return 0.0f;  // 202 "Logical NOT", 203 "Logical XOR" and unknown codes
    }
}

namespace {

bool IsFirstOnly(uint32_t op) { return op == 22 || op == 23; }

// Keeps only the first 1 of each run; `run` is the row's flag.
float FirstOfRun(float v, bool& run)
{
    if (v != 1.0f) {
        run = false;
        return v;
    }
    if (run)
        return 0.0f;
    run = true;
    return v;
}

float Join(uint32_t code, float v, float g)
{
    switch (code) {
    case 1: return v > 0 && g > 0 ? 1.0f : 0.0f;
    case 2: return v > 0 || g > 0 ? 1.0f : 0.0f;
    case 3: return v + g;
    case 4: return v - g;
    case 5: return v * g;
    case 6: return g == 0.0f ? v : v / g;
    default: return v;
    }
}

} // namespace

void EvaluateKPaint(const sKPaintConditions& c, const float* const (&lines)[2 * sKPaintConditions::kRows],
                    std::span<float> out)
{
    bool run[sKPaintConditions::kRows] = {};
    int rows = 0;
    while (rows < sKPaintConditions::kRows && IsKPaintRowInUse(c, rows))
        ++rows;
    for (size_t k = 0; k < out.size(); ++k) {
        const int i = int(k);
        float v = KPaintRowValue(c.operators[0], lines[0], lines[1], c.constants[0], i);
        for (int r = 1; r < rows; ++r) {
            float g = KPaintRowValue(c.operators[r], lines[2 * r], lines[2 * r + 1], c.constants[r], i);
            if (IsFirstOnly(c.operators[r]))
                g = FirstOfRun(g, run[r]);
            v = Join(c.joins[r - 1], v, g);
        }
        if (IsFirstOnly(c.operators[0]))
            v = FirstOfRun(v, run[0]);
        out[k] = v;
    }
}

} // namespace kh
