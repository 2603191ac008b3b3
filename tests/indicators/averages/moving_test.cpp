// Moving Average on the kit: construction and stored defaults, the calculation through its
// source with both shifts, texts, range, records in pages and templates, and its pixels.

#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <cstring>

#include "chart/model/chartio.h"
#include "chart/model/kinds.h"
#include "chart/model/level.h"
#include "chart/model/objectrecord.h"
#include "indicators/averages/moving.h"
#include "kitfixture.h"

namespace kh::test {
namespace {

struct MovingTest : ::testing::Test, KindFixture {
    std::vector<float> Values(const CMoving& ma, size_t n) const
    {
        const float* s = ma.GetSeries(0);
        return std::vector<float>(s, s + n);
    }
};

TEST_F(MovingTest, NewObjectIsASimple21BarAverageWithItsBuiltInBlocks)
{
    CMoving ma(host);
    EXPECT_EQ(ma.GetTypeId(), 2u);
    EXPECT_EQ(ma.GetKindName(), QStringLiteral("Moving Average"));
    EXPECT_EQ(ma.GetName(), QStringLiteral("Moving Average"));
    EXPECT_EQ(ma.GetLabel(), QStringLiteral("S: 21"));
    EXPECT_FALSE(ma.HasOwnPane());
    EXPECT_EQ(ma.GetLineCount(), 1);
    EXPECT_EQ(ma.GetLineName(0), QStringLiteral("Value"));
    EXPECT_EQ(ma.GetLinkedObjectCount(), 0);
    // Byte for byte: series 0, length 21.0, shift Y 0.0, type 0, shift X 0; the line record.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ma.ParamBytes().data()), 20).toHex(),
              QByteArray("00000000" "0000a841" "00000000" "00000000" "00000000"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ma.AppearanceBytes().data()), 20).toHex(),
              QByteArray("01000000" "f0f0f000" "00000000" "0000803f" "4169e100"));
}

TEST_F(MovingTest, StoredDefaultsFillLeadingBytesAndARefusedOneIsDropped)
{
    struct Case {
        const char* what;
        QByteArray stored;
        float length;
        int32_t shiftX;
    };
    sMovingParam full{0, 9.0f, 0.0f, 3, 4};
    sMovingParam farShift{0, 9.0f, 0.0f, 3, 2'000'000'000};
    const Case cases[] = {
        {"16 bytes: four fields", Bytes(full).left(16), 9.0f, 0},
        {"20 bytes: all five", Bytes(full), 9.0f, 4},
        {"longer than the block: ignored", Bytes(full) + QByteArray(4, 0), 21.0f, 0},
        {"shift past the bound: ignored", Bytes(farShift), 21.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.defaults.clear();
        StoreDefault(QStringLiteral("MovingParam"), c.stored.constData(), size_t(c.stored.size()));
        CMoving ma(host);
        EXPECT_EQ(ma.Param().length, c.length);
        EXPECT_EQ(ma.Param().shiftX, c.shiftX);
    }
}

TEST_F(MovingTest, CalculatesThroughItsSourceWithBothShifts)
{
    struct Case {
        const char* what;
        sMovingParam p;
        std::vector<float> expected;  // bar count + max(shift X, 0) values
        QString label;
    };
    // Closes 1..6, length 3: the simple window grows over the first bars.
    const Case cases[] = {
        {"plain", {0, 3, 0, 0, 0}, {1, 1.5f, 2, 3, 4, 5}, QStringLiteral("S: 3")},
        {"forward 2", {0, 3, 0, 0, 2}, {1, 1, 1, 1.5f, 2, 3, 4, 5}, QStringLiteral("S: 3, 2")},
        // The last two bars have no average of their own: they keep the line's last value, which
        // the last-value label, the value text and the price marker read there.
        {"back 2", {0, 3, 0, 0, -2}, {2, 3, 4, 5, 5, 5}, QStringLiteral("S: 3, -2")},
        {"2 percent up", {0, 3, 2, 0, 0}, {1.02f, 1.53f, 2.04f, 3.06f, 4.08f, 5.1f}, QStringLiteral("S: 3")},
        {"2 in value units", {0, 3, 2, CMoving::kValueUnits, 0}, {3, 3.5f, 4, 5, 6, 7}, QStringLiteral("S: 3")},
        {"exponential 12.5", {0, 12.5f, 0, 1, 0}, {}, QStringLiteral("E: 12.500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bars({1, 2, 3, 4, 5, 6});
        CMoving ma(host);
        Attach(ma);
        ASSERT_TRUE(ma.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&c.p), sizeof c.p)));
        ma.SyncWithSource();
        ma.Calculate();
        EXPECT_EQ(ma.GetLabel(), c.label);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(ma.GetSeries(0)[i], c.expected[i], 1e-6f) << i;
    }
}

TEST_F(MovingTest, RangeLeavesOutValuesShiftedPastEitherEnd)
{
    Bars({1, 2, 3, 4, 5, 6, 7, 8});
    for (int32_t shift : {3, -3}) {
        SCOPED_TRACE(shift);
        CMoving ma(host);
        Attach(ma);
        sMovingParam p{0, 1, 0, 0, shift};
        ASSERT_TRUE(ma.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p)));
        ma.Calculate();
        float lo = 1e9f, hi = -1e9f;
        int digits = 0;
        ma.GetMinMax(Minute(0), Minute(7), lo, hi, digits);
        // Forward: bars 0..7 hold 1,1,1,1,2,3,4,5 (8, 7, 6 lie past the last bar). Back: bars
        // 0..4 hold 4..8 and the last three are left out.
        EXPECT_EQ(lo, shift > 0 ? 1 : 4);
        EXPECT_EQ(hi, shift > 0 ? 5 : 8);
    }
}

