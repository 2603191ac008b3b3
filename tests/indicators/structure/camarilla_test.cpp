// Camarilla Equation: identity and blocks, the levels of the previous day, week and of each bar
// against values worked by hand, the period rules, texts, records and the pixels of its ticks.

#include "indicators/structure/camarilla.h"

#include "structurefixture.h"

namespace kh::test {
namespace {

using CamarillaTest = StructureTest;

// The standard Camarilla factors (1.1/12, 1.1/6, 1.1/4, 1.1/2 of the range) about the previous
// close; H5 = H / L x C and L5 its mirror. Worked by hand: day 2 of the four days, H 16, L 12, C 14.
const std::vector<float> kFromDay2 = {14, 18.666667f, 16.2f, 15.1f, 14.733334f, 14.366667f,
                                      13.633333f, 13.266666f, 12.9f, 11.8f, 9.333333f};
const std::vector<float> kNone(kCamarillaLines, 0.0f);

TEST_F(CamarillaTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CCamarilla c(host);
    EXPECT_EQ(c.GetTypeId(), 89u);
    EXPECT_EQ(c.GetKindName(), QStringLiteral("Camarilla Equation"));
    EXPECT_EQ(GetAtomName(c.GetShortNameAtom()), QStringLiteral("Camarilla"));
    EXPECT_EQ(c.GetLabel(), QStringLiteral("0"));
    EXPECT_EQ(c.GetLineName(0), QStringLiteral("Pivot value"));
    EXPECT_EQ(c.GetLineName(10), QStringLiteral("L5"));
    EXPECT_EQ(Hex(c.ParamBytes()), QByteArray("01000000" "02000000" "03000000" "00000000" "01000000" "1400" "1300" "0000" "3b00"));
    EXPECT_EQ(Hex(c.AppearanceBytes()).left(80), QByteArray("01000000" "f0f0f000" "00000000" "01000000" "00009600"
                                                            "01000000" "f0f0f000" "02000000" "01000000" "00960000"));
}

TEST_F(CamarillaTest, LevelsOfThePreviousPeriod)
{
    struct Case {
        const char* what;
        sCamarillaParam p;
        std::vector<int> zeroBars, levelBars;
    };
    const Case cases[] = {
        {"day from midnight", {1, 2, 3, 0, 1, 0, 23, 0, 59}, {0, 3, 4, 7}, {8, 11, 12, 15}},
        {"day from 20:00 (all bars before it)", {1, 2, 3, 0, 1, 20, 19, 0, 59}, {0, 7}, {8, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FourDays();
        CCamarilla cam(host);
        Calculated(cam, c.p);
        for (int bar : c.zeroBars)
            EXPECT_EQ(At(cam, bar), kNone) << bar;
        for (int bar : c.levelBars)
            for (int l = 0; l < kCamarillaLines; ++l)
                EXPECT_NEAR(cam.GetSeries(l)[bar], kFromDay2[size_t(l)], 1e-5f) << bar << " line " << l;
    }
}

TEST_F(CamarillaTest, LinearWeeksAndThePeriodRules)
{
    // Linear: each bar's own close and range (bar 0: C 9.5, H 10, L 9).
    FourDays();
    CCamarilla cam(host);
    Calculated(cam, sCamarillaParam{1, 2, 3, 0, 0, 0, 23, 0, 59});
    const std::vector<float> bar0 = {9.5f, 10.5f, 10.05f, 9.775f, 9.683333f, 9.591667f, 9.408333f, 9.316667f, 9.225f, 8.95f, 8.5f};
    for (int l = 0; l < kCamarillaLines; ++l)
        EXPECT_NEAR(cam.GetSeries(l)[0], bar0[size_t(l)], 1e-5f) << l;

    // Days 0, 1, 3 and 4 (day 2 missing): day 1 is two keys before day 3 and counts into it unless
    // the day starts at 20:00; day 0 ends the walk.
    Hours({0, 24, 36, 72, 84, 96}, {30, 20, 21, 14, 16, 17}, {1, 5, 6, 11, 12, 15}, {10, 10, 11, 12, 14, 16});
    for (uint16_t start : {0, 20}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(cam.ApplyParams(BlockBytes(sCamarillaParam{1, 2, 3, 0, 1, start, uint16_t(start ? 19 : 23), 0, 59})));
        cam.SyncWithSource();
        cam.Calculate();
        // Day 3 alone: H 16, L 11; with day 1: H 21, L 5. Either way the close is 14.
        EXPECT_NEAR(cam.GetSeries(kH5)[5], start == 20 ? 16.0f / 11 * 14 : 21.0f / 5 * 14, 1e-4f);
        EXPECT_EQ(cam.GetSeries(kCamPivot)[1], start == 20 ? 0.0f : 14.0f);
        EXPECT_EQ(cam.GetSeries(kCamPivot)[0], 0.0f);
    }

    // A week chart of the days: the previous week is another calendar week than the last bar's.
    Hours({0, 24 * 7, 24 * 14}, {10, 12, 14}, {8, 9, 10}, {9, 11, 13});
    ASSERT_TRUE(cam.ApplyParams(BlockBytes(sCamarillaParam{1, 2, 3, 0, 2, 0, 23, 0, 59})));
    cam.SyncWithSource();
    cam.Calculate();
    EXPECT_EQ(cam.GetSeries(kCamPivot)[1], 11.0f);
    EXPECT_EQ(cam.GetSeries(kCamPivot)[0], 0.0f);

    // Daily bars: the previous day needs a finer period; the lines keep what they held.
    std::vector<std::vector<float>> lines(CTestBars::kLines, std::vector<float>(3, 5.0f));
    series.SetLines({Minute(0), Minute(1440), Minute(2880)}, lines, 1440);
    ASSERT_TRUE(cam.ApplyParams(BlockBytes(sCamarillaParam{1, 2, 3, 0, 1, 0, 23, 0, 59})));
    cam.SyncWithSource();
    cam.Calculate();
    EXPECT_EQ(cam.GetSeries(kCamPivot)[1], 11.0f);
    // A low of 0: H5 0 and L5 twice the pivot. Two days only: the walk reaches bar 0, nothing.
    std::vector<float> out[kCamarillaLines];
    std::span<float> spans[kCamarillaLines];
    for (int l = 0; l < kCamarillaLines; ++l) {
        out[l].assign(3, -1);
        spans[l] = out[l];
    }
    const FILETIME t[] = {Minute(0), Minute(1440), Minute(2880)};
    const float h[] = {4, 4, 5}, lo[] = {0, 0, 1}, c[] = {2, 2, 3};
    ASSERT_TRUE(CalcCamarilla({std::span(t).first(2), h, lo, c, 60}, sCamarillaParam{1, 2, 3, 0, 1, 0, 23, 0, 59}, spans));
    EXPECT_EQ(out[kL5][1], 0.0f);
    ASSERT_TRUE(CalcCamarilla({t, h, lo, c, 60}, sCamarillaParam{1, 2, 3, 0, 1, 0, 23, 0, 59}, spans));
    EXPECT_EQ(out[kH5][2], 0.0f);
    EXPECT_EQ(out[kL5][2], 4.0f);
    EXPECT_FALSE(CalcCamarilla({t, h, lo, c, 60}, sCamarillaParam{1, 2, 3, 0, 4, 0, 23, 0, 59}, spans));
}

TEST_F(CamarillaTest, TextsRangeAndRefusedBlocks)
{
    FourDays();
    series.SetDigits(2);
    CCamarilla cam(host);
    Calculated(cam, sCamarillaParam{1, 2, 3, 0, 1, 0, 23, 0, 59});
    EXPECT_EQ(cam.GetValueText(kH5, 12, 1), QStringLiteral("Cam [H5]: 18.67"));
    EXPECT_EQ(cam.GetValueText(kCamPivot, 12, 1), QStringLiteral("Cam [PP]: 14.00"));
    EXPECT_EQ(cam.GetValueText(kL4, 12, 0), QStringLiteral("11.80"));
    EXPECT_EQ(cam.GetValueText(11, 12, 1), QString());
    auto view = Show(cam, 5, 25);
    EXPECT_EQ(cam.GetCursorValueAsText(QStringLiteral("T"), Minute((3 * 24) * 60), view.get()),
              QStringLiteral("T\n\nH5: 18.67\nH4: 16.20\nH3: 15.10\nH2: 14.73\nH1: 14.37\nPP: 14.00\nL1: 13.63\nL2: 13.27"
                             "\nL3: 12.90\nL4: 11.80\nL5: 9.33"));
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    cam.GetMinMax(Minute(0), Minute(4 * 24 * 60), lo, hi, digits);
    EXPECT_NEAR(hi, 14.366667f, 1e-5f) << "H1 only";
    EXPECT_NEAR(lo, 13.633333f, 1e-5f) << "L1 only";
    for (const sCamarillaParam& p : {sCamarillaParam{1, 2, 3, 0, 1, 24, 23, 0, 59}, sCamarillaParam{1, 2, 3, 0, 1, 0, 23, 60, 59}})
        EXPECT_FALSE(cam.ApplyParams(BlockBytes(p)));
}

TEST_F(CamarillaTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CCamarilla cam(host);
    cam.ApplyParams(BlockBytes(sCamarillaParam{1, 2, 3, 5, 2, 7, 6, 0, 59}));
    ExpectRecordRoundTrip(cam);
    ExpectRecordsRefused<CCamarilla>({Bytes(sCamarillaParam{1, 2, 3, 0, 1, 99, 23, 0, 59})});
}

TEST_F(CamarillaTest, PaintsTicksAndNames)
{
    FourDays();
    CCamarilla cam(host);
    Calculated(cam, sCamarillaParam{1, 2, 3, 0, 1, 0, 23, 0, 59});
    auto view = Show(cam, 13, 17);  // the names far enough apart
    const QImage img = Painted(cam, *view);
    const int x = int(view->TimeToX(Minute((3 * 24 + 6) * 60), 60));
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(14.0f)), 0x960000u) << "pivot";
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(15.1f)), 0x000096u) << "H3, solid";
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(6 * 60), 60)), view->PriceToY(14.0f)), 0xFFFFFFu)
        << "no tick where the lines are 0";
    int named = 0;
    const int y = view->PriceToY(15.1f);
    for (int dx = 1; dx < 30; ++dx)
        for (int dy = 1; dy < 16; ++dy)
            named += PixelAt(img, view->GetPlotRight() - dx, y + dy) == 0x000096u;
    EXPECT_GT(named, 0) << "\"H3\" at the right edge";
}

TEST_F(CamarillaTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CCamarilla>(); }

} // namespace
} // namespace kh::test
