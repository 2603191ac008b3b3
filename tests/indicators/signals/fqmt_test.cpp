// FQMT Indicator: identity, blocks and default levels, the centre of gravity against independently
// computed values (thresholds from the first two levels), texts, records, its lines and the
// arrows on the source's pane with their hit rectangles.

#include "indicators/signals/fqmt.h"

#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using CoGTest = FamilyTest;

// Returns a reference into the object, so tests can move a threshold by assigning to `value`. The
// index must name an existing linked object; one that is not a CLevel makes the cast throw
// std::bad_cast.
CLevel& Level(CCoG& c, int index) { return dynamic_cast<CLevel&>(*c.GetLinkedObject(index)); }

TEST_F(CoGTest, NewObjectHasItsIdentityBlocksAndLevels)
{
    CCoG c(host);
    EXPECT_EQ(c.GetTypeId(), 87u);
    EXPECT_EQ(c.GetKindName(), QStringLiteral("FQMT Indicator"));
    EXPECT_EQ(GetAtomName(c.GetShortNameAtom()), QStringLiteral("CoG"));
    EXPECT_EQ(GetAtomName(c.GetScaleAtom()), QStringLiteral("Scale100"));
    EXPECT_TRUE(c.HasOwnPane());
    EXPECT_EQ(c.GetDigits(), 3);
    EXPECT_EQ(c.GetLabel(), QString());
    EXPECT_EQ(c.GetLineName(3), QStringLiteral("Sell Signals"));
    // The fourth value, 0a000000, is the built-in length of 10.
    EXPECT_EQ(Hex(c.ParamBytes()), QByteArray("00000000" "01000000" "02000000" "0a000000" "00000000" "00000000"));
    EXPECT_EQ(Hex(c.AppearanceBytes()), QByteArray("01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "dc000000"
                                                   "0000ff00" "ff000000" "01000000"));
    ASSERT_EQ(c.GetLinkedObjectCount(), 3);
    // The levels sit around the value a constant input gives: -(1 + … + 10) / 10 = -5.5 for length
    // 10. Level 0 is the sell threshold just above it, level 1 the buy threshold just below, level
    // 2 the centre itself.
    EXPECT_DOUBLE_EQ(Level(c, 0).value, -5.49);
    EXPECT_DOUBLE_EQ(Level(c, 1).value, -5.51);
    EXPECT_DOUBLE_EQ(Level(c, 2).value, -5.5);
    EXPECT_EQ(c.GetColor(), kNoColor);
}

TEST_F(CoGTest, LengthsOutsideOneTo100000AreRefused)
{
    for (int32_t length : {0, -1, 100001}) {
        CCoG c(host);
        EXPECT_FALSE(c.ApplyParams(BlockBytes(sCoGParam{3, 1, 2, length})));
    }
    // The same limits hold for stored records, so a length refused as a parameter cannot come in
    // through a file either.
    ExpectRecordsRefused<CCoG>({Bytes(sCoGParam{3, 1, 2, 0}), Bytes(sCoGParam{3, 1, 2, 1 << 30})});
}

