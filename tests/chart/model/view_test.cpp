// Object views: the view part at its version gates, forwarders and their defaults, scales per
// pane, the range fed before painting, and the paint order.

#include <gtest/gtest.h>

#include <QBuffer>

#include "chart/model/chartio.h"
#include "chart/model/pricescale.h"
#include "chartfixtures.h"
#include "testkind.h"

namespace kh::test {
namespace {

// Runs object views against a fake chart and fake panes, so no window is needed. The saved part is
// tested by building its bytes by hand, loading them into a view and looking at what came out and
// where the read stopped. The later tests give a view a pane, which makes its scale, and then feed
// that scale, paint, or save the links between scales. In the fixture the view is built from kind
// and chart, so it stands last: it is made after them and destroyed before them.
struct ViewPartFixture : ::testing::Test {
    TestHost host;
    FakeChart chart;
    FakePane pane;
    CTestKind kind{host};
    std::unique_ptr<CChartObjectView> view = kind.CreateView(&chart);

    QByteArray SavedPart()
    {
        return Written([&](QIODevice& d) { ASSERT_TRUE(view->Save(d)); });
    }
};

TEST(ViewRecord, DefaultsAndLayout)
{
    sViewRecord r;
    r.Init();
    const QByteArray bytes = Written([&](QIODevice& d) { ASSERT_TRUE(r.Write(d)); });
    ASSERT_EQ(bytes.size(), 644);
    QByteArray expected(644, '\0');
    // Bytes 544 to 547, read as a little-endian word, are 0x0000DC00: the one default in the
    // record that is not zero.
    expected[544] = char(0x00);
    expected[545] = char(0xDC);
    EXPECT_EQ(bytes, expected);
}

TEST_F(ViewPartFixture, WritesWordsCurrentSizeBlockAndRecord)
{
    view->SetVisible(false);
    std::u16string text = u"caption";
    // Copies seven characters and no terminator, so the text ends where it should because the rest
    // of the field is already zero.
    std::copy(text.begin(), text.end(), view->ViewRecord().text);
    const QByteArray bytes = SavedPart();
    // Three 4-byte words, the block's size, the 20-byte block and the record: 680 bytes, with the
    // record at offset 36.
    ASSERT_EQ(bytes.size(), 12 + 4 + 20 + 644);
    RecordReader r(bytes);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);  // visible flag
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 20u);  // the current layout's size
    EXPECT_EQ(r.I32(), 1);    // show marker
    EXPECT_EQ(r.U32(), 0xF0F0F0u);
    r.Skip(8);
    EXPECT_EQ(r.U32(), 0x0000DCu);
    EXPECT_EQ(r.WideField(268), u"caption");
}