// The range over many bars is the finite values' std::max and std::min taken in turn: NaN and
// infinities left out, and of +0 and -0 the one met first kept.
TEST_F(MovingTest, RangeOfManyBarsIsTheFiniteValuesTakenInTurn)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> mixed(40);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = float(int(i * 7 % 11) - 5) * 0.25f;
    mixed[3] = nan, mixed[9] = inf, mixed[17] = -inf, mixed[30] = 3e38f, mixed[31] = -3e38f;
    std::vector<float> zeros(40, -1.f);
    zeros[5] = -0.f, zeros[22] = 0.f, zeros[26] = -0.f, zeros[11] = nan;
    // Past the widest vector loop's blocks: the extremes in the narrower loop and the tail.
    std::vector<float> ragged(45);
    for (size_t i = 0; i < ragged.size(); ++i)
        ragged[i] = float(int(i * 5 % 9) - 4);
    ragged[42] = -6.5f, ragged[44] = 7.25f, ragged[43] = nan;
    // Two of the widest loop's steps (NaN and infinities in them), its extremes in the eight
    // values after them, a zero in the tail.
    std::vector<float> blocks(75);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = float(int(i * 13 % 17) - 8) * 0.5f;
    blocks[4] = nan, blocks[37] = inf, blocks[61] = -inf, blocks[66] = 9.75f, blocks[69] = -9.5f, blocks[73] = -0.f;
    for (const std::vector<float>& closes : {mixed, zeros, ragged, blocks}) {
        Bars(closes);
        CMoving ma(host);
        Attach(ma);
        sMovingParam p{0, 1, 0, 0, 0};
        ASSERT_TRUE(ma.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p)));
        ma.Calculate();
        auto view = Show(ma, -1, 1);
        float expectLo = 1e9f, expectHi = -1e9f;
        for (size_t i = 0; i < closes.size(); ++i)
            if (const float v = ma.GetSeries(0)[i]; std::isfinite(v)) {
                expectHi = std::max(expectHi, v);
                expectLo = std::min(expectLo, v);
            }
        float lo = 1e9f, hi = -1e9f;
        int digits = 0;
        ma.GetMinMax(Minute(0), Minute(int(closes.size()) - 1), lo, hi, digits);
        EXPECT_EQ(lo, expectLo);
        EXPECT_EQ(hi, expectHi);
        EXPECT_EQ(std::signbit(lo), std::signbit(expectLo));
        EXPECT_EQ(std::signbit(hi), std::signbit(expectHi));
    }
}

