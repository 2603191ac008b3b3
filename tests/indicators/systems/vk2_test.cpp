// VK_ALL_2: the CCI-like oscillator over windows of P − 1 bars (mean deviation × 0.015, as the
// textbook CCI, but on the raw series), its mean over P bars, e^(±mean/100). Expected values
// from a short Python script over the twelve closes (f64, the formula as written).

#include "indicators/systems/vk2.h"
#include "systemstest.h"

namespace kh::test::systems {
namespace {

using VK2Test = SystemsTest;

const std::vector<float> kUp4 = {0, 0, 0, 0, 1.598f, 1.598f, 2.05187f, 1.52006f, 1.56831f, 1.91554f, 1.49182f, 2.01375f};
const std::vector<float> kDown4 = {0, 0, 0, 0, 0.625784f, 0.625784f, 0.487361f, 0.657869f, 0.637628f, 0.522046f, 0.67032f, 0.496585f};
const std::vector<float> kUp6 = {0, 0, 0, 0, 0, 0, 1.33087f, 1.35961f, 1.67453f, 2.02187f, 2.21802f, 2.42455f};
const std::vector<float> kDown6 = {0, 0, 0, 0, 0, 0, 0.751391f, 0.735506f, 0.597184f, 0.494592f, 0.450853f, 0.412448f};

TEST_F(VK2Test, NewObjectHasItsTextsAndBlocks)
{
    CVK2 k(host);
    EXPECT_EQ(k.GetTypeId(), 23u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("VK_ALL_2"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("5, 15"));
    EXPECT_EQ(k.GetLineName(3), QStringLiteral("Value 4"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "05000000" "0f000000"));
    // The level records' unread words are written as 0.
    EXPECT_EQ(Hex(k.AppearanceBytes()).left(8 + 160), QByteArray("00000000"
                                                                 "01000000f0f0f000000000000100000000ffff00"
                                                                 "01000000f0f0f0000000000001000000ff000000"
                                                                 "01000000f0f0f000000000000100000000ff0000"
                                                                 "01000000f0f0f000000000000100000080808000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()).mid(168),
              QByteArray("000000000000000002000000" "01000000ffffff00" "000000000000000002000000" "01000000ffffff00"
                         "00000000" "00004040"));
    ExpectStoredDefaults<CVK2>(QStringLiteral("VK2"), sVK2Param{3, 7, 9}, sVK2Look{});
}

TEST_F(VK2Test, FourLines)
{
    struct Case {
        const char* what;
        sVK2Param p;
        std::vector<float> l1, l2, l3, l4;
    };
    const std::vector<float> zero(12, 0.0f);
    const std::vector<float> ones = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Case cases[] = {
        {"4, 6", {3, 4, 6}, kUp4, kDown4, kUp6, kDown6},
        {"6, 4", {3, 6, 4}, kUp6, kDown6, kUp4, kDown4},
        // An empty window (length 1): oscillator 0, both lines 1 from bar 1.
        {"1, 4", {3, 1, 4}, ones, ones, kUp4, kDown4},
        // Fewer bars than Length 2: every line 0, not what it held.
        {"4, 13", {3, 4, 13}, zero, zero, zero, zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CVK2 k(host);
        Run(k, sVK2Param{3, 4, 6});
        Run(k, c.p);
        ExpectLine(k, 0, c.l1, 1e-3f);
        ExpectLine(k, 1, c.l2, 1e-3f);
        ExpectLine(k, 2, c.l3, 1e-3f);
        ExpectLine(k, 3, c.l4, 1e-3f);
    }
    // A constant input: 1.0 from each length on, 0 before.
    Bars(std::vector<float>(8, 5.0f));
    CVK2 k(host);
    Run(k, sVK2Param{3, 2, 4});
    ExpectLine(k, 0, {0, 0, 1, 1, 1, 1, 1, 1});
    ExpectLine(k, 3, {0, 0, 0, 0, 1, 1, 1, 1});
}

TEST_F(VK2Test, TextsMarkersAndRecords)
{
    Series();
    CVK2 k(host);
    Run(k, sVK2Param{3, 4, 6});
    k.SetDigits(2);
    EXPECT_EQ(k.GetValueText(0, 0, 1), QStringLiteral("[L1]:  0.00  0.00"));
    EXPECT_EQ(k.GetValueText(2, 6, 1), QStringLiteral("[L3]:  1.33  +1.33"));
    EXPECT_EQ(k.GetValueText(1, 6, 0), QStringLiteral("0.49  -0.14"));
    auto view = Show(k, 0, 3);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()), QStringLiteral("T\n\n1.60"));
    std::vector<sPriceMarker> markers;
    k.AddPriceMarkers(Minute(6), markers);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[3].colour, 0x808080u);
    EXPECT_EQ(markers[2].yHigh, view->PriceToY(k.GetSeries(2)[6]));
    // A view's copy of the look draws the lines, but the markers take the object's own colours.
    sVK2Look look = BlockOf<sVK2Look>(k.AppearanceBytes());
    look.lines[3].lineColor = 0x123456;
    view->SetAppearance(&look, sizeof look);
    markers.clear();
    k.AddPriceMarkers(Minute(6), markers);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[3].colour, 0x808080u);
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    k.GetMinMax(Minute(6), Minute(11), lo, hi, digits);
    EXPECT_EQ(lo, 0.0f);
    ExpectExactRecord<CVK2>();
    ExpectRecordsRoundTrip<CVK2>(sVK2Param{6, 8, 30});
    ExpectRefused<CVK2>(sVK2Param{3, 0, 15});
    ExpectRefused<CVK2>(sVK2Param{3, 5, 200000});
}

// The levels at 0 and 3 in their colour; the lines in theirs.
TEST_F(VK2Test, PaintsLevelsAndLines)
{
    Bars(std::vector<float>(10, 5.0f));
    CVK2 k(host);
    Run(k, sVK2Param{3, 2, 3});
    auto view = Show(k, -1, 4);
    sVK2Look a;
    a.levels[1].colour = 0x00AA00;
    a.levels[1].penStyle = 0;
    for (int l = 1; l < 4; ++l)
        a.lines[l].penStyle = 5;
    view->SetAppearance(&a, sizeof a);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, 30, view->PriceToY(3.0f)), 0x00AA00u);
    EXPECT_EQ(PixelOfLine(img, *view, 1.0f), 0xFFFF00u);
    EXPECT_EQ(k.CheckPoint(5, int(view->TimeToX(Minute(5), 1)), view->PriceToY(1.0f), view.get()), 1);
}

TEST_F(VK2Test, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CVK2>(sVK2Param{3, 2, 3}); }

} // namespace
} // namespace kh::test::systems
