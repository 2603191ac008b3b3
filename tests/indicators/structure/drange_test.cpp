// Dynamic Range: identity and blocks, the band against independently computed values, texts,
// refused lengths, records and the pixels of its lines.

#include "indicators/structure/drange.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using DRangeTest = FamilyTest;

TEST_F(DRangeTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CDRange d(host);
    EXPECT_EQ(d.GetTypeId(), 47u);
    EXPECT_EQ(d.GetKindName(), QStringLiteral("Dynamic Range"));
    EXPECT_EQ(GetAtomName(d.GetShortNameAtom()), QStringLiteral("DRange"));
    EXPECT_FALSE(d.HasOwnPane());
    EXPECT_EQ(d.GetLabel(), QStringLiteral("3, 25, 28"));
    EXPECT_EQ(d.GetLineName(1), QStringLiteral("Middle Line"));
    // Six little-endian 32-bit numbers: 1, 2, 3 and then the lengths 3, 25 (0x19) and 28 (0x1c),
    // the same three the label shows.
    EXPECT_EQ(Hex(d.ParamBytes()), QByteArray("01000000" "02000000" "03000000" "03000000" "19000000" "1c000000"));
    // The text has two hex digits a byte, so mid(80) skips 40 bytes, the first two 20-byte
    // records, and leaves the middle line's.
    EXPECT_EQ(Hex(d.AppearanceBytes()).mid(80), QByteArray("01000000" "f0f0f000" "02000000" "01000000" "82828200"));
}

// The band from a short Python script following the stated steps: it resets where the typical
// price falls to or through its average, to the range of the last length-3 bars.
TEST_F(DRangeTest, ValuesAgainstTheSteps)
{
    struct Case {
        const char* what;
        sDRangeParam p;
        std::vector<float> upper, middle, lower;
    };
    // The middle is the mean of the other two: at bar 5 of the first case the last three bars span
    // 11 to 14, so it is (14 + 11) / 2 = 12.5. Bar 6 does not reset and repeats bar 5's values.
    // Until the first reset each bar holds bar 0's range, 9.5 to 11.
    const Case cases[] = {
        {"3, 2, 3: resets at bars 5, 7 and 9", {1, 2, 3, 3, 2, 3},
         {11, 11, 11, 11, 11, 14, 14, 15, 15, 16},
         {10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 12.5f, 12.5f, 13.25f, 13.25f, 14.5f},
         {9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 11, 11, 11.5f, 11.5f, 13}},
        {"2, 3, 4: bar 0's range until bar 9", {1, 2, 3, 2, 3, 4},
         {11, 11, 11, 11, 11, 11, 11, 11, 11, 16},
         {10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 10.25f, 14.5f},
         {9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CDRange d(host);
        Calculated(d, c.p);
        ExpectLine(d, 0, c.upper);
        ExpectLine(d, 1, c.middle);
        ExpectLine(d, 2, c.lower);
    }
}

TEST_F(DRangeTest, TextsAndRefusedLengths)
{
    Sample();
    series.SetDigits(2);
    CDRange d(host);
    Calculated(d, sDRangeParam{1, 2, 3, 3, 2, 3});
    EXPECT_EQ(d.GetValueText(0, 5, 1), QStringLiteral("DRng [UL]: 14.00"));
    EXPECT_EQ(d.GetValueText(1, 5, 1), QStringLiteral("DRng [ML]: 12.50"));
    EXPECT_EQ(d.GetValueText(2, 5, 0), QStringLiteral("11.00"));
    auto view = Show(d, 0, 20);
    EXPECT_EQ(d.GetCursorValueAsText(QStringLiteral("T"), Minute(5), view.get()),
              QStringLiteral("T\n3, 2, 3\n\nUpper: 14.00\nMiddle: 12.50\nLower: 11.00"));
    // Each block has one bad length, in a different place each time (0, -1, 100001), so checking
    // only one of the three lengths would not pass.
    for (const sDRangeParam& p : {sDRangeParam{1, 2, 3, 0, 2, 3}, sDRangeParam{1, 2, 3, 3, -1, 3}, sDRangeParam{1, 2, 3, 3, 2, 100001}})
        EXPECT_FALSE(d.ApplyParams(BlockBytes(p)));
}

TEST_F(DRangeTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CDRange d(host);
    d.ApplyParams(BlockBytes(sDRangeParam{1, 2, 3, 4, 5, 6}));
    ExpectRecordRoundTrip(d);
    // 1 << 30 is a positive int, so only an upper limit on the length can refuse this record.
    ExpectRecordsRefused<CDRange>({Bytes(sDRangeParam{1, 2, 3, 4, 1 << 30, 6})});
}

TEST_F(DRangeTest, PaintsItsLinesWithTheUpperWidth)
{
    sDRangeAppearance a;
    // The widths differ on purpose: the middle line asks for 1 but is drawn with the upper line's
    // 3, which the pixel one below its centre shows at the end of the test.
    a.upper.width = 3;
    a.middle.width = 1;
    a.middle.penStyle = 0;
    StoreDefault(QStringLiteral("DRangeAppearance"), &a, sizeof a);
    // Equal bars keep the lines flat at 6, 5 and 4, so the expected pixels do not depend on where
    // the band resets.
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 5));
    CDRange d(host);
    Calculated(d, sDRangeParam{1, 2, 3, 3, 2, 3});
    auto view = Show(d, 0, 10);
    const QImage img = Painted(d, *view);
    const int x = int(view->TimeToX(Minute(5), 1)) + 3;
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(6.0f)), 0x009600u);
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(4.0f)), 0x0000FFu);
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(5.0f) + 1), 0x828282u) << "the middle line three pixels wide";
}

TEST_F(DRangeTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CDRange>(); }

} // namespace
} // namespace kh::test
