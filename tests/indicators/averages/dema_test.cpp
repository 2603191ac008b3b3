// DEMA: not the textbook DEMA (2·EMA − EMA(EMA)) but the difference of two exponential averages
// seeded with the first input, with an exponential signal line of it (a MACD of real-valued
// lengths); texts, the default level, records and pixels.

#include "familytest.h"
#include "indicators/averages/dema.h"

namespace kh::test::averages {
namespace {

using DEMATest = FamilyTest;

TEST_F(DEMATest, NewObjectIsInItsOwnPaneWithALevelAtZero)
{
    CDEMA k(host);
    EXPECT_EQ(k.GetTypeId(), 5u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("DEMA"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("8.3897, 17.5185, 9.0503"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("DEMA"));
    EXPECT_EQ(k.GetLineName(1), QStringLiteral("Signal"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 4);
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetColor(), kNoColor);
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
    const auto* level = static_cast<const CLevel*>(k.GetLinkedObject(0).get());
    EXPECT_EQ(level->value, 0.0);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000363c0641e3258c4107ce1041"));
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("0100000001000000f0f0f0000000000001000000dc00000001000000f0f0f00000000000010000000000dc00000000"
                         "00000000000200000001000000ffffff0000000000"));
    // The label is made from the built-in lengths before the stored defaults are read.
    const sDEMAParam stored{0, 3, 6, 4};
    StoreDefault(QStringLiteral("DEMAParam"), &stored, sizeof stored);
    CDEMA fromDefaults(host);
    EXPECT_EQ(fromDefaults.Param().length2, 6.0f);
    EXPECT_EQ(fromDefaults.GetLabel(), QStringLiteral("8.3897, 17.5185, 9.0503"));
    ExpectStoredDefaults<CDEMA>(QStringLiteral("DEMA"), stored, sDEMAAppearance{});
}

TEST_F(DEMATest, DifferenceAndSignalFromBarZero)
{
    struct Case {
        const char* what;
        sDEMAParam p;
        std::vector<float> dema, signal;
    };
    const std::vector<float> zeros(12, 0.0f);
    const Case cases[] = {
        {"3, 6, 4", {0, 3, 6, 4},
         {0, 0.2142857f, 0.1530612f, 0.430758f, 0.6826843f, 0.5679888f, 0.7673134f, 0.5145989f, 0.779401f, 0.9769159f,
          0.8007546f, 0.944875f},
         {0, 0.08571429f, 0.1126531f, 0.239895f, 0.4170107f, 0.477402f, 0.5933665f, 0.5618595f, 0.6488761f, 0.780092f,
          0.7883571f, 0.8509642f}},
        {"all lengths 1: zero", {0, 1, 1, 1}, zeros, zeros},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Series();
        CDEMA k(host);
        Run(k, c.p);
        ExpectLine(k, 0, c.dema);
        ExpectLine(k, 1, c.signal);
    }
    // A length of −1 or below has no constant: the lines keep what they held.
    Series();
    CDEMA k(host);
    Run(k, sDEMAParam{0, 3, 6, 4});
    Run(k, sDEMAParam{0, -1, 6, 4});
    EXPECT_NEAR(k.GetSeries(0)[1], 0.2142857f, 1e-5f);
    Run(k, sDEMAParam{0, 3, 6, -7});
    EXPECT_NEAR(k.GetSeries(1)[1], 0.08571429f, 1e-5f);
}

TEST_F(DEMATest, TextsAndRecords)
{
    Series();
    CDEMA k(host);
    Run(k, sDEMAParam{0, 3, 6, 4});
    k.SetDigits(3);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("3.0000, 6.0000, 4.0000"));
    EXPECT_EQ(k.GetValueText(0, 1, 1), QStringLiteral("DEMA: 0.214"));
    EXPECT_EQ(k.GetValueText(1, 1, 1), QStringLiteral("DEMA [Sig]: 0.086"));
    EXPECT_EQ(k.GetValueText(1, 1, 0), QStringLiteral("0.086"));
    EXPECT_EQ(k.GetSeries(5), k.GetSeries(0));
    auto view = Show(k, -1, 1);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\n3.0000, 6.0000, 4.0000\n\nDEMA: 0.214\nSignal: 0.086"));
    ExpectExactRecord<CDEMA>();
    ExpectRecordsRoundTrip<CDEMA>(sDEMAParam{3, 5, 10, 2.5f});
}

// The signal line is painted first, the DEMA line over it.
TEST_F(DEMATest, PaintsTheDemaLineOverTheSignal)
{
    Bars(std::vector<float>(10, 5.0f));
    CDEMA k(host);
    Attach(k);
    auto view = Show(k, -5, 5);
    EXPECT_EQ(PixelOfLine(Painted(k, *view), *view, 0.0f), 0x0000DCu);
}

TEST_F(DEMATest, DegenerateDataIsSafe) { ExpectDegenerateDataSafe<CDEMA>(sDEMAParam{0, 3, 6, 4}); }

} // namespace
} // namespace kh::test::averages
