// CCI: blocks, normal and modified values against independently computed ones (the blocks of
// bars side by side on every vector width), texts, the record below version 3, records, pixels
// and degenerate data.

#include "indicators/oscillators/cci.h"
#include "oscfixture.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "chart/model/kernels.h"

namespace kh::test {
namespace {

struct CCITest : ::testing::Test, OscFixture {};

TEST_F(CCITest, NewObjectHasItsIdentityAndBlocks)
{
    CCCI cci(host);
    EXPECT_EQ(cci.GetTypeId(), 7u);
    EXPECT_EQ(cci.GetKindName(), QStringLiteral("CCI"));
    EXPECT_EQ(cci.GetName(), QStringLiteral("CCI (Commodity Channel Index)"));
    EXPECT_EQ(cci.GetLabel(), QStringLiteral("9"));
    EXPECT_EQ(cci.GetPreferredSourceLine(), 6);
    EXPECT_EQ(cci.GetDigits(), 2);
    EXPECT_EQ(cci.GetLinkedObjectCount(), 1);
    EXPECT_EQ(Bytes(cci.ParamBytes()).toHex(), Le({0, 9, 0}).toHex());
    EXPECT_EQ(Bytes(cci.AppearanceBytes()).toHex(), Le({1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 0, 0, 2, 1, 0xFFFFFF, 0}).toHex());
}

// Values: a one-off Python script of the formula as written (f32 sums, 0.015 mean deviation, bars 0..n-1 are
// 0). The normal mode is the textbook CCI (TA_CCI) from bar n; the modified mode measures the
// window's (LL + HH + C) / 3 against the same average of the input.
TEST_F(CCITest, NormalAndModifiedValues)
{
    struct Case {
        int32_t modified;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 100, 99.9998f, -9.09077f, -99.9999f, 66.6669f, 100, 33.3334f, 100.001f, 100}},
        {1, {0, 0, 0, -11.1113f, 26.3158f, -45.4544f, -25.0001f, 44.4447f, 26.6666f, -33.3331f, -14.2855f, 16.6669f}},
    };
    OhlcBars();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modified);
        CCCI cci(host);
        Calc(cci, sCCIParam{CTestBars::kClose, 3, c.modified});
        ExpectSeries(cci, 0, c.expected, 1e-3f);
        EXPECT_EQ(cci.GetLabel(), QStringLiteral("3"));
        EXPECT_EQ(cci.GetSeries(1), cci.GetSeries(0));
    }
    // Modified, with prices above 1,000,000: the window's own extremes, so the same values as
    // the bars shifted down (H, L, C and the average all move together).
    std::vector<float> h = kOscHigh, l = kOscLow, cl = kOscClose;
    for (auto* v : {&h, &l, &cl})
        for (float& x : *v)
            x = (x - 10.0f) * 1000.0f + 2'000'000.0f;
    Bars(cl, h, l, cl);
    CCCI high(host);
    Calc(high, sCCIParam{CTestBars::kClose, 3, 1});
    ExpectSeries(high, 0, cases[1].expected, 1e-2f);

    // A constant input: no deviation, 0 everywhere.
    Bars(std::vector<float>(8, 3.0f));
    CCCI flat(host);
    Calc(flat, sCCIParam{CTestBars::kClose, 3, 0});
    ExpectSeries(flat, 0, std::vector<float>(8, 0.0f));
}

// Long series run through the blocks of bars computed side by side: every value as one bar's
// own window gives it (float sums from the bar back, the distance taken in double).
TEST(CCIBlocks, EveryBarAsItsOwnWindowGivesIt)
{
    std::vector<float> x(1000);
    uint32_t seed = 7;
    float v = 1.2345f;
    for (float& e : x) {
        seed = seed * 1664525u + 1013904223u;
        v += (float(seed >> 8) / float(1u << 24) - 0.5f) * 0.01f;
        e = v;
    }
    x[500] = x[501] = x[502] = x[503] = 2.0f;  // a flat stretch: no deviation
    for (int length : {1, 3, 14, 33, 200}) {
        const size_t len = size_t(length);
        std::vector<float> want(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            float expected = 0;
            if (i >= len) {
                float sum = 0, dev = 0;
                for (size_t j = 0; j < len; ++j)
                    sum += x[i - j];
                const float centre = sum / float(len);
                for (size_t j = 0; j < len; ++j)
                    dev += float(std::fabs(double(x[i - j]) - double(centre)));
                dev /= float(length) / 0.015f;
                expected = dev != 0.0f ? (x[i] - centre) / dev : 0.0f;
            }
            want[i] = expected;
        }
        for (const auto& [name, width] : VectorWidthsHere()) {
            SCOPED_TRACE(std::to_string(length) + " " + name);
            std::vector<float> out(x.size(), -1.0f);
            CalcCCI(x, {}, {}, {}, out, length, false, width);
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ(out[i], want[i]) << "bar " << i;
        }
    }
}

// The one-bar form in float, as the blocks keep it.
std::vector<float> OneBarCCI(std::span<const float> x, int length)
{
    const size_t len = size_t(length);
    std::vector<float> out(x.size(), 0.0f);
    for (size_t i = len; i < x.size(); ++i) {
        float sum = 0, dev = 0;
        for (size_t j = 0; j < len; ++j)
            sum += x[i - j];
        const float centre = sum / float(len);
        for (size_t j = 0; j < len; ++j)
            dev += std::fabs(x[i - j] - centre);
        const float d = dev / (float(length) / 0.015f);
        out[i] = d != 0.0f ? (x[i] - centre) / d : 0.0f;
    }
    return out;
}

