// Chaikin Oscillator: identity, blocks and default levels, values against independently
// computed ones (TA-Lib's ADOSC form: fast less slow EMA of the accumulation line), flat bars,
// the label, texts, refused lengths, records and the pixels of its line.

#include "indicators/volatility/chaikin.h"

#include <cstring>

#include "familyfixture.h"

namespace kh::test {
namespace {

using ChaikinTest = FamilyTest;

// The first object is built before any default is stored and so shows the built-in blocks; the one
// at the end is built after StoreDefault and shows the stored block.
TEST_F(ChaikinTest, NewObjectHasItsIdentityBlocksAndThreeLevels)
{
    CChaikin ch(host);
    EXPECT_EQ(ch.GetTypeId(), 100u);
    EXPECT_EQ(ch.GetKindName(), QStringLiteral("Chaikin Oscillator"));
    EXPECT_EQ(ch.GetName(), QStringLiteral("Chaikin Oscillator"));
    EXPECT_EQ(GetAtomName(ch.GetShortNameAtom()), QStringLiteral("Chaikin"));
    EXPECT_EQ(GetAtomName(ch.GetScaleAtom()), QStringLiteral("Chaikin"));
    EXPECT_TRUE(ch.HasOwnPane());
    EXPECT_EQ(ch.GetDigits(), 1);
    EXPECT_EQ(ch.GetLabel(), QStringLiteral("3.0, 10.0"));
    EXPECT_FALSE(ch.HasSourceConditions());
    // The four integers pick the close, high, low and volume series of the source. The two lengths
    // follow as little-endian doubles: 0x4008000000000000 is 3.0 and 0x4024000000000000 is 10.0.
    EXPECT_EQ(Hex(ch.ParamBytes()), QByteArray("03000000" "01000000" "02000000" "04000000"
                                               "0000000000000840" "0000000000002440"));
    EXPECT_EQ(Hex(ch.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"));
    const double values[] = {100, 0, -100};
    const COLORREF colours[] = {0xC80000, 0x323232, 0x0000C8};
    // A wrong count must stop the test here, because the loop indexes the linked objects and casts
    // them to CLevel without a check.
    ASSERT_EQ(ch.GetLinkedObjectCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto* level = static_cast<const CLevel*>(ch.GetLinkedObject(i).get());
        EXPECT_EQ(level->value, values[i]);
        EXPECT_EQ(level->penStyle, 2u);
        EXPECT_EQ(level->lineColor, colours[i]);
        EXPECT_EQ(level->showMarker, 0u);
    }
    // The label follows the stored lengths.
    const sChaikinParam stored{3, 1, 2, 4, 4.5, 10};
    StoreDefault(QStringLiteral("ChaikinParam"), &stored, sizeof stored);
    EXPECT_EQ(CChaikin(host).GetLabel(), QStringLiteral("4.5, 10.0"));
}

TEST_F(ChaikinTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> high, low, close, volume;
        std::vector<float> expected;
    };
    // Bar 0 is 0 and its volume does not count. Bar 1 of the sample closes at 12 in a range of
    // 10.5 to 12.5, so the line becomes (1.5 - 0.5) / 2 * 150 = 75; the fast average takes 75 *
    // 2/4 = 37.5, the slow one 75 * 2/11 = 13.63636, and their difference is 23.86364.
    const Case cases[] = {
        {"sample, 3 and 10", kHigh, kLow, kClose, kVolume,
         {0, 23.86364f, 50.54752f, 56.93206f, 86.18646f, 73.13722f, 84.05914f, 64.97637f, 51.89921f, 11.28589f}},
        // Bar 2 has no range: the accumulation line repeats bar 1's 10.
        {"flat bar", {9, 2, 5}, {1, 0, 5}, {3, 2, 5}, {7, 10, 99}, {0, 3.181818f, 4.194215f}},
        {"one bar", {2}, {1}, {2}, {10}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The closes stand in for the opens, which the formula does not use.
        Bars(c.close, c.high, c.low, c.close, c.volume);
        CChaikin ch(host);
        Calculated(ch, sChaikinParam{});
        ExpectLine(ch, 0, c.expected);
    }
}

TEST_F(ChaikinTest, TextsRecordsAndRefusedLengths)
{
    Sample();
    CChaikin ch(host);
    Calculated(ch, sChaikinParam{3, 1, 2, 4, 3, 10});
    EXPECT_EQ(ch.GetValueText(0, 1, 1), QStringLiteral("Chaikin: 23.9"));
    // The sample ends at bar 9, so a bar past it has no text.
    EXPECT_EQ(ch.GetValueText(0, 11, 1), QString());
    auto view = Show(ch, -10, 100);
    EXPECT_EQ(ch.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\n50.5"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with every bound, so a check written as "refuse if below or above" would
    // let it through; this case guards against that.
    for (const sChaikinParam& p : {sChaikinParam{3, 1, 2, 4, 0, 10}, sChaikinParam{3, 1, 2, 4, 3, -1},
                                   sChaikinParam{3, 1, 2, 4, nan, 10}, sChaikinParam{3, 1, 2, 4, 3, 1e6}})
        EXPECT_FALSE(ch.ApplyParams(BlockBytes(p)));
    // Fractional lengths are accepted. They also differ from the built-in 3 and 10, so the round
    // trip below cannot pass on an object that merely kept its defaults.
    EXPECT_TRUE(ch.ApplyParams(BlockBytes(sChaikinParam{3, 1, 2, 4, 2.5, 12.3})));
    EXPECT_EQ(ch.GetLabel(), QStringLiteral("2.5, 12.3"));
    ExpectRecordRoundTrip(ch);
    ExpectRecordsRefused<CChaikin>({Bytes(sChaikinParam{3, 1, 2, 4, -1, 10})});
}

TEST_F(ChaikinTest, PaintsItsLine)
{
    Sample();
    CChaikin ch(host);
    Calculated(ch, sChaikinParam{});
    auto view = Show(ch, -10, 100);
    const QImage img = Painted(ch, *view);
    // Bar 4 is the peak of the sample, inside the -10 to 100 range shown.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(86.18646f)), 0xDC0000u);
}

TEST_F(ChaikinTest, MissingInputsLeaveTheOutput)
{
    // The first block asks for a volume series the source lacks, the second for a close series.
    ExpectMissingInputsLeaveOutputs<CChaikin>({sChaikinParam{3, 1, 2, 99, 3, 10}, sChaikinParam{99, 1, 2, 4, 3, 10}});
}

TEST_F(ChaikinTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CChaikin>(); }

// The one-bar form the stretches side by side replaced.
std::vector<float> OneBarChaikin(const sWalkBars& b, double fast, double slow)
{
    std::vector<float> out(b.close.size());
    const double ks = 1.0 - 2.0 / (slow + 1.0), kf = 1.0 - 2.0 / (fast + 1.0);
    // The three running values are floats although the averages are worked out in double. Rounding
    // them back at every bar is part of the expected result; keeping them in double would change
    // the last bits.
    float a = 0, s = 0, f = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        const float h = b.high[i], l = b.low[i], c = b.close[i];
        // A bar without a range leaves the line as it was, which also avoids dividing by zero. A
        // NaN price fails the equality, enters the sum and stays in it for all later bars.
        a = h == l ? a : ((c - l) - (h - c)) / (h - l) * b.volume[i] + a;
        s = float(ks * double(s) + 2.0 * double(a) / (slow + 1.0));
        f = float(kf * double(f) + 2.0 * double(a) / (fast + 1.0));
        out[i] = f - s;
    }
    return out;
}

// Bit for bit the one-bar values, over a walk with bars without a range and, in the second run,
// after a missing bar; lengths whose share of the line is a multiplication (3, 7, 15) or not.
TEST(ChaikinForms, StretchesGiveTheOneBarValues)
{
    sWalkBars bars = WalkBars();
    // The copy repeats the bar before at 77'777 and so has no gap there, while the original keeps
    // its missing bar.
    sWalkBars whole = bars;
    for (auto* line : {&whole.open, &whole.high, &whole.low, &whole.close, &whole.volume})
        (*line)[77'777] = (*line)[77'776];
    // Length 1 gives the old average no weight, so both averages equal the line and the result is
    // 0 while the line is finite; 0.5 gives it a negative weight, 1 - 2/1.5 = -1/3. Lengths 3, 7
    // and 15 have the shares 1/2, 1/4 and 1/8.
    for (const sWalkBars* b : {&whole, &bars})
        for (const auto& [fast, slow] : {std::pair{3.0, 10.0}, {7.0, 15.0}, {2.5, 12.3}, {1.0, 1.0}, {0.5, 3.0}, {10.0, 5000.0}}) {
            SCOPED_TRACE(testing::Message() << (b == &bars ? "missing bar, " : "") << fast << ", " << slow);
            const std::vector<float> want = OneBarChaikin(*b, fast, slow);
            // Prefilled with -1 so that a bar the calculation skips shows up, bar 0 included,
            // where 0 is expected.
            std::vector<float> got(want.size(), -1.0f);
            CalcChaikin(b->close, b->high, b->low, b->volume, got, fast, slow);
            // Bytes are compared because NaN is unequal to itself as a float, and because 0 and -0
            // would pass as equal.
            EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
        }
}

} // namespace
} // namespace kh::test
