// Candlesticks Patterns: identity and blocks, each of the seventeen patterns on bars that show it
// and bars that just miss it, the average range, codes over a series, the rectangles and labels
// on the source's pane with their hit test and cursor names, records and hostile blocks.
//
// Expected codes were worked out by hand from the pattern rules and confirmed by a short Python
// model of the same rules in single precision (written apart from the kind's code).

#include "indicators/systems/candles.h"

#include <climits>
#include <limits>
#include <random>
#include <set>

#include "systemstest.h"

namespace kh::test::systems {
namespace {

using CandlesTest = SystemsTest;

struct sOhlc {
    float o, h, l, c;
};

// Bars as the four lines open, high, low, close.
struct sLines {
    std::vector<float> o, h, l, c;
    explicit sLines(std::span<const sOhlc> bars)
    {
        for (const sOhlc& b : bars) {
            o.push_back(b.o);
            h.push_back(b.h);
            l.push_back(b.l);
            c.push_back(b.c);
        }
    }
};

TEST_F(CandlesTest, NewObjectHasItsIdentityAndBlocks)
{
    CCandles k(host);
    EXPECT_EQ(k.GetTypeId(), 68u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Candlesticks Patterns"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("Candles"));
    EXPECT_FALSE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("9"));
    EXPECT_EQ(k.GetLineCount(), 1);
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Patterns Value"));
    EXPECT_EQ(k.GetLinkedObjectCount(), 0);
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "01000000" "02000000" "03000000" "04000000" "09000000" "01000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("ceffce00" "ffcece00" "ffff8000" "00000000"
                                                   "01000000" "01000000" "00000000" "01000000" "01000000"
                                                   "01000000" "01000000" "01000000" "01000000"));
    sCandlesAppearance look;
    look.showLarge = 1;
    ExpectStoredDefaults<CCandles>(QStringLiteral("Candles"), sCandlesParam{0, 1, 2, 3, 4, 5, 0}, look);
}

// What each code shows: both hammer codes read "HM" and "Hammer/Hanging", filled up and down.
TEST_F(CandlesTest, PatternNamesLabelsAndFills)
{
    EXPECT_EQ(CandlePatternLook(0), nullptr);
    EXPECT_EQ(CandlePatternLook(18), nullptr);
    EXPECT_EQ(CandlePatternLook(-1), nullptr);
    const sCandlePatternLook* hammer = CandlePatternLook(kHammer);
    const sCandlePatternLook* hanging = CandlePatternLook(kHangingMan);
    EXPECT_EQ(QString::fromUtf16(hammer->label), QStringLiteral("HM"));
    EXPECT_EQ(QString::fromUtf16(hanging->name), QStringLiteral("Hammer/Hanging"));
    EXPECT_EQ(hammer->fill, 0);
    EXPECT_EQ(hanging->fill, 1);
    EXPECT_EQ(CandlePatternLook(kDoji)->fill, 2);
    EXPECT_EQ(CandlePatternLook(kMorningStar)->bars, 3);
    EXPECT_EQ(QString::fromUtf16(CandlePatternLook(kPiercingLine)->name), QStringLiteral("Pearcing Line"));
    EXPECT_EQ(QString::fromUtf16(CandlePatternLook(kTwinBottom)->label), QStringLiteral("TB"));
}

