// ASI: blocks and labels, the accumulated swing index (divided by R) against independently
// computed values, the limit that is refused when not positive, records, pixels, degenerate data.

#include "indicators/oscillators/asi.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct ASITest : ::testing::Test, OscFixture {};

TEST_F(ASITest, NewObjectHasItsIdentityBlocksAndFixedLabel)
{
    CASI asi(host);
    EXPECT_EQ(asi.GetTypeId(), 32u);
    EXPECT_EQ(asi.GetKindName(), QStringLiteral("ASI (Accumulation Swing Index)"));
    EXPECT_EQ(asi.GetName(), QStringLiteral("ASI (Accumulative Swing Index)"));
    EXPECT_EQ(asi.GetLabel(), QStringLiteral("Limit: 5.0"));
    EXPECT_EQ(asi.GetDigits(), 4);
    EXPECT_TRUE(asi.HasOwnPane());
    EXPECT_EQ(asi.GetLinkedObjectCount(), 1);
    EXPECT_EQ(Bytes(asi.ParamBytes()).toHex(), Le({0, 5.0f}).toHex());
    EXPECT_EQ(Bytes(asi.AppearanceBytes()).toHex(),
              Le({1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 0, 0, 2, 1, 0xFFFFFF, 0.0f}).toHex());
}

// Values: a one-off Python script, Wilder's swing index as written (K = max(|L - Cp|, H - Cp), R by the
// three cases, 50 * N / R * K / T), accumulated; f32. Wilder's published form.
TEST_F(ASITest, AccumulatesTheSwingIndexDividedByR)
{
    OhlcBars();
    struct Case {
        float limit;
        float scale;
    };
    for (const Case c : {Case{5, 1}, Case{10, 0.5f}}) {
        SCOPED_TRACE(c.limit);
        CASI asi(host);
        Calc(asi, sASIParam{3, c.limit});
        std::vector<float> expected{0, 6.90909f, 6.78714f, 11.6094f, 19.276f, 17.036f, 12.9663f, 17.0128f, 22.4528f, 21.8528f, 25.0107f, 28.6692f};
        for (float& v : expected)
            v *= c.scale;
        ExpectSeries(asi, 0, expected);
        EXPECT_EQ(asi.GetLabel(), c.limit == 5 ? QStringLiteral("Limit: 5.0000") : QStringLiteral("Limit: 10.0000"));
    }
    // R = 0 (every price equal) repeats the previous value; the series index is not used.
    Bars({7, 7, 7});
    CASI flat(host);
    Calc(flat, sASIParam{CTestBars::kVolume, 5});
    ExpectSeries(flat, 0, {0, 0, 0});
}

TEST_F(ASITest, TextsHaveNoLabelLine)
{
    OhlcBars();
    CASI asi(host);
    Calc(asi, sASIParam{3, 5});
    asi.SetDigits(2);
    EXPECT_EQ(asi.GetValueText(0, 1, 1), QStringLiteral("ASI: 6.91"));
    EXPECT_EQ(asi.GetValueText(0, -1, 1), QString());
    auto view = Show(asi, 0, 30);
    EXPECT_EQ(asi.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()), QStringLiteral("T\n6.91"));
}

TEST_F(ASITest, RecordsRefuseALimitThatIsNotPositive)
{
    ExpectClassRecord<CASI>({Le({0, 0.0f}), Le({0, -5.0f}), Le({0, std::numeric_limits<float>::quiet_NaN()}),
                             Le({0, std::numeric_limits<float>::infinity()})});
    CASI asi(host);
    asi.ApplyParams(Span(sASIParam{3, 2.5f}));
    ExpectPageRecordsRoundTrip(asi, QStringLiteral("Limit: 2.5000"));
}

TEST_F(ASITest, PaintsItsLine)
{
    Bars({7, 7, 7, 7, 7});
    CASI asi(host);
    Attach(asi);
    auto view = Show(asi, -10, 10);
    const QImage img = Painted(asi, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(2), 1)), view->PriceToY(0)), 0xDC0000u);
}

TEST_F(ASITest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CASI>(); }

} // namespace
} // namespace kh::test
