// Current Day High/Low: identity and blocks, the whole day's high and low on every bar of a
// real main series by its trading days (a session over midnight and one inside a day), no
// calculation on another source, texts, series 3 and 4, no scale widening, records and pixels.

#include "indicators/volatility/currentday.h"

#include "familyfixture.h"
#include "seriesfixtures.h"

namespace kh::test {
namespace {

// Runs the kind on a real main series, which it needs to know the trading days. DayBars must come
// before Calculated: it builds the history, lets base calculate its bars and hands their times to
// the chart, and Calculated then attaches the kind to base.
struct CurrentDayTest : FamilyTest {
    SeriesHost seriesHost;
    // base is given a plain pointer to this history. Declared before base, it is destroyed after
    // it.
    std::unique_ptr<CHistory> history;
    CBaseData base{seriesHost};

    // Six bars from 16:00 of day 0 to 19:00 of day 1 in a session from startHour to endHour.
    void DayBars(int startHour, int endHour)
    {
        const std::vector<sBar> bars = {
            Bar(Utc(0, 16, 0), 4, 5, 3, 4.5f, 10), Bar(Utc(0, 17, 0), 4.5f, 6, 4, 5, 10),
            Bar(Utc(0, 18, 0), 5, 7, 5, 6, 10),    Bar(Utc(0, 23, 0), 6, 9, 6, 8, 10),
            Bar(Utc(1, 2, 0), 8, 8, 4, 5, 10),     Bar(Utc(1, 19, 0), 5, 6, 5, 5.5f, 10),
        };
        history = MakeHistory(bars, SymbolRecord(3, 2, startHour, endHour));
        base.SetDataSource(history.get());
        base.SetSymbolAndPeriod(QStringLiteral("TEST"), 1);
        base.Calculate();
        // The chart gets the times of the series itself, so the view places these unevenly spaced
        // bars where the kind has them.
        chart.times.assign(base.GetTimes().begin(), base.GetTimes().end());
        chart.barWidth = 20;
    }

