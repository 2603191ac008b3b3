#pragma once
// The values TDI and TRIX share (one formula): the one-bar percentage change of a triple
// exponential average, a = 2 / (L + 1), each average seeded with its input's first value, bar 0
// and a zero previous average 0 (TA-Lib's TRIX seeds with an average and has a warm-up). Computed
// once with a short Python script in double precision; the output is a small difference of two
// f32 averages near 10, so the tables compare to 1e-4.

#include <vector>

#include "volatility/familyfixture.h"

namespace kh::test {

struct sTripleCase {
    const char* what;
    std::vector<float> closes;
    float length;
    std::vector<float> expected;
};

inline std::vector<sTripleCase> TripleCases()
{
    return {
        {"length 5", kClose, 5, {0, 0.529101f, 1.22807f, 1.49047f, 2.07574f, 2.0608f, 2.65177f, 2.73572f, 3.13103f, 2.71868f}},
        {"length 2", kClose, 2, {0, 4.2328f, 5.41455f, 2.05457f, 4.75342f, 0.952031f, 5.70239f, 2.55331f, 4.93944f, -0.29126f}},
        {"length 1: the input's own change", kClose, 1,
         {0, 14.2857f, 4.16667f, -5.6f, 14.4068f, -9.62963f, 21.3115f, -8.10811f, 13.9706f, -13.5484f}},
        {"a first value of 0: bar 1 reads 0", {0, 1, 2, 3}, 2, {0, 0, 200, 88.8889f}},
        {"constant input", {4, 4, 4, 4}, 5, {0, 0, 0, 0}},
    };
}

template <class K>
void ExpectTripleValues(FamilyTest& t)
{
    for (const sTripleCase& c : TripleCases()) {
        SCOPED_TRACE(c.what);
        t.Bars(c.closes, c.closes, c.closes, c.closes, std::vector<float>(c.closes.size(), 1));
        K k(t.host);
        t.Calculated(k, sTripleParam{CTestBars::kClose, c.length});
        const float* out = k.GetSeries(0);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << "bar " << i;
    }
}

// Lengths the kind refuses (the weight would leave 0..1, or −1 divide by zero), as stored
// defaults and as applied blocks.
template <class K>
void ExpectTripleLengthsRefused(FamilyTest& t, const QString& stem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float l : {0.0f, 0.5f, -1.0f, 100001.0f, nan}) {
        SCOPED_TRACE(l);
        const sTripleParam p{3, l};
        t.StoreDefault(stem + QLatin1String("Param"), &p, sizeof p);
        K k(t.host);
        EXPECT_EQ(k.Param().length, 5.0f);
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
}

} // namespace kh::test