// Bar 4 of five bars with trend length 3 and average range A = 1: bar 1 is the bar the trend
// compares with (its close 0 makes an uptrend, 100 a downtrend, the bar's own close neither),
// bars 2 and 3 the two bars before. Bar 3's volume is 100, bar 4's as the row says; volume on.
TEST_F(CandlesTest, EachPatternShowsAndJustMisses)
{
    enum eTrend { Up, Down, None };
    const sOhlc plain{10, 10.1f, 9.9f, 10.05f};
    struct Case {
        const char* what;
        eTrend trend;
        sOhlc twoBack, previous, bar;
        float volume;
        int code;
    };
    const Case cases[] = {
        // Large candle: body ≥ 0.75·A.
        {"large up: body 0.75", None, plain, {10, 11, 9.5f, 10.2f}, {10, 10.9f, 9.9f, 10.75f}, 200, kLargeUp},
        {"large up: body 0.74 misses", None, plain, {10, 11, 9.5f, 10.2f}, {10, 10.9f, 9.9f, 10.74f}, 200, 0},
        {"large down: body 0.75", None, plain, {10, 11, 9.5f, 10.2f}, {10.75f, 10.9f, 9.9f, 10}, 200, kLargeDown},
        {"large down: body 0.74 misses", None, plain, {10, 11, 9.5f, 10.2f}, {10.74f, 10.9f, 9.9f, 10}, 200, 0},
        // Doji: 0.02·range ≥ body, after a bar that moved with the trend.
        {"doji after a rise in an uptrend: body 0.015 of range 1", Up, plain, {10, 10.6f, 9.9f, 10.5f},
         {10.5f, 11, 10, 10.515f}, 200, kDoji},
        {"doji: body 0.025 misses", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.5f, 11, 10, 10.525f}, 200, 0},
        {"doji after a fall in an uptrend misses", Up, plain, {10.5f, 10.6f, 9.9f, 10}, {10.5f, 11, 10, 10.515f}, 200, 0},
        {"doji after a fall in a downtrend", Down, plain, {10.5f, 10.6f, 9.9f, 10}, {10.5f, 11, 10, 10.515f}, 200, kDoji},
        // Hanging man / hammer: body ≤ 0.25·A, range ≥ 0.5·A, the body in the top or bottom quarter.
        {"hanging man: body in the top 0.2 of the range", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.8f, 11, 10, 10.9f},
         200, kHangingMan},
        {"hanging man: body 0.3 of the range from the high misses", Up, plain, {10, 10.6f, 9.9f, 10.5f},
         {10.7f, 11, 10, 10.8f}, 200, 0},
        {"hanging man: body in the bottom 0.2 (shooting star)", Up, plain, {10, 10.6f, 9.9f, 10.5f},
         {10.1f, 11, 10, 10.2f}, 200, kHangingMan},
        {"hanging man: range 0.45 misses", Up, plain, {10, 10.6f, 9.9f, 10.3f}, {10.4f, 10.45f, 10, 10.45f}, 200, 0},
        {"hammer after a fall in a downtrend", Down, plain, {10.5f, 10.6f, 9.9f, 10}, {10.8f, 11, 10, 10.9f}, 200, kHammer},
        {"hammer: body 0.3 misses", Down, plain, {10.5f, 10.6f, 9.9f, 10}, {10.6f, 11, 10, 10.9f}, 200, 0},
        // Engulfing bearish: equal edges count, range ≥ 0.5·A, volume rising.
        {"engulfing bearish, equal edges", Up, plain, {10.2f, 10.6f, 10.1f, 10.5f}, {10.5f, 10.7f, 10, 10.2f}, 200,
         kEngulfingBearish},
        {"engulfing bearish: close 0.01 above the prior open misses", Up, plain, {10.2f, 10.6f, 10.1f, 10.5f},
         {10.5f, 10.7f, 10, 10.21f}, 200, 0},
        {"engulfing bearish: range 0.55", Up, plain, {10.2f, 10.6f, 10.1f, 10.5f}, {10.6f, 10.7f, 10.15f, 10.2f}, 200,
         kEngulfingBearish},
        {"engulfing bearish on equal volume: nothing, not even the dark cloud", Up, plain, {10.2f, 10.6f, 10.1f, 10.5f},
         {10.6f, 10.7f, 10.15f, 10.2f}, 100, 0},
        {"the engulfing shape with range 0.44 is a dark cloud", Up, plain, {10.2f, 10.6f, 10.1f, 10.5f},
         {10.6f, 10.62f, 10.18f, 10.2f}, 200, kDarkCloud},
        // Dark cloud: opens above the prior close, closes under the prior body's midpoint.
        {"dark cloud", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.6f, 10.7f, 10.1f, 10.2f}, 200, kDarkCloud},
        {"dark cloud: close above the midpoint misses", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.6f, 10.7f, 10.1f, 10.3f},
         200, 0},
        {"dark cloud: open at the prior close misses", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.5f, 10.7f, 10.1f, 10.2f},
         200, 0},
        {"dark cloud on equal volume misses", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.6f, 10.7f, 10.1f, 10.2f}, 100, 0},
        // Harami: inside the prior body, which is more than six bodies.
        {"harami down: prior body 0.7 over 6 × 0.05", Up, plain, {10, 10.8f, 9.9f, 10.7f}, {10.4f, 10.5f, 10.35f, 10.45f},
         200, kHaramiDown},
        {"harami down: 6 × 0.12 = 0.72 misses", Up, plain, {10, 10.8f, 9.9f, 10.7f}, {10.4f, 10.6f, 10.35f, 10.52f}, 200,
         0},
        {"harami up: prior body 0.7 over 6 × 0.05", Down, plain, {10.7f, 10.8f, 9.9f, 10}, {10.35f, 10.4f, 10.25f, 10.3f},
         200, kHaramiUp},
        {"harami up: 6 × 0.12 = 0.72 misses", Down, plain, {10.7f, 10.8f, 9.9f, 10}, {10.42f, 10.45f, 10.25f, 10.3f}, 200,
         0},
        // Stars: outer bodies ≥ 0.75·A, middle body ≤ 0.25·A; no gap needed.
        {"evening star", Up, {10, 11.1f, 9.9f, 11}, {11.2f, 11.5f, 11.1f, 11.3f}, {11, 11.2f, 10.1f, 10.2f}, 200,
         kEveningStar},
        {"evening star: middle body 0.3 leaves the large down", Up, {10, 11.1f, 9.9f, 11}, {11.2f, 11.6f, 11.1f, 11.5f},
         {11, 11.2f, 10.1f, 10.2f}, 200, kLargeDown},
        {"evening star: last body 0.7 misses", Up, {10, 11.1f, 9.9f, 11}, {11.2f, 11.5f, 11.1f, 11.3f},
         {11, 11.2f, 10.2f, 10.3f}, 200, 0},
        {"morning star", Down, {11, 11.1f, 9.9f, 10}, {9.8f, 9.95f, 9.5f, 9.7f}, {10, 10.9f, 9.9f, 10.8f}, 200, kMorningStar},
        {"morning star: first body 0.7 leaves the large up", Down, {10.7f, 11.1f, 9.9f, 10}, {9.8f, 9.95f, 9.5f, 9.7f},
         {10, 10.9f, 9.9f, 10.8f}, 200, kLargeUp},
        // Twins: exactly equal highs (uptrend) or lows (downtrend, outside the prior body).
        {"twin top", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.5f, 10.6f, 10.2f, 10.55f}, 200, kTwinTop},
        {"twin top: highs 0.01 apart miss", Up, plain, {10, 10.6f, 9.9f, 10.5f}, {10.5f, 10.61f, 10.2f, 10.55f}, 200, 0},
        {"twin bottom", Down, plain, {10.5f, 10.6f, 10, 10.1f}, {10.55f, 10.7f, 10, 10.2f}, 200, kTwinBottom},
        {"twin bottom: lows 0.01 apart miss", Down, plain, {10.5f, 10.6f, 10, 10.1f}, {10.55f, 10.7f, 10.01f, 10.2f}, 200,
         0},
        {"twin bottom inside the prior body misses", Down, plain, {10.5f, 10.6f, 10, 10.1f}, {10.4f, 10.45f, 10, 10.2f},
         200, 0},
        // Engulfing bullish and piercing line end the bar's tests but the star's: no twin bottom.
        {"engulfing bullish, equal lows", Down, plain, {10.5f, 10.6f, 10.1f, 10.2f}, {10.2f, 10.7f, 10.1f, 10.5f}, 200,
         kEngulfingBullish},
        {"engulfing bullish on equal volume: nothing, not even the twin bottom", Down, plain, {10.5f, 10.6f, 10.1f, 10.2f},
         {10.2f, 10.7f, 10.1f, 10.5f}, 100, 0},
        {"engulfing bullish: range 0.45 misses", Down, plain, {10.5f, 10.6f, 10.1f, 10.2f}, {10.2f, 10.55f, 10.1f, 10.5f},
         200, 0},
        {"piercing line: opens under the prior close, closes over the midpoint", Down, plain, {10.5f, 10.6f, 10, 10.1f},
         {10, 10.45f, 9.95f, 10.4f}, 200, kPiercingLine},
        {"piercing line: close under the midpoint misses", Down, plain, {10.5f, 10.6f, 10, 10.1f},
         {10, 10.45f, 9.95f, 10.25f}, 200, 0},
        {"piercing line on equal volume misses", Down, plain, {10.5f, 10.6f, 10, 10.1f}, {10, 10.45f, 9.95f, 10.4f}, 100, 0},
        // Windows: a gap, strictly; tested last of all.
        {"window up", None, plain, {10, 10.5f, 9.9f, 10.4f}, {10.6f, 10.8f, 10.55f, 10.7f}, 200, kWindowUp},
        {"window up: low at the prior high misses", None, plain, {10, 10.5f, 9.9f, 10.4f}, {10.6f, 10.8f, 10.5f, 10.7f},
         200, 0},
        {"window up over a doji in an uptrend", Up, plain, {10, 10.5f, 9.9f, 10.4f}, {10.7f, 11.2f, 10.6f, 10.705f}, 200,
         kWindowUp},
        {"window down", None, plain, {10.5f, 10.6f, 10.3f, 10.4f}, {10.2f, 10.25f, 10, 10.1f}, 200, kWindowDown},
        {"window down: high at the prior low misses", None, plain, {10.5f, 10.6f, 10.3f, 10.4f}, {10.2f, 10.3f, 10, 10.1f},
         200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float ref = c.trend == Up ? 0.0f : c.trend == Down ? 100.0f : c.bar.c;
        const sOhlc bars[] = {{10, 10, 10, 10}, {ref, ref, ref, ref}, c.twoBack, c.previous, c.bar};
        const sLines x(bars);
        const std::vector<float> v = {100, 100, 100, 100, c.volume};
        EXPECT_EQ(CandlePatternAt({x.o, x.h, x.l, x.c, v}, 4, 3, true, 1.0f), c.code);
        if (c.volume == 100)
            EXPECT_NE(CandlePatternAt({x.o, x.h, x.l, x.c, v}, 4, 3, false, 1.0f), 0) << "found without the volume test";
    }
}