// Each version gate: the record is there above 17; an older, smaller block is upgraded; what was
// read writes the same bytes again at the current version.
TEST_F(ViewPartFixture, RoundTripsAtEachVersionGate)
{
    struct Case {
        int version;
        uint32_t blockSize;
        bool record;
    };
    // The versions stand on either side of each gate: the record appears between 17 and 18, the
    // 20-byte block between 29 and 30.
    const Case cases[] = {{17, 16, false}, {18, 16, true}, {29, 16, true}, {30, 20, true}, {93, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        sLineAppearance line;
        line.lineColor = 0x00FF00;
        line.penStyle = 2;
        const QByteArray file = Written([&](QIODevice& d) {
            const int32_t words[3] = {0, 1, 0};
            WriteExact(d, words, 12);
            chartio::Put(d, c.blockSize);
            // For a size of 16 this writes only the front of the struct: penStyle lies there and
            // survives the upgrade, while lineColor is the last four bytes and is left out.
            WriteExact(d, &line, c.blockSize);
            if (c.record) {
                sViewRecord r;
                r.Init();
                r.text[0] = u'V';
                r.value548 = 77;
                r.Write(d);
            }
        });
        CChartObjectView back(&kind, &chart);
        QBuffer buf;
        buf.setData(file);
        buf.open(QIODevice::ReadOnly);
        ASSERT_TRUE(back.Load(buf, c.version));
        // Load must use up exactly what the version holds: 32 bytes at 17, 676 at 18 and 29, 680
        // from 30 on.
        EXPECT_TRUE(buf.atEnd());
        ASSERT_EQ(back.Appearance().size(), 20u);
        sLineAppearance got;
        std::memcpy(&got, back.Appearance().data(), 20);
        EXPECT_EQ(got.penStyle, 2);
        // A 16-byte block had no line colour yet: the upgrade gives the default.
        EXPECT_EQ(got.lineColor, c.blockSize == 20 ? 0x00FF00u : 0x0000DCu);
        EXPECT_EQ(back.ViewText(), c.record ? QStringLiteral("V") : QString());
        EXPECT_EQ(back.ViewRecord().value548, c.record ? 77u : 0u);
        // Save takes no version and writes the current layout, so the files of 17, 18 and 29 could
        // not come back byte for byte.
        if (c.version == 93) {
            const QByteArray again = Written([&](QIODevice& d) { ASSERT_TRUE(back.Save(d)); });
            EXPECT_EQ(again, file);
        }
    }
}

TEST_F(ViewPartFixture, StoredSizeKeepsTheFileInStep)
{
    // A block longer than the class expects: its extra bytes are skipped, not taken for the record.
    const QByteArray file = Written([&](QIODevice& d) {
        const int32_t words[3] = {0, 1, 0};
        WriteExact(d, words, 12);
        chartio::Put(d, uint32_t(24));
        sLineAppearance line;
        WriteExact(d, &line, 20);
        // Four bytes past the 20 the class knows. If Load did not step over them, the record would
        // be read from here and its text would not be Z.
        chartio::Put(d, uint32_t(0xDEADBEEF));
        sViewRecord r;
        r.Init();
        r.text[0] = u'Z';
        r.Write(d);
        chartio::Put(d, uint32_t(0x5A5A5A5A));  // what the section holds next
    });
    QBuffer buf;
    buf.setData(file);
    buf.open(QIODevice::ReadOnly);
    ASSERT_TRUE(view->Load(buf, 93));
    EXPECT_EQ(view->ViewText(), QStringLiteral("Z"));
    uint32_t next = 0;
    ASSERT_TRUE(chartio::Get(buf, next));
    EXPECT_EQ(next, 0x5A5A5A5Au);
}

TEST_F(ViewPartFixture, ShortOrDamagedPartFails)
{
    const QByteArray good = SavedPart();
    QByteArray hugeSize = good;
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(hugeSize.data() + 12, &huge, 4);
    // The cuts fall in the three words, in the block (offsets 16 to 35) and one byte before the
    // record's end. The last input claims 2,147,483,647 block bytes where 664 follow.
    for (const QByteArray& bytes : {good.left(10), good.left(30), good.left(good.size() - 1), hugeSize}) {
        CChartObjectView back(&kind, &chart);
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        EXPECT_FALSE(back.Load(buf, 93)) << bytes.size();
    }
    CChartObjectView orphan(nullptr, &chart);  // no object: nothing to read the block for
    QBuffer buf;
    buf.setData(good);
    buf.open(QIODevice::ReadOnly);
    EXPECT_FALSE(orphan.Load(buf, 93));
}

TEST_F(ViewPartFixture, ForwardersAndTheirDefaults)
{
    // With neither object nor chart the view has to answer by itself: digits fall back to 1, while
    // the test kind below gives 2.
    CChartObjectView none(nullptr, nullptr);
    EXPECT_TRUE(none.GetName().isEmpty());
    EXPECT_EQ(none.GetDigits(), 1);
    EXPECT_FALSE(none.IsIndicator());
    EXPECT_EQ(none.GetScaleAtom(), 0);
    EXPECT_EQ(none.HitTest(1, 1), 0);
    EXPECT_EQ(none.GetBarWidth(), 0.f);
    EXPECT_TRUE(none.GetScaleTypeText().isEmpty());
    QRect r;
    EXPECT_FALSE(none.GetPaneRect(r));

    EXPECT_EQ(view->GetDigits(), 2);
    EXPECT_TRUE(view->IsIndicator());
    EXPECT_EQ(view->GetDisplayName(), QStringLiteral("Test Sum / "));
    // The stamp is set on the fake chart and not on the view, so the answer shows that the view
    // asks its chart.
    chart.lockStamp = 4;
    EXPECT_TRUE(view->IsChartLocked());
}

TEST_F(ViewPartFixture, OneScalePerPaneChainedBySharedKey)
{
    CPriceScale* first = view->SetPane(&pane, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(view->SetPane(&pane, 2), nullptr);  // same pane: no second scale
    // Null above means that nothing new was made, not that the call failed: the scale in use is
    // still the first one.
    EXPECT_EQ(view->GetScale(), first);
    EXPECT_EQ(view->GetScaleTypeText(), QStringLiteral("Linear"));
    chart.views.push_back(view.get());

    CTestKind sameKey{host};
    auto second = sameKey.CreateView(&chart);
    CPriceScale* s2 = second->SetPane(&pane, 2);
    EXPECT_EQ(s2->Master(), first);
    EXPECT_TRUE(second->HasMasterScale());
    EXPECT_FALSE(view->HasMasterScale());

    FakePane other;
    CPriceScale* s3 = second->SetPane(&other, 2);
    EXPECT_EQ(s3->Master(), nullptr);  // alone in that pane
    // The second pane is declared after this view and so dies before it; releasing the scale drops
    // the view's pointer to the pane in time.
    second->ReleaseScale();
    EXPECT_EQ(second->GetScale(), nullptr);
    EXPECT_EQ(second->GetPane(), nullptr);
}

TEST_F(ViewPartFixture, FeedsTheVisibleRangeIntoTheRootScale)
{
    CTestSeries series{host};
    std::vector<FILETIME> t;
    for (int i = 0; i < 6; ++i)
        t.push_back(Minute(i));
    series.SetBars(t, {1, 2, 3, 4, 5, 6});
    chart.times = {Minute(2), Minute(3), Minute(4)};  // bars 2..4 visible
    kind.SetSource(&series, 0);
    // A length of 1 with no shift makes the output equal to the input, so bars 2 to 4 hold 3, 4
    // and 5 and the accumulators must end at 3 and 5.
    sTestKindParam p{0, 1, 0, 0};
    kind.SetPropertiesBlock(&p, sizeof p);
    kind.SyncWithSource();
    kind.Calculate();
    view->SetPane(&pane, 2);
    view->ResetRange();
    EXPECT_EQ(kind.FirstVisible(), -1);
    view->UpdateScaleRange();
    EXPECT_EQ(view->GetScale()->MinAccumulator(), 3.f);
    EXPECT_EQ(view->GetScale()->MaxAccumulator(), 5.f);
    EXPECT_TRUE(view->GetScale()->Fed());
    EXPECT_EQ(kind.FirstVisible(), 2);
    EXPECT_EQ(kind.LastVisible(), 4);

    chart.capacity = 0;  // no capacity: nothing fed
    // The scale is still marked as fed from the first pass; only after a reset can the check show
    // that this update fed nothing.
    view->ResetRange();
    view->UpdateScaleRange();
    EXPECT_FALSE(view->GetScale()->Fed());
}

// A pane level that records when it was drawn.
class OrderLevel : public FakeLevel {
public:
    // Keeps the caller's vector by reference, so the level must not be drawn once that vector is
    // gone.
    explicit OrderLevel(std::vector<std::string>& log) : log(log) {}
    void Draw(Gdi&, CChartObjectView*) override { log.push_back("level"); }
    std::vector<std::string>& log;
};

TEST_F(ViewPartFixture, PaintDrawsLevelsFirstAndTheStatusBoxWithoutBars)
{
    CTestSeries series{host};
    auto sv = series.CreateView(&chart);
    sv->SetPane(&pane, 4);
    std::vector<std::string> log;
    series.AddLinkedObject(std::make_shared<OrderLevel>(log));
    QImage img = Canvas();
    QPainter p(&img);
    Gdi dc(p);

    chart.times.clear();  // no visible bars
    sv->Paint(dc);
    // Without visible bars the status box takes the place of the object's own painting, but the
    // linked level is still drawn.
    EXPECT_EQ(series.statusBoxes, 1);
    EXPECT_EQ(series.paints, 0);
    EXPECT_EQ(log.size(), 1u);

    chart.times = {Minute(0), Minute(1)};
    sv->Paint(dc);
    EXPECT_EQ(series.paints, 1);
    EXPECT_EQ(pane.clips, 1);
    EXPECT_EQ(log.size(), 2u);
}

// Three views in three panes.
struct LinkSet {
    TestHost host;
    FakeChart chart;
    FakePane panes[3];
    CTestKind kinds[3]{CTestKind(host), CTestKind(host), CTestKind(host)};
    std::vector<std::unique_ptr<CChartObjectView>> owned;
    std::vector<CChartObjectView*> views;

    LinkSet()
    {
        for (int i = 0; i < 3; ++i) {
            owned.push_back(kinds[i].CreateView(&chart));
            // Each view gets a pane of its own, so that no scale chains to another through the key
            // they share.
            owned.back()->SetPane(&panes[i], 2);
            views.push_back(owned.back().get());
        }
    }
    QByteArray Saved()
    {
        return Written([&](QIODevice& d) { ASSERT_TRUE(SaveScaleLinks(d, views)); });
    }
};

struct LinkFixture : ::testing::Test, LinkSet {
};

TEST_F(LinkFixture, UnlinkedViewsWriteOneMinusOneEach)
{
    const QByteArray bytes = Saved();
    ASSERT_EQ(bytes.size(), 12);
    // As a 32-bit integer -1 is four bytes of 0xFF, so three unlinked views give twelve.
    EXPECT_EQ(bytes, QByteArray(12, char(0xFF)));
}

TEST_F(LinkFixture, LinkedPairCarriesEachOthersIndexAndReference)
{
    views[0]->GetScale()->SetPartner(views[2]->GetScale());
    views[2]->GetScale()->SetPartner(views[0]->GetScale());
    const QByteArray bytes = Saved();
    // Views 0 and 2 write an index and a 24-byte reference, view 1 only its -1. The index is the
    // partner's place in the list: 2 for the first view, 0 for the last.
    ASSERT_EQ(bytes.size(), 4 + 24 + 4 + 4 + 24);
    RecordReader r(bytes);
    EXPECT_EQ(r.I32(), 2);
    r.Skip(24);
    EXPECT_EQ(r.I32(), -1);
    EXPECT_EQ(r.I32(), 0);
}

} // namespace
} // namespace kh::test
