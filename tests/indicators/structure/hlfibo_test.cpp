// High/Low Fibonacci: identity, blocks and the built-in levels, the two lines and the anchor
// against values worked by hand, texts, the record with its level list (a short write fails the
// save), and the pixels of the lines and the levels.

#include "indicators/structure/hlfibo.h"

#include "structurefixture.h"

namespace kh::test {
namespace {

using HLFiboTest = StructureTest;

std::vector<float> Ratios(const CChartObject& o)
{
    std::vector<float> r;
    for (int i = 0; i < o.GetLevelCount(); ++i)
        r.push_back(o.GetLevel(i)->value);
    return r;
}

TEST_F(HLFiboTest, NewObjectHasItsIdentityBlocksAndLevels)
{
    CHLFibo f(host);
    EXPECT_EQ(f.GetTypeId(), 45u);
    EXPECT_EQ(f.GetKindName(), QStringLiteral("High/Low Fibonacci"));
    EXPECT_EQ(GetAtomName(f.GetShortNameAtom()), QStringLiteral("HiLoFibo"));
    EXPECT_EQ(f.GetLabel(), QStringLiteral("Length: 14"));
    EXPECT_EQ(f.GetLineName(1), QStringLiteral("Lowest Line"));
    EXPECT_EQ(Hex(f.ParamBytes()).left(40), QByteArray("50000000" "01000000" "02000000" "0e000000" "fca9713e"));
    EXPECT_EQ(f.GetAppearanceSize(93), 524u);
    EXPECT_EQ(Ratios(f), (std::vector<float>{0.382f, 0.5f, 0.618f, 1.382f}));

    // A stored default list replaces the built-in one.
    CHLFibo other(host);
    other.GetLevel(0)->value = 0.25f;
    other.SaveDefaultLevels(QStringLiteral("HLFibo"));
    EXPECT_EQ(Ratios(CHLFibo(host)).front(), 0.25f);
}

// CalcHighest / CalcLowest over the last three bars (the textbook MAX / MIN), by hand from the
// sample; the range last changes at bar 8.
TEST_F(HLFiboTest, LinesAnchorAndTexts)
{
    Sample();
    series.SetDigits(2);
    CHLFibo f(host);
    Calculated(f, sHLFiboParam{80, 1, 2, 3});
    ExpectLine(f, 0, {11, 12.5f, 13, 13, 14, 14, 15, 15, 16, 16});
    ExpectLine(f, 1, {9.5f, 9.5f, 9.5f, 10.5f, 11, 11, 11.5f, 11.5f, 13, 13});
    EXPECT_EQ(f.Anchor(), 8);
    EXPECT_EQ(FiboAnchor(std::vector<float>(4, 1), std::vector<float>(4, 0)), -1);
    EXPECT_EQ(f.GetValueText(1, 3, 1), QStringLiteral("HLFibo [LL]: 10.50"));
    EXPECT_EQ(f.GetValueText(7, 3, 1), QStringLiteral("HLFibo [HL]: 13.00"));
    auto view = Show(f, 8, 18);
    EXPECT_EQ(f.GetCursorValueAsText(QStringLiteral("T"), Minute(3), view.get()), QStringLiteral("Length: 3\n13.00\n10.50"));
    for (const sHLFiboParam& p : {sHLFiboParam{80, 1, 2, 0}, sHLFiboParam{79, 1, 2, 3}, sHLFiboParam{80, 1, 2, 100001}})
        EXPECT_FALSE(f.ApplyParams(BlockBytes(p)));
}

TEST_F(HLFiboTest, RecordCarriesTheLevelList)
{
    CHLFibo f(host);
    f.ApplyParams(BlockBytes(sHLFiboParam{80, 1, 2, 20}));
    f.RemoveLevel(f.GetLevel(3));
    ExpectRecordRoundTrip(f);
    const QByteArray saved = Written([&](QIODevice& file) { return f.Save(file); });
    EXPECT_EQ(saved.size(), 80 + 4 + 3 * 24);

    struct Case {
        const char* what;
        QByteArray record;
        int version;
        bool loads;
        std::vector<float> ratios;
    };
    QByteArray huge = saved.left(80);
    huge.append(QByteArray::fromHex("ffffff7f"));
    const std::vector<float> builtIn = {0.382f, 0.5f, 0.618f, 1.382f};
    const Case cases[] = {
        {"version 93: the record's list", saved, 93, true, {0.382f, 0.5f, 0.618f}},
        {"version 46: the block only, the list kept", saved.left(80), 46, true, builtIn},
        {"a level cut short", saved.left(saved.size() - 1), 93, false, builtIn},
        {"a count no list holds", huge, 93, false, builtIn},
        {"size field 79", Bytes(sHLFiboParam{79, 1, 2, 20}) + QByteArray(4, 0), 93, false, builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer b;
        b.setData(c.record);
        b.open(QIODevice::ReadOnly);
        CHLFibo loaded(host);
        EXPECT_EQ(loaded.Load(b, c.version), c.loads);
        EXPECT_EQ(Ratios(loaded), c.ratios);
        EXPECT_EQ(loaded.GetLabel(), c.loads ? QStringLiteral("Length: 20") : QStringLiteral("Length: 14"));
    }
}

// A device that takes only so many bytes, as a full disk does.
class CFullDevice final : public QIODevice {
public:
    explicit CFullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        const qint64 n = std::min(size, m_room);
        m_room -= n;
        return n;
    }

private:
    qint64 m_room;
};

// A save that cannot write the whole record fails, wherever it is cut.
TEST_F(HLFiboTest, SaveFailsOnAShortWrite)
{
    CHLFibo f(host);
    const qint64 whole = 80 + 4 + 4 * 24;
    for (qint64 room : {qint64(40), qint64(82), qint64(80 + 4 + 10), qint64(80 + 4 + 3 * 24 + 23), whole}) {
        SCOPED_TRACE(room);
        CFullDevice device(room);
        EXPECT_EQ(f.Save(device), room == whole);
    }
}

TEST_F(HLFiboTest, PaintsLinesAndLevelsFromTheAnchor)
{
    Sample();
    CHLFibo f(host);
    Calculated(f, sHLFiboParam{80, 1, 2, 3});
    auto view = Show(f, 8, 18);
    const QImage img = Painted(f, *view);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(2), 1)) + 3, view->PriceToY(13.0f)), 0x0000DCu) << "highest";
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(1), 1)) + 3, view->PriceToY(9.5f)), 0xDC0000u) << "lowest";
    // 50 % of the last bar's 13 .. 16 is 14.5; 138.2 % lies above the highest line.
    const int x = view->GetPlotRight() - 60;
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(14.5f)), 0x800000u);
    EXPECT_EQ(PixelAt(img, x, view->PriceToY(13 + 3 * 1.382f)), 0x800000u);
    EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(2), 1)), view->PriceToY(14.5f)), 0xFFFFFFu) << "from the anchor on";
}

TEST_F(HLFiboTest, DegenerateBarsStayInsideTheOutput) { ExpectDegenerateBarsHarmless<CHLFibo>(); }

} // namespace
} // namespace kh::test
