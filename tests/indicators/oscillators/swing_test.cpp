// Swing Index: blocks and labels, the bar-by-bar swing index (divided by R) against
// independently computed values, the gap-down case, records, its level line and degenerate data.

#include "indicators/oscillators/swing.h"
#include "indicators/oscillators/swingcalc.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct SwingTest : ::testing::Test, OscFixture {};

TEST_F(SwingTest, NewObjectHasItsIdentityBlocksAndLabel)
{
    CSwing swing(host);
    EXPECT_EQ(swing.GetTypeId(), 46u);
    EXPECT_EQ(swing.GetKindName(), QStringLiteral("Swing Index"));
    EXPECT_EQ(swing.GetLabel(), QStringLiteral(", 5"));
    EXPECT_TRUE(swing.HasSourceConditions());
    EXPECT_EQ(swing.Descriptor().ui, eUi::Editor);
    EXPECT_EQ(swing.GetLinkedObjectCount(), 0);
    EXPECT_EQ(Bytes(swing.ParamBytes()).toHex(), Le({0, 1, 2, 0, 5.0f}).toHex());
    EXPECT_EQ(Bytes(swing.AppearanceBytes()).toHex(),
              Le({1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 0, 0, 2, 1, 0x646464, 0.0f}).toHex());
}

// Values: a one-off Python script, Wilder's swing index of each bar (the published form, divided by R), f32.
TEST_F(SwingTest, ValuesFollowWildersSwingIndex)
{
    OhlcBars();
    CSwing swing(host);
    Calc(swing, sSwingParam{3, 1, 2, 0, 5});
    ExpectSeries(swing, 0, {0, 6.90909f, -0.121954f, 4.82222f, 7.66668f, -2.24001f, -4.06976f, 4.04651f, 5.44f, -0.600001f, 3.1579f, 3.65853f});
    EXPECT_EQ(swing.GetLabel(), QStringLiteral("5.000"));

    // By hand: a gap down (H below Cp) makes H - Cp negative, so K = |L - Cp| = 4 and
    // R = 4 - 0.5 * (-2) + 0.25 * |10 - 9| = 5.25; N = 0.5 * (5 - 7) + (5 - 10) + 0.25 = -5.75;
    // 50 * N / R * K / T = -43.8095 (T = 5). R = 0 gives 0.
    struct Case {
        sSwingBar bar;
        float prevOpen, prevClose, expected;
    };
    const Case cases[] = {{{7, 8, 6, 5}, 9, 10, -43.8095f}, {{4, 4, 4, 4}, 4, 4, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(SwingIndexStep(c.bar, c.prevOpen, c.prevClose, 5), c.expected, 1e-3f);
}

TEST_F(SwingTest, TextsAndRecords)
{
    OhlcBars();
    CSwing swing(host);
    Calc(swing, sSwingParam{3, 1, 2, 0, 5});
    swing.SetDigits(2);
    EXPECT_EQ(swing.GetValueText(0, 1, 1), QStringLiteral("Swing: 6.91"));
    auto view = Show(swing, -10, 10);
    EXPECT_EQ(swing.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()), QStringLiteral("T\n\n6.91"));
    ExpectClassRecord<CSwing>({Le({0, 1, 2, 0, 0.0f}), Le({0, 1, 2, 0, -1.0f})});
    ExpectPageRecordsRoundTrip(swing, QStringLiteral("5.000"));
}

TEST_F(SwingTest, PaintsTheLevelLineOnlyWhenShown)
{
    Bars({7, 7, 7, 7, 7});
    for (int shown : {1, 0}) {
        SCOPED_TRACE(shown);
        CSwing swing(host);
        Attach(swing);
        auto view = Show(swing, -10, 10);
        sSwingAppearance a;
        a.levelShown = shown;
        a.levelValue = 5;
        a.level.lineColor = 0x00C800;
        view->SetAppearance(&a, sizeof a);
        const QImage img = Painted(swing, *view);
        EXPECT_EQ(PixelAt(img, 200, view->PriceToY(5)), shown ? 0x00C800u : 0xFFFFFFu);
        EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(2), 1)), view->PriceToY(0)), 0xDC0000u);
    }
}

TEST_F(SwingTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CSwing>(); }

} // namespace
} // namespace kh::test
