// Grid: identity and blocks, the base of the previous period against values worked by hand, the
// fixed base and mode 0, texts, hit test, refused blocks, records and the pixels of its lines.

#include "indicators/structure/grid.h"

#include "structurefixture.h"

namespace kh::test {
namespace {

using GridTest = StructureTest;

// The built-in parameters read, little-endian: 3 lines, mode 1, compute 1, step 0.005, fixed base
// 0 and a day from 21:00 (0x15) to 20:59 (0x14, 0x3b). The four time fields take two bytes each,
// the others four, 40 in all.
TEST_F(GridTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CGrid g(host);
    EXPECT_EQ(g.GetTypeId(), 86u);
    EXPECT_EQ(g.GetKindName(), QStringLiteral("Grid"));
    EXPECT_EQ(g.GetLabel(), QString());
    EXPECT_EQ(g.GetLineName(0), QStringLiteral("Grid Base Line"));
    // The second and third series, which no page edits, are the high and the low.
    EXPECT_EQ(Hex(g.ParamBytes()), QByteArray("03000000" "01000000" "02000000" "03000000" "01000000" "01000000"
                                              "0ad7a33b" "00000000" "1500" "0000" "1400" "3b00"));
    // The last four bytes are 0x00960000 read little-endian, the number the painting test expects
    // of a line's pixel.
    EXPECT_EQ(Hex(g.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "01000000" "00009600"));
}

// Worked by hand from day 2 of the four days (H 16, L 12; its last bar C 14, H 15, L 13):
// (16 + 12 + 3 x 14 - 15 - 13) / 3 = 14 — the kind's own base, not the classic (H + L + C) / 3.
TEST_F(GridTest, BaseOfThePreviousPeriod)
{
    struct Case {
        const char* what;
        sGridParam p;
        std::vector<float> expected;
    };
    const std::vector<float> zeros(8, 0.0f);
    // Eight bars of zero, then eight of v: the line starts at bar 8, the first bar of the day
    // before the last one, and runs on through the last day.
    auto then = [&](float v) {
        std::vector<float> e = zeros;
        e.insert(e.end(), 8, v);
        return e;
    };
    // A start at 21:00 gives the same base because no bar of the four days is that late, so the
    // days split between the same bars. The fixed base replaces only the value; the first eight
    // bars stay 0. Mode 0 has no periods and copies the first series bar by bar.
    const Case cases[] = {
        {"day from midnight", {3, 1, 2, 3, 1, 1, 0.5f, 0, 0, 0, 23, 59}, then(14)},
        {"day from 21:00", {3, 1, 2, 3, 1, 1, 0.5f, 0, 21, 0, 20, 59}, then(14)},
        {"fixed base", {3, 1, 2, 3, 1, 0, 0.5f, 1.5f, 0, 0, 23, 59}, then(1.5f)},
        {"follow the first series", {3, 1, 2, 3, 0, 1, 0.5f, 0, 0, 0, 23, 59},
         {9.5f, 10.5f, 11, 10.5f, 12, 13, 11.5f, 12.5f, 14, 13, 15, 14, 16, 15.5f, 17, 16.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FourDays();
        CGrid g(host);
        Calculated(g, c.p);
        ExpectLine(g, 0, c.expected);
    }
    // One period only: no base, all zero.
    Hours({0, 6, 12}, {5, 6, 7}, {4, 5, 6}, {4.5f, 5.5f, 6.5f});
    // All three bars fall in one day, so there is no earlier period to take a base from.
    CGrid g(host);
    Calculated(g, sGridParam{3, 1, 2, 3, 1, 1, 0.5f, 0, 0, 0, 23, 59});
    ExpectLine(g, 0, {0, 0, 0});
    EXPECT_EQ(g.Base(), 0.0f);
}

TEST_F(GridTest, TextsHitTestAndRefusedBlocks)
{
    FourDays();
    series.SetDigits(2);
    CGrid g(host);
    Calculated(g, sGridParam{3, 1, 2, 2, 1, 1, 1.0f, 0, 0, 0, 23, 59});
    EXPECT_EQ(g.GetValueText(0, 12, 1), QStringLiteral("Grid: 14.00"));
    // The sixteen bars end at index 15; one past them gives an empty text.
    EXPECT_EQ(g.GetValueText(0, 16, 1), QString());
    auto view = Show(g, 10, 20);
    EXPECT_EQ(g.GetCursorValueAsText(QStringLiteral("T"), Minute(72 * 60), view.get()), QStringLiteral("T\n\nBase Line: 14.00"));
    // The limits start crossed over, so a value merged into them would replace 1e9.
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    g.GetMinMax(Minute(0), Minute(96 * 60), lo, hi, digits);
    EXPECT_EQ(lo, 1e9f) << "never widens the scale";
    // 14 + 2 x 1.0 = 16 is the outermost line above the base. Three pixels off it still hits,
    // while 17.5 is beyond the grid.
    const int y = view->PriceToY(16.0f);
    EXPECT_EQ(g.CheckPoint(12, 0, y + 3, view.get()), 1) << "the second line above";
    EXPECT_EQ(g.CheckPoint(12, 0, view->PriceToY(17.5f), view.get()), 0);
    EXPECT_EQ(g.CheckPoint(2, 0, y, view.get()), 0) << "no base there";
    // One fault in each block: 1001 lines, mode 4, start hour 24 and a NaN step. NaN compares
    // false with everything, so a range test has to be written to fail on it.
    for (const sGridParam& p : {sGridParam{3, 1, 2, 1001, 1, 1, 1, 0, 0, 0, 23, 59}, sGridParam{3, 1, 2, 3, 4, 1, 1, 0, 0, 0, 23, 59},
                                sGridParam{3, 1, 2, 3, 1, 1, 1, 0, 24, 0, 23, 59},
                                sGridParam{3, 1, 2, 3, 1, 1, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 23, 59}})
        EXPECT_FALSE(g.ApplyParams(BlockBytes(p)));
    EXPECT_TRUE(g.ApplyParams(BlockBytes(sGridParam{3, 1, 2, -5, 1, 1, 1, 0, 0, 0, 23, 59}))) << "only the base drawn";
}

TEST_F(GridTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CGrid g(host);
    g.ApplyParams(BlockBytes(sGridParam{3, 1, 2, 5, 2, 0, 0.25f, 1.2f, 8, 0, 7, 59}));
    ExpectRecordRoundTrip(g);
    ExpectRecordsRefused<CGrid>({Bytes(sGridParam{3, 1, 2, 1 << 30, 1, 1, 1, 0, 0, 0, 23, 59})});
}

TEST_F(GridTest, PaintsTheLinesFromThePreviousPeriod)
{
    FourDays();
    CGrid g(host);
    Calculated(g, sGridParam{3, 1, 2, 2, 1, 1, 1.0f, 0, 0, 0, 23, 59});
    auto view = Show(g, 10, 20);
    const QImage img = Painted(g, *view);
    // Hour 78 lies in the last day, where the base is set; hour 6, used below, lies before bar 8,
    // where it is 0.
    const int x = int(view->TimeToX(Minute(78 * 60), 60));
    for (float price : {12.0f, 13.0f, 14.0f, 15.0f, 16.0f})
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(price)), 0x960000u) << price;
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(17.0f)), 0xFFFFFFu) << "two lines each side";
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(6 * 60), 60)), view->PriceToY(15.0f)), 0xFFFFFFu)
        << "from the previous period's first bar on";
}

TEST_F(GridTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CGrid>(); }

} // namespace
} // namespace kh::test
