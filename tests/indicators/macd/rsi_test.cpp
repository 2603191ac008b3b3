// RSI: identity and blocks, periods refused, values against the formula (an all-gain window
// reads 100), texts and the locked cursor, records, the older 104-byte appearance, pixels.

#include "indicators/macd/rsi.h"

#include <QBuffer>
#include <cstring>

#include "chart/model/chartio.h"
#include "volatility/familyfixture.h"

namespace kh::test {
namespace {

using RSITest = FamilyTest;

TEST_F(RSITest, NewObjectHasItsIdentityAndBuiltInBlocks)
{
    CRSI k(host);
    EXPECT_EQ(k.GetTypeId(), 3u);
    EXPECT_EQ(k.GetKindName(), QStringLiteral("RSI"));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("RSI"));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QStringLiteral("Scale100"));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), 2);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Len: 9.000"));
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Value"));
    // Each group is a 32-bit little-endian word: 00001041 is 0x41100000, the f32 9.0 that the
    // label shows as 9.000.
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "00001041" "00000000"));
    // The 30 words are three single ones, four pens of five words with an f32 width as the fourth
    // (0000803f is 1.0), the level values 80, 50 and 20, and a last 16 bytes ending in the zone
    // limits 25 and 75. Colours are COLORREF with red in the lowest byte, so 0000dc00 is 0xDC0000,
    // a blue.
    EXPECT_EQ(Hex(k.AppearanceBytes()),
              QByteArray("01000000" "01000000" "01000000"
                         "01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"
                         "00000000" "00000000" "02000000" "0000803f" "dc000000"
                         "00000000" "00000000" "02000000" "0000803f" "ffffff00"
                         "00000000" "00000000" "02000000" "0000803f" "0000dc00"
                         "0000a042" "00004842" "0000a041"
                         "01000000" "dc000000" "0000c841" "00009642"));
    // The levels take their values from the block in the same order, but their colours differ from
    // its pens. The cast below is unchecked, so it holds only while these linked objects are
    // CLevel.
    ASSERT_EQ(k.GetLinkedObjectCount(), 3);
    const double values[] = {80, 50, 20};
    const COLORREF colours[] = {0xC80000, 0x323232, 0x0000C8};
    for (int i = 0; i < 3; ++i) {
        const auto* level = static_cast<const CLevel*>(k.GetLinkedObject(i).get());
        EXPECT_EQ(level->value, values[i]);
        EXPECT_EQ(level->lineColor, colours[i]);
        EXPECT_EQ(level->penStyle, 2u);
    }
}

// The stored defaults are "RSIParam" and "RSIAppearanceEx"; a stored period the kind refuses
// keeps the built-in one.
TEST_F(RSITest, StoredDefaultsAndPeriodsRefused)
{
    struct Case {
        const char* what;
        float period;
        float expected;
    };
    // 0 is accepted although 0.5 is not, so the allowed periods are not one unbroken range. NaN
    // fails every ordered comparison, so a check that only looks for "too small" or "too large"
    // would let it in.
    const Case cases[] = {
        {"14", 14, 14}, {"0: all zeros", 0, 0}, {"1", 1, 1}, {"0.5: refused", 0.5f, 9},
        {"-1: refused", -1, 9}, {"100001: refused", 100001, 9}, {"NaN: refused", std::numeric_limits<float>::quiet_NaN(), 9},
    };
    // Stored once for all cases: the colour must still arrive when the parameter block beside it
    // is refused, so the two blocks are judged separately.
    sRSIAppearance look;
    look.line.lineColor = 0x123456;
    StoreDefault(QStringLiteral("RSIAppearanceEx"), &look, sizeof look);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sRSIParam p{3, c.period, 1};
        StoreDefault(QStringLiteral("RSIParam"), &p, sizeof p);
        // Made after the store, because the defaults are taken up while the object is constructed.
        CRSI k(host);
        EXPECT_EQ(k.Param().period, c.expected);
        EXPECT_EQ(k.LineOf(0, k.AppearanceBytes()).lineColor, 0x123456u);
    }
}

