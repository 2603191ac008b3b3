// RVI: the common Ehlers form — bar body and range weighted (1,2,2,1)/6, summed over the period,
// their ratio times the multiplier, signal weighted (1,2,2,1)/6 — 0 before bar p and on bars 0..2;
// the histogram type stores RVI − signal. Expected values from a short Python script over the
// twelve bars (f64, the formula as written).

#include "indicators/systems/rvi.h"
#include "systemstest.h"

namespace kh::test::systems {
namespace {

using RVITest = SystemsTest;

TEST_F(RVITest, NewObjectHasItsTextsBlocksAndLevel)
{
    CRVI k(host);
    EXPECT_EQ(k.GetTypeId(), 63u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("RVI (Relative Vigor Index)"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("10, 100.000"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("RVI"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("Signal"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLinkedObjectCount(), 1);
    // Its name alone (no title), and its alerts offer no comparison with the source.
    Bars({1, 2, 3});
    CRVI attached(host);
    Attach(attached);
    EXPECT_EQ(attached.GetDisplayName(), attached.GetName());
    EXPECT_FALSE(attached.HasSourceConditions());
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000010000000200000003000000""0a0000000000000000" "00c842"));
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("01000000" "01000000f0f0f000000000000000803fff000000" "01000000f0f0f000000000000000803f0000ff00"
                         "00000000" "00000000" "02000000" "0000803f" "f0f0f000" "00000000"));
    ExpectStoredDefaults<CRVI>(QStringLiteral("RVI"), sRVIParam{0, 1, 2, 3, 7, 1, 50}, sRVIAppearance{});
}

TEST_F(RVITest, RVIAndSignal)
{
    struct Case {
        const char* what;
        sRVIParam p;
        std::vector<float> rvi, signal;
    };
    const std::vector<float> signal4 = {0, 0, 0, 0, 7.08955f, 22.0074f, 38.2655f, 48.3015f, 50.4793f, 51.6212f, 52.6226f, 54.8648f};
    const Case cases[] = {
        {"period 4", {0, 1, 2, 3, 4, 0, 100},
         {0, 0, 0, 0, 42.5373f, 46.9697f, 50.5792f, 52.1739f, 50.4f, 54.0f, 54.7619f, 61.2648f}, signal4},
        // Below 3 the first value is at bar 3, where the weighting first has four bars.
        {"period 2", {0, 1, 2, 3, 2, 0, 100},
         {0, 0, 0, 32.8358f, 42.5373f, 54.1985f, 59.2f, 50, 41.6f, 57.8125f, 67.7165f, 64.8f},
         {0, 0, 0, 5.47264f, 18.0348f, 34.1575f, 47.5846f, 53.2224f, 52.3664f, 50.0354f, 52.7569f, 59.5763f}},
        {"histogram: RVI − signal", {0, 1, 2, 3, 4, 1, 100},
         {0, 0, 0, 0, 35.4478f, 24.9623f, 12.3136f, 3.87243f, -0.079304f, 2.37884f, 2.13927f, 6.40005f}, signal4},
        {"period 5, multiplier 50", {0, 1, 2, 3, 5, 0, 50},
         {0, 0, 0, 0, 0, 23.4848f, 25.2896f, 24.0625f, 25.3943f, 27.2293f, 28.115f, 28.3439f},
         {0, 0, 0, 0, 0, 3.91414f, 12.0432f, 20.2686f, 24.5972f, 25.2388f, 26.2375f, 27.4045f}},
        {"period 0", {0, 1, 2, 3, 0, 0, 100}, std::vector<float>(12, 0.0f), std::vector<float>(12, 0.0f)},
        {"period past the bars", {0, 1, 2, 3, 40, 0, 100}, std::vector<float>(12, 0.0f), std::vector<float>(12, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ohlc();
        CRVI k(host);
        Run(k, c.p);
        ExpectLine(k, 0, c.rvi);
        ExpectLine(k, 1, c.signal);
    }
}

// High equal to low over a whole window: 0, not a division by zero.
TEST_F(RVITest, FlatRangeGivesZero)
{
    Bars({1, 2, 3, 4, 5, 6}, {5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5}, {2, 3, 4, 5, 6, 7});
    CRVI k(host);
    Run(k, sRVIParam{0, 1, 2, 3, 3, 0, 100});
    ExpectLine(k, 0, std::vector<float>(6, 0.0f));
}

// The signal line is its own series (dependants and alerts read it), the texts show the
// histogram's difference, and the last bar is never hit.
TEST_F(RVITest, TextsSeriesAndRecords)
{
    Ohlc();
    CRVI k(host);
    Run(k, sRVIParam{0, 1, 2, 3, 4, 1, 100});
    EXPECT_NEAR(k.GetSeries(1)[5], 22.0074f, 1e-3f);
    EXPECT_EQ(k.GetValueText(0, 4, 1), QStringLiteral("RVI: 35.45"));
    EXPECT_EQ(k.GetValueText(1, 4, 1), QStringLiteral("RVI [Sig]: 7.09"));
    EXPECT_EQ(k.GetValueText(1, 4, 0), QStringLiteral("7.09"));
    EXPECT_EQ(k.GetValueText(0, 12, 1), QString());
    auto view = Show(k, -10, 60);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\n4, 100.000\n\nRVI: 35.45\nSignal: 7.09"));
    const int x = int(view->TimeToX(Minute(11), 1));
    EXPECT_EQ(k.CheckPoint(11, x, view->PriceToY(3.0f), view.get()), 0);
    ExpectExactRecord<CRVI>();
    ExpectRecordsRoundTrip<CRVI>(sRVIParam{0, 1, 2, 7, 14, 1, 25});
    ExpectRefused<CRVI>(sRVIParam{0, 1, 2, 3, 200000, 0, 100});
}

// Lines in their colours; the histogram rises in the RVI colour and falls in the signal colour.
TEST_F(RVITest, PaintsLinesOrHistogram)
{
    Ohlc();
    CRVI k(host);
    Run(k, sRVIParam{0, 1, 2, 3, 4, 0, 100});
    auto view = Show(k, 0, 100);
    const QImage lines = Painted(k, *view);
    EXPECT_EQ(PixelAt(lines, int(view->TimeToX(Minute(9), 1)), view->PriceToY(54.0f)), 0x0000FFu);
    EXPECT_EQ(k.CheckPoint(9, int(view->TimeToX(Minute(9), 1)), view->PriceToY(54.0f), view.get()), 1);

    Run(k, sRVIParam{0, 1, 2, 3, 4, 1, 100});
    auto hist = Show(k, -40, 40);
    const QImage bars = Painted(k, *hist);
    EXPECT_EQ(k.GetPlotStyle(0, hist.get()), CIndicator::kHistogram);
    EXPECT_EQ(PixelAt(bars, int(hist->TimeToX(Minute(4), 1)), hist->PriceToY(10.0f)), 0x0000FFu);  // rises
    EXPECT_EQ(PixelAt(bars, int(hist->TimeToX(Minute(6), 1)), hist->PriceToY(6.0f)), 0xFF0000u);   // falls
    EXPECT_EQ(k.CheckPoint(6, int(hist->TimeToX(Minute(6), 1)), hist->PriceToY(6.0f), hist.get()), 1);
}

TEST_F(RVITest, DegenerateDataIsSafe)
{
    ExpectDegenerateDataSafe<CRVI>(sRVIParam{0, 1, 2, 3, 2, 0, 100});
    ExpectDegenerateDataSafe<CRVI>(sRVIParam{0, 1, 2, 3, 2, 1, 100});
    // A data series the source does not have reads as no bars.
    ExpectDegenerateDataSafe<CRVI>(sRVIParam{40, 1, 2, 3, 2, 0, 100});
}

} // namespace
} // namespace kh::test::systems
