// Aroon Oscillator: identity and blocks, Up less Down against independently computed values,
// texts, records and the pixels of its line and level.

#include "indicators/volatility/aroonosc.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using AroonOscTest = FamilyTest;

// Builds oscillator objects on the fixture's host, feeds them bars, calculates, and compares the
// single output line with expected numbers, texts, stored records and painted pixels. Parameters
// travel as a block of three values: the high series, the low series and the period. Stored
// defaults must be in the host before an object is constructed, and a view is shown only after the
// calculation when its values are to be read or painted.
TEST_F(AroonOscTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CAroonOsc osc(host);
    EXPECT_EQ(osc.GetTypeId(), 49u);
    EXPECT_EQ(osc.GetKindName(), QStringLiteral("Aroon Oscillator"));
    EXPECT_EQ(osc.GetName(), QStringLiteral("Aroon Oscillator"));
    EXPECT_EQ(GetAtomName(osc.GetShortNameAtom()), QStringLiteral("AroonOsc"));
    EXPECT_EQ(GetAtomName(osc.GetScaleAtom()), QStringLiteral("Scale100"));
    EXPECT_EQ(osc.GetDigits(), 2);
    EXPECT_EQ(osc.GetLabel(), QStringLiteral("Period: 14"));
    EXPECT_EQ(osc.GetLineName(0), QStringLiteral("Aroon Osc"));
    // The integers are little endian, so 0e000000 is period 14, which the label above must repeat.
    EXPECT_EQ(Hex(osc.ParamBytes()), QByteArray("01000000" "02000000" "0e000000"));
    EXPECT_EQ(Hex(osc.AppearanceBytes()), QByteArray("01000000" "01000000"
                                                     "01000000" "f0f0f000" "00000000" "01000000" "ff000000"
                                                     "00000000" "00000000" "02000000" "01000000" "ffffff00"
                                                     "00000000" "00000000" "02000000" "01000000" "0000dc00"
                                                     "00000000" "00000000"));
    Sample();
    auto view = Show(osc, -100, 100);
    EXPECT_EQ(osc.GetColor(), kNoColor);
}

// Aroon Up less Aroon Down: 0 on bar 0; 100 when the bar holds the highest high and the lowest
// low lies n bars back.
TEST_F(AroonOscTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> high, low;
        int32_t period;
        std::vector<float> expected;
    };
    // Each value is Up less Down. In the rising case Up stays 100 and Down falls by 1/14 of 100 a
    // bar, so bar 1 gives 100 - 92.857 = 7.142857 and bar 14 gives 100 - 0. Bars before the period
    // is full still get values.
    const Case cases[] = {
        {"sample, period 3", kHigh, kLow, 3, {0, 33.33333f, 66.66667f, 66.66667f, 100, 33.33333f, 100, 33.33333f, 100, -33.33333f}},
        {"new high, low 14 back", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 14,
         {0, 7.142857f, 14.28571f, 21.42857f, 28.57143f, 35.71429f, 42.85714f, 50, 57.14286f, 64.28571f, 71.42857f,
          78.57143f, 85.71429f, 92.85714f, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are open, high, low and close. The parameters name only series 1 and 2, so
        // the highs can stand in for open and close.
        Bars(c.high, c.high, c.low, c.high);
        CAroonOsc osc(host);
        Calculated(osc, sAroonParam{1, 2, c.period});
        ExpectLine(osc, 0, c.expected);
    }
}

TEST_F(AroonOscTest, TextsRecordsAndRefusedPeriods)
{
    Sample();
    CAroonOsc osc(host);
    Calculated(osc, sAroonParam{1, 2, 3});
    EXPECT_EQ(osc.GetValueText(0, 1, 1), QStringLiteral("ArOsc: 33.33"));
    // The sample has bars 0 to 9, so bar 10 is the first one past the end and gives an empty text.
    EXPECT_EQ(osc.GetValueText(0, 10, 1), QString());
    auto view = Show(osc, -100, 100);
    EXPECT_EQ(osc.GetCursorValueAsText(QStringLiteral("T"), Minute(9), view.get()), QStringLiteral("T\n\nValue: -33.33"));
    EXPECT_FALSE(osc.ApplyParams(BlockBytes(sAroonParam{1, 2, 0})));
    // The refused period 0 must leave the object's period at 3, which is why the round trip after
    // it still expects 3.
    ExpectRecordRoundTrip(osc, QStringLiteral("3"));
    ExpectRecordsRefused<CAroonOsc>({Bytes(sAroonParam{1, 2, 0})});
}

TEST_F(AroonOscTest, PaintsItsLineAndItsLevelUnlessHidden)
{
    for (int32_t show : {1, 0}) {
        SCOPED_TRACE(show);
        sAroonOscAppearance a;
        a.showLevel = show;
        a.level.penStyle = 0;
        a.level.lineColor = 0x00FF00;
        // The line runs from 0 to 100 on these bars, so at -50 only the level can colour a pixel,
        // and hiding it must leave the white background.
        a.levelValue = -50;
        host.defaults.clear();
        StoreDefault(QStringLiteral("AroonOscAppearance"), &a, sizeof a);
        std::vector<float> rising{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        Bars(rising, rising, rising, rising);
        CAroonOsc osc(host);
        Calculated(osc, sAroonParam{1, 2, 3});  // 100 from bar 3 on
        auto view = Show(osc, -110, 110);
        const QImage img = Painted(osc, *view);
        // Three pixels right of bar 6 the line is flat, since bars 6 and 7 are both 100.
        EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(6), 1)) + 3, view->PriceToY(100)), 0x0000FFu);
        EXPECT_EQ(PixelAt(img, 300, view->PriceToY(-50)), show ? 0x00FF00u : 0xFFFFFFu);
    }
}

TEST_F(AroonOscTest, MissingInputsLeaveTheOutput)
{
    // The high series is missing in the first block and the low series in the second; either one
    // alone must stop the calculation from writing.
    ExpectMissingInputsLeaveOutputs<CAroonOsc>({sAroonParam{99, 2, 3}, sAroonParam{1, 99, 3}});
}

TEST_F(AroonOscTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CAroonOsc>(); }

} // namespace
} // namespace kh::test