// The smoothing from bar 1 with seeds 0 and 0.00001 (not TA-Lib's averaged seed), computed with
// a short Python script in double precision from the sample closes. Where the fall is exactly 0
// an all-gain bar reads 100 (a plain reading of the formula gives 0 there) and a bar where
// nothing moved 0.
TEST_F(RSITest, ValuesAgainstTheFormula)
{
    struct Case {
        const char* what;
        std::vector<float> closes;
        float period;
        std::vector<float> expected;
    };
    // Each average is (previous * (period - 1) + change) / period. With period 3 and closes 10.5
    // then 12, the gain is 1.5 / 3 = 0.5 and the loss 0.00002 / 3, so bar 1 reads 100 * 0.5 /
    // 0.5000067 = 99.9987. The tiny loss seed is why it is not 100. With period 1 the previous
    // average has weight 0, the seed vanishes and a bar reads exactly 100 or 0.
    const Case cases[] = {
        {"period 3", kClose, 3, {0, 99.9987f, 99.9991f, 58.8232f, 83.5292f, 49.4773f, 77.2727f, 55.9591f, 73.3905f, 44.3127f}},
        {"period 9", kClose, 9, {0, 99.9947f, 99.9961f, 69.9504f, 83.4976f, 60.1635f, 75.5421f, 62.9284f, 71.4268f, 55.5831f}},
        {"period 2.5", kClose, 2.5f, {0, 99.999f, 99.9994f, 54.5453f, 83.9938f, 46.0061f, 78.4676f, 53.6543f, 74.7363f, 40.6629f}},
        {"period 1: gains 100, losses 0", kClose, 1, {0, 100, 100, 0, 100, 0, 100, 0, 100, 0}},
        {"period 1, unchanged bars", {5, 5, 6, 6}, 1, {0, 0, 100, 0}},
        {"period 0", kClose, 0, std::vector<float>(10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars(c.closes, c.closes, c.closes, c.closes, std::vector<float>(c.closes.size(), 1));
        CRSI k(host);
        Calculated(k, sRSIParam{CTestBars::kClose, c.period, 0});
        ExpectLine(k, 0, c.expected);
    }
}

TEST_F(RSITest, TextsAndTheLockedCursor)
{
    Sample();
    CRSI k(host);
    Calculated(k, sRSIParam{CTestBars::kClose, 3, 0});
    // Bar 9 is the last of ten and holds 44.3127, cut to the two digits of the kind; a last
    // argument of 1 adds the name. Bar 10 is past the end and gives an empty text.
    EXPECT_EQ(k.GetValueText(0, 9, 1), QStringLiteral("RSI: 44.31"));
    EXPECT_EQ(k.GetValueText(0, 9, 0), QStringLiteral("44.31"));
    EXPECT_EQ(k.GetValueText(0, 10, 1), QString());
    auto view = Show(k, 0, 100);
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(9), view.get()),
              QStringLiteral("T\nLen: 3.000\n\nValue: 44.31"));
    chart.lockStamp = 7;
    EXPECT_EQ(k.GetCursorValueAsText(QStringLiteral("T"), Minute(9), view.get()),
              QStringLiteral("T\nLocked\n\nValue: 44.31"));
    // The stamp is cleared before the label is read, which shows that the cursor text call stored
    // "Locked" in the object and did not just print it.
    chart.lockStamp = 0;
    EXPECT_EQ(k.GetLabel(), QStringLiteral("Locked")) << "until the label is made again";
}

TEST_F(RSITest, RecordsRoundTripAndUnsafeOnesAreRefused)
{
    CRSI k(host);
    k.ApplyParams(BlockBytes(sRSIParam{3, 14.5f, 1}));
    ExpectRecordRoundTrip(k);
    // A period of 0 would not serve here, since this kind accepts it; the two values lie below and
    // above the range.
    ExpectRecordsRefused<CRSI>({Bytes(sRSIParam{3, -2, 0}), Bytes(sRSIParam{3, 1e9f, 0})});
}