TEST_F(CandlesTest, AverageRangeDividesBy100)
{
    // 50 bars of range 1: 0.95 × 50 / 100.
    EXPECT_FLOAT_EQ(CandleAverageRange(std::vector<float>(50, 2), std::vector<float>(50, 1)), 0.475f);
    // 150 bars: only the last 100 (range 1) count, not the first 50 (range 3).
    std::vector<float> high(150, 2), low(150, 1);
    std::fill(high.begin(), high.begin() + 50, 4.0f);
    EXPECT_FLOAT_EQ(CandleAverageRange(high, low), 0.95f);
    EXPECT_EQ(CandleAverageRange({}, {}), 0.0f);
}

// Eight bars (a first bar of range 40 makes A = 0.4085): a dark cloud at bar 4 (its volume no
// higher than bar 3's), a large down candle at 5, a harami up at 6, a window up at 7.
const std::vector<sOhlc> kEight = {{10, 40, 0, 10},        {10, 10.2f, 9.9f, 10},   {10, 10.1f, 9.9f, 10.05f},
                                   {10, 10.6f, 9.9f, 10.5f}, {10.6f, 10.7f, 10.1f, 10.2f}, {10.2f, 10.3f, 9.6f, 9.7f},
                                   {9.7f, 9.75f, 9.65f, 9.701f}, {10, 10.3f, 9.9f, 10.2f}};

