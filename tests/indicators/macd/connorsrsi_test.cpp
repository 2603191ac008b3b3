// Connors RSI: identity and blocks, periods refused, values against the formula, texts,
// records and the line's pixels.

#include "indicators/macd/connorsrsi.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using ConnorsRSITest = FamilyTest;

TEST_F(ConnorsRSITest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CConnorsRSI k(host);
    EXPECT_EQ(k.GetTypeId(), 92u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Connors RSI"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("ConnorsRSI"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("Scale100"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Periods: 3, 2, 100"));
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "03000000" "02000000" "64000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"));
    ASSERT_EQ(k.GetLinkedObjectCount(), 3);
    // A stored default's periods label a new object.
    const sConnorsRSIParam stored{3, 4, 5, 6};
    StoreDefault(QStringLiteral("ConnorsRSIParam"), &stored, sizeof stored);
    EXPECT_EQ(CConnorsRSI(host).GetLabel(), QStringLiteral("Periods: 4, 5, 6"));
}

TEST_F(ConnorsRSITest, PeriodsRefused)
{
    const sConnorsRSIParam refused[] = {{3, 0, 2, 100}, {3, 3, -1, 100}, {3, 3, 2, 0}, {3, 3, 2, 100001}};
    for (const sConnorsRSIParam& p : refused)
        EXPECT_FALSE(CConnorsRSI(host).ApplyParams(BlockBytes(p)));
    ExpectRecordsRefused<CConnorsRSI>({Bytes(sConnorsRSIParam{3, 3, 2, 0})});
}

// Computed with a short Python script in double precision from the formula: the streak 0 before
// bar L2 and restarting at ±1 on a turn, 0 on a flat bar; the percent rank over L3 changes with
// the bar's own change in the window (never counted) and L3 as the divisor from the start; the
// RSI of the series and of the streak as RSI computes it (an all-gain bar with period 1 is 100).
// The textbook CRSI(3, 2, 100) ranks against the 100 changes before the bar.
TEST_F(ConnorsRSITest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> closes;
        sConnorsRSIParam p;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"3, 2, 4", kClose, {3, 3, 2, 4}, {0, 41.6662f, 74.9995f, 26.2744f, 75.92f, 26.8373f, 73.1619f, 37.9197f, 63.3963f, 25.8384f}},
        {"3, 2, 100: fewer bars than the rank", kClose, {3, 3, 2, 100},
         {0, 33.6662f, 66.9995f, 26.2744f, 52.2533f, 26.8373f, 50.1619f, 29.9197f, 48.3963f, 25.8384f}},
        {"flat bars reset the streak", {5, 5, 6, 6, 5, 4, 5}, {3, 1, 1, 3}, {0, 0, 88.8889f, 0, 0, 0, 88.8889f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.closes, c.closes, c.closes, c.closes, std::vector<float>(c.closes.size(), 1));
        CConnorsRSI k(host);
        Calculated(k, c.p);
        ExpectLine(k, 0, c.expected);
    }
}

TEST_F(ConnorsRSITest, TextsAndRecords)
{
    Sample();
    CConnorsRSI k(host);
    Calculated(k, sConnorsRSIParam{3, 3, 2, 4});
    EXPECT_EQ(k.GetValueText(0, 2, 1), QStringLiteral("ConnorsRSI: 75.00"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, 0, 100);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\nPeriods: 3, 2, 4\n\nValue: 75.00"));
    ExpectRecordRoundTrip(k);
}

TEST_F(ConnorsRSITest, PaintsItsLine)
{
    Bars({5, 5, 6, 6, 5, 4, 5});
    CConnorsRSI k(host);
    Calculated(k, sConnorsRSIParam{3, 1, 1, 3});  // 0 on bars 3 to 5
    auto view = Show(k, 0, 100);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)), view->PriceToY(0.0f)), 0xDC0000u);
}

TEST_F(ConnorsRSITest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CConnorsRSI>(); }

} // namespace
} // namespace kh::test