// Files before version 20 hold 104 bytes with whole-number widths: the widths come back as the
// same numbers in f32 and the last 16 bytes are the object's own; from 20 on, 120 bytes as read.
TEST_F(RSITest, OlderViewRecordsLoad)
{
    CRSI k(host);
    // Versions 1 to 19 use the short block; 0 does not count as old and gets the full size.
    EXPECT_EQ(k.GetAppearanceSize(19), 104u);
    EXPECT_EQ(k.GetAppearanceSize(1), 104u);
    EXPECT_EQ(k.GetAppearanceSize(20), 120u);
    EXPECT_EQ(k.GetAppearanceSize(0), 120u);
    struct Case {
        int version;
        uint32_t size;
    };
    for (const Case c : {Case{19, 104}, Case{20, 120}}) {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> stored(120, 0);
        sRSIAppearance a;
        a.line.lineColor = 0x00FF00;
        a.zoneLow = 1.0f;  // past 104: only the newer file has it
        std::memcpy(stored.data(), &a, sizeof a);
        if (c.size == 104) {
            const int32_t widths[] = {3, 2, 4, 5};
            // The first pen starts at byte 12 with its width 12 bytes in, hence 24, and each
            // further pen is 20 bytes on. The integers overwrite the f32 widths; taken over
            // without conversion, the bits of 3 would read as almost 0 and not 3.0.
            const size_t at[] = {24, 44, 64, 84};
            for (int i = 0; i < 4; ++i)
                std::memcpy(stored.data() + at[i], &widths[i], 4);
        }
        // The block is preceded by its own size and followed by a view record. A loader that took
        // 120 bytes from the older file would eat 16 bytes of that record, which the atEnd check
        // and the values below would expose.
        const QByteArray file = Written([&](QIODevice& d) {
            const int32_t words[3] = {0, 1, 0};
            WriteExact(d, words, 12);
            chartio::Put(d, c.size);
            WriteExact(d, stored.data(), c.size);
            sViewRecord r;
            r.Init();
            r.Write(d);
        });
        auto view = Show(k, 0, 100);
        QBuffer buf;
        buf.setData(file);
        buf.open(QIODevice::ReadOnly);
        ASSERT_TRUE(view->Load(buf, c.version));
        EXPECT_TRUE(buf.atEnd());
        ASSERT_EQ(view->Appearance().size(), 120u);
        sRSIAppearance got;
        std::memcpy(&got, view->Appearance().data(), sizeof got);
        EXPECT_EQ(got.line.lineColor, 0x00FF00u);
        EXPECT_EQ(got.line.width, c.size == 104 ? 3.0f : 1.0f);
        EXPECT_EQ(got.upper.width, c.size == 104 ? 2.0f : 1.0f);
        EXPECT_EQ(got.lower.width, c.size == 104 ? 5.0f : 1.0f);
        // zoneLow lies at byte 112, so the 1.0 set above never reaches the 104-byte file and the
        // built-in 25 stays.
        EXPECT_EQ(got.zoneLow, c.size == 104 ? 25.0f : 1.0f);
        EXPECT_EQ(got.zoneHigh, 75.0f);
    }
}

TEST_F(RSITest, PaintsItsLine)
{
    Bars({5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    CRSI k(host);
    Calculated(k, sRSIParam{CTestBars::kClose, 1, 0});  // every bar a gain: 100 from bar 1
    auto view = Show(k, 0, 100);
    const QImage img = Painted(k, *view);
    // Three pixels right of bar 5 the line runs flat at 100, clear of the levels at 80, 50 and 20,
    // so the colour found there is the line's.
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(5), 1)) + 3, view->PriceToY(100.0f)), 0xDC0000u);
}

TEST_F(RSITest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CRSI>(); }

} // namespace
} // namespace kh::test
