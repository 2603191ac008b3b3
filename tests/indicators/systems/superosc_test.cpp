// Super Oscillator: each line the input minus its simple moving average over its length (fewer
// bars at the start), the computation chosen for this kind (a detrended oscillator; textbook
// SMA). Expected values from a short Python script over the twelve closes (f64).

#include "indicators/systems/superosc.h"
#include "systemstest.h"

namespace kh::test::systems {
namespace {

using SuperOscTest = SystemsTest;

TEST_F(SuperOscTest, NewObjectHasItsTextsBlocksAndLevel)
{
    CSuperOsc k(host);
    EXPECT_EQ(k.GetTypeId(), 101u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Super Oscillator"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("25, 100, 500"));
    EXPECT_EQ(k.GetLineName(2), QStringLiteral("Slow"));
    EXPECT_EQ(k.GetPreferredSourceLine(), 5);
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 3);
    EXPECT_EQ(k.GetLinkedObjectCount(), 1);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("05000000" "03000000" "19000000" "64000000" "f4010000"));
    // The reserved words are written as 0, not left unset.
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("01000000f0f0f000000000000000803f4169e100" "01000000f0f0f0000000000000000040dc143c00"
                         "01000000f0f0f00000000000000000400080000000000000000000000000000"
                         "0"));
    ExpectStoredDefaults<CSuperOsc>(QStringLiteral("SuperOsc"), sSuperOscParam{3, 3, 5, 10, 20}, sSuperOscAppearance{});
}

TEST_F(SuperOscTest, DistanceFromEachAverage)
{
    struct Case {
        const char* what;
        sSuperOscParam p;
        std::vector<float> fast, medium, slow;
    };
    const std::vector<float> zero(12, 0.0f);
    const std::vector<float> l2 = {0, 0.5f, -0.25f, 0.75f, 0.5f, -0.25f, 0.75f, -0.5f, 1, 0.5f, -0.25f, 0.75f};
    const std::vector<float> l3 = {0, 0.5f, 0, 0.833333f, 1.16667f, 0, 0.833333f, -0.166667f, 1, 1.33333f, 0, 0.833333f};
    const std::vector<float> l5 = {0, 0.5f, 0, 1.125f, 1.7f, 0.7f, 1.6f, 0.1f, 1.5f, 1.9f, 0.8f, 1.7f};
    const Case cases[] = {
        {"2, 3, 5", {3, 3, 2, 3, 5}, l2, l3, l5},
        {"length 1 is the input itself: 0", {3, 3, 1, 5, 2}, zero, l5, l2},
        // Zero or negative lengths from a record draw flat lines rather than reading past the input.
        {"length 0 and -4", {3, 3, 0, -4, 3}, zero, zero, l3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CSuperOsc k(host);
        Run(k, c.p);
        ExpectLine(k, 0, c.fast);
        ExpectLine(k, 1, c.medium);
        ExpectLine(k, 2, c.slow);
    }
}

TEST_F(SuperOscTest, TextsMarkersAndRecords)
{
    Series();
    CSuperOsc k(host);
    Run(k, sSuperOscParam{3, 3, 2, 3, 5});
    EXPECT_EQ(k.GetValueText(2, 4, 1), QStringLiteral("[S]:  1.700  +0.575"));
    EXPECT_EQ(k.GetValueText(1, 4, 0), QStringLiteral("1.167  +0.333"));
    EXPECT_EQ(k.GetValueText(0, 12, 1), QString());
    auto view = Show(k, -2, 2);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\n2, 3, 5\n\nFast: 0.500\nMedium: 1.167\nSlow: 1.700"));
    std::vector<sPriceMarker> markers;
    k.AddPriceMarkers(Minute(4), markers);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[1].colour, 0x3C14DCu);
    EXPECT_EQ(markers[2].yHigh, view->PriceToY(1.7f));
    ExpectExactRecord<CSuperOsc>();
    ExpectRecordsRoundTrip<CSuperOsc>(sSuperOscParam{6, 3, 10, 20, 30});
    ExpectRefused<CSuperOsc>(sSuperOscParam{5, 3, 25, 100, 2000000});
}

// Each line in its colour; the last bar is never hit.
TEST_F(SuperOscTest, PaintsThreeLines)
{
    Bars(std::vector<float>(10, 4.0f));
    CSuperOsc k(host);
    Run(k, sSuperOscParam{3, 3, 2, 3, 5});
    sSuperOscAppearance a;
    a.medium.penStyle = a.slow.penStyle = 5;  // invisible: the fast line shows at 0
    auto view = Show(k, -1, 1);
    view->SetAppearance(&a, sizeof a);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 0.0f), 0xE16941u);
    a = {};
    a.fast.penStyle = a.slow.penStyle = 5;
    view->SetAppearance(&a, sizeof a);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 0.0f), 0x3C14DCu);
    a = {};
    a.fast.penStyle = a.medium.penStyle = 5;
    view->SetAppearance(&a, sizeof a);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 0.0f), 0x008000u);
    const int y = view->PriceToY(0.0f);
    EXPECT_EQ(k.CheckPoint(4, int(view->TimeToX(Minute(4), 1)), y, view.get()), 1);
    EXPECT_EQ(k.CheckPoint(9, int(view->TimeToX(Minute(9), 1)), y, view.get()), 0);
}

TEST_F(SuperOscTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CSuperOsc>(sSuperOscParam{3, 3, 2, 3, 500}); }

} // namespace
} // namespace kh::test::systems
