// Murrey Math: identity and blocks, the octave lines against independently computed values,
// unusable ranges, texts, records and the pixels of its lines, marks and names.

#include "indicators/structure/murrey.h"

#include "structurefixture.h"

namespace kh::test {
namespace {

using MurreyTest = StructureTest;

TEST_F(MurreyTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CMurrey m(host);
    EXPECT_EQ(m.GetTypeId(), 78u);
    EXPECT_EQ(m.GetKindName(), QStringLiteral("Murrey Math"));
    EXPECT_EQ(GetAtomName(m.GetShortNameAtom()), QStringLiteral("MurreyMath"));
    EXPECT_EQ(m.GetDigits(), 2);
    EXPECT_EQ(m.GetLabel(), QStringLiteral("Length: 64"));
    EXPECT_EQ(m.GetLineCount(), 13);
    EXPECT_EQ(m.GetLineName(12), QStringLiteral("[+2/8]P"));
    EXPECT_EQ(Hex(m.ParamBytes()), QByteArray("00000000" "01000000" "02000000" "40000000" "00000000"));
    EXPECT_EQ(Hex(m.AppearanceBytes()).mid(6 * 40, 40), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "0000ff00"));
}

// The widespread octave algorithm as the kind states it, computed once by a short Python script
// (double precision): bars' highest high and lowest low, the fractal, the octave and its frame.
TEST_F(MurreyTest, LinesAgainstTheOctave)
{
    struct Case {
        const char* what;
        float high, low;
        std::array<float, kMurreyLines> lines;
    };
    const Case cases[] = {
        {"16 / 9.5: fractal 12.5, the whole octave's upper half", 16, 9.5f,
         {9.375f, 10.9375f, 12.5f, 14.0625f, 15.625f, 17.1875f, 18.75f, 20.3125f, 21.875f, 23.4375f, 25, 26.5625f, 28.125f}},
        {"16 / 13: octave 3.125, its lower half", 16, 13,
         {11.71875f, 12.109375f, 12.5f, 12.890625f, 13.28125f, 13.671875f, 14.0625f, 14.453125f, 14.84375f, 15.234375f,
          15.625f, 16.015625f, 16.40625f}},
        {"1.32 / 1.28: fractal 1.5625", 1.32f, 1.28f,
         {1.2573242f, 1.2634277f, 1.2695312f, 1.2756348f, 1.2817383f, 1.2878418f, 1.2939453f, 1.3000488f, 1.3061523f,
          1.3122559f, 1.3183594f, 1.3244629f, 1.3305664f}},
        {"140 / 120: fractal 100", 140, 120,
         {118.75f, 121.875f, 125, 128.125f, 131.25f, 134.375f, 137.5f, 140.625f, 143.75f, 146.875f, 150, 153.125f, 156.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = MurreyLines(c.high, c.low);
        ASSERT_TRUE(lines);
        for (int k = 0; k < kMurreyLines; ++k)
            EXPECT_NEAR((*lines)[size_t(k)], c.lines[size_t(k)], 2e-5f * std::fabs(c.lines[size_t(k)])) << k;
    }
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [h, l] : {std::pair{5.0f, 5.0f}, std::pair{4.0f, 5.0f}, std::pair{inf, 1.0f}, std::pair{nan, 1.0f}})
        EXPECT_FALSE(MurreyLines(h, l)) << h << " " << l;

    // Over the sample: the last three bars (H 16, L 13), and a length past the history (all bars).
    Sample();
    CMurrey m(host);
    Calculated(m, sMurreyParam{3, 1, 2, 3, 0});
    EXPECT_EQ(m.GetSeries(0)[0], 11.71875f);
    EXPECT_EQ(m.GetSeries(12)[9], 16.40625f);
    EXPECT_EQ(m.GetSeries(99)[5], 14.0625f) << "any other line reads [4/8]";
    ASSERT_TRUE(m.ApplyParams(BlockBytes(sMurreyParam{3, 1, 2, 500, 0})));
    m.Calculate();
    EXPECT_EQ(m.GetSeries(0)[4], 9.375f);
    // A flat range: every line 0, nothing left from before.
    Bars(std::vector<float>(5, 3.0f));
    m.SyncWithSource();
    m.Calculate();
    EXPECT_EQ(At(m, 4), std::vector<float>(kMurreyLines, 0.0f));
}

TEST_F(MurreyTest, TextsRangeAndRefusedLengths)
{
    Sample();
    series.SetDigits(3);
    CMurrey m(host);
    Calculated(m, sMurreyParam{3, 1, 2, 3, 0});
    EXPECT_EQ(m.GetValueText(6, 2, 1), QStringLiteral("MMath : 14.063"));
    EXPECT_EQ(m.GetValueText(13, 2, 1), QString());
    auto view = Show(m, 10, 18);
    EXPECT_EQ(m.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\nLength: 3\n\n[+2/8]P: 16.406\n[+1/8]P: 16.016\n[8/8]P: 15.625\n[7/8]P: 15.234\n"
                             "[6/8]P: 14.844\n[5/8]P: 14.453\n[4/8]P: 14.063\n[3/8]P: 13.672\n[2/8]P: 13.281\n"
                             "[1/8]P: 12.891\n[0/8]P: 12.500\n[-1/8]P: 12.109\n[-2/8]P: 11.719"));
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    m.GetMinMax(Minute(0), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 11.71875f);
    EXPECT_EQ(hi, 16.40625f);
    for (int32_t length : {0, -1, 100001})
        EXPECT_FALSE(m.ApplyParams(BlockBytes(sMurreyParam{3, 1, 2, length, 0})));
}

TEST_F(MurreyTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CMurrey m(host);
    m.ApplyParams(BlockBytes(sMurreyParam{3, 1, 2, 32, 7}));
    ExpectRecordRoundTrip(m);
    ExpectRecordsRefused<CMurrey>({Bytes(sMurreyParam{3, 1, 2, 0, 0})});
}

TEST_F(MurreyTest, PaintsLinesMarksAndNames)
{
    Sample();
    CMurrey m(host);
    Calculated(m, sMurreyParam{3, 1, 2, 3, 0});
    auto view = Show(m, 11, 17);
    const QImage img = Painted(m, *view);
    const int x = int(view->TimeToX(Minute(4), 1)) + 5;
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(14.0625f)), 0xFF0000u) << "[4/8]";
    // The mark at the last visible bar, in [0/8]'s colour, between [-2/8] and [+2/8].
    const int xm = int(view->TimeToX(Minute(9), 1));
    EXPECT_EQ(PixelAt(img, xm, view->PriceToY(13.5f)), 0x808000u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)), view->PriceToY(13.5f)), 0x008080u) << "4 bars back: [1/8]";
    int named = 0;
    const int y = view->PriceToY(12.5f);
    for (int dx = 1; dx < 50; ++dx)
        for (int dy = 0; dy < 16; ++dy)
            named += PixelAt(img, view->GetPlotRight() - dx, y + dy) == 0x808000u;
    EXPECT_GT(named, 0) << "\"[0/8]P\" at the right edge";
}

