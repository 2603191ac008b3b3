// Pivot: identity and blocks, the floor pivots of the day before against values worked by hand,
// the new-day hour, the current-day-only flag, coarse periods, texts, the record with its flag
// byte, and the pixels of the steps and their names.

#include "indicators/structure/pivot.h"

#include "structurefixture.h"

namespace kh::test {
namespace {

using PivotTest = StructureTest;

// The classic floor pivots, worked by hand: the day after H 14, L 11, C 12.5 gets
// PP 12.5, R1 14, S1 11, R2 15.5, S2 9.5, R3 17, S3 8 and the midpoints.
const std::vector<float> kFromDay1 = {17, 15.5f, 14, 12.5f, 11, 9.5f, 8, 10.25f, 11.75f, 13.25f, 14.75f, 16.25f, 8.75f};
// After H 16, L 12, C 14.
const std::vector<float> kPivotFromDay2 = {20, 18, 16, 14, 12, 10, 8, 11, 13, 15, 17, 19, 9};
const std::vector<float> kPivotNone(kPivotLines, 0.0f);

TEST_F(PivotTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CPivot p(host);
    EXPECT_EQ(p.GetTypeId(), 51u);
    EXPECT_EQ(p.GetKindName(), QStringLiteral("Pivot"));
    EXPECT_EQ(p.GetName(), QStringLiteral("Pivot Points"));
    EXPECT_EQ(GetAtomName(p.GetShortNameAtom()), QStringLiteral("Pivot"));
    EXPECT_EQ(p.GetLabel(), QStringLiteral("0"));
    EXPECT_EQ(p.GetLineCount(), 13);
    EXPECT_EQ(p.GetLineName(3), QStringLiteral("PP"));
    EXPECT_EQ(p.GetLineName(12), QStringLiteral("M6"));
    EXPECT_TRUE(p.CurrentDayOnly());
    EXPECT_EQ(Hex(p.ParamBytes()), QByteArray("01000000" "02000000" "03000000" "14000000" "00000000"));
    EXPECT_EQ(Hex(p.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "00000000" "40808000"
                                                   "01000000" "f0f0f000" "00000000" "03000000" "d96c0000"
                                                   "01000000" "f0f0f000" "00000000" "00000000" "80008000"));
}

TEST_F(PivotTest, LevelsOfThePreviousDay)
{
    struct Case {
        const char* what;
        bool currentDayOnly;
        int type;
        std::vector<float> day2, day3;
    };
    const Case cases[] = {
        {"every day: the two earliest stay 0", false, 0, kFromDay1, kPivotFromDay2},
        {"current day only", true, 0, kPivotNone, kPivotFromDay2},
        {"type 1 computes nothing", false, 1, kPivotNone, kPivotNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FourDays();
        CPivot p(host);
        p.SetCurrentDayOnly(c.currentDayOnly);
        Calculated(p, sPivotParam{1, 2, 3, 0, c.type});
        for (int bar : {0, 3, 4, 7})
            EXPECT_EQ(At(p, bar), kPivotNone) << bar;
        for (int bar : {8, 11})
            EXPECT_EQ(At(p, bar), c.day2) << bar;
        for (int bar : {12, 15})
            EXPECT_EQ(At(p, bar), c.day3) << bar;
    }
}

TEST_F(PivotTest, TheNewDayHourAndCoarsePeriods)
{
    // With day start 20:00, 19:00 belongs to the day that began the evening before: its high of
    // 100 stays out of the day the last bar's levels come from (bars 3-5).
    Hours({20, 26, 43, 44, 47, 67, 69}, {5, 6, 100, 14, 12, 13, 15}, {4, 5, 3, 11, 12, 12, 14}, {4.5f, 5.5f, 4, 13, 12, 12.5f, 14});
    CPivot p(host);
    p.SetCurrentDayOnly(false);
    Calculated(p, sPivotParam{1, 2, 3, 20, 0});
    EXPECT_EQ(At(p, 6), kFromDay1);
    EXPECT_EQ(At(p, 5), kPivotNone);

    // Daily bars: nothing within the price range.
    std::vector<std::vector<float>> lines(CTestBars::kLines, std::vector<float>(4, 5.0f));
    series.SetLines({Minute(0), Minute(1440), Minute(2880), Minute(4320)}, lines, 1440);
    p.SyncWithSource();
    p.Calculate();
    EXPECT_EQ(At(p, 3), kPivotNone);

    for (int32_t hour : {-1, 24, 1 << 30})
        EXPECT_FALSE(p.ApplyParams(BlockBytes(sPivotParam{1, 2, 3, hour, 0})));
}

TEST_F(PivotTest, TextsRangeAndHitTest)
{
    FourDays();
    series.SetDigits(2);
    CPivot p(host);
    Calculated(p, sPivotParam{1, 2, 3, 0, 0});
    EXPECT_EQ(p.GetValueText(kR3, 12, 1), QStringLiteral("Pivot [R3]: 20.00"));
    EXPECT_EQ(p.GetValueText(kPP, 12, 0), QStringLiteral("14.00"));
    EXPECT_EQ(p.GetValueText(kM2, 12, 1), QString());
    EXPECT_EQ(p.GetValueText(kPP, 16, 1), QString());
    auto view = Show(p, 0, 25);
    EXPECT_EQ(p.GetCursorValueAsText(QStringLiteral("T"), Minute((3 * 24 + 6) * 60), view.get()),
              QStringLiteral("T\n\nR3: 20.00\nR2: 18.00\nR1: 16.00\nPP: 14.00\nS1: 12.00\nS2: 10.00\nS3: 8.00"));
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    p.GetMinMax(Minute(0), Minute(4 * 24 * 60), lo, hi, digits);
    EXPECT_EQ(hi, 16.0f) << "R1 only";
    EXPECT_EQ(lo, 12.0f) << "S1 only, zeros left out";
}

TEST_F(PivotTest, RecordCarriesTheFlagByte)
{
    CPivot p(host);
    p.ApplyParams(BlockBytes(sPivotParam{1, 2, 3, 8, 0}));
    p.SetCurrentDayOnly(false);
    const QByteArray saved = Written([&](QIODevice& f) { return p.Save(f); });
    EXPECT_EQ(saved.toHex(), QByteArray("01000000" "02000000" "03000000" "08000000" "00000000" "00"));
    struct Case {
        const char* what;
        QByteArray record;
        int version;
        bool loads, flag;
    };
    const Case cases[] = {
        {"version 93: the flag", saved, 93, true, false},
        {"version 92: the block only", saved.left(20), 92, true, true},
        {"flag byte missing", saved.left(20), 93, false, true},
        // The record is whole: the hour is brought within the clock and the flag taken.
        {"hour 24", Bytes(sPivotParam{1, 2, 3, 24, 0}) + QByteArray(1, 0), 93, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer b;
        b.setData(c.record);
        b.open(QIODevice::ReadOnly);
        CPivot loaded(host);
        EXPECT_EQ(loaded.Load(b, c.version), c.loads);
        EXPECT_EQ(loaded.CurrentDayOnly(), c.flag);
        if (c.loads)
            EXPECT_LE(loaded.Param().dayStartHour, 23);
    }
    ExpectRecordRoundTrip(p);
}

TEST_F(PivotTest, PaintsStepsAndNames)
{
    FourDays();
    CPivot p(host);
    Calculated(p, sPivotParam{1, 2, 3, 0, 0});
    auto view = Show(p, 5, 25);
    const QImage img = Painted(p, *view);
    const int x = int(view->TimeToX(Minute((3 * 24 + 6) * 60), 60));
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(14.0f)), 0x006CD9u) << "PP, three pixels";
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(14.0f) + 1), 0x006CD9u);
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(16.0f)), 0x800080u) << "R1";
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(12.0f)), 0x808040u) << "S1";
    // "R3" written left of the plot's right edge just below its line.
    int named = 0;
    const int y = view->PriceToY(20.0f);
    for (int dx = 1; dx < 30; ++dx)
        for (int dy = 1; dy < 16; ++dy)
            named += PixelAt(img, view->GetPlotRight() - dx, y + dy) == 0x800080u;
    EXPECT_GT(named, 0);
}

TEST_F(PivotTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CPivot>(); }

} // namespace
} // namespace kh::test