TEST_F(MovingTest, TextsShowValueChangeAndLockedLabel)
{
    Bars({1, 2, 4});
    CMoving ma(host);
    Attach(ma);
    sMovingParam p{0, 1, 0, 0, 0};
    ma.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    ma.Calculate();
    EXPECT_EQ(ma.GetValueText(0, 0, 1), QStringLiteral("MA: 1.0000  0.0000"));
    EXPECT_EQ(ma.GetValueText(0, 2, 0), QStringLiteral("4.0000  +2.0000"));
    EXPECT_EQ(ma.GetValueText(0, 3, 1), QString());
    EXPECT_EQ(ma.GetValueText(0, -1, 1), QString());
    auto view = Show(ma, 0, 5);
    EXPECT_EQ(ma.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()),
              QStringLiteral("T\nS: 1\n\nMA Value: 2.0000"));
    chart.lockStamp = 7;
    EXPECT_TRUE(ma.GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get()).startsWith(QStringLiteral("T\nLocked\n")));
    // The label stays "Locked" until the parameters are applied again.
    EXPECT_EQ(ma.GetLabel(), QStringLiteral("Locked"));
    ma.ApplyParams(ma.ParamBytes());
    EXPECT_EQ(ma.GetLabel(), QStringLiteral("S: 1"));
}