TEST_F(MurreyTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CMurrey>(); }

TEST_F(MurreyTest, HostileSourcesStayInsideTheOutput) { ExpectHostileSourcesHarmless<CMurrey>(sMurreyParam{3, 1, 2, 64, 0}); }

// A flat range gives no octave: its lines of 0 neither pull the price pane down to 0 nor are
// drawn or hit.
TEST_F(MurreyTest, AFlatRangeLeavesThePaneAlone)
{
    Bars(std::vector<float>(10, 1234.5f));
    CMurrey m(host);
    Calculated(m, sMurreyParam{3, 1, 2, 64, 0});
    float lo = 1234.5f, hi = 1234.5f;
    int digits = 0;
    m.GetMinMax(Minute(0), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 1234.5f);
    EXPECT_EQ(hi, 1234.5f);
    auto view = Show(m, -10, 10);
    const QImage img = Painted(m, *view);
    const int y = view->PriceToY(0.0f);
    for (int x = 0; x < view->GetPlotRight(); ++x)
        ASSERT_EQ(PixelAt(img, x, y), 0xFFFFFFu) << x;
    EXPECT_EQ(m.CheckPoint(4, int(view->TimeToX(Minute(4), 1)), y, view.get()), 0);
}

// A bar that is no number is left out of the range: the octave is that of the other bars.
TEST_F(MurreyTest, ABarThatIsNoNumberIsLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Bars({14, 15, 16}, {14, 15, 16}, {13, 14, 15}, {14, 15, 16});
    CMurrey plain(host);
    Calculated(plain, sMurreyParam{3, 1, 2, 64, 0});
    Bars({14, 15, 16, nan}, {14, 15, 16, nan}, {13, 14, 15, nan}, {14, 15, 16, nan});
    CMurrey holed(host);
    Calculated(holed, sMurreyParam{3, 1, 2, 64, 0});
    EXPECT_EQ(At(holed, 3), At(plain, 2));
    EXPECT_NE(holed.GetSeries(12)[3], 0.0f);
}

} // namespace
} // namespace kh::test
