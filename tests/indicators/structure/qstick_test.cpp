// QStick: identity and blocks, refused lengths, values against independently computed ones,
// texts, records and the pixels of its line.

#include "indicators/structure/qstick.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using QStickTest = FamilyTest;

TEST_F(QStickTest, NewObjectHasItsIdentityBlocksAndLevel)
{
    CQStick q(host);
    EXPECT_EQ(q.GetTypeId(), 66u);
    EXPECT_EQ(q.GetKindName(), QStringLiteral("QStick"));
    EXPECT_EQ(GetAtomName(q.GetScaleAtom()), QStringLiteral("QStickScale100"));
    EXPECT_TRUE(q.HasOwnPane());
    EXPECT_FALSE(q.HasSourceConditions());
    EXPECT_EQ(q.GetDigits(), 2);
    EXPECT_EQ(q.GetLabel(), QStringLiteral("14.000"));
    EXPECT_EQ(q.GetLineName(0), QStringLiteral("QStick Value"));
    // Blocks are compared as little-endian bytes: 00006041 is the float 0x41600000, 14.0, which
    // the label shows as 14.000.
    EXPECT_EQ(Hex(q.ParamBytes()), QByteArray("03000000" "00000000" "00006041" "00000000"));
    // Seventeen words of four bytes make the 68 bytes that "Save as Default" stores; the last two
    // are the floats -25 and 25.
    EXPECT_EQ(Hex(q.AppearanceBytes()), QByteArray("00000000" "01000000"
                                                   "01000000" "f0f0f000" "00000000" "0000803f" "00640000"
                                                   "00000000" "00000000" "02000000" "0000803f" "80808000"
                                                   "00000000" "01000000" "00ff0000" "0000c8c1" "0000c841"));
    // Asserted rather than expected, because the next line dereferences object 0 through an
    // unchecked cast.
    ASSERT_EQ(q.GetLinkedObjectCount(), 1);
    EXPECT_EQ(static_cast<CLevel*>(q.GetLinkedObject(0).get())->value, 0.0);
}

// Chande's QStick, the simple average of close - open (a growing window over the first bars),
// computed once by a short Python script from the sample bars.
TEST_F(QStickTest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        sQStickParam p;
        std::vector<float> expected;
    };
    // The first two fields pick the lines to subtract, the second from the first, so {1, 2} gives
    // high - low. The length 1 row lists the bodies that the length 3 row averages: bar 0 is 0.5,
    // bar 1 is (0.5 + 1.0) / 2 = 0.75, and from bar 2 on the window is full: (0.5 + 1.0 + 0.5) / 3
    // = 0.666667.
    const Case cases[] = {
        {"length 3", {3, 0, 3.0f, 0}, {0.5f, 0.75f, 0.666667f, 0.6f, 0.433333f, 0.333333f, 0.5f, 0.366667f, 0.466667f, 0.0f}},
        {"length 1: the bodies", {3, 0, 1.0f, 0}, {0.5f, 1.0f, 0.5f, 0.3f, 0.5f, 0.2f, 0.8f, 0.1f, 0.5f, -0.6f}},
        {"high - low", {1, 2, 1.0f, 0}, {1.5f, 2.0f, 2.0f, 1.5f, 2.0f, 2.0f, 2.0f, 1.5f, 2.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample();
        CQStick q(host);
        Calculated(q, c.p);
        ExpectLine(q, 0, c.expected);
        EXPECT_EQ(q.GetLabel(), FormatNumber(c.p.length, 3));
    }
}

TEST_F(QStickTest, TextsAndRefusedBlocks)
{
    Sample();
    // A new object reports 2 digits, yet the values below carry four decimals: they follow the
    // source. The length in the cursor text keeps its three.
    series.SetDigits(4);
    CQStick q(host);
    Calculated(q, sQStickParam{3, 0, 3.0f, 0});
    EXPECT_EQ(q.GetValueText(0, 1, 1), QStringLiteral("QStick: 0.7500"));
    EXPECT_EQ(q.GetValueText(0, 1, 0), QStringLiteral("0.7500"));
    // The sample has ten bars, so index 10 is one past the last and gives an empty text.
    EXPECT_EQ(q.GetValueText(0, 10, 1), QString());
    auto view = Show(q, -1, 1);
    EXPECT_EQ(q.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()), QStringLiteral("T\n3.000\n\nValue: 0.7500"));
    // NaN compares false with every number, so a check that only asks "too small or too large?"
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A length the average cannot take would leave the old line under the new label.
    for (const sQStickParam& p : {sQStickParam{3, 0, nan, 0}, sQStickParam{3, 0, 100001.0f, 0}, sQStickParam{3, 0, 3, 7},
                                  sQStickParam{3, 0, 0.0f, 0}, sQStickParam{3, 0, 0.5f, 0}, sQStickParam{3, 0, -1.0f, 1}})
        EXPECT_FALSE(q.ApplyParams(BlockBytes(p))) << p.length;
}

TEST_F(QStickTest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CQStick q(host);
    // All four fields differ from a new object's, so a field lost in the record would show.
    q.ApplyParams(BlockBytes(sQStickParam{1, 2, 9.5f, 1}));
    ExpectRecordRoundTrip(q);
    ExpectRecordsRefused<CQStick>({Bytes(sQStickParam{3, 0, 1e9f, 0})});
}

TEST_F(QStickTest, PaintsItsLine)
{
    // Every bar opens at 5 and closes at 6, so the average is 1 over any window and the line is
    // flat. That is why a pixel 3 to the right of bar 5 can still be expected on it.
    Bars(std::vector<float>(10, 5), std::vector<float>(10, 6), std::vector<float>(10, 4), std::vector<float>(10, 6));
    CQStick q(host);
    Calculated(q, sQStickParam{3, 0, 3.0f, 0});
    auto view = Show(q, -2, 2);
    const QImage img = Painted(q, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(1.0f)), 0x006400u);
}

TEST_F(QStickTest, MissingInputsLeaveTheOutput)
{
    // One block names a line beyond the source's, the other a negative one, so each of the two
    // inputs is missing once.
    ExpectMissingInputsLeaveOutputs<CQStick>({sQStickParam{99, 0, 3, 0}, sQStickParam{3, -1, 3, 0}});
}

TEST_F(QStickTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CQStick>(); }

} // namespace
} // namespace kh::test
