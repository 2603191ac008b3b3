// MTS: 2: Moving Averages: four textbook simple averages (fewer bars at the start, as the
// averages family's simple average), and the crossing signals as a table of bars that show
// one and bars that just miss it. Expected averages from a short Python script (f64).

#include "indicators/systems/mts2.h"
#include "systemstest.h"

namespace kh::test::systems {
namespace {

using MTS2Test = SystemsTest;

TEST_F(MTS2Test, NewObjectHasItsTextsAndBlocks)
{
    CMTS2MA k(host);
    EXPECT_EQ(k.GetTypeId(), 10001u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("MTS: 2: Moving Averages"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("74, 111, 91, 97"));
    EXPECT_EQ(k.GetLineName(3), QStringLiteral("MA 4"));
    EXPECT_FALSE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "4a000000" "6f000000" "5b000000" "61000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()).right(16), QByteArray("0000dc00" "dc000000"));
    ExpectStoredDefaults<CMTS2MA>(QStringLiteral("MTS2MA"), sMTS2Param{3, {2, 3, 4, 5}}, sMTS2Appearance{});
}

TEST_F(MTS2Test, FourAverages)
{
    Series();
    CMTS2MA k(host);
    Run(k, sMTS2Param{3, {2, 3, 0, 3}});
    ExpectLine(k, 0, {10, 10.5f, 10.75f, 11.25f, 12.5f, 12.75f, 13.25f, 13.5f, 14, 15.5f, 15.75f, 16.25f});
    ExpectLine(k, 1, {10, 10.5f, 10.5f, 11.1667f, 11.8333f, 12.5f, 13.1667f, 13.1667f, 14, 14.6667f, 15.5f, 16.1667f});
    // A length the kernel refuses: the line is 0, not what it held.
    ExpectLine(k, 2, std::vector<float>(12, 0.0f));
    EXPECT_EQ(k.GetValueText(0, 3, 1), QString());
    auto view = Show(k, 5, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()),
              QStringLiteral("T\n\nMA1: 11.2500\nMA2: 11.1667\nMA3: 0.0000\nMA4: 11.1667"));
    ExpectExactRecord<CMTS2MA>();
    ExpectRecordsRoundTrip<CMTS2MA>(sMTS2Param{3, {5, 6, 7, 8}});
    ExpectRefused<CMTS2MA>(sMTS2Param{3, {5, 6, 7, 800000}});
}

TEST(MTS2Signals, CrossingsShowOrJustMiss)
{
    struct Case {
        const char* what;
        std::vector<float> ma1, ma2, ma3, ma4;
        std::vector<std::pair<int, bool>> expected;  // bar, buy
    };
    const Case cases[] = {
        {"MA 1 up through MA 2, MA 3 above MA 4: buy", {1, 3}, {2, 2}, {5, 5}, {4, 4}, {{1, true}}},
        {"MA 1 reaches MA 2 exactly: buy", {1, 2}, {2, 2}, {5, 5}, {4, 4}, {{1, true}}},
        {"MA 3 equal to MA 4: no buy", {1, 3}, {2, 2}, {4, 4}, {4, 4}, {}},
        {"MA 3 up through MA 4, MA 1 above MA 2: buy", {3, 3}, {2, 2}, {3, 5}, {4, 4}, {{1, true}}},
        {"MA 1 down through MA 2, MA 4 above MA 3: sell", {3, 1}, {2, 2}, {4, 4}, {5, 5}, {{1, false}}},
        {"MA 1 stays above: no sell", {3, 2.5f}, {2, 2}, {4, 4}, {5, 5}, {}},
        {"two buy crossings without a sell: one buy", {1, 3, 1, 3}, {2, 2, 2, 2}, {5, 5, 5, 5}, {4, 4, 4, 4}, {{1, true}}},
        {"buy, sell, buy", {1, 3, 1, 3}, {2, 2, 2, 2}, {5, 5, 4, 5}, {4, 4, 5, 4}, {{1, true}, {2, false}, {3, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, bool>> got;
        for (const sMTS2Signal& s : MTS2Signals(c.ma1, c.ma2, c.ma3, c.ma4, 0, 100))
            got.emplace_back(s.bar, s.buy);
        EXPECT_EQ(got, c.expected);
    }
    // Only bars first..last count.
    const std::vector<float> a = {1, 3, 1, 3}, b = {2, 2, 2, 2}, c = {5, 5, 4, 5}, d = {4, 4, 5, 4};
    EXPECT_EQ(MTS2Signals(a, b, c, d, 2, 2).size(), 1u);
    EXPECT_TRUE(MTS2Signals(a, b, c, d, 0, 0).empty());
}

// A buy arrow and box in the buy colour below the crossing bar (bar 6: MA 3 rises through MA 4
// with MA 1 above MA 2), none without the crossing; the lines in their colours.
TEST_F(MTS2Test, PaintsLinesSignalsAndBox)
{
    const auto buyPixels = [&](const std::vector<float>& closes, bool linesShown) {
        std::vector<float> high, low;
        for (float c : closes) {
            high.push_back(c + 0.5f);
            low.push_back(c - 0.5f);
        }
        Bars(closes, high, low, closes);
        CMTS2MA k(host);
        Run(k, sMTS2Param{3, {1, 3, 2, 4}});
        auto view = Show(k, 0, 30);
        sMTS2Appearance a;
        for (sLineI& l : a.lines)
            l.penStyle = linesShown ? 0 : 5;
        view->SetAppearance(&a, sizeof a);
        const QImage img = Painted(k, *view);
        if (linesShown)
            return int(PixelAt(img, int(view->TimeToX(Minute(2), 1)) + 3, view->PriceToY(10.0f)));
        const int x = int(view->TimeToX(Minute(6), 1)), y = view->PriceToY(low[6]);
        int count = 0;
        for (int dx = -8; dx <= 8; ++dx)
            for (int dy = 0; dy < 80; ++dy)
                count += PixelAt(img, x + dx, y + dy) == 0xDC0000u;
        return count;
    };
    const std::vector<float> crossing = {12, 11, 10, 9, 8, 9, 12, 15, 18, 20};
    EXPECT_GT(buyPixels(crossing, false), 0);
    EXPECT_EQ(buyPixels({12, 11, 10, 9, 8, 7, 6, 5, 4, 3}, false), 0);
    EXPECT_EQ(buyPixels(std::vector<float>(10, 10.0f), true), int(0x0000DC));  // MA 4, drawn last
}

TEST_F(MTS2Test, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CMTS2MA>(sMTS2Param{3, {1, 2, 3, 4}}); }

} // namespace
} // namespace kh::test::systems
