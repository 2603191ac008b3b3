// MACD Diamond: identity and blocks, refused blocks, the MACD lines against the shared table,
// the buy and sell marks against the rules and against the form carried one side at a time,
// texts, records, each display's pixels and the diamonds on the source's pane (drawn and hit).

#include "indicators/macd/macddiamond.h"

#include <limits>

#include "indicators/macd/macdcalc.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using MACDDiamondTest = FamilyTest;

TEST_F(MACDDiamondTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CMACDDiamond k(host);
    EXPECT_EQ(k.GetTypeId(), 98u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("MACD Diamond"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("MACDD"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleMACD"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 15, 63, 5. "));
    const char* names[] = {"MACD", "MACD Signal", "MACD Difference", "Buy Signals", "Sell Signals"};
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(k.GetLineName(l), QString::fromLatin1(names[l]));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0f000000" "3f000000" "05000000" "01000000" "00000000"
                                              "2d431cebe2361a3f" "2d431cebe2361abf" "0fd6ff39cc97173f" "0fd6ff39cc9717bf"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("02000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "dc000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                   "00c8ff00" "00008000" "00960000" "c8000000" "01000000"));
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
}

TEST_F(MACDDiamondTest, BlocksTheKindRefuses)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const sMACDDiamondParam refused[] = {{3, 0, 63, 5, 1}, {3, 15, -1, 5, 1}, {3, 15, 63, 100001, 1},
                                         {3, 15, 63, 5, 2}, {3, 15, 63, 5, 1, 0, nan}, {3, 15, 63, 5, 1, 0, 1, 1, 1, nan}};
    for (const sMACDDiamondParam& p : refused) {
        StoreDefault(QStringLiteral("MACDDParam"), &p, sizeof p);
        CMACDDiamond k(host);
        EXPECT_EQ(k.Param().fast, 15);
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CMACDDiamond>({Bytes(sMACDDiamondParam{3, 15, 63, 0, 1})});
}

// MACD, signal and difference of the shared table (macdcases.h).
TEST_F(MACDDiamondTest, LinesAgainstTheFormula)
{
    for (const sMACDCase& c : kMACDCases) {
        SCOPED_TRACE(c.what);
        Sample();
        CMACDDiamond k(host);
        Calculated(k, sMACDDiamondParam{CTestBars::kClose, 2, 4, 3, c.type});
        ExpectMACDLines(k.GetSeries(0), k.GetSeries(1), k.GetSeries(2), c);
    }
}

