// Envelope: the textbook moving-average envelope, lines K per mille above and below the
// average; texts, records and pixels.

#include "familytest.h"
#include "indicators/averages/envelope.h"

namespace kh::test::averages {
namespace {

using EnvelopeTest = FamilyTest;

TEST_F(EnvelopeTest, NewObjectIsHalfAPercentAroundA21BarAverage)
{
    CEnvelope k(host);
    EXPECT_EQ(k.GetTypeId(), 14u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Envelope"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("S: 21"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("Lower Line"));
    // A saved record is this block byte for byte, so a change to the field order or a built-in
    // value shows up here.
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("000000000000a8410000000005000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("01000000f0f0f00000000000010000009600000001000000f0f0f000000000000100000000009600"));
    // These values differ from the built-in length 21, type 0 and K 5, so a stored block cannot be
    // mistaken for the built-in one.
    ExpectStoredDefaults<CEnvelope>(QStringLiteral("Envelope"), sEnvelopeParam{0, 9, 1, 3}, sBandsAppearance{});
}

TEST_F(EnvelopeTest, LinesAroundTheAverage)
{
    struct Case {
        const char* what;
        sEnvelopeParam p;
        std::vector<float> upper, lower;
        // The label follows the type: a whole length for simple, three decimals for exponential,
        // and no letter for an unknown type.
        QString label;
    };
    std::vector<float> none(12, 0.0f);
    // Upper is average · (1 + K/1000), lower average · (1 − K/1000). Until the simple average has
    // its full length it uses the bars there are: with length 4, bar 1 averages 10 and 11 to 10.5,
    // giving 10.5525 and 10.4475. The exponential one starts at the first close; length 3 weighs
    // each new close by 2/(3 + 1) = 0.5.
    const Case cases[] = {
        {"simple 4, 5 ‰", {0, 4, 0, 5},
         {10.05f, 10.5525f, 10.5525f, 10.92937f, 11.68312f, 12.06f, 12.93937f, 13.19062f, 13.69312f, 14.5725f, 14.94937f, 15.95437f},
         {9.95f, 10.4475f, 10.4475f, 10.82062f, 11.56687f, 11.94f, 12.81062f, 13.05937f, 13.55687f, 14.4275f, 14.80063f, 15.79562f},
         QStringLiteral("S: 4")},
        {"exponential 3, 20 ‰", {0, 3, 1, 20},
         {10.2f, 10.71f, 10.71f, 11.475f, 12.3675f, 12.55875f, 13.41938f, 13.33969f, 14.31984f, 15.31992f, 15.56496f, 16.45248f},
         {9.8f, 10.29f, 10.29f, 11.025f, 11.8825f, 12.06625f, 12.89312f, 12.81656f, 13.75828f, 14.71914f, 14.95457f, 15.80729f},
         QStringLiteral("E: 3.000")},
        {"K 0: both on the average", {0, 1, 0, 0}, kClose, kClose, QStringLiteral("S: 1")},
        {"negative K swaps the lines", {0, 1, 0, -100},
         {9, 9.9f, 9.45f, 10.8f, 11.7f, 11.25f, 12.6f, 11.7f, 13.5f, 14.4f, 13.95f, 15.3f},
         {11, 12.1f, 11.55f, 13.2f, 14.3f, 13.75f, 15.4f, 14.3f, 16.5f, 17.6f, 17.05f, 18.7f}, QStringLiteral("S: 1")},
        // An average the kernel does not know gives zeros; before, each calculation scaled the
        // last result again.
        {"unknown method: zeros", {0, 4, 9, 5}, none, none, QStringLiteral("4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CEnvelope k(host);
        Run(k, c.p);
        // Run has calculated once already; a second pass must give the same lines, not scale them
        // twice.
        k.Calculate();
        ExpectLine(k, 0, c.upper);
        ExpectLine(k, 1, c.lower);
        EXPECT_EQ(k.GetLabel(), c.label);
    }
}

TEST_F(EnvelopeTest, LengthOfZeroLeavesTheLines)
{
    Series();
    CEnvelope k(host);
    Run(k, sEnvelopeParam{0, 1, 0, 0});
    // Had this run written anything, K 5 would have moved bar 0 from 10 to 10.05, far outside the
    // tolerance.
    Run(k, sEnvelopeParam{0, 0, 0, 5});
    ExpectLine(k, 0, kClose);
}

TEST_F(EnvelopeTest, TextsAndRecords)
{
    Series();
    CEnvelope k(host);
    Run(k, sEnvelopeParam{0, 4, 0, 5});
    k.SetDigits(2);
    // With the last argument 1 only the lower line gets a name in front; the upper one stays a
    // bare number.
    EXPECT_EQ(k.GetValueText(0, 0, 1), QStringLiteral("10.05"));
    EXPECT_EQ(k.GetValueText(1, 0, 1), QStringLiteral("Env [L]: 9.95"));
    EXPECT_EQ(k.GetValueText(1, 0, 0), QStringLiteral("9.95"));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get()),
              QStringLiteral("T\nS: 4\n\nUpper: 10.05\nLower: 9.95"));
    ExpectExactRecord<CEnvelope>();
    ExpectRecordsRoundTrip<CEnvelope>(sEnvelopeParam{3, 14, 1, 7});
    // Unlike a record cut short, this one still loads, with the refused values replaced.
    ExpectRefused<CEnvelope>(sEnvelopeParam{0, 1e6f, 3, 5});
}

TEST_F(EnvelopeTest, PaintsBothLinesWithTheUpperWidth)
{
    Bars(std::vector<float>(10, 5.0f));
    CEnvelope k(host);
    Run(k, sEnvelopeParam{CTestBars::kClose, 3, 0, 100});  // 5.5 and 4.5
    auto view = Show(k, 0, 10);
    sBandsAppearance a;
    // The lower line's own width must have no effect: at 9 pixels it would cover the point 3
    // pixels below its centre, which is expected to stay white.
    a.lower.width = 9;
    view->SetAppearance(&a, sizeof a);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelOfLine(img, *view, 5.5f), 0x000096u);
    EXPECT_EQ(PixelOfLine(img, *view, 4.5f), 0x960000u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)) + 3, view->PriceToY(4.5f) + 3), 0xFFFFFFu);
}

// Type 1 builds each bar on the one before, so an early infinity or NaN can carry into later bars.
TEST_F(EnvelopeTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CEnvelope>(sEnvelopeParam{0, 3, 1, 5}); }

} // namespace
} // namespace kh::test::averages
