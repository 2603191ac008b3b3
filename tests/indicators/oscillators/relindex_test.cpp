// Relative Index: blocks, the percentage change from the reference bar against hand-computed
// values, the reference that follows the first visible bar at painting, the zero reference,
// texts, records, pixels of line and reference line, degenerate data.

#include "indicators/oscillators/relindex.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct RelIndexTest : ::testing::Test, OscFixture {};

TEST_F(RelIndexTest, NewObjectHasItsIdentityAndBlocks)
{
    CRelIndex rel(host);
    EXPECT_EQ(rel.GetTypeId(), 65u);
    EXPECT_EQ(rel.GetKindName(), QStringLiteral("Relative Index"));
    EXPECT_EQ(rel.GetName(), QStringLiteral("RelativeIndex"));
    EXPECT_EQ(rel.GetLabel(), QString());
    EXPECT_TRUE(rel.HasSourceConditions());
    EXPECT_EQ(rel.GetLinkedObjectCount(), 0);
    EXPECT_EQ(Bytes(rel.ParamBytes()).toHex(), Le({3, 0, 0, 0}).toHex());
    EXPECT_EQ(Bytes(rel.AppearanceBytes()).toHex(),
              Le({1, 1, 0xF0F0F0, 0, 1.0f, 0xDC0000, 0, 0, 2, 1.0f, 0xDCDCDC, 0.0f}).toHex());
}

// Values: (X[j] / X[r] - 1) * 100 (the a one-off Python script; r = the first bar not before the reference
// time, bar 0 when there is none).
TEST_F(RelIndexTest, ValuesMeasureFromTheReferenceBar)
{
    OhlcBars();
    struct Case {
        const char* what;
        FILETIME reference;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"bar 2", Minute(2), {-4.58716f, 0.917435f, 0, 4.58716f, 11.0092f, 7.33945f, 3.66973f, 8.25689f, 12.844f, 11.9266f, 15.5963f, 19.2661f}},
        {"before the first bar", 0, {0, 5.76923f, 4.80769f}},
        {"after the last bar", Minute(40), {0, 5.76923f, 4.80769f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRelIndex rel(host);
        auto view = Show(rel, -20, 20);
        chart.left = 0;
        Attach(rel);
        chart.times = {c.reference};
        Painted(rel, *view);  // the paint takes the first visible time as reference
        EXPECT_EQ(rel.ReferenceTime(), c.reference);
        ExpectSeries(rel, 0, c.expected);
    }
    // A reference value of 0 gives a line of 0s.
    const std::vector<float> x{2, 4, 1};
    std::vector<float> out(3, 9.0f);
    const std::vector<FILETIME> t{Minute(0), Minute(1), Minute(2)};
    const std::vector<float> zero{0, 4, 1};
    CalcRelIndex(zero, t, out, Minute(0));
    EXPECT_EQ(out, std::vector<float>({0, 0, 0}));
    CalcRelIndex(x, t, out, Minute(0));
    EXPECT_EQ(out, std::vector<float>({0, 100, -50}));
}

TEST_F(RelIndexTest, TextsAndRecords)
{
    Bars({2, 4, 1});
    CRelIndex rel(host);
    Attach(rel);
    EXPECT_EQ(rel.GetValueText(0, 1, 1), QStringLiteral("RelIdx: 100.00"));
    auto view = Show(rel, -100, 100);
    EXPECT_EQ(rel.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\n\n-50.00"));
    ExpectClassRecord<CRelIndex>({});
    ExpectPageRecordsRoundTrip(rel, QString());
}

TEST_F(RelIndexTest, PaintsLineAndReferenceLine)
{
    Bars({2, 2, 2, 2, 2});
    CRelIndex rel(host);
    Attach(rel);
    auto view = Show(rel, -10, 10);
    sRelIndexAppearance a;
    a.referenceValue = 5;
    view->SetAppearance(&a, sizeof a);
    const QImage img = Painted(rel, *view);
    EXPECT_EQ(PixelAt(img, 200, view->PriceToY(5)), 0xDCDCDCu);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(2), 1)), view->PriceToY(0)), 0xDC0000u);
}

TEST_F(RelIndexTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CRelIndex>(); }

} // namespace
} // namespace kh::test