// Series shorter than a block of bars side by side and than the window, just past a block,
// with values that are not finite, and tiny ones (sums and distances below the normal range):
// every width gives the one-bar values to the bit, NaN where they are NaN.
TEST(CCIBlocks, EdgeSeriesOnEveryWidth)
{
    const std::vector<float> walk = FlatStretchWalk();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> odd(walk.begin(), walk.begin() + 700), tiny(walk.begin(), walk.begin() + 700);
    odd[100] = nan;
    odd[300] = inf;
    odd[500] = -inf;
    for (float& v : tiny)
        v *= 1e-30f;
    struct Case {
        const char* what;
        std::vector<float> x;
    };
    const Case cases[] = {
        {"one bar", {1.5f}},
        {"ten bars", std::vector<float>(walk.begin(), walk.begin() + 10)},
        {"a block and one", std::vector<float>(walk.begin(), walk.begin() + 247)},
        {"not finite", odd},
        {"tiny", tiny},
    };
    for (const Case& c : cases)
        for (const int length : {1, 3, 14, 200}) {
            const std::vector<float> want = OneBarCCI(c.x, length);
            for (const auto& [name, width] : VectorWidthsHere()) {
                SCOPED_TRACE(std::string(c.what) + " " + std::to_string(length) + " " + name);
                std::vector<float> got(c.x.size(), -1.0f);
                CalcCCI(c.x, {}, {}, {}, got, length, false, width);
                for (size_t i = 0; i < c.x.size(); ++i)
                    EXPECT_TRUE(std::bit_cast<uint32_t>(got[i]) == std::bit_cast<uint32_t>(want[i]) ||
                                (std::isnan(got[i]) && std::isnan(want[i])))
                        << "bar " << i << ": " << got[i] << " against " << want[i];
            }
        }
}

// The modified reading over a walk with flat stretches and a missing bar: bit for bit the one-bar
// form (the window's own extremes, the typical price measured from the close's mean).
TEST(CCIBlocks, ModifiedReadingsAsOneBarGivesThem)
{
    const sWalkBars b = WalkBars();
    for (const int length : {1, 14, 200}) {
        const size_t n = b.close.size(), len = size_t(length);
        std::vector<float> hh(n), ll(n), want(n, 0.0f);
        CalcHighest(b.high, hh, length);
        CalcLowest(b.low, ll, length);
        for (size_t i = len; i < n; ++i) {
            float sum = 0, dev = 0;
            for (size_t j = 0; j < len; ++j)
                sum += b.close[i - j];
            const float centre = sum / float(len);
            for (size_t j = 0; j < len; ++j)
                dev += std::fabs(b.close[i - j] - centre);
            const float d = dev / (float(length) / 0.015f);
            want[i] = d != 0.0f ? ((ll[i] + hh[i] + b.close[i]) / 3.0f - centre) / d : 0.0f;
        }
        for (const auto& [name, width] : VectorWidthsHere()) {
            SCOPED_TRACE(std::to_string(length) + " " + name);
            std::vector<float> got(n, -1.0f);
            CalcCCI(b.close, b.high, b.low, b.close, got, length, true, width);
            EXPECT_EQ(std::memcmp(got.data(), want.data(), n * sizeof(float)), 0);
        }
    }
}

TEST_F(CCITest, Texts)
{
    OhlcBars();
    CCCI cci(host);
    Calc(cci, sCCIParam{CTestBars::kClose, 3, 0});
    EXPECT_EQ(cci.GetValueText(5, 3, 1), QStringLiteral("CCI: 100.00"));
    EXPECT_EQ(cci.GetValueText(0, 3, 0), QStringLiteral("100.00"));
    auto view = Show(cci, -200, 200);
    EXPECT_EQ(cci.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("T\n100.00"));
}

TEST_F(CCITest, RecordsBelowVersionThreeHoldNoModifiedFlag)
{
    struct Case {
        int version;
        QByteArray record;
        bool loads;
        sCCIParam expected;
    };
    const Case cases[] = {
        {2, Le({6, 14}), true, {6, 14, 0}},
        {2, Le({6, 14}).left(7), false, {}},
        {3, Le({6, 14, 1}), true, {6, 14, 1}},
        {3, Le({6, 14}), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        QBuffer b;
        b.setData(c.record);
        b.open(QIODevice::ReadOnly);
        CCCI cci(host);
        ASSERT_EQ(cci.Load(b, c.version), c.loads);
        if (c.loads) {
            EXPECT_EQ(Bytes(cci.ParamBytes()), Bytes(Span(c.expected)));
            EXPECT_EQ(cci.GetLabel(), QStringLiteral("14"));
        }
    }
    ExpectClassRecord<CCCI>({Le({0, 0, 0}), Le({0, -1, 1}), Le({0, 100001, 0})});
    CCCI cci(host);
    cci.ApplyParams(Span(sCCIParam{6, 20, 1}));
    ExpectPageRecordsRoundTrip(cci, QStringLiteral("20"));
}

TEST_F(CCITest, PaintsItsLine)
{
    Bars(std::vector<float>(8, 3.0f));
    CCCI cci(host);
    Attach(cci);
    auto view = Show(cci, -100, 100);
    const QImage img = Painted(cci, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(0)), 0xDC0000u);
}

TEST_F(CCITest, DegenerateDataIsSafe)
{
    ExpectDegenerateDataSafe<CCCI>();
    ExpectDegenerateDataSafe<CCCI>([](CCCI& c) { c.ApplyParams(Span(sCCIParam{3, 2, 1})); });
}

} // namespace
} // namespace kh::test