struct EightBars : CandlesTest {
    void Eight()
    {
        const sLines x(kEight);
        Bars(x.o, x.h, x.l, x.c, std::vector<float>(8, 100));
    }
};

TEST_F(EightBars, CodesOverTheSeries)
{
    struct Case {
        const char* what;
        int32_t trend;
        uint32_t useVolume;
        std::vector<float> codes;
    };
    const Case cases[] = {
        {"trend 3, volume off", 3, 0, {0, 0, 0, 0, 3, 15, 5, 7}},
        {"trend 3, volume on: the dark cloud's bar stays large", 3, 1, {0, 0, 0, 0, 15, 15, 5, 7}},
        {"trend 0: only large candles and windows", 0, 0, {0, 0, 0, 14, 15, 15, 0, 7}},
        {"trend 7: every bar up to it is 0", 7, 0, std::vector<float>(8, 0)},
        {"trend beyond the bars", 8, 0, std::vector<float>(8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Eight();
        CCandles k(host);
        Run(k, sCandlesParam{0, 1, 2, 3, 4, c.trend, c.useVolume});
        ExpectLine(k, 0, c.codes, 0);
        EXPECT_EQ(k.GetLabel(), QString::number(c.trend));
        EXPECT_EQ(k.GetValueText(0, 4, 1), QString());
    }
}

// The rectangles over the pattern's bars in its fill, hit-testable; hidden patterns are neither
// drawn nor hit; the patterns never widen the price scale.
TEST_F(EightBars, MarksHitsAndNames)
{
    Eight();
    CCandles k(host);
    Run(k, sCandlesParam{0, 1, 2, 3, 4, 3, 0});
    auto view = Show(k, 9, 11);
    EXPECT_EQ(k.GetColor(), 0x80FFFFu);
    float lo = 5, hi = 6;
    int digits = 0;
    k.GetMinMax(Minute(0), Minute(7), lo, hi, digits);
    EXPECT_EQ(lo, 5.0f);
    EXPECT_EQ(hi, 6.0f);

    // The dark cloud's rectangle spans bars 3 and 4: from 1.5 bar widths left of bar 4 plus one,
    // two widths and two pixels wide, 5 pixels beyond the highest high and the lowest low.
    const float w = view->GetBarWidth();
    const int x4 = int(view->TimeToX(Minute(4), 1));
    const int left = int(float(x4) - 1.5f * w + 1), right = int(float(left) + 2 * w + 2);
    const int top = view->PriceToY(10.7f) - 5, bottom = view->PriceToY(9.9f) + 5;
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, (left + right) / 2, (top + bottom) / 2), 0xCECEFFu) << "the down fill";
    EXPECT_EQ(k.CheckPoint(4, left, top, view.get()), 1) << "left and top inside";
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()), QStringLiteral("T\n\nDark Cloud"));
    EXPECT_EQ(k.CheckPoint(4, left, top - 1, view.get()), 0);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()), QStringLiteral("T\n\n"));

    // Bar 5's large down candle is hidden by default: the harami drawn over bars 5 and 6 answers.
    const int x5 = int(view->TimeToX(Minute(5), 1)), y5 = view->PriceToY(9.95f);
    EXPECT_EQ(k.CheckPoint(5, x5, y5, view.get()), 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(5), view.get()), QStringLiteral("T\n\nHarami Up"));
    sCandlesAppearance look;
    look.showLarge = 1;
    look.showDarkCloud = 0;
    view->SetAppearance(&look, sizeof look);
    const QImage shown = Painted(k, *view);
    EXPECT_EQ(PixelAt(shown, (left + right) / 2, (top + bottom) / 2), 0xFFFFFFu) << "dark cloud hidden";
    EXPECT_EQ(k.CheckPoint(4, (left + right) / 2, (top + bottom) / 2, view.get()), 0);
    EXPECT_EQ(k.CheckPoint(5, x5, y5, view.get()), 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(5), view.get()), QStringLiteral("T\n\nLarge Down"));

    // New bars drop the labels of the old ones before anything paints them again.
    Bars({10, 11, 12});
    k.SyncWithSource();
    EXPECT_EQ(k.CheckPoint(5, x5, y5, view.get()), 0);
}

