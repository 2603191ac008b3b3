// SHI Channel: identity, blocks and the built-in levels, the channel against values computed
// independently, no channel, one value at a bar in the series, texts and hit test, the record
// with its legacy table and level list, the pixels of the channel and a level, and sources a
// chart meets (flat, NaN, outliers, bars gained since the calculation).

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "core/kit/helpers.h"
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

// The search, computed once by a short Python script from the sample bars: with a half-width of
// 1 the two newest low fractals are bars 7 (13) and 5 (11.5), slope -0.75 per bar back, so the
// fractal line reads 14.5 at the last bar; its parallel touches the highest high of bars 7 .. 5
// (15 at bar 6) and reads 17.25 at the last bar. Both lines hold their own values at every bar
// from the span's first on (N - 1 slopes back from the last bar).
TEST_F(SHITest, ChannelAgainstTheSearch)
{
    struct Case {
        const char* what;
        sSHIChannelParam p;
        std::vector<float> upper, lower;
    };
    const Case cases[] = {
        {"all bars, half-width 1", {1, 2, 0, 1},
         {10.5f, 11.25f, 12, 12.75f, 13.5f, 14.25f, 15, 15.75f, 16.5f, 17.25f},
         {7.75f, 8.5f, 9.25f, 10, 10.75f, 11.5f, 12.25f, 13, 13.75f, 14.5f}},
        {"more than the bars: all", {1, 2, 50, 1},
         {10.5f, 11.25f, 12, 12.75f, 13.5f, 14.25f, 15, 15.75f, 16.5f, 17.25f},
         {7.75f, 8.5f, 9.25f, 10, 10.75f, 11.5f, 12.25f, 13, 13.75f, 14.5f}},
        {"six bars", {1, 2, 6, 1}, {0, 0, 0, 0, 13.5f, 14.25f, 15, 15.75f, 16.5f, 17.25f},
         {0, 0, 0, 0, 10.75f, 11.5f, 12.25f, 13, 13.75f, 14.5f}},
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

// The series, the data window, the cursor text and the hit test give one value at every bar:
// the channel's own, the middle halfway; outside the channel's bars the lines are 0 and nothing
// is hit. The colour is the "Up:" line's.
TEST_F(SHITest, TextsAndHitTestGiveTheSeriesValue)
{
    Sample();
    series.SetDigits(3);
    CSHIChannel s(host);
    Calculated(s, sSHIChannelParam{1, 2, 6, 1});
    EXPECT_EQ(s.GetValueText(0, 9, 1), QStringLiteral("SHI [L1]: 17.250"));
    EXPECT_EQ(s.GetValueText(1, 9, 1), QStringLiteral("SHI [L2]: 14.500"));
    EXPECT_EQ(s.GetColor(), kNoColor) << "no view";
    auto view = Show(s, 5, 20);
    EXPECT_EQ(s.GetColor(), 0x00C800u);
    for (int bar = 4; bar < 10; ++bar) {
        SCOPED_TRACE(bar);
        const float up = s.GetSeries(0)[bar], down = s.GetSeries(1)[bar];
        EXPECT_EQ(s.GetCursorValueAsText(QStringLiteral("T"), Minute(bar), view.get()),
                  QStringLiteral("     Up: ") + s.GetValueText(0, bar, 0) + QStringLiteral("\nMiddle: ") +
                      FormatNumber((up + down) / 2, 3) + QStringLiteral("\n  Down: ") + s.GetValueText(1, bar, 0));
        const int x = int(view->TimeToX(Minute(bar), 1));
        if (bar < 9) {
            EXPECT_EQ(s.CheckPoint(bar, x, view->PriceToY(up) + 5, view.get()), 1);
            EXPECT_EQ(s.CheckPoint(bar, x, view->PriceToY((up + down) / 2) - 5, view.get()), 1);
            EXPECT_EQ(s.CheckPoint(bar, x, view->PriceToY(down), view.get()), 1);
        }
    }
    EXPECT_EQ(s.GetCursorValueAsText(QStringLiteral("T"), Minute(9), view.get()),
              QStringLiteral("     Up: 17.250\nMiddle: 15.875\n  Down: 14.500"));
    EXPECT_EQ(s.CheckPoint(4, 0, view->PriceToY(5.5f), view.get()), 0);
    EXPECT_EQ(s.CheckPoint(9, 0, view->PriceToY(17.25f), view.get()), 0) << "not the last bar";
    EXPECT_EQ(s.CheckPoint(2, 0, view->PriceToY(12.0f), view.get()), 0) << "before the channel's bars";
    EXPECT_EQ(s.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("     Up: 0.000\nMiddle: 0.000\n  Down: 0.000"));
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

// Each line runs from its own value at the channel's first bar to its own value at the last bar,
// wherever the plot's right edge lies: at every bar the line is drawn where its series is.
TEST_F(SHITest, LinesAreDrawnThroughTheirOwnValues)
{
    for (float barWidth : {20.0f, 30.0f}) {
        SCOPED_TRACE(barWidth);
        Sample(barWidth);
        CSHIChannel s(host);
        Calculated(s, sSHIChannelParam{1, 2, 0, 1});
        auto view = Show(s, 5, 20);
        const QImage img = Painted(s, *view);
        for (int bar : {1, 4, 8}) {
            SCOPED_TRACE(bar);
            const int x = int(view->TimeToX(Minute(bar), 1));
            for (int line : {0, 1}) {
                const int y = view->PriceToY(s.GetSeries(line)[bar]);
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    near |= PixelAt(img, x, y + dy) == 0x00C800u;
                EXPECT_TRUE(near) << "line " << line;
            }
        }
    }
}

// Missing opposite prices between the last bars and the second fractal: the parallel touches the
// outermost of the prices that are there (the sample's low fractals are bars 7 and 5, slope
// -0.75 per bar back, the highest high 15 at bar 6 puts the parallel at 17.25 on the last bar);
// with none left there is no channel.
TEST_F(SHITest, MissingOppositePricesAreLeftOut)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<int> missing;  // bars whose high is missing
        std::optional<float> upperAtLast;
    };
    const Case cases[] = {
        {"none missing", {}, 17.25f},
        {"three bars from the end", {7}, 17.25f},
        {"bars 7 and 6: bar 5's 13.5 four slopes back", {7, 6}, 16.5f},
        {"all three", {7, 6, 5}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> high = kHigh;
        for (int b : c.missing)
            high[size_t(b)] = none;
        const std::optional<sSHIChannel> ch = FindSHIChannel(high, kLow, {1, 2, 0, 1}, 2);
        ASSERT_EQ(ch.has_value(), c.upperAtLast.has_value());
        if (!ch)
            continue;
        EXPECT_EQ(ch->upper.endValue, *c.upperAtLast);
        EXPECT_EQ(ch->lower.endValue, 14.5f);
        EXPECT_EQ(ch->middle.endValue, (*c.upperAtLast + 14.5f) / 2);
    }
}

// The search bar by bar as the channel is defined: each bar's window scanned whole. Only the
// bars the span reaches are looked at by the kind; this looks at every bar of every window.
std::optional<sSHIChannel> PlainSearch(const std::vector<float>& high, const std::vector<float>& low, int span, int w)
{
    const int n = int(high.size());
    auto fractal = [&](const std::vector<float>& x, int b, bool lows) {
        auto better = [lows](float a, float c) { return lows ? a < c : a > c; };
        if (std::isnan(x[size_t(b)]))
            return false;
        for (int j = std::max(1, b - w); j <= std::min(n - 1, b + w); ++j) {
            if (j == b || std::isnan(x[size_t(j)]))
                continue;
            if (j > b ? !better(x[size_t(b)], x[size_t(j)]) : better(x[size_t(j)], x[size_t(b)]))
                return false;
        }
        return true;
    };
    int kind = 0, p1 = 0, p2 = 0;  // kind 1 lows, 2 highs
    float v1 = 0, v2 = 0;
    for (int pos = 3; pos < span && p2 == 0; ++pos) {
        const int b = n - pos;
        for (int k : {1, 2}) {
            if ((kind != 0 && kind != k) || !fractal(k == 1 ? low : high, b, k == 1))
                continue;
            const float v = (k == 1 ? low : high)[size_t(b)];
            if (kind == 0) {
                kind = k, p1 = pos, v1 = v;
            } else {
                p2 = pos, v2 = v;
            }
            break;
        }
    }
    if (p2 == 0)
        return std::nullopt;
    const float o = (v2 - v1) / float(p2 - p1), e = v1 - float(p1 - 1) * o;
    const std::vector<float>& opposite = kind == 2 ? low : high;
    float d = std::numeric_limits<float>::quiet_NaN();
    for (int j = 3; j <= p2; ++j) {
        const float v = opposite[size_t(n - j)], back = float(j - 1) * o;
        if (!std::isnan(v) && (std::isnan(d) || (kind == 2 ? v < d + back : v > d + back)))
            d = v - back;
    }
    if (std::isnan(d))
        return std::nullopt;
    sSHIChannel c;
    c.slope = o;
    const sSHILine f{n - span, n - 1, e + float(span - 1) * o, e}, other{n - span, n - 1, d + float(span - 1) * o, d};
    c.middle = {n - span, n - 1, (f.startValue + other.startValue) / 2, (e + d) / 2};
    c.upper = other.startValue > f.startValue ? other : f;
    c.lower = other.startValue > f.startValue ? f : other;
    return c;
}

// Over a walk with missing bars, spans and half-widths of every size: the same channel, bit for
// bit, as the plain search.
TEST_F(SHITest, ChannelIsThePlainSearchs)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    std::vector<float> high(600), low(600);
    float price = 100;
    for (size_t i = 0; i < high.size(); ++i) {
        price += step(random);
        high[i] = price + 0.5f + step(random) * 0.25f;
        low[i] = price - 0.5f + step(random) * 0.25f;
        if (i % 37 == 5 || i % 53 == 0)
            high[i] = low[i] = std::numeric_limits<float>::quiet_NaN();
    }
    int found = 0;
    for (int span : {0, 4, 10, 60, 240, 599, 600, 1000})
        for (int w : {1, 2, 5, 12, 48, 300, 700}) {
            SCOPED_TRACE(testing::Message() << "span " << span << ", half-width " << w);
            const auto c = FindSHIChannel(high, low, {1, 2, span, w}, 1);
            const auto p = PlainSearch(high, low, span > 0 && span <= 600 ? span : 600, std::min(w, 600));
            ASSERT_EQ(c.has_value(), p.has_value());
            if (!c)
                continue;
            ++found;
            EXPECT_EQ(c->slope, p->slope);
            for (auto line : {&sSHIChannel::upper, &sSHIChannel::lower, &sSHIChannel::middle}) {
                EXPECT_EQ((*c.*line).startBar, (*p.*line).startBar);
                EXPECT_EQ((*c.*line).endBar, (*p.*line).endBar);
                EXPECT_EQ((*c.*line).startValue, (*p.*line).startValue);
                EXPECT_EQ((*c.*line).endValue, (*p.*line).endValue);
            }
        }
    EXPECT_GT(found, 20) << "channels to compare";
}

TEST_F(SHITest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CSHIChannel>(); }

TEST_F(SHITest, HostileSourcesStayInsideTheOutput) { ExpectHostileSourcesHarmless<CSHIChannel>(sSHIChannelParam{1, 2, 0, 2}); }

// A half-width as wide as the bars, on many bars without a second fractal: the search still
// ends (it is linear in the bars; the time is measured in the benchmarks).
TEST_F(SHITest, AWideHalfWidthOnRisingBarsFindsNothing)
{
    std::vector<float> up(5000);
    for (size_t i = 0; i < up.size(); ++i)
        up[i] = float(i);
    EXPECT_FALSE(FindSHIChannel(up, up, {1, 2, 0, 5000}, 1));
    std::vector<float> dips(5000, 10.0f);
    dips[1000] = 1;
    dips[3000] = 2;
    const auto c = FindSHIChannel(dips, dips, {1, 2, 0, 5000}, 1);
    EXPECT_FALSE(c) << "the older dip is beaten by the newer one inside so wide a window";
    const auto narrow = FindSHIChannel(dips, dips, {1, 2, 0, 500}, 1);
    ASSERT_TRUE(narrow);
    EXPECT_NEAR(narrow->lower.At(3000), 2.0f, 1e-4f) << "through both dips";
    EXPECT_NEAR(narrow->lower.At(1000), 1.0f, 1e-4f);
}

} // namespace
} // namespace kh::test
