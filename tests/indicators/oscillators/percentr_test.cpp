// Williams %R: blocks and levels, values against independently computed ones (window extremes,
// so negative and large prices work), texts, records, pixels and degenerate data.

#include "indicators/oscillators/percentr.h"
#include "oscfixture.h"

namespace kh::test {
namespace {

struct PercentRTest : ::testing::Test, OscFixture {};

TEST_F(PercentRTest, NewObjectHasItsIdentityBlocksAndLevels)
{
    CPercentR r(host);
    EXPECT_EQ(r.GetTypeId(), 6u);
    EXPECT_EQ(r.GetKindName(), QStringLiteral("Williams %R"));
    EXPECT_EQ(r.GetLabel(), QStringLiteral("10"));
    EXPECT_EQ(GetAtomName(r.GetShortNameAtom()), QStringLiteral("Williams %R")) << "the key, where no other name is given";
    EXPECT_EQ(r.Descriptor().sheetCaption, std::u16string_view(u"Wiiliams %R Settings"));
    EXPECT_EQ(r.GetLinkedObjectCount(), 3);
    EXPECT_EQ(Bytes(r.ParamBytes()).toHex(), Le({0, 1, 2, 10}).toHex());
    EXPECT_EQ(Bytes(r.AppearanceBytes()).toHex(),
              Le({1, 1, 1, 1, 0xF0F0F0, 0, 1, 0xDC0000, 0, 0, 2, 1, 0x0000DC, 0, 0, 2, 1, 0xFFFFFF, 0, 0, 2, 1, 0xDC0000,
                  85.0f, 50.0f, 15.0f})
                  .toHex());
}

// Values: a one-off Python script, 100 - (HH - C) / (HH - LL) * 100 over the last n bars from bar n, 50
// before and on a flat range (TA_WILLR + 100, the fast %K). Negative prices and prices above
// 1,000,000 take their own window extremes.
TEST_F(PercentRTest, ValuesPlaceTheCloseInTheRange)
{
    OhlcBars();
    CPercentR r(host);
    Calc(r, sPercentRParam{CTestBars::kClose, 1, 2, 3});
    ExpectSeries(r, 0, {50, 50, 50, 85.7142f, 88.8889f, 60, 20, 56.25f, 82.3529f, 65, 78.5715f, 85.7143f});

    struct Case {
        const char* what;
        float offset;
    };
    for (const Case c : {Case{"negative", -100.0f}, Case{"above a million", 2'000'000.0f}}) {
        SCOPED_TRACE(c.what);
        // High 2, low 0, close 1 around the offset: the middle of the range.
        std::vector<float> h(4, c.offset + 2), l(4, c.offset), cl(4, c.offset + 1);
        Bars(cl, h, l, cl);
        CPercentR shifted(host);
        Calc(shifted, sPercentRParam{CTestBars::kClose, 1, 2, 2});
        ExpectSeries(shifted, 0, {50, 50, 50, 50});
        h[3] = c.offset + 4;
        Bars(cl, h, l, cl);
        CPercentR again(host);
        Calc(again, sPercentRParam{CTestBars::kClose, 1, 2, 2});
        ExpectSeries(again, 0, {50, 50, 50, 25});
    }
}

TEST_F(PercentRTest, TextsAndRecords)
{
    OhlcBars();
    CPercentR r(host);
    Calc(r, sPercentRParam{CTestBars::kClose, 1, 2, 3});
    EXPECT_EQ(r.GetValueText(0, 6, 1), QStringLiteral("%R: 20.00"));
    auto view = Show(r, 0, 100);
    EXPECT_EQ(r.GetCursorValueAsText(QStringLiteral("T"), Minute(6), view.get()), QStringLiteral("T\n20.00"));
    ExpectClassRecord<CPercentR>({Le({0, 1, 2, 0}), Le({0, 1, 2, -5}), Le({0, 1, 2, 1000000})});
    ExpectPageRecordsRoundTrip(r, QStringLiteral("3"));
}

TEST_F(PercentRTest, PaintsItsLine)
{
    Bars(std::vector<float>(6, 3.0f));
    CPercentR r(host);
    Attach(r);
    auto view = Show(r, 0, 100);
    const QImage img = Painted(r, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(3), 1)), view->PriceToY(50)), 0xDC0000u);
}

TEST_F(PercentRTest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CPercentR>(); }

} // namespace
} // namespace kh::test
