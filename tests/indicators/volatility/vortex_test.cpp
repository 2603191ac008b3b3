// Vortex: identity and blocks, VI+ and VI- against independently computed values (the
// published Vortex, bars 1.. i before the window fills), period 0, flat bars, texts, refused
// periods, records and the pixels of both lines.

#include "indicators/volatility/vortex.h"

#include <cstring>

#include "familyfixture.h"

namespace kh::test {
namespace {

using VortexTest = FamilyTest;

TEST_F(VortexTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CVortex vx(host);
    EXPECT_EQ(vx.GetTypeId(), 90u);
    EXPECT_EQ(vx.GetKindName(), QStringLiteral("Vortex"));
    EXPECT_EQ(vx.GetDisplayName(), QStringLiteral("Vortex"));
    EXPECT_EQ(GetAtomName(vx.GetShortNameAtom()), QStringLiteral("Vortex"));
    EXPECT_EQ(GetAtomName(vx.GetScaleAtom()), QStringLiteral("ScaleVortex"));
    EXPECT_TRUE(vx.HasOwnPane());
    EXPECT_EQ(vx.GetDigits(), 3);
    EXPECT_EQ(vx.GetLabel(), QStringLiteral("14"));
    EXPECT_EQ(vx.GetLineName(0), QStringLiteral("VI+Sum/Rge"));
    EXPECT_EQ(vx.GetLineName(1), QStringLiteral("VI-Sum/Rge"));
    EXPECT_FALSE(vx.HasSourceConditions());
    EXPECT_EQ(Hex(vx.ParamBytes()), QByteArray("00000000" "01000000" "02000000" "0e000000"));
    EXPECT_EQ(Hex(vx.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "01000000" "00960000"
                                                    "01000000" "f0f0f000" "00000000" "01000000" "c8000000"));
    Sample();
    auto view = Show(vx, 0, 2);
    EXPECT_EQ(vx.GetColor(), kNoColor);
}

TEST_F(VortexTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> high, low, close;
        int32_t period;
        std::vector<float> plus, minus;
    };
    const Case cases[] = {
        {"sample, 3", kHigh, kLow, kClose, 3,
         {0, 1.5f, 1.375f, 1.272727f, 1.22807f, 1.052632f, 1.142857f, 0.9848485f, 1.142857f, 0.8208955f},
         {0, 0.25f, 0.5f, 0.7272727f, 0.7017544f, 0.877193f, 0.5f, 0.7575758f, 0.4285714f, 0.8208955f}},
        {"period 0: every value leaves as it enters", kHigh, kLow, kClose, 0, std::vector<float>(10, 0),
         std::vector<float>(10, 0)},
        {"flat bars at the previous close", {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, 2, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.close, c.high, c.low, c.close);
        CVortex vx(host);
        Calculated(vx, sVortexParam{CTestBars::kClose, 1, 2, c.period});
        ExpectLine(vx, 0, c.plus);
        ExpectLine(vx, 1, c.minus);
        EXPECT_EQ(vx.GetLabel(), QString::number(c.period));
    }
}

TEST_F(VortexTest, TextsRecordsAndRefusedPeriods)
{
    Sample();
    CVortex vx(host);
    Calculated(vx, sVortexParam{CTestBars::kClose, 1, 2, 3});
    EXPECT_EQ(vx.GetValueText(0, 1, 1), QStringLiteral("VI+Sum/Rge: 1.500"));
    EXPECT_EQ(vx.GetValueText(1, 1, 1), QStringLiteral("VI-Sum/Rge: 0.250"));
    EXPECT_EQ(vx.GetValueText(9, 1, 0), QStringLiteral("1.500"));
    auto view = Show(vx, 0, 2);
    EXPECT_EQ(vx.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()), QStringLiteral("T\n3\n\n%K: 1.500\n%D: 0.250"));
    for (int32_t period : {-1, 100001})
        EXPECT_FALSE(vx.ApplyParams(BlockBytes(sVortexParam{3, 1, 2, period}))) << period;
    ExpectRecordRoundTrip(vx);
    ExpectRecordsRefused<CVortex>({Bytes(sVortexParam{3, 1, 2, -3})});
}

TEST_F(VortexTest, PaintsBothLines)
{
    Sample();
    CVortex vx(host);
    Calculated(vx, sVortexParam{CTestBars::kClose, 1, 2, 3});
    auto view = Show(vx, 0, 2);
    const QImage img = Painted(vx, *view);
    auto x = [&](int bar) { return int(view->TimeToX(Minute(bar), 1)); };
    EXPECT_EQ(PixelAt(img, x(6), view->PriceToY(1.142857f)), 0x009600u);
    EXPECT_EQ(PixelAt(img, x(6), view->PriceToY(0.5f)), 0x0000C8u);
}

TEST_F(VortexTest, MissingInputsLeaveTheOutputs)
{
    ExpectMissingInputsLeaveOutputs<CVortex>({sVortexParam{99, 1, 2, 3}, sVortexParam{3, 99, 2, 3}});
}

TEST_F(VortexTest, DegenerateBarsStayInsideTheOutputs) { ExpectDegenerateBarsHarmless<CVortex>(); }

TEST_F(VortexTest, HostileSourcesStayInsideTheOutputs) { ExpectHostileSourcesHarmless<CVortex>(sVortexParam{3, 1, 2, 5}); }

// A flat stretch of bars one point high, broken by one odd high at bar 10: once the bars it
// touches (10, and 11 through its high) have left the five-bar window, both lines read 1 again,
// exactly, whatever the odd bar held.
TEST_F(VortexTest, AnOddBarLeavesTheValuesWhenItLeavesTheWindow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float odd : {1e7f, 3e30f, nan, inf}) {
        SCOPED_TRACE(odd);
        std::vector<float> high(40, 10.5f), low(40, 9.5f), close(40, 10.0f);
        high[10] = odd;
        Bars(close, high, low, close);
        CVortex vx(host);
        Calculated(vx, sVortexParam{CTestBars::kClose, 1, 2, 5});
        for (int bar = 16; bar < 40; ++bar) {
            EXPECT_EQ(vx.GetSeries(0)[bar], 1.0f) << bar;
            EXPECT_EQ(vx.GetSeries(1)[bar], 1.0f) << bar;
        }
    }
}

} // namespace
// Where every term is finite the sums run without their counts; a value that is not finite at
// the last bar sends the whole series through the counted sums instead. Every earlier value must
// be the same to the bit, the windows a spike leaves (summed afresh) included.
TEST(VortexSums, ANonFiniteLastBarLeavesEveryEarlierValue)
{
    const size_t n = 300;
    std::vector<float> high(n), low(n), close(n);
    uint32_t seed = 7;
    float price = 50.0f;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        price += float(seed >> 8) / float(1u << 24) - 0.5f;
        close[i] = price;
        high[i] = price + 0.25f + float(i % 7) * 0.1f;
        low[i] = price - 0.25f - float(i % 5) * 0.1f;
    }
    high[100] = 1e7f;
    for (float last : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        for (int period : {0, 1, 3, 14}) {
            SCOPED_TRACE(period);
            std::vector<float> plus(n), minus(n), oddPlus(n), oddMinus(n), work;
            CalcVortex(close, high, low, plus, minus, period, work);
            std::vector<float> oddHigh = high;
            oddHigh[n - 1] = last;
            CalcVortex(close, oddHigh, low, oddPlus, oddMinus, period, work);
            EXPECT_EQ(std::memcmp(plus.data(), oddPlus.data(), (n - 1) * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(minus.data(), oddMinus.data(), (n - 1) * sizeof(float)), 0);
            EXPECT_TRUE(std::isnan(oddPlus[n - 1]) || period == 0);
        }
}

} // namespace kh::test
