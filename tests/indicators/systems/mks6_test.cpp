// MKS6: the anchors of each line found by times of day, scanning back from the last bar; the
// kind's lines, hit test and cursor texts through them; records.

#include "indicators/systems/mks6.h"
#include "systemstest.h"

namespace kh::test::systems {
namespace {

using MKS6Test = SystemsTest;

// Bars every 15 minutes from `fromMinute` of the day, their value the bar's index.
std::pair<std::vector<FILETIME>, std::vector<float>> QuarterHours(int fromMinute, int count)
{
    std::vector<FILETIME> times;
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        times.push_back(Minute(fromMinute + 15 * i));
        values.push_back(float(i));
    }
    return {times, values};
}

TEST(MKS6Anchors, FoundByTimeOfDay)
{
    struct Case {
        const char* what;
        int from, count;  // minute of day of the first bar, bar count
        int line, offset;
        int first, second;  // anchor bars, -1: incomplete
    };
    const Case cases[] = {
        {"line 1 on a 15-minute chart: 08:15 to 13:15", 7 * 60, 30, 0, 0, 5, 25},
        {"an offset of +1: 09:15 to 14:15", 7 * 60, 30, 0, 1, 9, 29},
        {"no 08:15 before the 13:15 bar: incomplete", 13 * 60, 5, 0, 0, -1, 1},
        {"the second time never occurs: incomplete", 7 * 60, 30, 3, 0, -1, -1},
        {"two days: the latest 13:15 and the 08:15 before it", 7 * 60, 96 + 30, 0, 0, 96 + 5, 96 + 25},
        // 22:45 of the evening before the 05:15 bar.
        {"line 2 over midnight", 22 * 60, 30, 1, 0, 3, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [times, values] = QuarterHours(c.from, c.count);
        sMKS6Param p;
        p.hourOffset[size_t(c.line)] = c.offset;
        const sMKS6Line line = FindMKS6Anchors(times, values, p)[size_t(c.line)];
        EXPECT_EQ(line.first.bar, c.first);
        EXPECT_EQ(line.second.bar, c.second);
        if (line.Complete()) {
            EXPECT_EQ(line.first.value, float(c.first));
            EXPECT_EQ(line.second.time, times[size_t(c.second)]);
        }
    }
    // Daily bars carry no set time.
    std::vector<FILETIME> days;
    for (int d = 0; d < 10; ++d)
        days.push_back(Minute(d * 1440));
    for (const sMKS6Line& l : FindMKS6Anchors(days, std::vector<float>(10, 1.0f), sMKS6Param{}))
        EXPECT_FALSE(l.Complete());
}

TEST_F(MKS6Test, NewObjectHasItsBlocksAndNoLabel)
{
    CMKS6 k(host);
    EXPECT_EQ(k.GetTypeId(), 64u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("MKS6"));
    EXPECT_EQ(k.GetLabel(), QString());
    EXPECT_FALSE(k.HasOwnPane());
    // Series 3, then 08:15 as a SYSTEMTIME (hour and minute only).
    EXPECT_EQ(Hex(k.ParamBytes()).left(40), QByteArray("03000000" "0000000000000000" "08000f0000000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()).left(40), QByteArray("00000000000000000000000000008" "03f0000c800"));
    sMKS6Param stored;
    stored.hourOffset[0] = 2;
    stored.times[0] = MKS6Time(9, 0);
    ExpectStoredDefaults<CMKS6>(QStringLiteral("MKS6"), stored, sMKS6Appearance{});
}

// Line 1 from 00:02 (bar 2) to 00:07 (bar 7) of one-minute bars, continued beyond.
struct MKS6Chart : MKS6Test {
    CMKS6 k{host};
    std::unique_ptr<CChartObjectView> view;
    MKS6Chart()
    {
        Bars({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        sMKS6Param p;
        p.times[0] = MKS6Time(0, 2);
        p.times[1] = MKS6Time(0, 7);
        Run(k, p);
        view = Show(k, 0, 20);
    }
};

TEST_F(MKS6Chart, LineHitAndTexts)
{
    ASSERT_TRUE(k.Anchors()[0].Complete());
    EXPECT_FALSE(k.Anchors()[1].Complete());
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(5.0f)), 0xC80000u);
    EXPECT_EQ(k.CheckPoint(4, int(view->TimeToX(Minute(4), 1)), view->PriceToY(5.0f), view.get()), 1);
    // The last bar is never hit; far from the line nothing is.
    EXPECT_EQ(k.CheckPoint(9, int(view->TimeToX(Minute(9), 1)), view->PriceToY(10.0f), view.get()), 0);
    EXPECT_EQ(k.CheckPoint(4, int(view->TimeToX(Minute(4), 1)), view->PriceToY(15.0f), view.get()), 0);
    // The cursor value follows the extension and extrapolates before the first anchor.
    k.SetDigits(2);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(9), view.get()), QStringLiteral("T\n\nLine 1: 10.00"));
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get()), QStringLiteral("T\n\nLine 1: 1.00"));
    EXPECT_EQ(k.GetValueText(0, 3, 1), QString());
    // The range is never widened.
    float lo = 3, hi = 4;
    int digits = 2;
    k.GetMinMax(Minute(0), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 3.0f);
    EXPECT_EQ(hi, 4.0f);
}

// The earliest anchor of the complete lines is where the chart's time axis must reach back to;
// with no complete line, the present (it pulls nothing back).
TEST_F(MKS6Chart, LastTimeIsWhereItsLinesStart)
{
    EXPECT_EQ(k.GetLastTime(), Minute(2));
    sMKS6Param p = k.Param();
    p.times[2] = MKS6Time(0, 1);
    p.times[3] = MKS6Time(0, 5);
    Run(k, p);
    EXPECT_EQ(k.GetLastTime(), Minute(1)) << "the earlier of two lines";
    const FILETIME before = FileTimeNow();
    Run(k, sMKS6Param{});
    EXPECT_GE(k.GetLastTime(), before);
}

// Two anchors at one x: no hit rather than a division by zero.
TEST_F(MKS6Test, AnchorsAtOneXAreNeverHit)
{
    Bars({1, 2, 3, 4, 5, 6});
    CMKS6 k(host);
    sMKS6Param p;
    p.times[0] = MKS6Time(0, 2);
    p.times[1] = MKS6Time(0, 2);
    p.times[3] = MKS6Time(0, 3);
    p.times[2] = MKS6Time(0, 3);
    Run(k, p);
    auto view = Show(k, 0, 10);
    EXPECT_EQ(k.CheckPoint(2, int(view->TimeToX(Minute(2), 1)), view->PriceToY(3.0f), view.get()), 0);
    Painted(k, *view);
}

TEST_F(MKS6Test, Records)
{
    ExpectExactRecord<CMKS6>();
    sMKS6Param p;
    p.hourOffset[2] = -3;
    p.times[5] = MKS6Time(9, 30);
    ExpectRecordsRoundTrip<CMKS6>(p);
}

TEST_F(MKS6Test, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CMKS6>(sMKS6Param{}); }

} // namespace
} // namespace kh::test::systems