// Marks of the ten steps over hand-made differences, computed once with a short Python script
// that follows the steps literally (windows re-read every bar). Bands: noise ±1, trips ±0.9,
// and a noise-down above 0 where a run below 0 can slide on without growing.
TEST_F(MACDDiamondTest, MarksAgainstTheRules)
{
    struct Case {
        const char* what;
        std::vector<float> d;
        sDiamondBands bands;
        std::vector<float> buy, sell;
    };
    const sDiamondBands unit{1, -1, 0.9, -0.9};
    const Case cases[] = {
        {"one trough", {0, -0.5f, -1.5f, -3, -4, -2.5f, -2, -1, 0.5f, 1, 2}, unit, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
         std::vector<float>(11, 0)},
        {"no mark before bar 3", {-3, -4, -2, -1, 0, 0, 0}, unit, {0, 0, 0, 1, 0, 0, 0}, std::vector<float>(7, 0)},
        {"peak then trough", {0, 1, 2, 3.5f, 4, 3, 2.5f, 1, -1, -2, -3, -1.5f, -0.5f, 0}, unit,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"re-armed after five bars", {0, -2, -3, -1.5f, -2.5f, -3.5f, -4, -2.5f, -4.5f, -5, -3, -1, 0, 1}, unit,
         {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, std::vector<float>(14, 0)},
        {"sliding run", {0, -2, -3, 0.2f, 0.3f, -1, 0.4f, 0.1f, -0.5f, 0.45f, 0.3f, -3, -3.5f, -2.4f}, {1, 0.5, 0.9, -0.9},
         {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, std::vector<float>(14, 0)},
        {"no bars", {}, unit, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> buy(c.d.size(), 7), sell(c.d.size(), 7);
        CalcMACDDiamondSignals(c.d, buy, sell, c.bands);
        EXPECT_EQ(buy, c.buy);
        EXPECT_EQ(sell, c.sell);
    }
}

TEST_F(MACDDiamondTest, TextsAndRecords)
{
    Sample();
    series.SetDigits(4);
    CMACDDiamond k(host);
    Calculated(k, sMACDDiamondParam{CTestBars::kClose, 2, 4, 3, 1});
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 2, 4, 3. "));
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("MACD D: 0.4000"));
    EXPECT_EQ(k.GetValueText(1, 1, 1), QStringLiteral("  [Signal]: 0.2000"));
    EXPECT_EQ(k.GetValueText(3, 1, 1), QStringLiteral("MACD D: 0.4000"));
    EXPECT_EQ(k.GetValueText(1, 1, 0), QStringLiteral("0.2000"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, -1, 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nE: 2, 4, 3. \n\nMACD Diamond: 0.4000\nSignal: 0.2000"));
    chart.lockStamp = 7;
    EXPECT_TRUE(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
    sMACDDiamondParam p{3, 5, 35, 5, 0, 0x11223344, 2, -2, 1, -1};
    ASSERT_TRUE(k.ApplyParams(BlockBytes(p)));
    ExpectRecordRoundTrip(k);
}

// A fall then a rise: the MACD of periods 1 and 3 (simple), signal 5, with bands wide enough
// for one buy and one sell. Each display: the MACD as a line, over the difference's bars, or
// as bars of its own; the signal line always; the diamonds under the low and over the high.
TEST_F(MACDDiamondTest, PaintsEachDisplayAndTheDiamonds)
{
    const std::vector<float> close = {20, 16, 12, 8, 4, 5, 7, 10, 14, 19, 20, 18, 14, 9};
    const auto [high, low] = OneAround(close);
    struct Case {
        int32_t display;
        bool macdLine, histogram;
    };
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}}) {
        SCOPED_TRACE(c.display);
        sMACDDiamondAppearance a;
        a.displayAs = c.display;
        a.signal.lineColor = 0x00FF00;
        a.buy = 0x00FFFF;
        a.sell = 0xFF00FF;
        host.defaults.clear();
        StoreDefault(QStringLiteral("MACDDAppearance"), &a, sizeof a);
        Bars(close, high, low, close);
        CMACDDiamond k(host);
        Calculated(k, sMACDDiamondParam{CTestBars::kClose, 1, 3, 5, 0, 0, 0.5, -0.5, 0.5, -0.5});
        const float* buy = k.GetSeries(3);
        const float* sell = k.GetSeries(4);
        const int buyBar = int(std::find(buy, buy + close.size(), 1.0f) - buy);
        const int sellBar = int(std::find(sell, sell + close.size(), 1.0f) - sell);
        ASSERT_LT(buyBar, int(close.size()));
        ASSERT_LT(sellBar, int(close.size()));
        auto sourceView = Show(series, 0, 25);
        series.SetCurrentView(sourceView.get());
        auto view = Show(k, -10, 10);
        const QImage img = Painted(k, *view);
        const float* macd = k.GetSeries(0);
        const int x = int(view->TimeToX(Minute(7), 1));  // clear of the diamonds (bars 4, 8)
        const uint32_t atMacd = PixelAt(img, x, view->PriceToY(macd[7]));
        EXPECT_EQ(atMacd, c.macdLine ? 0x0000DCu : 0xFFC800u) << "the line, or a rising bar in the up colour";
        const uint32_t below = PixelAt(img, x, view->PriceToY(k.GetSeries(c.display == 1 ? 2 : 0)[7] / 2));
        EXPECT_EQ(below != 0xFFFFFFu, c.histogram);
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(k.GetSeries(1)[7])), 0x00FF00u) << "the signal line";
        const int xb = int(sourceView->TimeToX(Minute(buyBar), 1)), xs = int(sourceView->TimeToX(Minute(sellBar), 1));
        const int yb = sourceView->PriceToY(low[size_t(buyBar)]) + 5 + 3, ys = sourceView->PriceToY(high[size_t(sellBar)]) - 10 + 3;
        EXPECT_EQ(PixelAt(img, xb, yb), 0x00FFFFu) << "buy diamond at bar " << buyBar;
        EXPECT_EQ(PixelAt(img, xs, ys), 0xFF00FFu) << "sell diamond at bar " << sellBar;
        EXPECT_EQ(k.CheckPoint(buyBar, xb, yb, view.get()), 1);
        EXPECT_EQ(k.CheckPoint(sellBar, xs, ys, view.get()), 1);
        series.SetCurrentView(nullptr);
    }
}

TEST_F(MACDDiamondTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CMACDDiamond>(); }

// ---- The marks as they were carried, one side after the other with a branch a step. ----

struct sCarriedRun {
    int64_t length = 0;
    double extreme = 0;
};

