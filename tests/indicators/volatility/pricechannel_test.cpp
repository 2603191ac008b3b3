// Price Channel: identity and blocks, the channel against independently computed values (the
// Donchian channel, TA-Lib's MAX and MIN with a shorter window first), periods of 1 or less,
// texts, records and the pixels of its two lines.

#include "indicators/volatility/pricechannel.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using PriceChannelTest = FamilyTest;

// Checks a kind fresh from its constructor, before bars or parameters reach it, so each value read
// here is a built-in default.
TEST_F(PriceChannelTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CPriceChannel pc(host);
    EXPECT_EQ(pc.GetTypeId(), 94u);
    EXPECT_EQ(pc.GetKindName(), QStringLiteral("Price Channel"));
    EXPECT_EQ(pc.GetName(), QStringLiteral("Price Channel"));
    EXPECT_EQ(GetAtomName(pc.GetShortNameAtom()), QStringLiteral("PriceChannel"));
    EXPECT_FALSE(pc.HasOwnPane());
    EXPECT_EQ(pc.GetLabel(), QStringLiteral("Period: 14"));
    EXPECT_EQ(pc.GetLineName(0), QStringLiteral("Upper Line"));
    EXPECT_EQ(pc.GetLineName(1), QStringLiteral("Lower Line"));
    // Three little-endian 32-bit fields: input series 1 (high), input series 2 (low) and 0e, the
    // period of 14 that the label shows.
    EXPECT_EQ(Hex(pc.ParamBytes()), QByteArray("01000000" "02000000" "0e000000"));
    // Two 20-byte line blocks, upper first. The last four bytes hold the colour: 96000000 reads as
    // 0x000096 and 00009600 as 0x960000, the pixels the paint test looks for.
    EXPECT_EQ(Hex(pc.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "01000000" "96000000"
                                                    "01000000" "f0f0f000" "00000000" "01000000" "00009600"));
    // The source's series leaves both inputs as they are.
    Sample();
    // Attaching to the close must not redirect the inputs, or both lines would be drawn from one
    // series.
    Attach(pc, CTestBars::kClose);
    EXPECT_EQ(pc.GetSourceSeries(0), 1);
    EXPECT_EQ(pc.GetSourceSeries(1), 2);
}

TEST_F(PriceChannelTest, ChannelAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> high, low;
        int32_t period;
        std::vector<float> upper, lower;
    };
    // With period 3 the short series gives bar 3 the highest of 7, 6, 4 and the lowest of 2, 4, 5,
    // so 7 and 2. Bars 0 and 1 use the bars there are, and a period past the data gives the
    // extremes so far.
    const Case cases[] = {
        {"sample, 3", kHigh, kLow, 3, {11, 12.5f, 13, 13, 14, 14, 15, 15, 16, 16},
         {9.5f, 9.5f, 9.5f, 10.5f, 11, 11, 11.5f, 11.5f, 13, 13}},
        {"short series, 3", {5, 7, 6, 4}, {3, 2, 4, 5}, 3, {5, 7, 7, 7}, {3, 2, 2, 2}},
        {"period 1: the inputs", {5, 7, 6, 4}, {3, 2, 4, 5}, 1, {5, 7, 6, 4}, {3, 2, 4, 5}},
        {"period 0: the inputs", {5, 7, 6, 4}, {3, 2, 4, 5}, 0, {5, 7, 6, 4}, {3, 2, 4, 5}},
        {"negative: the inputs", {5, 7, 6, 4}, {3, 2, 4, 5}, -5, {5, 7, 6, 4}, {3, 2, 4, 5}},
        {"longer than the data", {5, 7, 6, 4}, {3, 2, 4, 5}, 100000, {5, 7, 7, 7}, {3, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The highs also fill open and close, which inputs 1 and 2 don't select.
        Bars(c.high, c.high, c.low, c.high);
        CPriceChannel pc(host);
        Calculated(pc, sPriceChannelParam{1, 2, c.period});
        ExpectLine(pc, 0, c.upper);
        ExpectLine(pc, 1, c.lower);
        EXPECT_EQ(pc.GetLabel(), QStringLiteral("Period: %1").arg(c.period));
    }
}

TEST_F(PriceChannelTest, TextsRecordsAndAWindowPastAnyChart)
{
    Sample();
    series.SetDigits(2);
    CPriceChannel pc(host);
    Calculated(pc, sPriceChannelParam{1, 2, 3});
    EXPECT_EQ(pc.GetValueText(0, 2, 1), QStringLiteral("PC [UL]: 13.00"));
    EXPECT_EQ(pc.GetValueText(1, 3, 1), QStringLiteral("PC [LL]: 10.50"));
    // A bar index below 0 gives an empty text instead of a read before the series.
    EXPECT_EQ(pc.GetValueText(1, -1, 1), QString());
    auto view = Show(pc, 8, 17);
    EXPECT_EQ(pc.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()),
              QStringLiteral("T\nPeriod: 3\n\nUpper Line: 13.00\nLower Line: 10.50"));
    EXPECT_EQ(pc.GetColor(), 0x000096u);
    // The limit lies between 100000, calculated in the formula test, and 100001.
    EXPECT_FALSE(pc.ApplyParams(BlockBytes(sPriceChannelParam{1, 2, 100001})));
    ExpectRecordRoundTrip(pc);
    // A stored record has to meet the period limit too, not just parameters applied directly.
    ExpectRecordsRefused<CPriceChannel>({Bytes(sPriceChannelParam{1, 2, 1 << 30})});
}

TEST_F(PriceChannelTest, PaintsBothLines)
{
    // Constant highs and lows make both lines horizontal at 14 and 11, whatever the window.
    const std::vector<float> high(10, 14), low(10, 11);
    Bars(high, high, low, high);
    CPriceChannel pc(host);
    Calculated(pc, sPriceChannelParam{1, 2, 3});
    auto view = Show(pc, 10, 15);
    const QImage img = Painted(pc, *view);
    // Three pixels right of bar 4 still hits both lines because they are flat.
    const int x = int(view->TimeToX(Minute(4), 1)) + 3;
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(14)), 0x000096u);
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(11)), 0x960000u);
}

TEST_F(PriceChannelTest, MissingInputsLeaveTheOutputs)
{
    // Neither 99 nor -1 names a series, while the period of 3 is valid, so only the inputs can
    // stop the calculation.
    ExpectMissingInputsLeaveOutputs<CPriceChannel>({sPriceChannelParam{99, -1, 3}});
}

TEST_F(PriceChannelTest, DegenerateBarsStayInsideTheOutputs) { ExpectDegenerateBarsHarmless<CPriceChannel>(); }

} // namespace
} // namespace kh::test
