// Momentum: identity and blocks, lengths refused, values against the formula, texts, records,
// the line's pixels and degenerate bars. ROC's tests share the identity table (ratiotest.h).

#include "indicators/macd/momentum.h"

#include "ratiotest.h"

namespace kh::test {
namespace {

using MomentumTest = FamilyTest;

TEST_F(MomentumTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    // The trailing record's value is 100.0 (0x42c80000), the level's height.
    ExpectRatioIdentity<CMomentum>(host, {12, "Momentum", "Momentum", "Momentum", "ScaleMomentum", 2, 100.0, "0000c842"});
}

TEST_F(MomentumTest, StoredDefaultsAndLengthsOutsideOneTo100000)
{
    struct Case {
        const char* what;
        sRatioParam stored;
        int32_t length;
    };
    const Case cases[] = {
        {"length 20", {3, 20}, 20},
        {"length 0: refused", {3, 0}, 10},
        {"length -1: refused", {3, -1}, 10},
        {"length 100001: refused", {3, 100001}, 10},
        {"length 100000", {3, 100000}, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.defaults.clear();
        StoreDefault(QStringLiteral("MomentumParam"), &c.stored, sizeof c.stored);
        CMomentum k(host);
        EXPECT_EQ(k.Param().length, c.length);
    }
}

// Textbook momentum as a ratio (TA-Lib's ROCR100): x[i] / x[i − n] × 100 from bar n, 0 before.
// The tables were computed with a short Python script in double precision from the sample closes.
TEST_F(MomentumTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        int32_t length;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"length 3", 3, {0, 0, 0, 112.381f, 112.5f, 97.6f, 125.424f, 100.741f, 127.049f, 90.5405f}},
        {"length 1", 1, {0, 114.286f, 104.167f, 94.4f, 114.407f, 90.3704f, 121.311f, 91.8919f, 113.971f, 86.4516f}},
        {"length 10: all warm-up", 10, std::vector<float>(10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CMomentum k(host);
        Calculated(k, sRatioParam{CTestBars::kClose, c.length});
        ExpectLine(k, 0, c.expected);
        EXPECT_EQ(k.GetLabel(), QString::number(c.length));
    }
}

// A zero base bar would divide by zero: the bar reads 0, and no infinity reaches the scale.
TEST_F(MomentumTest, AZeroBaseReadsZero)
{
    Bars({1, 0, 2, 4}, {1, 0, 2, 4}, {1, 0, 2, 4}, {1, 0, 2, 4}, {1, 1, 1, 1});
    CMomentum k(host);
    Calculated(k, sRatioParam{CTestBars::kClose, 1});
    ExpectLine(k, 0, {0, 0, 0, 200});
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    k.GetMinMax(Minute(0), Minute(3), lo, hi, digits);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 200);
}

TEST_F(MomentumTest, Texts)
{
    Sample();
    series.SetDigits(2);
    CMomentum k(host);
    Calculated(k, sRatioParam{CTestBars::kClose, 3});
    EXPECT_EQ(k.GetValueText(0, 3, 1), QStringLiteral("Mom: 112.38"));
    EXPECT_EQ(k.GetValueText(7, 3, 0), QStringLiteral("112.38")) << "every line reads the one value";
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    EXPECT_EQ(k.GetValueText(0, -1, 1), QString());
    auto view = Show(k, 0, 3);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("T\n\n112.38"));
}

TEST_F(MomentumTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CMomentum k(host);
    k.ApplyParams(BlockBytes(sRatioParam{3, 14}));
    ExpectRecordRoundTrip(k);
    ExpectRecordsRefused<CMomentum>({Bytes(sRatioParam{3, 0}), Bytes(sRatioParam{3, 1 << 30})});
}

TEST_F(MomentumTest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    CMomentum k(host);
    Calculated(k, sRatioParam{CTestBars::kClose, 1});  // a constant input: 100 from bar 1
    auto view = Show(k, 0, 200);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(100.0f)), 0xDC0000u);
}

TEST_F(MomentumTest, MissingInputLeavesTheOutput) { ExpectMissingInputsLeaveOutputs<CMomentum>({sRatioParam{99, 3}}); }

TEST_F(MomentumTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CMomentum>(); }

} // namespace
} // namespace kh::test
