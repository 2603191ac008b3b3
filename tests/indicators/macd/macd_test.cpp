// MACD: identity and blocks, periods and calculations refused, the three lines against the
// formula, texts, records, the pixels of each display and the hit test; the exponential lines
// taken in chunks against the form carried one bar at a time, on every vector width.

#include "indicators/macd/macd.h"

#include <bit>
#include <limits>

#include "indicators/macd/macdcalc.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using MACDTest = FamilyTest;

TEST_F(MACDTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CMACD k(host);
    EXPECT_EQ(k.GetTypeId(), 11u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("MACD"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleMACD"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 12, 26, 9. "));
    ASSERT_EQ(k.GetLineCount(), 3);
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("MACD Signal"));
    EXPECT_EQ(k.GetLineName(2), QStringLiteral("MACD Difference"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0c000000" "1a000000" "09000000" "01000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("00000000" "01000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "dc000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                   "00000000" "00000000" "02000000" "01000000" "ffffff00" "00000000"
                                                   "0080ff00" "00008000"));
}

TEST_F(MACDTest, BlocksTheKindRefuses)
{
    const sMACDParam refused[] = {{3, 0, 26, 9, 1}, {3, 12, 0, 9, 1}, {3, 12, 26, -9, 1}, {3, 12, 26, 9, 2}};
    for (const sMACDParam& p : refused) {
        StoreDefault(QStringLiteral("MACDParam"), &p, sizeof p);
        CMACD k(host);
        EXPECT_EQ(Hex(k.ParamBytes()), Hex(BlockBytes(sMACDParam{})));
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<CMACD>({Bytes(sMACDParam{3, 12, 26, 9, 7}), Bytes(sMACDParam{3, 1 << 30, 26, 9, 1})});
}

// The MACD and signal of the shared table (macdcases.h); the difference is their difference.
TEST_F(MACDTest, ValuesAgainstTheFormula)
{
    for (const sMACDCase& c : kMACDCases) {
        SCOPED_TRACE(c.what);
        Sample();
        CMACD k(host);
        Calculated(k, sMACDParam{CTestBars::kClose, 2, 4, 3, c.type});
        ExpectMACDLines(k.GetSeries(0), k.GetSeries(1), k.GetSeries(2), c);
    }
}

TEST_F(MACDTest, TextsAndTheLockedCursor)
{
    Sample();
    series.SetDigits(4);
    CMACD k(host);
    Calculated(k, sMACDParam{CTestBars::kClose, 2, 4, 3, 1});
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("MACD: 0.4000"));
    EXPECT_EQ(k.GetValueText(1, 1, 1), QStringLiteral("  [Signal]: 0.2000"));
    EXPECT_EQ(k.GetValueText(2, 1, 1), QStringLiteral("MACD: 0.4000")) << "the difference line reads the MACD";
    EXPECT_EQ(k.GetValueText(1, 1, 0), QStringLiteral("0.2000"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, -1, 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nE: 2, 4, 3. \n\nMACD: 0.4000\nSignal: 0.2000"));
    chart.lockStamp = 7;
    EXPECT_TRUE(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
}

TEST_F(MACDTest, RecordsRoundTrip)
{
    CMACD k(host);
    k.ApplyParams(BlockBytes(sMACDParam{3, 5, 35, 5, 0}));
    ExpectRecordRoundTrip(k);
}

// Each display over a falling then rising input: the MACD line in its colour (lines), the
// difference's histogram under it (lines + difference), or the MACD as up/down bars
// (histogram); the signal line always. The hit test finds the MACD as a line in every display.
TEST_F(MACDTest, PaintsEachDisplay)
{
    struct Case {
        int32_t display;
        bool macdLine, histogram;
    };
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}}) {
        SCOPED_TRACE(c.display);
        sMACDAppearance a;
        a.displayAs = c.display;
        a.macd.width = 1;
        a.signal.lineColor = 0x00FF00;
        host.defaults.clear();
        StoreDefault(QStringLiteral("MACDAppearance"), &a, sizeof a);
        Bars({20, 16, 12, 8, 4, 5, 7, 10, 14, 19});
        CMACD k(host);
        // At bar 8: MACD 3.667 (rising), signal 0.667, difference 3.0.
        Calculated(k, sMACDParam{CTestBars::kClose, 1, 3, 5, 0});
        auto view = Show(k, -10, 10);
        const QImage img = Painted(k, *view);
        const float* macd = k.GetSeries(0);
        const int x = int(view->TimeToX(Minute(8), 1));
        const int yMacd = view->PriceToY(macd[8]);
        const uint32_t atMacd = PixelAt(img, x, yMacd);
        if (c.macdLine)
            EXPECT_EQ(atMacd, 0x0000DCu);
        else
            EXPECT_EQ(atMacd, 0xFF8000u) << "a rising MACD bar in the up colour";
        // Between the zero line and half the MACD's height: a bar or nothing.
        const uint32_t below = PixelAt(img, x, view->PriceToY(k.GetSeries(c.display == 1 ? 2 : 0)[8] / 2));
        if (c.histogram)
            EXPECT_NE(below, 0xFFFFFFu);
        else
            EXPECT_EQ(below, 0xFFFFFFu);
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(k.GetSeries(1)[8])), 0x00FF00u) << "the signal line";
        EXPECT_EQ(k.CheckPoint(8, x, yMacd, view.get()), 1);
    }
}

