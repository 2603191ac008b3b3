// ROC: identity and blocks, values against the formula, a zero base, texts at fixed digits,
// records and the line's pixels.

#include "indicators/macd/roc.h"

#include "ratiotest.h"

namespace kh::test {
namespace {

using ROCTest = FamilyTest;

TEST_F(ROCTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    ExpectRatioIdentity<CROC>(host, {21, "ROC (Rate of Change)", "ROC (Rate of Change)", "ROC", "ScaleROC", 2, 0.0, "00000000"});
}

// Textbook rate of change (TA-Lib's ROC): (x[i] / x[i − n] − 1) × 100 from bar n, 0 before; a
// zero base reads 0 (as TA-Lib) where the plain division gives an infinity. The table was
// computed with a short Python script in double precision from the sample closes.
TEST_F(ROCTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> closes;
        int32_t length;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"length 3", kClose, 3, {0, 0, 0, 12.381f, 12.5f, -2.4f, 25.4237f, 0.740741f, 27.0492f, -9.45946f}},
        {"doubling over n bars", {1, 3, 2, 6}, 2, {0, 0, 100, 100}},
        {"a zero base", {0, 1, 0, 5}, 1, {0, 0, -100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.closes, c.closes, c.closes, c.closes, std::vector<float>(c.closes.size(), 1));
        CROC k(host);
        Calculated(k, sRatioParam{CTestBars::kClose, c.length});
        ExpectLine(k, 0, c.expected);
    }
}

TEST_F(ROCTest, TextsAtTwoDigitsWhateverTheSource)
{
    Sample();
    series.SetDigits(5);
    CROC k(host);
    Calculated(k, sRatioParam{CTestBars::kClose, 3});
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetValueText(0, 5, 1), QStringLiteral("ROC: -2.40"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, 0, 3);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("T\n\n12.38"));
}

TEST_F(ROCTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CROC k(host);
    k.ApplyParams(BlockBytes(sRatioParam{3, 7}));
    ExpectRecordRoundTrip(k);
    ExpectRecordsRefused<CROC>({Bytes(sRatioParam{3, 0}), Bytes(sRatioParam{3, -5})});
}

TEST_F(ROCTest, PaintsItsLine)
{
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    CROC k(host);
    Calculated(k, sRatioParam{CTestBars::kClose, 1});  // a constant input: 0 from bar 1
    auto view = Show(k, 0, 4);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(0.0f)), 0xDC0000u);
}

TEST_F(ROCTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CROC>(); }

} // namespace
} // namespace kh::test
