// TRIX: identity and blocks, values (the shared table of triplecases.h), lengths refused, texts,
// the plot type in records (from version 52) and the pixels and hit test of each plot type.

#include "indicators/macd/trix.h"

#include "triplecases.h"

namespace kh::test {
namespace {

using TRIXTest = FamilyTest;

TEST_F(TRIXTest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CTRIX k(host);
    EXPECT_EQ(k.GetTypeId(), 17u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("TRIX"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("ScaleTRIX"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_FALSE(k.HasSourceConditions());
    EXPECT_EQ(k.GetDigits(), 3);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("5.000"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("TRIX Value"));
    EXPECT_EQ(k.GetPlotType(), 1);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0000a040"));
    EXPECT_EQ(k.GetAppearanceSize(93), 48u);
}

TEST_F(TRIXTest, ValuesAgainstTheFormula) { ExpectTripleValues<CTRIX>(*this); }

TEST_F(TRIXTest, LengthsRefused) { ExpectTripleLengthsRefused<CTRIX>(*this, QStringLiteral("TRIX")); }

TEST_F(TRIXTest, Texts)
{
    Sample();
    CTRIX k(host);
    Calculated(k, sTripleParam{CTestBars::kClose, 2});
    EXPECT_EQ(k.GetValueText(0, 2, 1), QStringLiteral("TRIX: 5.415"));
    auto view = Show(k, -10, 10);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(2), view.get()), QStringLiteral("T\n2.000\n\nValue: 5.415"));
}

// The record is the 8-byte block and, from version 52, the plot type: written and read back the
// same; an older file keeps the built-in type; an unknown type fails the load.
TEST_F(TRIXTest, RecordsCarryThePlotType)
{
    CTRIX k(host);
    k.ApplyParams(BlockBytes(sTripleParam{3, 7.5f}));
    ASSERT_TRUE(k.SetPlotType(2));
    EXPECT_FALSE(k.SetPlotType(3));
    const QByteArray saved = Written([&](QIODevice& f) { return k.Save(f); });
    EXPECT_EQ(saved.toHex(), QByteArray("03000000" "0000f040" "02000000"));
    ExpectRecordRoundTrip(k);
    // A record cut short fails; values the kind cannot use are mended: an unknown plot type keeps
    // the object's, a length of 0 becomes 1.
    struct Case {
        const char* what;
        QByteArray record;
        int version;
        bool loads;
        int plotType;
        float length;
    };
    const Case cases[] = {
        {"current", saved, 93, true, 2, 7.5f},
        {"version 51: no plot type", saved.left(8), 51, true, 1, 7.5f},
        {"version 52 without it", saved.left(8), 52, false, 1, 5.0f},
        {"unknown plot type", saved.left(8) + QByteArray::fromHex("07000000"), 93, true, 1, 7.5f},
        {"refused length", QByteArray::fromHex("03000000" "00000000" "02000000"), 93, true, 2, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer b;
        b.setData(c.record);
        b.open(QIODevice::ReadOnly);
        CTRIX back(host);
        EXPECT_EQ(back.Load(b, c.version), c.loads);
        EXPECT_EQ(back.GetPlotType(), c.plotType);
        EXPECT_EQ(back.Param().length, c.length);
    }
}

// Each plot type draws at the value's height; the histogram hit-tests between 0 and the bar's
// top, the line near the line.
TEST_F(TRIXTest, PaintsAndHitTestsEachPlotType)
{
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        Bars({1, 2, 4, 8, 16, 32, 64, 128, 256, 512});
        CTRIX k(host);
        Calculated(k, sTripleParam{CTestBars::kClose, 1});  // doubling: 100 from bar 1
        k.SetPlotType(type);
        auto view = Show(k, 0, 200);
        const QImage img = Painted(k, *view);
        const int x = int(view->TimeToX(Minute(5), 1));
        EXPECT_EQ(PixelAt(img, x, view->PriceToY(100.0f)), 0xDC0000u);
        EXPECT_EQ(k.CheckPoint(5, x, view->PriceToY(50.0f), view.get()), type == 1 ? 1 : 0);
    }
}

TEST_F(TRIXTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CTRIX>(); }

} // namespace
} // namespace kh::test
