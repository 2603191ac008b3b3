#pragma once
// The MACD line and signal of the sample closes with fast 2, slow 4, signal 3, simple and
// exponential, computed once with a short Python script in double precision from the formula
// (growing-window simple averages, the line 0 before bar max(fast, slow); exponential averages
// seeded with the first close, line and signal 0 at bar 0). The lines are small differences of
// f32 averages near 12: compared to 1e-5.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kh::test {

struct sMACDCase {
    const char* what;
    int32_t type;
    std::vector<float> line, signal;
};

inline const sMACDCase kMACDCases[] = {
    {"simple", 0, {0, 0, 0, 0, 0.2f, 0.35f, 0.425f, 0.675f, 0.525f, 0.125f},
     {0, 0, 0, 0, 0.0666667f, 0.183333f, 0.325f, 0.483333f, 0.541667f, 0.441667f}},
    {"exponential", 1, {0, 0.4f, 0.506667f, 0.206222f, 0.544474f, 0.120265f, 0.696686f, 0.306187f, 0.653104f, -0.0116736f},
     {0, 0.2f, 0.353333f, 0.279778f, 0.412126f, 0.266195f, 0.48144f, 0.393814f, 0.523459f, 0.255893f}},
};

inline void ExpectNearLine(const float* got, const std::vector<float>& expected, const char* what)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << what << " bar " << i;
}

// The MACD (line 0), signal (1) and difference (2) of an object against a case of the table.
inline void ExpectMACDLines(const float* line, const float* signal, const float* difference, const sMACDCase& c)
{
    ExpectNearLine(line, c.line, "MACD");
    ExpectNearLine(signal, c.signal, "signal");
    std::vector<float> expected;
    for (size_t i = 0; i < c.line.size(); ++i)
        expected.push_back(c.line[i] - c.signal[i]);
    ExpectNearLine(difference, expected, "difference");
}

// Highs one above and lows one below each value, for glyphs over and under the bars.
struct sHighLow {
    std::vector<float> high, low;
};
inline sHighLow OneAround(const std::vector<float>& x)
{
    sHighLow r;
    for (float v : x) {
        r.high.push_back(v + 1);
        r.low.push_back(v - 1);
    }
    return r;
}

} // namespace kh::test
