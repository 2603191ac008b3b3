// TDI: identity and blocks, values (the shared table of triplecases.h), lengths refused, texts,
// records and the line's pixels.

#include "indicators/macd/tdi.h"

#include "triplecases.h"

namespace kh::test {
namespace {

using TDITest = FamilyTest;

TEST_F(TDITest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CTDI k(host);
    EXPECT_EQ(k.GetTypeId(), 42u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("TDI (Trend Detection Index)"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("TDI"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleTDI"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_TRUE(k.HasSourceConditions());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 5.000"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("TDI Value"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0000a040"));
    // The 12 words are one single word, two pens of five words and the level value 0. Here the pen
    // width is the whole number 1 (01000000), unlike the f32 in RSI's block.
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                   "00000000" "00000000" "02000000" "01000000" "dcdcdc00" "00000000"));
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
    EXPECT_EQ(static_cast<const CLevel*>(k.GetLinkedObject(0).get())->value, 0.0);
}

TEST_F(TDITest, ValuesAgainstTheFormula) { ExpectTripleValues<CTDI>(*this); }

// The name is a stem: the helper appends "Param" and stores under "TDIParam".
TEST_F(TDITest, LengthsRefused) { ExpectTripleLengthsRefused<CTDI>(*this, QStringLiteral("TDI")); }

TEST_F(TDITest, TextsAndTheLockedCursor)
{
    Sample();
    CTDI k(host);
    Calculated(k, sTripleParam{CTestBars::kClose, 2});
    // With length 2 the weight is 2/3. Closes 10.5, 12, 12.5 take the triple average through 10.5,
    // 10.9444 and 11.5370, and 0.5926 / 10.9444 is 5.41 percent.
    EXPECT_EQ(k.GetValueText(0, 2, 1), QStringLiteral("TDI: 5.41"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, -10, 10);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\nLen: 2.000\n\nValue: 5.41"));
    chart.lockStamp = 7;
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\nLocked\n\nValue: 5.41"));
}

TEST_F(TDITest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CTDI k(host);
    k.ApplyParams(BlockBytes(sTripleParam{3, 7.5f}));
    ExpectRecordRoundTrip(k);
    // Unlike RSI's period, a length of 0 is refused: its weight would be 2 / (0 + 1) = 2.
    ExpectRecordsRefused<CTDI>({Bytes(sTripleParam{3, 0}), Bytes(sTripleParam{3, -1})});
}

TEST_F(TDITest, PaintsItsLine)
{
    Bars({5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    CTDI k(host);
    // The averages are seeded with the first close, so they stay at 5 and no warm-up bars differ
    // from 0.
    Calculated(k, sTripleParam{CTestBars::kClose, 5});  // constant: 0 on every bar
    auto view = Show(k, -1, 1);
    const QImage img = Painted(k, *view);
    // The linked level lies at 0 too, so only the colour identifies the line: 0xDC0000 is its
    // built-in one.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(0.0f)), 0xDC0000u);
}

TEST_F(TDITest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CTDI>(); }

} // namespace
} // namespace kh::test
