// OsMA: identity and blocks, lengths and types refused, values (line less signal) against the
// formula, texts, records and the line's pixels.

#include "indicators/macd/osma.h"

#include "macdcases.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using OsMATest = FamilyTest;

TEST_F(OsMATest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    COsMA k(host);
    EXPECT_EQ(k.GetTypeId(), 35u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("OsMA"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleOsMA"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("S: 13, 26, 9"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("OsMA Value"));
    // Little-endian integers: 0d, 1a and 09 are the lengths 13, 26 and 9, and the last field, 0,
    // selects simple averages, shown as "S" in the label.
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0d000000" "1a000000" "09000000" "00000000"));
    // The block is 52 bytes. Its line width, the 01000000 before the colour, is an integer 1,
    // where the Oscillator's block holds a float.
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000" "01000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                   "00000000" "00000000" "02000000" "01000000" "dcdcdc00" "00000000"));
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
}

TEST_F(OsMATest, StoredBlocksTheKindRefuses)
{
    // One field is wrong in each row: fast, slow, signal, then type. A refused default leaves the
    // built-in block whole, so the good fields of a bad block are not taken over either.
    const sOsMAParam refused[] = {{3, 0, 26, 9, 0}, {3, 13, -1, 9, 0}, {3, 13, 26, 100001, 0}, {3, 13, 26, 9, 2}};
    for (const sOsMAParam& p : refused) {
        StoreDefault(QStringLiteral("OsMAParam"), &p, sizeof p);
        COsMA k(host);
        EXPECT_EQ(k.Param().fast, 13);
        EXPECT_EQ(k.Param().type, 0);
        EXPECT_FALSE(k.ApplyParams(BlockBytes(p)));
    }
    ExpectRecordsRefused<COsMA>({Bytes(sOsMAParam{3, 13, 26, 0, 1}), Bytes(sOsMAParam{3, 13, 26, 9, -1})});
}

// OsMA = line − signal of the shared MACD table (macdcases.h). With the defaults the simple
// line is 0 for the first 26 bars.
TEST_F(OsMATest, ValuesAgainstTheFormula)
{
    for (const sMACDCase& c : kMACDCases) {
        SCOPED_TRACE(c.what);
        Sample();
        COsMA k(host);
        Calculated(k, sOsMAParam{CTestBars::kClose, 2, 4, 3, c.type});
        std::vector<float> expected;
        for (size_t i = 0; i < c.line.size(); ++i)
            expected.push_back(c.line[i] - c.signal[i]);
        ExpectNearLine(k.GetSeries(0), expected, "OsMA");
    }
    // Steadily rising closes make the end of the warm-up visible. Once both windows are full, the
    // 13-bar mean is 6 behind the close and the 26-bar mean 12.5, so the line is 6.5. Constant
    // closes would give 0 after the warm-up as well.
    std::vector<float> rising(30);
    for (int i = 0; i < 30; ++i)
        rising[size_t(i)] = float(i);
    Bars(rising);
    COsMA k(host);
    Calculated(k, sOsMAParam{CTestBars::kClose, 13, 26, 9, 0});
    ExpectNearLine(k.GetSeries(0), std::vector<float>(26, 0.0f), "warm-up");
    EXPECT_NE(k.GetSeries(0)[26], 0.0f);
}

TEST_F(OsMATest, Texts)
{
    Sample();
    series.SetDigits(4);
    COsMA k(host);
    Calculated(k, sOsMAParam{CTestBars::kClose, 2, 4, 3, 1});
    EXPECT_EQ(k.GetLabel(), QStringLiteral("E: 2, 4, 3"));
    // The exponential factors 2/3 and 2/5 put the line at 4/15 of the first rise in the close. The
    // signal, with factor 1/2, takes half of that, which leaves 2/15: 0.2000 for a rise of 1.5.
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("OsMA: 0.2000"));
    EXPECT_EQ(k.GetValueText(0, 1, 0), QStringLiteral("0.2000"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, -1, 1);
    // The label follows the time here, while the Oscillator puts it first.
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nE: 2, 4, 3\n\nOsMA: 0.2000"));
}

TEST_F(OsMATest, RecordsRoundTrip)
{
    COsMA k(host);
    // Every field differs from its built-in value, so one that was lost on the way can't pass for
    // a default.
    k.ApplyParams(BlockBytes(sOsMAParam{3, 5, 35, 5, 1}));
    ExpectRecordRoundTrip(k);
}

TEST_F(OsMATest, PaintsItsLineAtLeastOnePixelWide)
{
    sOsMAAppearance a;
    a.line.width = 0;  // bar spacing / 9 of a 5-pixel bar: 0, raised to 1
    StoreDefault(QStringLiteral("OsMAAppearance"), &a, sizeof a);
    Bars(std::vector<float>(10, 5), 5);
    COsMA k(host);
    // Exponential averages of a constant equal it from the first bar, so bar 5 is drawn at height
    // 0, the middle of the view from -1 to 1.
    Calculated(k, sOsMAParam{CTestBars::kClose, 2, 4, 3, 1});  // constant: 0 everywhere
    auto view = Show(k, -1, 1);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)), view->PriceToY(0.0f)), 0xDC0000u);
}

TEST_F(OsMATest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<COsMA>(); }

} // namespace
} // namespace kh::test