TEST_F(EightBars, RecordsAndHostileBlocks)
{
    ExpectExactRecord<CCandles>();
    ExpectRecordsRoundTrip<CCandles>(sCandlesParam{0, 1, 2, 3, 4, 5, 0});
    ExpectRecordsRoundTrip<CCandles>(sCandlesParam{0, 1, 2, 3, 4, 0, 1});
    // A negative trend would read bars before the first; a huge one is refused with it.
    for (int32_t trend : {-1, INT_MIN, 100001, INT_MAX}) {
        SCOPED_TRACE(trend);
        ExpectRefused<CCandles>(sCandlesParam{0, 1, 2, 3, 4, trend, 1});
        CCandles k(host);
        EXPECT_FALSE(k.ApplyParams(Block(sCandlesParam{0, 1, 2, 3, 4, trend, 1})));
        host.defaults.clear();
        const sCandlesParam stored{0, 1, 2, 3, 4, trend, 0};
        StoreDefault(QStringLiteral("CandlesParam"), &stored, sizeof stored);
        EXPECT_EQ(CCandles(host).Param().trend, 9) << "a refused stored default keeps the built-in block";
        host.defaults.clear();
    }
    // A series the source lacks: no bar keeps the codes of the calculation before.
    Eight();
    CCandles k(host);
    Run(k, sCandlesParam{0, 1, 2, 3, 4, 3, 0});
    Run(k, sCandlesParam{0, 1, 99, 3, 4, 3, 0});
    ExpectLine(k, 0, std::vector<float>(8, 0), 0);
}

