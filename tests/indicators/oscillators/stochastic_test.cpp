// Stochastic: blocks, the slow flag beside them (stored default, record from version 11), fast
// and slow values with simple and modified %D against independently computed ones, labels and
// texts, records, pixels and degenerate data.

#include "indicators/oscillators/stochastic.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct StochasticTest : ::testing::Test, OscFixture {};

TEST_F(StochasticTest, NewObjectHasItsIdentityBlocksAndSlowFlag)
{
    CStochastic st(host);
    EXPECT_EQ(st.GetTypeId(), 4u);
    EXPECT_EQ(st.GetKindName(), QStringLiteral("Stochastic"));
    EXPECT_EQ(st.GetLabel(), QStringLiteral("Simple: 8, 3"));
    EXPECT_FALSE(st.IsSlow());
    EXPECT_TRUE(st.GetDisplayName().startsWith(QStringLiteral("Fast Stochastic / ")));
    EXPECT_EQ(st.GetLinkedObjectCount(), 3);
    EXPECT_EQ(Bytes(st.ParamBytes()).toHex(), Le({0, 1, 2, 8, 3, 3, 0, 1, 0}).toHex());
    EXPECT_EQ(Bytes(st.AppearanceBytes()).toHex(),
              Le({1, 1, 1, 1, 0xF0F0F0, 0, 1, 0x0000DC, 1, 0xF0F0F0, 0, 1, 0xDC0000, 0, 0, 2, 1, 0x0000DC, 0, 0, 2, 1,
                  0xFFFFFF, 0, 0, 2, 1, 0xDC0000, 75.0f, 50.0f, 25.0f})
                  .toHex());

    // Stored defaults: the block, then the slow flag; the label shows what is in force.
    sStochParam p{0, 1, 2, 5, 4, 2, 1, 1};
    StoreDefault(QStringLiteral("StochParam"), &p, sizeof p);
    const int32_t slow = 1;
    StoreDefault(QStringLiteral("StochParamSlow"), &slow, sizeof slow);
    CStochastic stored(host);
    EXPECT_TRUE(stored.IsSlow());
    EXPECT_EQ(stored.GetLabel(), QStringLiteral("Modif: 5, 4, 2"));
    EXPECT_TRUE(stored.GetDisplayName().startsWith(QStringLiteral("Slow Stochastic / ")));
    host.defaults.clear();
    stored.SetSlow(false);
    stored.WriteParamDefault(stored.ParamBytes());
    EXPECT_EQ(host.defaults[QStringLiteral("StochParam")], Bytes(Span(p)));
    EXPECT_EQ(host.defaults[QStringLiteral("StochParamSlow")], Le({0}));
}

// Values: a one-off Python script of the formula as written: 50 for bars before K; raw %K over the window's
// own extremes (the textbook fast %K, TA_STOCHF); slow %K averages S raw values, warm-up 50s
// included (TA_STOCH's SMA slowing after warm-up); simple %D averages D values, modified %D
// steps by 1/D. f32.
TEST_F(StochasticTest, FastSlowAndModifiedValues)
{
    struct Case {
        const char* what;
        int32_t calculation;
        bool slow;
        std::vector<float> k, d;
        QString label;
    };
    const Case cases[] = {
        {"fast",
         0,
         false,
         {50, 50, 50, 85.7142f, 88.8889f, 60, 20, 56.25f, 82.3529f, 65, 78.5715f, 85.7143f},
         {50, 50, 50, 67.8571f, 87.3016f, 74.4444f, 40, 38.125f, 69.3015f, 73.6765f, 71.7857f, 82.1429f},
         QStringLiteral("Simple: 3, 2")},
        {"slow",
         0,
         true,
         {50, 50, 50, 67.8571f, 87.3016f, 74.4444f, 40, 38.125f, 69.3015f, 73.6765f, 71.7857f, 82.1429f},
         {50, 50, 50, 58.9286f, 77.5793f, 80.873f, 57.2222f, 39.0625f, 53.7132f, 71.489f, 72.7311f, 76.9643f},
         QStringLiteral("Simple: 3, 2, 2")},
        {"slow modified",
         1,
         true,
         {50, 50, 50, 67.8571f, 87.3016f, 74.4444f, 40, 38.125f, 69.3015f, 73.6765f, 71.7857f, 82.1429f},
         {50, 50, 50, 58.9286f, 73.1151f, 73.7798f, 56.8899f, 47.5074f, 58.4045f, 66.0405f, 68.9131f, 75.528f},
         QStringLiteral("Modif: 3, 2, 2")},
    };
    OhlcBars();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStochastic st(host);
        Calc(st, sStochBlock{{CTestBars::kClose, 1, 2, 3, 2, 2, c.calculation, 0}, c.slow});
        ExpectSeries(st, 0, c.k);
        ExpectSeries(st, 1, c.d);
        EXPECT_EQ(st.GetLabel(), c.label);
    }
    // Highs all below 0 take their own window extremes: the close in the middle reads 50.
    std::vector<float> h(4, -2.0f), l(4, -6.0f), cl(4, -4.0f);
    Bars(cl, h, l, cl);
    CStochastic negative(host);
    Calc(negative, sStochBlock{{CTestBars::kClose, 1, 2, 2, 1, 1, 0, 0}});
    ExpectSeries(negative, 0, {50, 50, 50, 50});
}

