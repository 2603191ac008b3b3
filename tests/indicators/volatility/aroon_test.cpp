// Aroon: identity and blocks, the three label forms, the scan (ties, partial windows, prices of
// any size, NaN), values against independently computed ones, texts, records and the pixels of
// its lines and two levels.

#include <optional>

#include "indicators/volatility/aroon.h"

#include "familyfixture.h"
#include "indicators/volatility/arooncalc.h"

namespace kh::test {
namespace {

using AroonTest = FamilyTest;

TEST_F(AroonTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CAroon aroon(host);
    EXPECT_EQ(aroon.GetTypeId(), 33u);
    EXPECT_EQ(aroon.GetKindName(), QStringLiteral("Aroon"));
    EXPECT_EQ(aroon.GetName(), QStringLiteral("Aroon"));
    EXPECT_EQ(GetAtomName(aroon.GetShortNameAtom()), QStringLiteral("Aroon"));
    EXPECT_EQ(GetAtomName(aroon.GetScaleAtom()), QStringLiteral("Scale100"));
    EXPECT_TRUE(aroon.HasOwnPane());
    EXPECT_EQ(aroon.GetDigits(), 2);
    EXPECT_EQ(aroon.GetLineName(0), QStringLiteral("Aroon Up"));
    EXPECT_EQ(aroon.GetLineName(1), QStringLiteral("Aroon Down"));
    EXPECT_EQ(Hex(aroon.ParamBytes()), QByteArray("01000000" "02000000" "0e000000"));
    EXPECT_EQ(Hex(aroon.AppearanceBytes()), QByteArray("01000000" "01000000"
                                                       "01000000" "f0f0f000" "00000000" "01000000" "ff000000"
                                                       "01000000" "f0f0f000" "02000000" "01000000" "ff000000"
                                                       "00000000" "00000000" "02000000" "01000000" "0000dc00"
                                                       "00000000" "00000000" "02000000" "01000000" "ffffff00"
                                                       "00008c42" "0000f041"));
    // The source's series never replaces the high and low series.
    Sample();
    Attach(aroon, CTestBars::kClose);
    EXPECT_EQ(aroon.GetSourceSeries(0), 1);
    EXPECT_EQ(aroon.GetSourceSeries(1), 2);
    EXPECT_EQ(aroon.GetDigits(), 2);
}

TEST_F(AroonTest, LabelReadsPeriod14NewAndTheLoadedPeriodAloneAfterALoad)
{
    const sAroonParam stored{1, 2, 20};
    StoreDefault(QStringLiteral("AroonParam"), &stored, sizeof stored);
    CAroon aroon(host);
    EXPECT_EQ(aroon.Param().period, 20);
    EXPECT_EQ(aroon.GetLabel(), QStringLiteral("Period: 14"));  // made before the stored defaults
    QBuffer b;
    b.setData(Bytes(sAroonParam{1, 2, 9}));
    b.open(QIODevice::ReadOnly);
    ASSERT_TRUE(aroon.Load(b, 93));
    EXPECT_EQ(aroon.GetLabel(), QStringLiteral("9"));
    aroon.ApplyParams(aroon.ParamBytes());
    EXPECT_EQ(aroon.GetLabel(), QStringLiteral("Period: 9"));
}

// The scan itself: the newest of equal values counts; windows grow over the first bars; each
// window starts from its own newest bar, so prices of any size count; a bar that is no number
// never wins, and a window of such bars counts its newest bar.
std::vector<float> work;  // the scan's work space

TEST(AroonScan, StartValuesTiesAndPartialWindows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> high, low;
        int n;
        std::vector<float> up, down;
    };
    const Case cases[] = {
        {"equal highs: the recent one", {5, 7, 7, 6}, {1, 1, 1, 1}, 2, {100, 100, 100, 50}, {100, 100, 100, 100}},
        {"partial window at the start", {3, 2, 1}, {1, 2, 3}, 4, {100, 75, 50}, {100, 75, 50}},
        {"high 2 bars back, low on the bar", {9, 1, 1}, {5, 5, 0}, 2, {100, 50, 0}, {100, 100, 100}},
        {"highs far below 0", {-20000, -10000, -30000}, {1, 1, 1}, 2, {100, 100, 50}, {100, 100, 100}},
        {"lows above a million", {1, 1, 1}, {2e6f, 1e6f, 3e6f}, 2, {100, 100, 100}, {100, 100, 50}},
        {"NaN highs and lows", {nan, 4, nan}, {nan, nan, nan}, 2, {100, 100, 50}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> up(c.high.size(), -1), down(c.high.size(), -1);
        CalcAroonScan(c.high, c.low, up, down, c.n, work);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
    }
    // Period 0 (only a file could hold it) writes nothing: no division by zero.
    std::vector<float> up{7}, down{7};
    CalcAroonScan(std::vector<float>{1}, std::vector<float>{1}, up, down, 0, work);
    EXPECT_EQ(up[0], 7);
}

// The scan written plainly: every window from its newest bar that is a number, a strictly
// better value replacing the best so far.
void PlainScan(const std::vector<float>& x, int n, bool highest, std::vector<float>& out)
{
    for (size_t i = 0; i < x.size(); ++i) {
        std::optional<float> best;
        size_t at = 0;
        for (size_t j = 0; j <= std::min(i, size_t(n)); ++j) {
            const float v = x[i - j];
            if (std::isnan(v))
                continue;
            if (!best || (highest ? v > *best : v < *best)) {
                best = v;
                at = j;
            }
        }
        out[i] = (1.0f - float(at) / float(n)) * 100.0f;
    }
}

// The scan the kinds use (NaN mapped, then the shared kernel) gives the plain scan's results on
// long random series with many ties, NaN and values far beyond the usual prices.
TEST(AroonScan, AgreesWithThePlainScan)
{
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    std::vector<float> high(3000), low(3000);
    for (size_t i = 0; i < high.size(); ++i) {
        const uint32_t r = next() >> 8;
        high[i] = r % 97 == 0 ? NAN : r % 89 == 0 ? -20000.0f : float(r % 13);
        low[i] = r % 83 == 0 ? NAN : r % 79 == 0 ? 2e6f : float((r >> 4) % 11);
    }
    for (int n : {1, 2, 5, 14, 100, 5000}) {
        SCOPED_TRACE(n);
        std::vector<float> up(high.size()), down(high.size()), upPlain(high.size()), downPlain(high.size());
        CalcAroonScan(high, low, up, down, n, work);
        PlainScan(high, n, true, upPlain);
        PlainScan(low, n, false, downPlain);
        EXPECT_EQ(up, upPlain);
        EXPECT_EQ(down, downPlain);
    }
}

// The textbook Aroon (n + 1 bars, the newest of equal extremes) with partial windows first.
TEST_F(AroonTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        int32_t period;
        std::vector<float> up, down;
    };
    const Case cases[] = {
        {"period 3", 3, {100, 100, 100, 66.66667f, 100, 66.66667f, 100, 66.66667f, 100, 66.66667f},
         {100, 66.66667f, 33.33333f, 0, 0, 33.33333f, 0, 33.33333f, 0, 100}},
        // Bar 9 holds the highest high of ten bars, bar 0 the lowest low nine bars back.
        {"period 9", 9, {100, 100, 100, 88.88889f, 100, 88.88889f, 100, 88.88889f, 100, 88.88889f},
         {100, 88.88889f, 77.77778f, 66.66667f, 55.55556f, 44.44444f, 33.33333f, 22.22222f, 11.11111f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CAroon aroon(host);
        Calculated(aroon, sAroonParam{1, 2, c.period});
        ExpectLine(aroon, 0, c.up);
        ExpectLine(aroon, 1, c.down);
    }
}

TEST_F(AroonTest, TextsAndRefusedPeriods)
{
    Sample();
    CAroon aroon(host);
    Calculated(aroon, sAroonParam{1, 2, 3});
    EXPECT_EQ(aroon.GetValueText(0, 3, 1), QStringLiteral("Aroon [Up]: 66.67"));
    EXPECT_EQ(aroon.GetValueText(1, 2, 1), QStringLiteral("Aroon [Dn]: 33.33"));
    EXPECT_EQ(aroon.GetValueText(7, 2, 0), QStringLiteral("100.00"));
    EXPECT_EQ(aroon.GetValueText(0, -1, 1), QString());
    auto view = Show(aroon, 0, 100);
    EXPECT_EQ(aroon.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\n\nUp: 100.00\nDown: 33.33"));
    for (int32_t period : {0, -14, 100001})
        EXPECT_FALSE(aroon.ApplyParams(BlockBytes(sAroonParam{1, 2, period}))) << period;
}

TEST_F(AroonTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CAroon aroon(host);
    aroon.ApplyParams(BlockBytes(sAroonParam{1, 2, 25}));
    ExpectRecordRoundTrip(aroon, QStringLiteral("25"));
    ExpectRecordsRefused<CAroon>({Bytes(sAroonParam{1, 2, 0}), Bytes(sAroonParam{1, 2, -5})});
}

TEST_F(AroonTest, PaintsBothLinesAndEachLevelUnlessHidden)
{
    struct Case {
        int32_t show1, show2;
    };
    for (const Case c : {Case{1, 1}, Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.show1 * 10 + c.show2);
        sAroonAppearance a;
        a.showLevel1 = c.show1;
        a.showLevel2 = c.show2;
        a.level1.penStyle = a.level2.penStyle = 0;
        a.level2.lineColor = 0x00FF00;
        a.down.penStyle = 0;
        a.down.lineColor = 0x808000;
        host.defaults.clear();
        StoreDefault(QStringLiteral("AroonAppearance"), &a, sizeof a);
        // Rising highs and lows: Up 100 everywhere, Down 0 from bar 3 on.
        std::vector<float> rising{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        Bars(rising, rising, rising, rising);
        CAroon aroon(host);
        Calculated(aroon, sAroonParam{1, 2, 3});
        auto view = Show(aroon, -10, 110);
        const QImage img = Painted(aroon, *view);
        const int x = int(view->TimeToX(Minute(5), 1)) + 3;
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(100)), 0x0000FFu);
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(0)), 0x808000u);
        EXPECT_EQ(PixelAt(img, 300, view->PriceToY(70)), c.show1 ? 0xDC0000u : 0xFFFFFFu);
        EXPECT_EQ(PixelAt(img, 300, view->PriceToY(30)), c.show2 ? 0x00FF00u : 0xFFFFFFu);
    }
}

TEST_F(AroonTest, MissingInputsLeaveTheOutputs)
{
    ExpectMissingInputsLeaveOutputs<CAroon>({sAroonParam{99, 2, 3}, sAroonParam{1, -1, 3}});
}

TEST_F(AroonTest, DegenerateBarsStayInsideTheOutputs) { ExpectDegenerateBarsHarmless<CAroon>(); }

} // namespace
} // namespace kh::test
