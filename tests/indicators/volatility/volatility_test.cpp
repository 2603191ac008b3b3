// Volatility: identity, blocks and its level at 0, values against independently computed ones
// (true range over the midpoint of its pair, Wilder-smoothed from a plain first average), a
// period past the bars, flat and zero-midpoint bars, texts, refused periods, records, pixels.

#include "indicators/volatility/volatility.h"

#include "familyfixture.h"

namespace kh::test {
namespace {

using VolatilityTest = FamilyTest;

TEST_F(VolatilityTest, NewObjectHasItsIdentityBlocksAndLevel)
{
    const sVolatilityParam stored{0, 1, 2, 12};
    StoreDefault(QStringLiteral("VolatilityParam"), &stored, sizeof stored);
    CVolatility vol(host);
    EXPECT_EQ(vol.GetTypeId(), 80u);
    EXPECT_EQ(vol.GetKindName(), QStringLiteral("Volatility"));
    EXPECT_EQ(GetAtomName(vol.GetShortNameAtom()), QStringLiteral("Volatility"));
    EXPECT_EQ(GetAtomName(vol.GetScaleAtom()), QStringLiteral("Volatility"));
    EXPECT_TRUE(vol.HasOwnPane());
    EXPECT_EQ(vol.GetDigits(), 3);
    EXPECT_EQ(vol.GetLabel(), QStringLiteral("Len: 12"));  // the stored period
    EXPECT_FALSE(vol.HasSourceConditions());
    EXPECT_EQ(Hex(CVolatility(host).ParamBytes()), QByteArray("00000000" "01000000" "02000000" "0c000000"));
    host.defaults.clear();
    EXPECT_EQ(Hex(CVolatility(host).ParamBytes()), QByteArray("00000000" "01000000" "02000000" "0a000000"));
    EXPECT_EQ(Hex(vol.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"));
    ASSERT_EQ(vol.GetLinkedObjectCount(), 1);
    const auto* level = static_cast<const CLevel*>(vol.GetLinkedObject(0).get());
    EXPECT_EQ(level->value, 0.0);
    EXPECT_EQ(level->penStyle, 2u);
    EXPECT_EQ(level->lineColor, 0x323232u);
}

TEST_F(VolatilityTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> high, low, close;
        int32_t period;
        std::vector<float> expected;
    };
    const Case cases[] = {
        // Bar 0 is 0 and part of the first average; bars before P - 1 show their raw values.
        {"sample, 3", kHigh, kLow, kClose, 3,
         {0, 17.3913f, 11.35266f, 11.82376f, 13.56726f, 14.37817f, 16.44819f, 15.28201f, 15.59341f, 16.24356f}},
        // The period never reaches its first average: every bar shows its raw value.
        {"period past the bars", {2, 4, 3}, {1, 2, 2}, {1.5f, 3, 2.5f}, 20, {0, 90.90909f, 40}},
        {"flat bars at the previous close", {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, 2, {0, 0, 0}},
        // Range 2 around a midpoint of 0: 0, not a division by zero.
        {"midpoint 0", {1, 1}, {-1, -1}, {0, 0}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.close, c.high, c.low, c.close);
        CVolatility vol(host);
        Calculated(vol, sVolatilityParam{CTestBars::kClose, 1, 2, c.period});
        ExpectLine(vol, 0, c.expected);
        EXPECT_EQ(vol.GetLabel(), QStringLiteral("Len: %1").arg(c.period));
    }
}

TEST_F(VolatilityTest, TextsRecordsAndRefusedPeriods)
{
    Sample();
    CVolatility vol(host);
    Calculated(vol, sVolatilityParam{CTestBars::kClose, 1, 2, 3});
    EXPECT_EQ(vol.GetValueText(0, 1, 1), QStringLiteral("Vlt: 17.391"));
    auto view = Show(vol, 0, 20);
    EXPECT_EQ(vol.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nLen: 3\n\nValue: 17.391"));
    for (int32_t period : {0, -1, 100001})
        EXPECT_FALSE(vol.ApplyParams(BlockBytes(sVolatilityParam{3, 1, 2, period}))) << period;
    ExpectRecordRoundTrip(vol);
    ExpectRecordsRefused<CVolatility>({Bytes(sVolatilityParam{3, 1, 2, 0})});
}

TEST_F(VolatilityTest, PaintsItsLine)
{
    Sample();
    CVolatility vol(host);
    Calculated(vol, sVolatilityParam{CTestBars::kClose, 1, 2, 3});
    auto view = Show(vol, 0, 20);
    const QImage img = Painted(vol, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(6), 1)), view->PriceToY(16.44819f)), 0xDC0000u);
}

TEST_F(VolatilityTest, MissingInputsLeaveTheOutput)
{
    ExpectMissingInputsLeaveOutputs<CVolatility>({sVolatilityParam{99, 1, 2, 3}, sVolatilityParam{3, 1, 99, 3}});
}

TEST_F(VolatilityTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CVolatility>(); }

} // namespace
} // namespace kh::test