TEST_F(MACDTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CMACD>(); }

// ---- The exponential lines as they were carried, one bar at a time. ----

void CarriedExponentialMACD(std::span<const float> x, std::span<float> line, std::span<float> signal, int fast,
                            int slow, int signalLength)
{
    const float f = float(fast) + 1.0f, s = float(slow) + 1.0f, g = float(signalLength) + 1.0f;
    const float keepF = 1.0f - 2.0f / f, keepS = 1.0f - 2.0f / s, keepG = 1.0f - 2.0f / g;
    float a = x[0], b = x[0];
    line[0] = 0.0f;
    signal[0] = 0.0f;
    for (size_t i = 1; i < x.size(); ++i) {
        a = a * keepF + 2.0f * x[i] / f;
        b = b * keepS + 2.0f * x[i] / s;
        line[i] = a - b;
        signal[i] = keepG * signal[i - 1] + 2.0f * line[i] / g;
    }
}

// The walk, series around the chunks' lengths, one bar, values that are not finite, tiny
// values (subnormal terms), and outputs shorter than the input (they decide the bars).
TEST(MACDForms, ChunkedExponentialLinesGiveTheCarriedValues)
{
    const std::vector<float> walk = FlatStretchWalk();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> tiny(walk.begin(), walk.begin() + 1100), spiky(walk.begin(), walk.begin() + 2000);
    for (float& v : tiny)
        v *= 1e-38f;
    spiky[700] = inf;
    std::vector<float> falling(walk.begin(), walk.begin() + 1500), missing(falling);
    falling[1200] = -inf;
    missing[600] = nan;
    struct Case {
        const char* what;
        std::vector<float> x;
        size_t outputs;
    };
    const Case cases[] = {
        {"walk", walk, walk.size()},
        {"walk, shorter output", walk, 99'990},
        {"one bar", {1.5f}, 1},
        {"two bars", {1.5f, 1.25f}, 2},
        {"one chunk and the first bar", std::vector<float>(walk.begin(), walk.begin() + 513), 513},
        {"a bar past a chunk", std::vector<float>(walk.begin(), walk.begin() + 514), 514},
        {"a bar short of two chunks", std::vector<float>(walk.begin(), walk.begin() + 1024), 1024},
        {"tiny", tiny, tiny.size()},
        {"infinite", spiky, spiky.size()},
        {"minus infinite", falling, falling.size()},
        {"not a number", missing, missing.size()},
        {"output of one bar", walk, 1},
    };
    const int periods[][3] = {{15, 63, 5}, {12, 26, 9}, {1, 1, 1}, {2, 4, 3}, {100'000, 3, 100'000}};
    for (const Case& c : cases)
        for (const auto& p : periods) {
            SCOPED_TRACE(std::string(c.what) + ": " + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
                         std::to_string(p[2]));
            std::vector<float> wantLine(c.outputs), wantSignal(c.outputs);
            CarriedExponentialMACD(std::span(c.x).first(c.outputs), wantLine, wantSignal, p[0], p[1], p[2]);
            for (const auto& [name, width] : VectorWidthsHere()) {
                SCOPED_TRACE(name);
                std::vector<float> line(c.outputs, -1.0f), signal(c.outputs, -1.0f);
                CalcMACDLines(c.x, line, signal, p[0], p[1], p[2], 1, width);
                size_t differ = 0, first = c.outputs;
                for (size_t i = 0; i < c.outputs; ++i)
                    if (std::bit_cast<uint32_t>(line[i]) != std::bit_cast<uint32_t>(wantLine[i]) ||
                        std::bit_cast<uint32_t>(signal[i]) != std::bit_cast<uint32_t>(wantSignal[i])) {
                        first = std::min(first, i);
                        ++differ;
                    }
                EXPECT_EQ(differ, 0u) << "first at bar " << first;
            }
        }
}

} // namespace
} // namespace kh::test