    // Hides the template of the same name in FamilyTest. No block is applied here, so the object
    // keeps the one it was constructed with.
    void Calculated(CCurrentDay& cd)
    {
        cd.SetSource(&base, 3);
        cd.SyncWithSource();
        cd.Calculate();
    }
};

TEST_F(CurrentDayTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CCurrentDay cd(host);
    EXPECT_EQ(cd.GetTypeId(), 95u);
    EXPECT_EQ(cd.GetKindName(), QStringLiteral("Current Day High/Low"));
    EXPECT_EQ(cd.GetName(), QStringLiteral("Current Day High/Low"));
    EXPECT_EQ(GetAtomName(cd.GetShortNameAtom()), QStringLiteral("CurrentDay"));
    EXPECT_FALSE(cd.HasOwnPane());
    EXPECT_EQ(cd.GetLabel(), QString());
    EXPECT_EQ(cd.GetLineCount(), 3);
    EXPECT_EQ(cd.GetLineName(2), QStringLiteral("HL/2"));
    EXPECT_EQ(Hex(cd.ParamBytes()), QByteArray("01000000" "02000000"));
    EXPECT_EQ(Hex(cd.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "02000000" "0000a000"
                                                    "01000000" "00000000" "00000000"));
    EXPECT_EQ(cd.GetSourceSeries(0), 1);
    EXPECT_EQ(cd.GetSourceSeries(1), 2);
}

// Every bar shows its whole trading day's range, later bars of the day included.
TEST_F(CurrentDayTest, DayRangesByTheSeriesTradingDays)
{
    struct Case {
        const char* what;
        int start, end;
        std::vector<float> high, low, middle, typical, weighted;
    };
    // Typical is (day high + day low + close) / 3 and weighted is (open + day high + day low +
    // close) / 4, with the bar's own open and close. Bar 0 of the first case: (6 + 3 + 4.5) / 3 =
    // 4.5 and (4 + 6 + 3 + 4.5) / 4 = 4.375. In the second case the bars at 18:00 and 23:00 lie
    // outside the session hours but still count to day 0, and 2:00 counts to day 1.
    const Case cases[] = {
        // 18:00 to 17:00: the day starts at 18:00, so 16:00 and 17:00 belong to the day before.
        {"session over midnight", 18, 17, {6, 6, 9, 9, 9, 6}, {3, 3, 4, 4, 4, 5}, {4.5f, 4.5f, 6.5f, 6.5f, 6.5f, 5.5f},
         {4.5f, 4.666667f, 6.333333f, 7, 6, 5.5f}, {4.375f, 4.625f, 6, 6.75f, 6.5f, 5.375f}},
        {"session 9:00 to 17:00", 9, 17, {9, 9, 9, 9, 8, 8}, {3, 3, 3, 3, 4, 4}, {6, 6, 6, 6, 6, 6},
         {5.5f, 5.666667f, 6, 6.666667f, 5.666667f, 5.833333f}, {5.125f, 5.375f, 5.75f, 6.5f, 6.25f, 5.625f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DayBars(c.start, c.end);
        ASSERT_EQ(base.GetBarCount(), 6);
        CCurrentDay cd(host);
        Calculated(cd);
        ExpectLine(cd, 0, c.high);
        ExpectLine(cd, 1, c.low);
        ExpectLine(cd, 2, c.middle);
        ExpectLine(cd, 3, c.typical);
        ExpectLine(cd, 4, c.weighted);
        // An index past the five series reads as the high.
        ExpectLine(cd, 7, c.high);
    }
}

TEST_F(CurrentDayTest, NothingOnASourceThatIsNotAMainSeries)
{
    Sample();
    CCurrentDay cd(host);
    Attach(cd);
    // The outputs exist and keep their zeros, the typical series included.
    ExpectLine(cd, 0, std::vector<float>(10, 0));
    ExpectLine(cd, 3, std::vector<float>(10, 0));
}

TEST_F(CurrentDayTest, TextsNoScaleWideningAndRecords)
{
    DayBars(18, 17);
    CCurrentDay cd(host);
    Calculated(cd);
    EXPECT_EQ(cd.GetValueText(0, 2, 1), QStringLiteral("CD [High]: 9.00"));
    EXPECT_EQ(cd.GetValueText(1, 2, 1), QStringLiteral("CD [Low]: 4.00"));
    EXPECT_EQ(cd.GetValueText(2, 2, 1), QStringLiteral("CD [Mid]: 6.50"));
    EXPECT_EQ(cd.GetValueText(4, 2, 0), QStringLiteral("9.00"));
    auto view = Show(cd, 0, 10);
    EXPECT_EQ(cd.GetCursorValueAsText(QStringLiteral("T"), base.GetTimes()[5], view.get()),
              QStringLiteral("T\n\n\nHigh: 6.00\nLow: 5.00\nMiddle (HL/2): 5.50"));
    // Both bounds start inside the day ranges, which run from 3 to 9 over these bars, so any
    // widening by the kind would move them.
    float lo = 5.5f, hi = 5.5f;
    int digits = 0;
    cd.GetMinMax(base.GetTimes()[0], base.GetTimes()[5], lo, hi, digits);
    EXPECT_EQ(lo, 5.5f);
    EXPECT_EQ(hi, 5.5f);
    EXPECT_EQ(cd.FirstVisible(), 0);
    // Series other than the built-in 1 and 2, so that the round trip shows the block was really
    // read back.
    cd.ApplyParams(BlockBytes(sCurrentDayParam{7, 8}));
    ExpectRecordRoundTrip(cd);
    // With no blocks listed, only the record one byte short is tried.
    ExpectRecordsRefused<CCurrentDay>({});
}

TEST_F(CurrentDayTest, PaintsDashesAtTheDayRangeAndTheMiddleUnlessItsFlagIsClear)
{
    for (int32_t middle : {1, 0}) {
        SCOPED_TRACE(middle);
        sCurrentDayAppearance a;
        a.drawMiddle = middle;
        // Drops the block of the pass before. The new one has to be stored before cd is
        // constructed, since that is when it is picked up.
        host.defaults.clear();
        StoreDefault(QStringLiteral("CurrentDayAppearance"), &a, sizeof a);
        DayBars(18, 17);
        CCurrentDay cd(host);
        Calculated(cd);
        // One minute is 20 pixels wide, so bar 3 lies 8400 pixels after the first; the shift
        // brings its left edge to 100 and its centre to 110.
        chart.left = -420 * 20 + 100;  // bar 3 (23:00, 420 minutes on) at x = 110
        auto view = Show(cd, 0, 10);
        const QImage img = Painted(cd, *view);
        const int x = int(view->TimeToX(base.GetTimes()[3], 1));
        // Points four pixels to either side of the centre show a dash with some width, not a
        // single dot. Bar 3's day runs from 4 to 9, so its middle is at 6.5, where the background
        // stays white when the flag is clear.
        EXPECT_EQ(PixelAt(img, x + 4, view->PriceToY(9)), 0xA00000u);
        EXPECT_EQ(PixelAt(img, x - 4, view->PriceToY(4)), 0xA00000u);
        EXPECT_EQ(PixelAt(img, x + 4, view->PriceToY(6.5f)), middle ? 0xA00000u : 0xFFFFFFu);
    }
}

// The bars come from the plain test series, on which this kind calculates nothing, so this covers
// painting, range, texts and hit test on outputs left at zero.
TEST_F(CurrentDayTest, DegenerateBarsStayInsideTheOutputs) { ExpectDegenerateBarsHarmless<CCurrentDay>(); }

} // namespace
} // namespace kh::test