// The scan over a series gives each bar the code its one-bar test gives, in every vector width
// the processor has: over 20,000 bars on a coarse tick (so equal highs and lows occur), with
// gaps, bars without a body or a range, missing bars, every trend from 0 to 12 and with and
// without the volume test. Most patterns occur.
TEST(CandleForms, ScanGivesTheOneBarCodes)
{
    std::mt19937 random(68);
    std::uniform_int_distribution<int> move(-6, 6), wick(0, 4), gap(0, 40), volume(1, 9);
    const size_t n = 20'000;
    std::vector<float> o(n), h(n), l(n), c(n), v(n);
    int price = 10'000;
    for (size_t i = 0; i < n; ++i) {
        const int open = price + (gap(random) == 0 ? move(random) * 4 : 0);
        price = open + move(random);
        const int top = std::max(open, price) + wick(random), bottom = std::min(open, price) - wick(random);
        o[i] = float(open) * 0.01f;
        c[i] = float(price) * 0.01f;
        h[i] = float(top) * 0.01f;
        l[i] = float(bottom) * 0.01f;
        v[i] = float(volume(random));
        if (i % 1777 == 1000)
            o[i] = h[i] = l[i] = c[i] = std::numeric_limits<float>::quiet_NaN();
    }
    const sCandleBars bars{o, h, l, c, v};
    const float a = CandleAverageRange(h, l);
    std::set<int> seen;
    std::vector<eVectorCap> widths = {eVectorCap::Plain};
    if (ProcessorVectorUnits().avx2)
        widths.push_back(eVectorCap::Avx2);
    for (const eVectorCap width : widths)
        for (int trend = 0; trend <= 12; ++trend)
            for (const bool useVolume : {false, true}) {
                SCOPED_TRACE(testing::Message() << (width == eVectorCap::Plain ? "plain" : "avx2") << ", trend " << trend
                                                << (useVolume ? ", volume" : ""));
                std::vector<float> codes(n, -1.0f);
                CalcCandles(bars, codes, trend, useVolume, width);
                for (size_t i = 0; i < n; ++i) {
                    const int want = CandlePatternAt(bars, i, trend, useVolume, a);
                    seen.insert(want);
                    ASSERT_EQ(codes[i], float(want)) << "bar " << i;
                }
            }
    EXPECT_GE(seen.size(), 16u) << "patterns met";
}

TEST_F(CandlesTest, DegenerateDataIsSafe)
{
    ExpectDegenerateDataSafe<CCandles>(sCandlesParam{});
    ExpectDegenerateDataSafe<CCandles>(sCandlesParam{0, 1, 2, 3, 4, 1, 1});
    ExpectDegenerateDataSafe<CCandles>(sCandlesParam{0, 1, 2, 3, 4, 0, 0});
}

} // namespace
} // namespace kh::test::systems