void CarriedStep(sCarriedRun& r, std::span<const float> d, size_t i, bool reset, bool grow, bool low)
{
    auto pick = [low](double a, double b) { return low ? std::min(a, b) : std::max(a, b); };
    if (reset) {
        r = {};
    } else if (grow) {
        ++r.length;
        r.extreme = pick(r.extreme, d[i]);
    } else if (r.length > 0) {
        r.extreme = 0;
        for (size_t j = i + 1 - size_t(r.length); j <= i; ++j)
            r.extreme = pick(r.extreme, d[j]);
    }
}

void CarriedMarks(std::span<const float> d, std::span<float> buy, std::span<float> sell, const sDiamondBands& b)
{
    if (d.empty())
        return;
    sCarriedRun down, up;
    bool buyArmed = false, buyDone = false, sellArmed = false, sellDone = false;
    buy[0] = sell[0] = 0.0f;
    for (size_t i = 1; i < d.size(); ++i) {
        const double di = d[i];
        CarriedStep(down, d, i, di > b.noiseDown, di < 0, true);
        CarriedStep(up, d, i, di < b.noiseUp, di > 0, false);
        if (i > 2 && down.extreme - di <= b.tripDown && down.extreme < b.noiseDown)
            buyArmed = true;
        buy[i] = buyArmed && !buyDone ? 1.0f : 0.0f;
        buyDone = buyDone || buyArmed;
        if (i > 5 && di > d[i - 5]) {
            buyDone = buyArmed = false;
            down = {};
        }
        if (i > 2 && up.extreme - di >= b.tripUp && up.extreme > b.noiseUp)
            sellArmed = true;
        sell[i] = sellArmed && !sellDone ? 1.0f : 0.0f;
        sellDone = sellDone || sellArmed;
        if (i > 5 && di < d[i - 5]) {
            sellDone = sellArmed = false;
            up = {};
        }
    }
}

// The difference of the walk's MACD with the built-in bands and with bands where runs slide
// (noise down above 0, noise up below), bands nothing passes and bands of 0; the difference
// with values that are not finite, tiny values, and series of a few bars.
TEST(MACDDiamondForms, PairedSidesGiveTheCarriedMarks)
{
    const std::vector<float> walk = FlatStretchWalk();
    std::vector<float> line(walk.size()), signal(walk.size()), d(walk.size());
    CalcMACDLinesAndDifference(walk, line, signal, d, 15, 63, 5, 1);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> odd(d.begin(), d.begin() + 3000), tiny(d.begin(), d.begin() + 3000);
    for (const size_t i : {100u, 101u, 102u, 900u, 1700u})
        odd[i] = nan;
    odd[400] = inf;
    odd[1200] = -inf;
    for (float& v : tiny)
        v *= 1e-30f;
    struct Case {
        const char* what;
        std::vector<float> d;
    };
    const Case cases[] = {
        {"walk", d}, {"not finite", odd}, {"tiny", tiny}, {"one bar", {-1}}, {"three bars", {0, -2, -1}},
        {"seven bars", {0, -2, -3, -1, 2, 3, 1}},
    };
    const sDiamondBands bands[] = {{0.0001, -0.0001, 0.00009, -0.00009}, {0.0001, 0.00005, 0.00009, -0.00009},
                                   {-0.00005, -0.0001, 0.00002, -0.00002}, {1e-30, -1e-30, 1e-31, -1e-31},
                                   {0, 0, 0, 0}, {1, -1, 1, -1}};
    for (const Case& c : cases)
        for (const sDiamondBands& b : bands) {
            SCOPED_TRACE(std::string(c.what) + ": " + std::to_string(b.noiseUp) + ", " + std::to_string(b.noiseDown));
            std::vector<float> wantBuy(c.d.size(), 7), wantSell(c.d.size(), 7), buy(c.d.size(), 7), sell(c.d.size(), 7);
            CarriedMarks(c.d, wantBuy, wantSell, b);
            CalcMACDDiamondSignals(c.d, buy, sell, b);
            EXPECT_EQ(buy, wantBuy);
            EXPECT_EQ(sell, wantSell);
        }
    // The walk with the built-in bands marks both sides many times.
    std::vector<float> buy(d.size()), sell(d.size());
    CalcMACDDiamondSignals(d, buy, sell, bands[0]);
    EXPECT_GT(std::count(buy.begin(), buy.end(), 1.0f), 100);
    EXPECT_GT(std::count(sell.begin(), sell.end(), 1.0f), 100);
}

} // namespace
} // namespace kh::test
