// DeMarker: blocks, the oscillator and its marks against independently computed values, the
// thresholds that follow the view's levels, texts, records, pixels of line, levels and marks,
// and degenerate data (flat runs give 50, not 0/0).

#include "indicators/oscillators/demarker.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct DeMarkerTest : ::testing::Test, OscFixture {
    // Highs rising by 1 a bar over a flat low.
    void RisingBars(int n)
    {
        std::vector<float> high, low(size_t(n), 0.0f);
        for (int i = 0; i < n; ++i)
            high.push_back(float(i));
        Bars(low, high, low, high);
    }
};

TEST_F(DeMarkerTest, NewObjectHasItsIdentityAndBlocks)
{
    CDeMarker dm(host);
    EXPECT_EQ(dm.GetTypeId(), 57u);
    EXPECT_EQ(dm.GetKindName(), QStringLiteral("DeMarker Indicator"));
    EXPECT_EQ(dm.GetName(), QStringLiteral("DeMarker"));
    EXPECT_EQ(dm.GetLabel(), QStringLiteral("21.000, 6"));
    EXPECT_TRUE(dm.HasSourceConditions());
    EXPECT_EQ(dm.Descriptor().ui, eUi::Editor);
    EXPECT_EQ(Bytes(dm.ParamBytes()).toHex(), Le({1, 2, 21.0f, 1, 6}).toHex());
    EXPECT_EQ(Bytes(dm.AppearanceBytes()).toHex(),
              Le({1, 1, 1, 1, 0xF0F0F0, 0, 1.0f, 0x006400, 0, 0, 2, 1.0f, 0x0000DC, 0, 0, 2, 1.0f, 0xFFFFFF, 0, 0, 2, 1.0f,
                  0xDC0000, 70.0f, 50.0f, 30.0f, 1, 0x00FF00, 25.0f, 75.0f})
                  .toHex());
    // Attaching takes the source only: both series indices stay.
    OhlcBars();
    Attach(dm, CTestBars::kClose);
    EXPECT_EQ(dm.GetSourceSeries(0), 1);
    EXPECT_EQ(dm.GetSourceSeries(1), 2);
}

// Values: a one-off Python script of the formula as written: EU/ED seeded 50, EMA 2/(N+1) of the up and down
// moves, DM = EU/(EU+ED)*100; a mark on the M-th bar in a row beyond a level (f32). Not the
// textbook DeMarker (an SMA ratio 0..1).
TEST_F(DeMarkerTest, ValuesAndMarks)
{
    OhlcBars();
    CDeMarker dm(host);
    Calc(dm, sDeMarkerParam{1, 2, 3.0f, 1, 2});
    ExpectSeries(dm, 0, {50, 50.1992f, 50.4951f, 50.4912f, 53.0726f, 54.4304f, 48.7844f, 46.379f, 68.2771f, 76.5023f, 56.849f, 81.1114f});

    struct Case {
        const char* what;
        float upper;
        std::vector<int> marked;  // bars with mark 1
    };
    // Rising highs: 50, 50.50, 51.46, 53.27, 56.52, 61.83, 69.33, 77.97, 85.92, 91.82, 95.55, ...
    const Case cases[] = {{"level 70: third bar above is bar 9", 70, {9}}, {"level 80: bar 10", 80, {10}}};
    RisingBars(14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDeMarker rising(host);
        auto view = Show(rising, 0, 100);
        sDeMarkerAppearance a;
        a.levelValue[0] = c.upper;
        view->SetAppearance(&a, sizeof a);
        Calc(rising, sDeMarkerParam{1, 2, 3.0f, 1, 3});
        ExpectSeries(rising, 0, {50, 50.4951f, 51.4563f, 53.271f, 56.5217f, 61.8321f, 69.3252f, 77.9736f, 85.9155f, 91.8167f});
        std::vector<int> marked;
        for (size_t i = 0; i < rising.Marks().size(); ++i)
            if (rising.Marks()[i] == 1.0f)
                marked.push_back(int(i));
        EXPECT_EQ(marked, c.marked);
    }
}

TEST_F(DeMarkerTest, FlatRunsAndNoCalculationGiveFifty)
{
    struct Case {
        const char* what;
        int32_t calculate;
        int bars;
    };
    // About 1100 flat bars decay both moves to 0 in f32 with N = 21.
    for (const Case& c : {Case{"long flat run", 1, 3000}, Case{"calculation flag 0", 0, 10}}) {
        SCOPED_TRACE(c.what);
        Bars(std::vector<float>(size_t(c.bars), 4.0f));
        CDeMarker dm(host);
        Calc(dm, sDeMarkerParam{1, 2, 21.0f, c.calculate, 6});
        ExpectSeries(dm, 0, std::vector<float>(size_t(c.bars), 50.0f));
    }
}

TEST_F(DeMarkerTest, TextsShowTheChange)
{
    OhlcBars();
    CDeMarker dm(host);
    Calc(dm, sDeMarkerParam{1, 2, 3.0f, 1, 2});
    EXPECT_EQ(dm.GetValueText(0, 0, 1), QStringLiteral("DeMark: 50.00  0.00"));
    EXPECT_EQ(dm.GetValueText(0, 1, 0), QStringLiteral("50.20  +0.20"));
    auto view = Show(dm, 0, 100);
    EXPECT_EQ(dm.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\n3.000, 2\n\nValue: 50.20"));
}

TEST_F(DeMarkerTest, RecordsRefuseLengthsOutsideOneToTheBound)
{
    ExpectClassRecord<CDeMarker>({Le({1, 2, 0.0f, 1, 6}), Le({1, 2, std::numeric_limits<float>::quiet_NaN(), 1, 6}),
                                  Le({1, 2, 1e9f, 1, 6})});
    CDeMarker dm(host);
    dm.ApplyParams(Span(sDeMarkerParam{1, 2, 14.5f, 1, 4}));
    ExpectPageRecordsRoundTrip(dm, QStringLiteral("14.500, 4"));
}

TEST_F(DeMarkerTest, PaintsLevelsLineAndMarks)
{
    RisingBars(14);
    CDeMarker dm(host);
    auto view = Show(dm, 0, 100);
    Calc(dm, sDeMarkerParam{1, 2, 3.0f, 1, 3});
    const QImage img = Painted(dm, *view);
    EXPECT_EQ(PixelAt(img, 200, view->PriceToY(70)), 0x0000DCu);
    EXPECT_EQ(PixelAt(img, 200, view->PriceToY(30)), 0xDC0000u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(0), 1)) + 2, view->PriceToY(50)), 0x006400u);
    // The mark "3" at bar 9: the same chart with a duration no run reaches differs only there.
    CDeMarker unmarked(host);
    auto plain = Show(unmarked, 0, 100);
    Calc(unmarked, sDeMarkerParam{1, 2, 3.0f, 1, 99});
    const QImage without = Painted(unmarked, *plain);
    const int x = int(view->TimeToX(Minute(9), 1)), y = view->PriceToY(dm.GetSeries(0)[9]) - CDeMarker::kMarkRaise;
    int changed = 0, elsewhere = 0;
    for (int px = 0; px < img.width(); ++px)
        for (int py = 0; py < img.height(); ++py)
            if (PixelAt(img, px, py) != PixelAt(without, px, py))
                (px >= x - 2 && px < x + 30 && py >= y - 20 && py < y + 30 ? changed : elsewhere) += 1;
    EXPECT_GT(changed, 0);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(DeMarkerTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CDeMarker>(); }

} // namespace
} // namespace kh::test