TEST_F(MovingTest, ClassRecordIsExactlyTheBlockRefusesShortRecordsAndMendsUnsafeOnes)
{
    CMoving ma(host);
    const QByteArray saved = Written([&](QIODevice& f) { return ma.Save(f); });
    EXPECT_EQ(saved, QByteArray(reinterpret_cast<const char*>(ma.ParamBytes().data()), 20));

    QBuffer b;
    b.setData(saved.left(19));
    b.open(QIODevice::ReadOnly);
    CMoving loaded(host);
    EXPECT_FALSE(loaded.Load(b, 93));
    EXPECT_EQ(loaded.Param().shiftX, 0);

    // A shift past any chart is brought to the largest; the rest of the block stays as read.
    const sMovingParam unsafe{0, 5, 0, 0, -2'000'000'000};
    QBuffer u;
    u.setData(Bytes(unsafe));
    u.open(QIODevice::ReadOnly);
    CMoving mended(host);
    ASSERT_TRUE(mended.Load(u, 93));
    EXPECT_EQ(mended.Param().shiftX, -CIndicator::kMaxShift);
    EXPECT_EQ(mended.Param().length, 5.0f);

    // A length the average cannot take would draw a line of zeros over the prices: a windowed
    // average's below 1 is brought to 1, an exponential one's not above 0 takes the default, one
    // past any chart the largest.
    struct Case {
        sMovingParam read;
        float length;
    };
    const Case cases[] = {{{0, 0.5f, 0, 0, 0}, 1.0f},
                          {{0, 0.0f, 0, 1, 0}, 21.0f},
                          {{0, -3.0f, 0, 0, 0}, 1.0f},
                          {{0, 1e9f, 0, 3, 0}, float(kMaxKindLength)},
                          {{0, 0.5f, 0, 1, 0}, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read.length);
        QBuffer r;
        r.setData(Bytes(c.read));
        r.open(QIODevice::ReadOnly);
        CMoving m(host);
        ASSERT_TRUE(m.Load(r, 93));
        EXPECT_EQ(m.Param().length, c.length);
    }
}

// The indicator's record in a page's indicator section and in a template's chart section, with
// a level, byte for byte, and read back through the factory's kinds.
TEST_F(MovingTest, PageAndTemplateRecordsRoundTripByteForByte)
{
    CMoving ma(host);
    sMovingParam p{1, 14, 0.5f, 3, 2};
    ma.ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p));
    ma.SetDigits(4);
    ma.AddLinkedObject(std::make_shared<CLevel>(50.0, 2.0f, 0, 0x00FF00));

    QByteArray header;
    const uint32_t id = 2;
    header.append(reinterpret_cast<const char*>(&id), 4);
    QByteArray name(512, 0);
    const QString kind = QStringLiteral("Moving Average");
    std::memcpy(name.data(), kind.utf16(), size_t(kind.size()) * 2);
    header += name;
    QByteArray level;
    const double v = 50.0;
    const uint32_t tail[] = {0, 0xF2F2F2, 0};
    const float w = 2.0f;
    const uint32_t colour = 0x00FF00;
    level.append(reinterpret_cast<const char*>(&v), 8).append(reinterpret_cast<const char*>(tail), 12);
    level.append(reinterpret_cast<const char*>(&w), 4).append(reinterpret_cast<const char*>(&colour), 4);
    auto u32 = [](uint32_t x) { return QByteArray(reinterpret_cast<const char*>(&x), 4); };

    struct Case {
        eObjectSection section;
        QByteArray expected;
    };
    const Case cases[] = {
        {eObjectSection::PageIndicators, u32(uint32_t(-1)) + header + Bytes(p) + u32(4) + u32(0) + u32(1) + level},
        {eObjectSection::Chart, u32(uint32_t(-1)) + header + Bytes(p) + u32(0) + u32(1) + level},
    };
    CChartObjectKinds kinds;
    kinds.Add<CMoving>(CMoving::kTypeId);
    TestFactory factory(kinds, host);
    for (const Case& c : cases) {
        const QByteArray bytes = Written([&](QIODevice& f) { return WriteObjectRecord(f, ma, -1, c.section); });
        EXPECT_EQ(bytes.toHex(), c.expected.toHex());
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        sObjectRecordRead read = ReadObjectRecord(b, 93, c.section, factory, [](int32_t) { return nullptr; });
        ASSERT_TRUE(read.object) << read.error.toStdString();
        auto* back = static_cast<CMoving*>(read.object.get());
        EXPECT_EQ(Bytes(back->Param()), Bytes(p));
        EXPECT_EQ(back->GetLabel(), QStringLiteral("W: 14, 2"));
        ASSERT_EQ(back->GetLinkedObjectCount(), 1);
        EXPECT_EQ(static_cast<CLevel*>(back->GetLinkedObject(0).get())->value, 50.0);
        EXPECT_EQ(b.bytesAvailable(), 0);
    }
}

TEST_F(MovingTest, PaintsItsLineAndLevelsUnderIt)
{
    Bars(std::vector<float>(10, 5.0f));
    CMoving ma(host);
    Attach(ma);
    ma.AddLinkedObject(std::make_shared<CLevel>(8.0, 1.0f, 0, 0x0000C8));
    auto view = Show(ma, 0, 10);
    const QImage img = Painted(ma, *view);
    const int y = view->PriceToY(5.0f);
    const int x = int(view->TimeToX(Minute(4), 1)) + 3;
    EXPECT_EQ(PixelAt(img, x, y), 0xE16941u);
    EXPECT_EQ(PixelAt(img, 200, view->PriceToY(8.0f)), 0x0000C8u);
}

TEST_F(MovingTest, DegenerateDataNeverBreaksCalculationOrPainting)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> closes[] = {{}, {NAN}, {inf, -inf, NAN, 1}};
    for (const auto& c : closes) {
        Bars(c);
        CMoving ma(host);
        Attach(ma);
        auto view = Show(ma, 0, 10);
        Painted(ma, *view);
        float lo = 1e9f, hi = -1e9f;
        int digits = 0;
        ma.GetMinMax(Minute(0), Minute(10), lo, hi, digits);
        EXPECT_TRUE(lo == 1e9f || std::isfinite(lo));
    }
}

} // namespace
} // namespace kh::test