TEST_F(StochasticTest, Texts)
{
    OhlcBars();
    CStochastic st(host);
    Calc(st, sStochBlock{{CTestBars::kClose, 1, 2, 3, 2, 2, 0, 0}});
    EXPECT_EQ(st.GetValueText(1, 3, 1), QStringLiteral("Stoch [%D]: 67.86"));
    EXPECT_EQ(st.GetValueText(0, 3, 1), QStringLiteral("Stoch [%K]: 85.71"));
    EXPECT_EQ(st.GetValueText(0, 12, 1), QString());
    auto view = Show(st, 0, 100);
    EXPECT_EQ(st.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()),
              QStringLiteral("T\nSimple: 3, 2\n\n%K: 85.71\n%D: 67.86"));
    chart.lockStamp = 7;
    EXPECT_TRUE(st.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
}

TEST_F(StochasticTest, RecordCarriesTheSlowFlagFromVersionEleven)
{
    struct Case {
        int version;
        QByteArray record;
        bool loads;
        bool slow;
    };
    const QByteArray block = Le({3, 1, 2, 5, 4, 2, 0, 0});
    const Case cases[] = {
        {10, block, true, false},
        {11, block + Le({1}), true, true},
        {11, block, false, false},
        {11, block + Le({1}).left(3), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        QBuffer b;
        b.setData(c.record);
        b.open(QIODevice::ReadOnly);
        CStochastic st(host);
        ASSERT_EQ(st.Load(b, c.version), c.loads);
        EXPECT_EQ(st.IsSlow(), c.slow);
        EXPECT_EQ(st.Param().k, c.loads ? 5 : 8);
    }
    CStochastic st(host);
    st.SetSlow(true);
    EXPECT_EQ(Written([&](QIODevice& f) { return st.Save(f); }).right(4), Le({1}));
    ExpectClassRecord<CStochastic>({Le({0, 1, 2, 0, 3, 3, 0, 1, 0}), Le({0, 1, 2, 8, 0, 3, 0, 1, 0}),
                                    Le({0, 1, 2, 8, 3, -3, 0, 1, 0})});
    st.ApplyParams(Span(sStochBlock{{3, 1, 2, 14, 3, 3, 1, 0}, 1}));
    ExpectPageRecordsRoundTrip(st, QStringLiteral("Modif: 14, 3, 3"));
}

TEST_F(StochasticTest, PaintsBothLines)
{
    Bars(std::vector<float>(12, 4.0f));
    CStochastic st(host);
    Attach(st);
    auto view = Show(st, 0, 100);
    const QImage img = Painted(st, *view);
    // A flat range reads 50 in both lines; %D is drawn last.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(10), 1)), view->PriceToY(50)), 0xDC0000u);
}

TEST_F(StochasticTest, DegenerateDataIsSafe)
{
    ExpectDegenerateDataSafe<CStochastic>();
    ExpectDegenerateDataSafe<CStochastic>([](CStochastic& s) { s.SetSlow(true); });
}

} // namespace
} // namespace kh::test
