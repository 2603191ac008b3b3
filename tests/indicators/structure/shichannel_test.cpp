// SHI Channel: identity, blocks and the built-in levels, the channel against values computed
// independently, no channel, texts, hit test, the record with its legacy table and level list,
// and the pixels of the channel and a level.

#include "indicators/structure/shichannel.h"

#include "structurefixture.h"

namespace kh::test {
namespace {

struct SHITest : StructureTest {
    // The sample bars on a period no half-width is listed for (2 minutes): w 0 unless given.
    void SampleOfPeriod2()
    {
        Sample();
        std::vector<FILETIME> t;
        for (int i = 0; i < 10; ++i)
            t.push_back(Minute(i));
        std::vector<std::vector<float>> lines(CTestBars::kLines);
        lines[CTestBars::kOpen] = kOpen;
        lines[CTestBars::kHigh] = kHigh;
        lines[CTestBars::kLow] = kLow;
        lines[CTestBars::kClose] = kClose;
        series.SetLines(t, lines, 2);
    }
};

TEST_F(SHITest, NewObjectHasItsIdentityBlocksAndLevels)
{
    CSHIChannel s(host);
    EXPECT_EQ(s.GetTypeId(), 39u);
    EXPECT_EQ(s.GetKindName(), QStringLiteral("SHI Channel"));
    EXPECT_EQ(GetAtomName(s.GetShortNameAtom()), QStringLiteral("SHIChannel"));
    EXPECT_EQ(s.GetLabel(), QString());
    EXPECT_EQ(Hex(s.ParamBytes()), QByteArray("01000000" "02000000" "f0000000" "00000000"));
    EXPECT_EQ(Hex(s.AppearanceBytes()).mid(80), QByteArray("01000000" "ffffff00" "02000000" "01000000" "00c80000"));
    ASSERT_EQ(s.GetLevelCount(), 2);
    EXPECT_EQ(s.GetLevel(1)->value, 0.618f);
    s.SetSource(&series, 7);
    EXPECT_EQ(s.GetSourceSeries(0), 1);
    EXPECT_EQ(s.GetSourceSeries(1), 2);
}

// The stated search, computed once by a short Python script from the sample bars: with a
// half-width of 1 the two newest low fractals are bars 7 (13) and 5 (11.5), slope -0.75 per bar
// back; the highs give the opposite bound 18 at the last bar. The lines start N (not N - 1)
// slopes back, as the search states it.
TEST_F(SHITest, ChannelAgainstTheSearch)
{
    struct Case {
        const char* what;
        sSHIChannelParam p;
        std::vector<float> upper, lower;
    };
    const Case cases[] = {
        {"all bars, half-width 1", {1, 2, 0, 1},
         {11.25f, 12, 12.75f, 13.5f, 14.25f, 15, 15.75f, 16.5f, 17.25f, 18},
         {7, 7.75f, 8.5f, 9.25f, 10, 10.75f, 11.5f, 12.25f, 13, 13.75f}},
        {"more than the bars: all", {1, 2, 50, 1},
         {11.25f, 12, 12.75f, 13.5f, 14.25f, 15, 15.75f, 16.5f, 17.25f, 18},
         {7, 7.75f, 8.5f, 9.25f, 10, 10.75f, 11.5f, 12.25f, 13, 13.75f}},
        {"six bars", {1, 2, 6, 1}, {0, 0, 0, 0, 14.25f, 15, 15.75f, 16.5f, 17.25f, 18},
         {0, 0, 0, 0, 10, 10.75f, 11.5f, 12.25f, 13, 13.75f}},
        {"half-width 0: bars 7 and 6 are the fractals", {1, 2, 0, 0}, std::vector<float>(10, 15), std::vector<float>(10, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleOfPeriod2();
        CSHIChannel s(host);
        Calculated(s, c.p);
        ExpectLine(s, 0, c.upper);
        ExpectLine(s, 1, c.lower);
        ASSERT_TRUE(s.Channel());
    }
    // Rising bars have no fractal: no channel, both lines 0.
    std::vector<float> up;
    for (int i = 0; i < 10; ++i)
        up.push_back(float(i));
    Bars(up, up, up, up);
    CSHIChannel s(host);
    Calculated(s, sSHIChannelParam{1, 2, 0, 1});
    EXPECT_FALSE(s.Channel());
    ExpectLine(s, 0, std::vector<float>(10, 0));
    // The half-width by the period when none is given: 24 on a 15-minute chart.
    // Two dips 15 bars apart: both lows are fractals within 12 bars, the newer is not within 24.
    std::vector<float> lows(40, 10.0f);
    lows[10] = 1;
    lows[25] = 2;
    EXPECT_FALSE(FindSHIChannel(lows, lows, {1, 2, 0, 0}, 15)) << "a window of 24 bars holds one low only";
    EXPECT_FALSE(s.ApplyParams(BlockBytes(sSHIChannelParam{1, 2, 0, 100001})));
}

TEST_F(SHITest, TextsAndHitTest)
{
    Sample();
    series.SetDigits(2);
    CSHIChannel s(host);
    Calculated(s, sSHIChannelParam{1, 2, 0, 1});
    EXPECT_EQ(s.GetValueText(0, 9, 1), QStringLiteral("SHI [L1]: 18.00"));
    EXPECT_EQ(s.GetValueText(1, 9, 1), QStringLiteral("SHI [L2]: 13.75"));
    auto view = Show(s, 5, 20);
    EXPECT_EQ(s.GetCursorValueAsText(QStringLiteral("T"), Minute(9), view.get()),
              QStringLiteral("     Up: 18.00\nMiddle: 16.25\n  Down: 14.50"));
    EXPECT_EQ(s.CheckPoint(4, 0, view->PriceToY(s.Channel()->upper.At(4)) + 5, view.get()), 1);
    EXPECT_EQ(s.CheckPoint(4, 0, view->PriceToY(5.5f), view.get()), 0);
    EXPECT_EQ(s.CheckPoint(9, 0, view->PriceToY(18.0f), view.get()), 0) << "not the last bar";
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    s.GetMinMax(Minute(0), Minute(9), lo, hi, digits);
    EXPECT_EQ(hi, -1e9f) << "never widens the scale";
}

TEST_F(SHITest, RecordCarriesTheTableAndTheLevels)
{
    CSHIChannel s(host);
    s.ApplyParams(BlockBytes(sSHIChannelParam{1, 2, 100, 3}));
    s.GetLevel(0)->value = 0.25f;
    ExpectRecordRoundTrip(s);
    const QByteArray saved = Written([&](QIODevice& f) { return s.Save(f); });
    ASSERT_EQ(saved.size(), 16 + 384 + 4 + 2 * 24);
    EXPECT_EQ(saved.mid(16 + 16 * 20, 4).toHex(), QByteArray("fca9713e")) << "the table's first value, 0.236";
    struct Case {
        const char* what;
        QByteArray record;
        int version;
        bool loads;
        float firstLevel;
    };
    const Case cases[] = {
        {"version 59", saved, 59, true, 0.25f},
        {"version 58: block and table", saved.left(400), 58, true, 0.382f},
        {"version 29: the block only", saved.left(16), 29, true, 0.382f},
        {"table cut short", saved.left(300), 58, false, 0.382f},
        {"levels cut short", saved.left(saved.size() - 2), 59, false, 0.382f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer b;
        b.setData(c.record);
        b.open(QIODevice::ReadOnly);
        CSHIChannel loaded(host);
        EXPECT_EQ(loaded.Load(b, c.version), c.loads);
        EXPECT_EQ(loaded.GetLevel(0)->value, c.firstLevel);
        EXPECT_EQ(loaded.Param().allBars, c.loads ? 100 : 240);
    }
}

TEST_F(SHITest, PaintsTheChannelAndALevel)
{
    SampleOfPeriod2();
    CSHIChannel s(host);
    Calculated(s, sSHIChannelParam{1, 2, 0, 0});  // flat: 15 and 13
    auto view = Show(s, 10, 20);
    const QImage img = Painted(s, *view);
    const int x = int(view->TimeToX(Minute(4), 1));
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(15.0f)), 0x00C800u);
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(13.0f)), 0x00C800u);
    // 0.382 of the way down from 15 to 13 in the level's own colour (the level record's default).
    const int y = view->PriceToY(15.0f) + int(0.382f * float(view->PriceToY(13.0f) - view->PriceToY(15.0f)));
    EXPECT_EQ(PixelAt(img, x, y), s.GetLevel(0)->line.lineColor);
}

TEST_F(SHITest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CSHIChannel>(); }

} // namespace
} // namespace kh::test
