// Automatic Trendlines: the lines found over highs and lows against independently found ones
// (begin bars of 0 or below included), the kind's identity and blocks, its lines drawn, hit and
// read, records, degenerate bars.

#include "indicators/signals/autotrend.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "averages/familytest.h"

namespace kh::test {
namespace {

using averages::Block;

struct sExpectedLine {
    int a = -1, k = -1;  // -1: no line
    float va = 0, vk = 0;
};

// Highs and lows with swing points on both sides; the tables below were found over them.
const std::vector<float> kHighs = {10, 12, 11, 14, 12, 13.5f, 12, 11.5f, 13, 12, 11, 12.5f, 11.5f, 12, 11, 11.5f};
const std::vector<float> kLows = {9, 8, 9.5f, 8.5f, 10, 9, 10.5f, 10, 9.75f, 11, 10.5f, 11.5f, 10.75f, 11, 12, 11.5f};

std::vector<float> With(std::vector<float> v, size_t i, float x)
{
    v[i] = x;
    return v;
}

// Found by a short Python script that follows the written steps literally with exact fractions
// (begin bars clamped so that the search starts at the last bar at the latest, second points
// from bar 1 on and never the anchor itself), run once over these series.
TEST(AutoTrendLines, AgainstIndependentlyFoundLines)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float>& h = kHighs;
    const std::vector<float>& l = kLows;
    // The newest bar far out: a search that reaches it finds no anchor beyond it.
    const std::vector<float> hOut = With(h, 15, 20), lOut = With(l, 15, 5);
    // The only swing high before the anchor at bar 5 is bar 1; none after it.
    const std::vector<float> h2 = {10, 12, 11, 10.5f, 11, 14, 13, 12.5f, 12, 11.5f, 11, 10.5f};
    const std::vector<float> l2 = {9, 11, 10, 9.5f, 10, 13, 12, 11.5f, 11, 10.5f, 10, 9.5f};
    const sExpectedLine none{};
    const sExpectedLine up{3, 11, 14, 12.5f}, down{1, 12, 8, 10.75f};
    struct Case {
        const char* what;
        std::vector<float> h, l;
        int length, begin, sensitivity;
        sExpectedLine up, down;
    };
    const Case cases[] = {
        // Up: 3→8 is broken by bar 11 (12.5 above 12.4); 3→11 holds.
        {"built-in block", h, l, 150, 2, 3, up, down},
        {"two begin bars leave the newest bars out", hOut, lOut, 150, 2, 3, up, down},
        {"one begin bar searches up to the last bar", hOut, lOut, 150, 1, 3, none, none},
        {"no begin bars: the same, not past the last bar", hOut, lOut, 150, 0, 3, none, none},
        {"negative begin bars: the same", hOut, lOut, 150, -7, 3, none, none},
        {"begin bars = bar count", h, l, 150, 16, 3, none, none},
        {"begin bars past the bar count", h, l, 150, 17, 3, none, none},
        {"a bar on the line does not break it", With(h, 8, 13.0625f), l, 150, 2, 3, up, down},
        {"length 8 searches bars 8..13", h, l, 8, 2, 3, {8, 11, 13, 12.5f}, {8, 12, 9.75f, 10.75f}},
        {"sensitivity 0: no line", h, l, 150, 2, 0, none, none},
        {"sensitivity 9 leaves no swing high", h, l, 150, 2, 9, none, down},
        {"a NaN breaks no line", With(h, 6, nan), With(l, 6, nan), 150, 2, 3, up, down},
        {"an infinity beyond the lines breaks them", With(h, 6, inf), With(l, 6, -inf), 150, 2, 3, none, none},
        {"no second point after the anchor", h2, l2, 150, 2, 3, none, none},
        {"negative sensitivity reaches before the anchor", h2, l2, 150, 2, -4, {5, 1, 14, 12}, none},
        {"never before the second bar", h2, l2, 150, 2, -100, {5, 1, 14, 12}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FILETIME> times;
        for (size_t i = 0; i < c.h.size(); ++i)
            times.push_back(Minute(int(i)));
        const sTrendLines found = FindTrendLines(c.h, c.l, times, {1, 2, c.length, c.begin, c.sensitivity, 0});
        for (const auto& [got, want] : {std::pair{found.up, c.up}, std::pair{found.down, c.down}}) {
            EXPECT_EQ(got.found, want.a >= 0);
            if (!got.found || want.a < 0)
                continue;
            EXPECT_EQ(got.a, want.a);
            EXPECT_EQ(got.k, want.k);
            EXPECT_EQ(got.va, want.va);
            EXPECT_EQ(got.vk, want.vk);
            EXPECT_EQ(got.ta, Minute(want.a));
            EXPECT_EQ(got.tk, Minute(want.k));
        }
    }
    // Too few bars, and highs and lows of different lengths (the shorter counts).
    EXPECT_FALSE(FindTrendLines(std::vector<float>{1}, std::vector<float>{1}, {}, {}).up.found);
    const sTrendLines cut = FindTrendLines(h, std::vector<float>(l.begin(), l.begin() + 2), {}, {});
    EXPECT_FALSE(cut.up.found || cut.down.found);
}

// The search as it was written before its tests of a bar stopped skipping one another: the
// reference for the long series below.
template <class Beyond>
sTrendLine OldLine(std::span<const float> x, int64_t e, const sAutoTrendParam& p, Beyond beyond)
{
    sTrendLine line;
    const int64_t n = int64_t(x.size());
    auto at = [&](int64_t i) { return x[size_t(i)]; };
    auto swing = [&](int64_t j) {
        return j >= 1 && j + 1 < n && std::isfinite(at(j)) && beyond(at(j), at(j - 1)) && beyond(at(j), at(j + 1));
    };
    float best = at(e);
    int64_t a = -1;
    for (int64_t j = e; j >= std::max<int64_t>(1, n - p.length); --j)
        if (swing(j) && beyond(at(j), best)) {
            best = at(j);
            a = j;
        }
    if (a < 0 || p.sensitivity == 0 || a + p.sensitivity >= e)
        return line;
    const double xa = at(a);
    int64_t steep = -1;
    bool breaksAll = false;
    for (int64_t l = a + 1; l <= e; ++l) {
        const float v = at(l);
        if (!std::isfinite(v)) {
            breaksAll = breaksAll || (!std::isnan(v) && beyond(v, 0.0f));
            continue;
        }
        if (steep < 0 || beyond((double(v) - xa) * double(steep - a), (double(at(steep)) - xa) * double(l - a)))
            steep = l;
    }
    auto broken = [&](int64_t k) {
        if (breaksAll)
            return true;
        if (steep < 0)
            return false;
        const double s = double(at(steep)) - xa, d = double(at(k)) - xa;
        const double ds = double(steep - a), dk = double(k - a);
        return dk > 0 ? beyond(s * dk, d * ds) : beyond(d * ds, s * dk);
    };
    for (int64_t k = e - 1; k >= std::max<int64_t>(a + p.sensitivity, 1); --k) {
        if (k == a || !swing(k) || broken(k))
            continue;
        line = {true, int(a), int(k), at(a), at(k), 0, 0};
        break;
    }
    return line;
}

// Over a long walk with a missing bar: the lines the old search found, for searches of the
// built-in length and of the whole history, with and without begin bars, and second points
// after and before the anchor.
TEST(AutoTrendLines, LongSeriesAsTheOldSearchFoundThem)
{
    const sWalkBars b = WalkBars();
    const int64_t n = int64_t(b.close.size());
    int lines = 0;
    for (const int length : {150, 5000, 100'000})
        for (const int begin : {2, 0})
            for (const int sensitivity : {3, -5}) {
                SCOPED_TRACE(testing::Message() << length << ", " << begin << ", " << sensitivity);
                const sAutoTrendParam p{1, 2, length, begin, sensitivity, 0};
                const int64_t e = std::min(n - begin, n - 1);
                const sTrendLines found = FindTrendLines(b.high, b.low, {}, p);
                const sTrendLine up = OldLine(b.high, e, p, std::greater<double>{});
                const sTrendLine down = OldLine(b.low, e, p, std::less<double>{});
                for (const auto& [got, want] : {std::pair{found.up, up}, std::pair{found.down, down}}) {
                    EXPECT_EQ(got.found, want.found);
                    EXPECT_EQ(got.a, want.a);
                    EXPECT_EQ(got.k, want.k);
                    lines += got.found;
                }
            }
    EXPECT_GE(lines, 12) << "lines to compare";
}

using AutoTrendTest = averages::FamilyTest;

TEST_F(AutoTrendTest, NewObjectHasItsIdentityAndBlocks)
{
    CAutoTrend k(host);
    EXPECT_EQ(k.GetTypeId(), 54u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Automatic Trendlines"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("Automatic Trendlines"));
    EXPECT_EQ(k.GetLabel(), QString());
    EXPECT_FALSE(k.HasOwnPane());
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Value 1"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("Value 2"));
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_TRUE(k.HasSourceConditions());
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("01000000" "02000000" "96000000" "02000000" "03000000" "00000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000" "ffffff00" "00000000" "01000000" "0000dc00"
                                                  "01000000" "ffffff00" "00000000" "01000000" "dc000000"));
    EXPECT_EQ(k.GetAppearanceSize(0), 40u);
    ExpectStoredDefaults<CAutoTrend>(QStringLiteral("AutoTrend"), sAutoTrendParam{3, 4, 50, 1, 2, 0},
                                     sAutoTrendLook{{0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}});
}

// The source is taken, the series indices stay; dependants and alerts read the high line's, or
// the low line's for any other index.
TEST_F(AutoTrendTest, SourceKeepsTheSeriesIndices)
{
    Series();
    CAutoTrend k(host);
    ASSERT_TRUE(k.ApplyParams(Block(sAutoTrendParam{5, 6, 150, 2, 3, 0})));
    k.SetSource(&series, CTestBars::kClose);
    EXPECT_EQ(k.GetSource(), &series);
    EXPECT_EQ(k.GetSourceSeries(0), 5);
    EXPECT_EQ(k.GetSourceSeries(1), 6);
}

// The built-in block's lines over bars of these highs and lows (the table above).
struct AutoTrendChart : AutoTrendTest {
    CAutoTrend k{host};
    std::unique_ptr<CChartObjectView> view;
    AutoTrendChart()
    {
        Bars(kHighs, kHighs, kLows, kLows);
        series.SetDigits(4);
        Run(k, sAutoTrendParam{});
        view = Show(k, 5, 17);
    }
};

TEST_F(AutoTrendChart, DrawsHitsAndReadsItsLines)
{
    const sTrendLines lines = k.Lines();
    ASSERT_TRUE(lines.up.found && lines.down.found);
    EXPECT_EQ(lines.up.ValueAt(15), 11.75f);  // 14 − 12 × 0.1875
    EXPECT_EQ(lines.down.ValueAt(15), 11.5f);  // 8 + 14 × 0.25
    const QImage img = Painted(k, *view);
    // The line's pixel at a bar, a pixel up or down for the rounding of a slanted line.
    auto colourNear = [&](int bar, float value, COLORREF colour) {
        const int x = int(view->TimeToX(Minute(bar), 1)), y = view->PriceToY(value);
        return PixelAt(img, x, y - 1) == colour || PixelAt(img, x, y) == colour || PixelAt(img, x, y + 1) == colour;
    };
    EXPECT_TRUE(colourNear(7, lines.up.ValueAt(7), 0xDC0000u));
    EXPECT_TRUE(colourNear(7, lines.down.ValueAt(7), 0x0000DCu));
    EXPECT_FALSE(colourNear(2, lines.up.ValueAt(2), 0xDC0000u)) << "nothing before the first point";
    const int x7 = int(view->TimeToX(Minute(7), 1));

    // Hits on the drawn span only, within six pixels.
    EXPECT_EQ(k.CheckPoint(7, x7, view->PriceToY(lines.up.ValueAt(7)) + 5, view.get()), 1);
    EXPECT_EQ(k.CheckPoint(7, x7, view->PriceToY(lines.down.ValueAt(7)) - 6, view.get()), 1);
    EXPECT_EQ(k.CheckPoint(15, 0, view->PriceToY(11.5f), view.get()), 1);
    EXPECT_EQ(k.CheckPoint(7, x7, view->PriceToY(lines.up.ValueAt(7)) + 12, view.get()), 0);
    EXPECT_EQ(k.CheckPoint(2, 0, view->PriceToY(lines.up.ValueAt(2)), view.get()), 0) << "before the first point";
    EXPECT_EQ(k.CheckPoint(16, 0, view->PriceToY(lines.up.ValueAt(16)), view.get()), 0) << "past the last bar";
    EXPECT_EQ(k.CheckPoint(-1, 0, view->PriceToY(lines.up.ValueAt(0)), view.get()), 0);

    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(15), view.get()),
              QStringLiteral("T\n\n     Up: 11.7500\n  Down: 11.5000"));
    EXPECT_EQ(k.GetValueText(0, 15, 1), QString());
    EXPECT_EQ(k.GetLastTime(), Minute(1)) << "the earlier first point";
    float lo = 10, hi = 11;
    int digits = 4;
    k.GetMinMax(Minute(0), Minute(15), lo, hi, digits);
    EXPECT_EQ(lo, 10.0f) << "the lines never widen the scale";
    EXPECT_EQ(hi, 11.0f);
    EXPECT_EQ(k.GetSeries(0)[15], 0.0f) << "the outputs are never computed";
}

// Before any line is found the cursor reads 0 for both and the last time is now.
TEST_F(AutoTrendTest, NoLineFound)
{
    Bars({1, 2, 3, 4, 5, 6});
    CAutoTrend k(host);
    Run(k, sAutoTrendParam{});
    auto view = Show(k, 0, 10);
    EXPECT_FALSE(k.Lines().up.found || k.Lines().down.found);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("T\n\n     Up: 0.0000\n  Down: 0.0000"));
    const FILETIME before = FileTimeNow();
    EXPECT_GE(k.GetLastTime(), before);
    EXPECT_EQ(k.CheckPoint(3, 0, view->PriceToY(4), view.get()), 0);
}

TEST_F(AutoTrendTest, Records)
{
    ExpectExactRecord<CAutoTrend>();
    ExpectRecordsRoundTrip<CAutoTrend>(sAutoTrendParam{1, 2, 300, 0, 5, 0});
}

TEST_F(AutoTrendTest, DegenerateDataIsSafe)
{
    for (const sAutoTrendParam& p : {sAutoTrendParam{}, sAutoTrendParam{1, 2, 150, 0, -3, 0}})
        ExpectDegenerateDataSafe<CAutoTrend>(p);
}

} // namespace
} // namespace kh::test
