// Keltner Channel: MA(close, L) ± k % of the average true range with L (true range from bar 2,
// exponentially smoothed from 0) — neither the classic nor the modern textbook channel; texts
// in their own line order, records and pixels.

#include "familytest.h"
#include "indicators/averages/keltner.h"

namespace kh::test::averages {
namespace {

using KeltnerTest = FamilyTest;

// Three series come out of one calculation: the centre is an average of the close, and the bands
// lie at a percentage of the smoothed true range above and below it. Series and line names count
// centre, upper, lower, whereas the value texts count upper, middle, lower, so an index must not
// be carried from one to the other. The tests fix both orders, the numbers behind the bands, the
// limits of the records and which record's width is used for drawing.
TEST_F(KeltnerTest, NewObjectIsATenBarChannelAtHalfTheRange)
{
    CKeltner k(host);
    EXPECT_EQ(k.GetTypeId(), 38u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("Keltner Channel"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("KeltnerChannel")) << "the name the add dialog lists";
    EXPECT_EQ(k.GetLabel(), QStringLiteral("S: 10, 50.00"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Center Line"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("Band Upper"));
    EXPECT_EQ(k.GetLineName(2), QStringLiteral("Band Lower"));
    EXPECT_EQ(k.GetColor(), kNoColor);
    EXPECT_EQ(k.Descriptor().ui, eUi::Editor);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("0000000001000000020000000000204100000000010000000000000000004842"));
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("01000000f0f0f00000000000010000000000c80001000000f0f0f0000000000001000000dc00000001000000"
                         "f0f0f0000000000001000000dc000000"));
    // The label is made before the stored defaults are read.
    const sKeltnerParam stored{0, 1, 2, 20, 1, 1, 0, 25};
    StoreDefault(QStringLiteral("KeltnerParam"), &stored, sizeof stored);
    CKeltner fromDefaults(host);
    EXPECT_EQ(fromDefaults.Param().length, 20.0f);
    EXPECT_EQ(fromDefaults.GetLabel(), QStringLiteral("S: 10, 50.00"));
    ExpectStoredDefaults<CKeltner>(QStringLiteral("Keltner"), stored, sKeltnerAppearance{});
}

TEST_F(KeltnerTest, ChannelAroundTheAverageOfTheClose)
{
    struct Case {
        const char* what;
        sKeltnerParam p;
        std::vector<float> centre, upper, lower;
        QString label;
    };
    const std::vector<float> mid = {10, 10.5f, 10.5f, 11.16667f, 11.83333f, 12.5f, 13.16667f, 13.16667f, 14, 14.66667f, 15.5f, 16.16667f};
    // Length 3 smooths with 2 / (3 + 1) = 0.5. At bar 2 the true range 1.1 gives 0.55, half of
    // which is 0.275, so the bands are 10.5 ± 0.275. At bar 3 the range is 12.4 - 10.5 = 1.9,
    // measured from the previous close, which gives 0.55 + 0.5·(1.9 - 0.55) = 1.225 and an offset
    // of 0.6125. On bars 0 and 1 the range is still 0 and the three lines coincide.
    const Case cases[] = {
        {"simple 3 at 50 %", {0, 1, 2, 3, 0, 1, 0, 50}, mid,
         {10, 10.5f, 10.775f, 11.77917f, 12.51458f, 13.11562f, 13.92448f, 13.87057f, 14.90195f, 15.46764f, 16.17549f, 16.95441f},
         {10, 10.5f, 10.225f, 10.55417f, 11.15208f, 11.88438f, 12.40885f, 12.46276f, 13.09805f, 13.86569f, 14.82451f, 15.37892f},
         QStringLiteral("S: 3, 50.00")},
        {"k 0: the bands on the centre", {0, 1, 2, 3, 0, 1, 0, 0}, mid, mid, mid, QStringLiteral("S: 3, 0.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CKeltner k(host);
        Run(k, c.p);
        ExpectLine(k, 0, c.centre);
        ExpectLine(k, 1, c.upper);
        ExpectLine(k, 2, c.lower);
        EXPECT_EQ(k.GetLabel(), c.label);
    }
    // Average type 3 has no letter in the label, unlike types 0 and 1, and the label is renewed by
    // ApplyParams() without a run.
    sKeltnerParam weighted{0, 1, 2, 3, 3, 1, 0, 50};
    CKeltner k(host);
    ASSERT_TRUE(k.ApplyParams(Block(weighted)));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("3, 50.00"));
}

TEST_F(KeltnerTest, TextsReadUpperMiddleLower)
{
    Series();
    CKeltner k(host);
    Run(k, sKeltnerParam{0, 1, 2, 3, 0, 1, 0, 50});
    k.SetDigits(2);
    EXPECT_EQ(k.GetValueText(0, 2, 1), QStringLiteral("Kelt [UL]: 10.78"));
    EXPECT_EQ(k.GetValueText(1, 2, 1), QStringLiteral("Kelt [ML]: 10.50"));
    EXPECT_EQ(k.GetValueText(2, 2, 1), QStringLiteral("Kelt [LL]: 10.23"));
    EXPECT_EQ(k.GetValueText(2, 2, 0), QStringLiteral("10.23"));
    EXPECT_EQ(k.GetValueText(0, 12, 1), QString());
    // A line number beyond the three falls back to the centre line.
    EXPECT_EQ(k.GetSeries(0), k.GetSeries(9));
    auto view = Show(k, 0, 20);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()),
              QStringLiteral("T\nS: 3, 50.00\n\nUpper: 10.78\nMiddle: 10.50\nLower: 10.23"));
    // With the lock stamp set, a "Locked" line follows the time in the cursor text.
    chart.lockStamp = 1;
    EXPECT_TRUE(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
    // The range is the bands'.
    float lo = 1e9f, hi = -1e9f;
    int digits = 0;
    // Asking for a single bar makes the result exactly the two bands of bar 2, 10.5 ± 0.275.
    k.GetMinMax(Minute(2), Minute(2), lo, hi, digits);
    EXPECT_NEAR(lo, 10.225f, 1e-4f);
    EXPECT_NEAR(hi, 10.775f, 1e-4f);
}

TEST_F(KeltnerTest, Records)
{
    ExpectExactRecord<CKeltner>();
    ExpectRecordsRoundTrip<CKeltner>(sKeltnerParam{3, 1, 2, 14, 1, 1, 0, 75});
    ExpectRefused<CKeltner>(sKeltnerParam{0, 1, 2, 1e6f, 0, 1, 0, 50});
}

// Every line is drawn with the upper record's width.
TEST_F(KeltnerTest, PaintsThreeLinesWithTheUpperWidth)
{
    const std::vector<float> c(10, 5.0f), h(10, 6.0f), l(10, 4.0f);
    Bars(c, h, l, c);
    CKeltner k(host);
    // Length 1 makes the smoothing factor 2 / (1 + 1) = 1, so the full range of 2 counts at once
    // and 100 % puts the bands at 7 and 3.
    Run(k, sKeltnerParam{CTestBars::kClose, 1, 2, 1, 0, 1, 0, 100});  // true range 2 from bar 2
    auto view = Show(k, 0, 10);
    sKeltnerAppearance a;
    // Both bands share one default colour, so the lower one is recoloured to tell them apart.
    a.lower.lineColor = 0x00AA00;
    a.centre.width = 9;
    view->SetAppearance(&a, sizeof a);
    const QImage img = Painted(k, *view);
    EXPECT_EQ(PixelOfLine(img, *view, 5.0f), 0xC80000u);
    EXPECT_EQ(PixelOfLine(img, *view, 7.0f), 0x0000DCu);
    EXPECT_EQ(PixelOfLine(img, *view, 3.0f), 0x00AA00u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(4), 1)) + 3, view->PriceToY(5.0f) + 3), 0xFFFFFFu);
}

TEST_F(KeltnerTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CKeltner>(sKeltnerParam{}); }

} // namespace
} // namespace kh::test::averages
