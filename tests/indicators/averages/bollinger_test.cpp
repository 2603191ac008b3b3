// Bollinger Bands: type 0 with a whole length is the textbook band (population σ over L bars
// around the L-bar simple average, TA_BBANDS from bar L); the other types measure the distance
// from their own average; fractional lengths sum ⌈L⌉ squares over L. Texts, records, pixels.

#include "familytest.h"
#include "indicators/averages/bollinger.h"

namespace kh::test::averages {
namespace {

using BollingerTest = FamilyTest;

TEST_F(BollingerTest, NewObjectIsASevenBarTwoSigmaBand)
{
    CBollinger k(host);
    EXPECT_EQ(k.GetTypeId(), 16u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Bollinger Bands"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("Bollinger")) << "the name the add dialog lists";
    EXPECT_EQ(k.GetName(), QStringLiteral("Bollinger Bands"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("S: 7"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Upper Line"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("Lower Line"));
    EXPECT_FALSE(k.HasOwnPane());
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("000000000000e0400000000000000040"));
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("01000000f0f0f00000000000010000009600000001000000f0f0f000000000000100000000009600"));
}

// The label is made from the built-in block before the stored defaults are read.
TEST_F(BollingerTest, LabelOfANewObjectShowsTheBuiltInLength)
{
    sBandsAppearance a;
    ExpectStoredDefaults<CBollinger>(QStringLiteral("Bollinger"), sBollingerParam{0, 9, 1, 3}, a);
    const sBollingerParam stored{0, 9, 1, 3};
    // Must be stored before the object is built, since the constructor reads it: the length is
    // already 9 on the next check.
    StoreDefault(QStringLiteral("BollingerParam"), &stored, sizeof stored);
    CBollinger k(host);
    EXPECT_EQ(k.Param().length, 9.0f);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("S: 7"));
    // Applying the object's own bytes changes no parameter but rebuilds the label, which then
    // shows type 1 and length 9.
    k.ApplyParams(k.ParamBytes());
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 9.000"));
}

// Each case gives the parameters in the order input, length, type, deviations; CBBWidth's block
// has the last two the other way round. Until the first full bar both lists hold the same value,
// so the band has no width there.
TEST_F(BollingerTest, BandsByType)
{
    struct Case {
        const char* what;
        sBollingerParam p;
        std::vector<float> upper, lower;
        QString label;
    };
    // Simple 4 at bar 4 takes the inputs 11, 10.5, 12 and 13: average 11.625, squared distances
    // 3.6875, σ = √(3.6875 / 4) = 0.960, so the bands are 11.625 ± 1.920. Length 3.5 averages only
    // the last three, 11.833, but sums four squares, 3.861, and divides by 3.5: σ = 1.050, bands
    // 11.833 ± 2.101. Its label cuts the length to 3.
    const Case cases[] = {
        {"simple 4, 2σ: textbook from bar 4", {0, 4, 0, 2},
         {10, 10.5f, 10.5f, 10.875f, 13.54529f, 13.87083f, 14.35402f, 14.21472f, 15.54529f, 16.73607f, 17.15261f, 17.35402f},
         {10, 10.5f, 10.5f, 10.875f, 9.704714f, 10.12917f, 11.39598f, 12.03528f, 11.70471f, 12.26393f, 12.59739f, 14.39598f},
         QStringLiteral("S: 4")},
        {"exponential 3, 1.5σ", {0, 3, 1, 1.5f},
         {10, 10.5f, 10.5f, 12.19373f, 13.727f, 12.98637f, 14.09179f, 14.02292f, 15.26521f, 16.96379f, 15.9703f, 17.06692f},
         {10, 10.5f, 10.5f, 10.30627f, 10.523f, 11.63863f, 12.22071f, 12.13333f, 12.81292f, 13.07527f, 14.54924f, 15.19284f},
         QStringLiteral("E: 3.000")},
        {"simple 3.5: 3-bar average, 4 squares over 3.5", {0, 3.5f, 0, 2},
         {10, 10.5f, 10.5f, 11.16667f, 13.93398f, 14.76779f, 14.86634f, 14.33503f, 16.20389f, 17.08354f, 18.27746f, 17.86634f},
         {10, 10.5f, 10.5f, 11.16667f, 9.732691f, 10.23221f, 11.46699f, 11.9983f, 11.79611f, 12.24979f, 12.72254f, 14.46699f},
         QStringLiteral("S: 3")},
        {"weighted 3 keeps the input before L", {0, 3, 3, 2},
         {10, 11, 10.5f, 12.62433f, 14.46736f, 13.41667f, 14.62433f, 14.50831f, 15.83333f, 17.85409f, 16.41667f, 17.62433f},
         {10, 11, 10.5f, 10.04234f, 10.03264f, 11.75f, 12.04234f, 11.99169f, 12.5f, 12.47925f, 14.75f, 15.04234f},
         QStringLiteral("W: 3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CBollinger k(host);
        Run(k, c.p);
        ExpectLine(k, 0, c.upper);
        ExpectLine(k, 1, c.lower);
        EXPECT_EQ(k.GetLabel(), c.label);
    }
}

// A length of 0 or below, or a type the kernel does not know, leaves the bands as they were.
TEST_F(BollingerTest, RefusedLengthOrTypeKeepsTheBands)
{
    const std::vector<float> upper = {10, 10.5f, 10.5f, 10.875f, 13.54529f, 13.87083f, 14.35402f, 14.21472f, 15.54529f, 16.73607f, 17.15261f, 17.35402f};
    struct Case {
        sBollingerParam p;
        QString label;
    };
    // The label follows the refused block even though the bands do not; type 7 has no letter, so
    // only the length is left.
    const Case cases[] = {{{0, 0, 0, 2}, QStringLiteral("S: 0")}, {{0, -3, 1, 2}, QStringLiteral("E: -3.000")},
                          {{0, 4, 7, 2}, QStringLiteral("4")}};
    for (const Case& c : cases) {
        Series();
        CBollinger k(host);
        // Builds good bands first, so that the refused second run has something to keep.
        Run(k, sBollingerParam{0, 4, 0, 2});
        Run(k, c.p);
        ExpectLine(k, 0, upper);
        EXPECT_EQ(k.GetLabel(), c.label);
    }
}

TEST_F(BollingerTest, TextsAndRecords)
{
    Series();
    CBollinger k(host);
    Run(k, sBollingerParam{0, 4, 0, 2});
    k.SetDigits(2);
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("BB [UL]: 13.55"));
    EXPECT_EQ(k.GetValueText(1, 4, 1), QStringLiteral("BB [LL]: 9.70"));
    EXPECT_EQ(k.GetValueText(1, 4, 0), QStringLiteral("9.70"));
    // A line index out of range falls back to the upper band, here and in GetSeries, while a bar
    // index below 0 gives an empty text.
    EXPECT_EQ(k.GetValueText(5, 4, 0), QStringLiteral("13.55"));
    EXPECT_EQ(k.GetValueText(0, -1, 1), QString());
    EXPECT_EQ(k.GetSeries(7), k.GetSeries(0));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\nS: 4\n\nUpper Line: 13.55\nLower Line: 9.70"));
    chart.lockStamp = 3;
    EXPECT_TRUE(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
    ExpectExactRecord<CBollinger>();
    // Every field differs from the built-in default, so a field lost on the way would show.
    ExpectRecordsRoundTrip<CBollinger>(sBollingerParam{3, 20, 1, 2.5f});
    // The deviation sums run over L bars at every bar.
    ExpectRefused<CBollinger>(sBollingerParam{0, 1e6f, 0, 2});
    // NaN compares false with every bound, so a plain "too large" or "too small" test would let it
    // through.
    ExpectRefused<CBollinger>(sBollingerParam{0, NAN, 0, 2});
}

// Both bands take the upper record's width: a wide lower record draws as thin as the upper.
TEST_F(BollingerTest, PaintsBothBandsWithTheUpperWidth)
{
    std::vector<float> zigzag;
    for (int i = 0; i < 10; ++i)
        zigzag.push_back(i % 2 ? 6.0f : 4.0f);
    Bars(zigzag);
    CBollinger k(host);
    Run(k, sBollingerParam{CTestBars::kClose, 2, 0, 2});  // middle 5, σ 1: bands 7 and 3 from bar 2
    auto view = Show(k, 0, 10);
    sBandsAppearance a;
    a.lower.width = 9;
    view->SetAppearance(&a, sizeof a);
    const QImage img = Painted(k, *view);
    // Both bands are level from bar 2 on, so a pixel at price 7 or 3 shows the band's own colour.
    EXPECT_EQ(PixelOfLine(img, *view, 7.0f), 0x000096u);
    EXPECT_EQ(PixelOfLine(img, *view, 3.0f), 0x960000u);
    const int x = int(view->TimeToX(Minute(4), 1)) + 3;
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(3.0f) + 3), 0xFFFFFFu);
}

TEST_F(BollingerTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CBollinger>(sBollingerParam{0, 3, 0, 2}); }

} // namespace
} // namespace kh::test::averages