// Ehlers' centre of gravity, CG = −Σ(j+1)·x[i−j] / Σx[i−j], trigger one bar later (a short
// Python script in single precision), thresholds −1.97 (sell) and −1.99 (buy) set on the levels.
TEST_F(CoGTest, ValuesAndSignalsAgainstTheFormula)
{
    Sample();
    CCoG c(host);
    // Set before the calculation, which reads the thresholds. The built-in levels suit length 10;
    // at length 3 the line moves around -(3 + 1) / 2 = -2, far above -5.51, and no buy could
    // occur.
    Level(c, 0).value = -1.97;
    Level(c, 1).value = -1.99;
    Calculated(c, sCoGParam{3, 1, 2, 3});
    // The first value stands at bar 3, the length, although three bars are already there at bar 2.
    ExpectLine(c, 0, {0, 0, 0, -2.00551f, -1.973545f, -1.989334f, -1.967901f, -1.965517f, -1.984055f, -2.004706f});
    ExpectLine(c, 1, {0, 0, 0, 0, -2.00551f, -1.973545f, -1.989334f, -1.967901f, -1.965517f, -1.984055f});
    // A buy needs the main line above the trigger and the trigger below the buy level. Bar 4 has
    // -1.973545 over -2.00551 and qualifies; at bar 6 the trigger is -1.989334, just above -1.99,
    // so there is no mark.
    ExpectLine(c, 2, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    // Sells mirror this: at bar 8 the trigger, -1.965517, is above -1.97 and the main line below
    // it. At bar 5 the trigger is only -1.973545, so nothing is marked. Bar 3 sells because its
    // trigger is still the initial 0.
    ExpectLine(c, 3, {0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
}

TEST_F(CoGTest, AWindowSummingToZeroGivesZero)
{
    // Each window of two bars sums to 0, the formula's divisor; the output must be 0 there, not an
    // infinity or a NaN.
    Bars({1, -1, 1, -1, 1});
    CCoG c(host);
    Calculated(c, sCoGParam{3, 1, 2, 2});
    ExpectLine(c, 0, {0, 0, 0, 0, 0});
}

TEST_F(CoGTest, Texts)
{
    Sample();
    CCoG c(host);
    Calculated(c, sCoGParam{3, 1, 2, 3});
    EXPECT_EQ(c.GetValueText(0, 4, 1), QStringLiteral("FQMT [ML]: -1.974"));
    EXPECT_EQ(c.GetValueText(1, 4, 1), QStringLiteral("FQMT [SL]: -2.006"));
    EXPECT_EQ(c.GetValueText(3, 4, 0), QStringLiteral("-1.974")) << "other lines read the main line";
    EXPECT_EQ(c.GetValueText(0, 10, 1), QString());
    auto view = Show(c, -3, 0);
    // The empty label keeps its own line, hence three line breaks before the values.
    EXPECT_EQ(c.GetCursorValueAsText(QStringLiteral("T"), Minute(4), view.get()),
              QStringLiteral("T\n\n\nML: -1.974\nSL: -2.006"));
    EXPECT_EQ(c.GetDisplayName().left(17), QStringLiteral("FQMT Indicator / "));
    EXPECT_FALSE(c.HasSourceConditions()) << "no alert conditions on the price it is computed from";
}

TEST_F(CoGTest, RecordsRoundTrip)
{
    CCoG c(host);
    c.ApplyParams(BlockBytes(sCoGParam{3, 1, 2, 14}));
    ExpectRecordRoundTrip(c);
}

TEST_F(CoGTest, PaintsItsLinesAndArrowsOnTheSourcePane)
{
    for (int32_t show : {1, 0}) {
        SCOPED_TRACE(show);
        sCoGLook look;
        look.showSignals = show;
        host.defaults.clear();
        // Stored before the object is made, because a new object takes its look from the stored
        // defaults.
        StoreDefault(QStringLiteral("FQMTAppearance"), &look, sizeof look);
        Sample();
        CCoG c(host);
        Level(c, 0).value = -1.97;
        Level(c, 1).value = -1.99;
        Calculated(c, sCoGParam{3, 1, 2, 3});
        auto sourceView = Show(series, 0, 20);
        // The arrows are placed by the source's price scale, so the source needs a current view
        // before painting and hit testing.
        series.SetCurrentView(sourceView.get());
        auto view = Show(c, -2.1f, -1.9f);
        const QImage img = Painted(c, *view);
        const int x6 = int(view->TimeToX(Minute(6), 1)), x7 = int(view->TimeToX(Minute(7), 1));
        const int y6 = view->PriceToY(-1.967901f), y7 = view->PriceToY(-1.965517f);
        // Between bars 6 and 7 the main line is nearly flat, so its middle is a steady place to
        // sample, away from the trigger line.
        EXPECT_EQ(PixelAt(img, (x6 + x7) / 2, (y6 + y7) / 2), 0xDC0000u) << "the main line";
        const int x4 = int(view->TimeToX(Minute(4), 1));
        // The buy arrow of bar 4 under its low on the source's pane.
        const int yLow = sourceView->PriceToY(kLow[4]);
        EXPECT_EQ(PixelAt(img, x4, yLow + 7) == 0xFF0000u, show == 1);
        // `show` doubles as the expected answer: 1 for a hit on the arrow, 0 when signals are
        // hidden and their rectangles must not react.
        EXPECT_EQ(c.CheckPoint(4, x4, yLow + 10, view.get()), show);
        const int yHigh = sourceView->PriceToY(kHigh[8]);
        const int x8 = int(view->TimeToX(Minute(8), 1));
        EXPECT_EQ(PixelAt(img, x8, yHigh - 7) == 0x0000FFu, show == 1) << "the sell arrow over the high";
        // The series outlives this pass of the loop but `sourceView` does not, so the pointer is
        // cleared before it dangles.
        series.SetCurrentView(nullptr);
    }
}

TEST_F(CoGTest, MissingInputLeavesTheOutput) { ExpectMissingInputsLeaveOutputs<CCoG>({sCoGParam{99, 1, 2, 3}}); }

TEST_F(CoGTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CCoG>(); }

} // namespace
} // namespace kh::test
