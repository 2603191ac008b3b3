// The chart record of a page file: a chart written and read again gives the same bytes, older
// files read with their absent fields at their defaults, and damaged records are refused with
// the chart and the uses of the registered objects left as they were.

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include <QBuffer>

#include "../model/testkind.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "viewfixtures.h"

namespace kh::test {
namespace {

// The version the current layout is loaded with. The offsets below hold only for it, since an
// older record lacks some of the fields in front of the panes; tests of older layouts pass their
// own version to LoadFrom.
constexpr int kVersion = 93;

// A drawing tool as far as the record is concerned.
class CRecordTool : public CTestKind {
public:
    using CTestKind::CTestKind;
    bool IsTool() const override { return true; }
};

// Writes the chart's record into memory. A failed save is reported but does not stop the caller,
// because a function that returns a value cannot use the ASSERT macros; the bytes written up to
// the failure are then returned.
QByteArray SaveOf(CChartView& v)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(v.Record().Save(b));
    return b.data();
}

// Reads a record from memory into the chart and hands back the loader's verdict, so the same
// helper serves records that must load and records that must be refused. The data is set before
// the buffer is opened because QBuffer ignores setData on an open buffer.
bool LoadFrom(CChartView& v, const QByteArray& bytes, int version = kVersion)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return v.Record().Load(b, version);
}

// Overwrites sizeof(T) bytes, so the type of the argument decides the width of the damaged field:
// uint32_t(9) replaces four bytes, -1.0 replaces eight. A failed range check leaves only this
// function, and the bytes stay as they were.
template <class T>
void Poke(QByteArray& bytes, qsizetype at, T value)
{
    ASSERT_LE(at + qsizetype(sizeof(T)), bytes.size());
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Copies the bytes out instead of casting the pointer, because fields need not be aligned: the
// cross-hair mode starts at byte 45. There is no range check, so the caller's offset has to leave
// room for a whole T.
template <class T>
T Peek(const QByteArray& bytes, qsizetype at)
{
    T v{};
    std::memcpy(&v, bytes.constData() + at, sizeof(T));
    return v;
}

// Offsets in a version-93 record.
constexpr qsizetype kScrollAt = 12;
// Bar width (8), lock and scroll (4 each) take bytes 0 to 15, the three background fields go to
// 27, the three pane gradient fields to 39 and the indicators info to 43. The paper flag is a
// single byte at 44, which puts the cross-hair mode at the odd offset 45.
constexpr qsizetype kCrossAt = 45;
// From the cross-hair mode at 45 come three words for the cross-hair, two for the scroll bar, one
// for the zoom and one for the vertical shift, 28 bytes in all. The label follows at 73 with 512
// bytes, and 73 + 512 = 585.
constexpr qsizetype kPanesAt = 585;
// The count stands behind two four-byte fields of the pane section, the text colour and the grid
// flag, so it is at byte 593 and the first pane record starts at 597.
constexpr qsizetype kPaneCountAt = kPanesAt + 8;
// A weight of 8 bytes, a name of 256 UTF-16 units (512 bytes) and one more word: 8 + 512 + 4 =
// 524.
constexpr qsizetype kPaneRecord = 524;

// One host serves every view a test makes, so a record written by one view finds the same
// registered objects when another view reads it. The host is declared before the view and
// therefore outlives it. The three object pointers are borrowed and stay null until Build or the
// test sets them.
struct RecordFixture : ::testing::Test {
    TestViewHost host;
    std::unique_ptr<CChartView> view;
    CChartObject* series = nullptr;
    CChartObject* indicator = nullptr;
    CChartObject* tool = nullptr;

    RecordFixture()
    {
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
    }
    ~RecordFixture() override
    {
        view.reset();
    }

    // The use count of every registered object and tool, in registry order.
    std::vector<int> Uses() const
    {
        // Comparing two such lists shows a use that a refused load took and did not return. The
        // order is that of the registry, so two lists can be compared only when no object was
        // registered between them.
        std::vector<int> uses;
        for (const auto* list : {&host.registry.objects, &host.registry.tools})
            for (const auto& o : *list)
                uses.push_back(o->GetUseCount());
        return uses;
    }

    std::unique_ptr<CChartView> NewView()
    {
        auto v = std::make_unique<CChartView>(host);
        v->resize(600, 400);
        return v;
    }

    // Main series in pane 0, an indicator in a second pane, and a tool at tool index 7 on pane 0.
    void Build()
    {
        // The views are added in the order series, indicator, tool, and the tests rely on it:
        // GetObjectViewAt(0), (1) and (2) mean these three, and the record lists its entries and
        // scale links in the same order.
        series = view->CreateMainSeries(QStringLiteral("EURUSD"), 60, 0);
        indicator = host.registry.RegisterChartObject(std::make_shared<CTestKind>(host.host));
        // No pane is given here, and the indicator ends up in a second pane of its own; the pane
        // name set below and the two pane records in the saved bytes depend on that.
        view->AddObjectView(indicator, nullptr, 0.5);
        // Seven tools go in front of the one that is shown, so its index is 7 and not 0. A
        // reference that lost the index would otherwise look correct.
        for (int i = 0; i < 7; ++i)
            host.registry.RegisterTool(std::make_shared<CRecordTool>(host.host));
        tool = host.registry.RegisterTool(std::make_shared<CRecordTool>(host.host));
        view->AddObjectView(tool, view->Panes().GetAt(0));
        view->Panes().GetAt(1)->SetName(QStringLiteral("Lower"));
        view->Look().label = QStringLiteral("My chart");
        view->SetLockStamp(5);
        // Every colour has its own value, so two fields exchanged on writing or reading show up as
        // a difference.
        view->Look().background = 0x112233;
        view->Look().secondary = 0x445566;
        view->Look().gradient = true;
        view->Look().crossMode = CChartView::kCrossVertical;
        view->Look().crossColour = 0x010203;
        view->Look().crossTextColour = 0x040506;
        view->Look().labelColour = 0x0A0B0C;
        view->Look().captionShown = false;
        view->Axis().SetBarWidths(12.0);
        view->Panes().SetGridFlag(false);
        view->Panes().SetTextColour(0x202020);
        // The indicator's scale follows the series' scale.
        view->GetObjectViewAt(1)->GetScale()->SetPartner(view->GetObjectViewAt(0)->GetScale());
    }
};

// Saves, loads into a second view and saves again. Equal bytes alone would also result if a field
// were dropped on both sides, so the loaded view is then checked field by field. The second view
// shares the registry, which is why its object pointers must equal the ones from Build.
TEST_F(RecordFixture, RoundTripIsByteExact)
{
    Build();
    view->Axis().SetScrollOffset(-20);  // scrolled into the past: stored as the right end
    const QByteArray first = SaveOf(*view);
    EXPECT_EQ(Peek<int32_t>(first, kScrollAt), 0);
    EXPECT_EQ(Peek<uint32_t>(first, kPaneCountAt), 2u);

    auto copy = NewView();
    ASSERT_TRUE(LoadFrom(*copy, first)) << copy->Record().LoadError().toStdString();
    EXPECT_EQ(SaveOf(*copy), first);

    ASSERT_EQ(copy->GetObjectViewCount(), 3);
    EXPECT_EQ(copy->GetObjectViewAt(0)->GetObject(), series);
    EXPECT_EQ(copy->GetObjectViewAt(1)->GetObject(), indicator);
    EXPECT_EQ(copy->GetObjectViewAt(2)->GetObject(), tool);
    EXPECT_EQ(copy->Panes().Count(), 2);
    EXPECT_EQ(copy->Panes().GetAt(1)->GetName(), QStringLiteral("Lower"));
    EXPECT_EQ(copy->Panes().IndexOf(copy->GetObjectViewAt(1)->GetPane()), 1);
    EXPECT_EQ(copy->Panes().IndexOf(copy->GetObjectViewAt(2)->GetPane()), 0);
    EXPECT_EQ(copy->GetObjectViewAt(1)->GetScale()->Partner(), copy->GetObjectViewAt(0)->GetScale());
    EXPECT_EQ(copy->Look().label, QStringLiteral("My chart"));
    EXPECT_EQ(copy->GetLockStamp(), 5u);
    EXPECT_EQ(copy->Look().crossMode, CChartView::kCrossVertical);
    EXPECT_FALSE(copy->Look().captionShown);
    EXPECT_EQ(copy->Look().labelColour, COLORREF(0x0A0B0C));
    EXPECT_EQ(copy->Axis().BarWidth(), 12.0);
    // The record holds a single bar width at its start, and loading has to set both widths of the
    // axis from it.
    EXPECT_EQ(copy->Axis().DragBarWidth(), 12.0);
    EXPECT_EQ(copy->GetScrollOffset(), 0);
    EXPECT_EQ(static_cast<CChartObject*>(copy->Axis().ReferenceSeries()), series);
}

// Tools and chart objects share one reference field: a chart object is written as its plain index,
// a tool as 1,000,000,000 plus its index. Tool 7 becomes 1,000,000,007, or 0x3B9ACA07, whose low
// byte comes first in the file. The search starts at the object section, so a match in the look or
// the panes cannot count.
TEST_F(RecordFixture, ToolReferenceIsPastTheBillion)
{
    Build();
    const QByteArray bytes = SaveOf(*view);
    // The tool's entry is the last; its reference is the first field after the indicator's.
    const QByteArray needle = QByteArray::fromRawData("\x07\xCA\x9A\x3B", 4);  // 1,000,000,007
    EXPECT_GE(bytes.indexOf(needle, kPaneCountAt + 4 + 2 * kPaneRecord), 0);
}

// The label field has room for 256 UTF-16 units, and one of them is kept for the terminating zero,
// so 255 of the 300 characters come back.
TEST_F(RecordFixture, LabelIsCutTo255Characters)
{
    Build();
    view->Look().label = QString(300, QChar(u'x'));
    auto copy = NewView();
    ASSERT_TRUE(LoadFrom(*copy, SaveOf(*view)));
    EXPECT_EQ(copy->Look().label.size(), 255);
}

// A record in the layout of an older file, written field by field with its gates.
struct Crafted {
    int version;
    QByteArray viewPart;  // of the main series, in the layout of that version

    QByteArray Make() const
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        // Writes a value in memory order with the width of its type. The explicit casts at the
        // calls are therefore part of the layout: leaving out the one in put(uint8_t(1)) would
        // write four bytes and move every later field by three.
        auto put = [&](auto v) { b.write(reinterpret_cast<const char*>(&v), sizeof v); };
        auto text = [&](const QString& s) {
            // The buffer starts zeroed, so a short text is padded and terminated. The text must
            // fit into 256 units, as the copy below takes its full length.
            char16_t buf[256] = {};
            std::memcpy(buf, s.utf16(), size_t(s.size()) * 2);
            b.write(reinterpret_cast<const char*>(buf), sizeof buf);
        };
        put(double(20.0));
        if (version >= 84)
            put(uint32_t(9));  // lock
        if (version >= 81)
            put(int32_t(4));  // scroll
        put(uint32_t(1));
        put(uint32_t(0x111111));
        put(uint32_t(0x222222));
        if (version >= 36) {
            put(uint32_t(0));
            put(uint32_t(0x333333));
            put(uint32_t(0x444444));
        }
        if (version >= 49)
            put(uint32_t(1));  // indicators info
        if (version >= 92)
            put(uint8_t(1));  // paper
        if (version >= 4) {
            put(uint32_t(3));
            put(uint32_t(0x555555));
            put(uint32_t(0x666666));
        }
        if (version >= 5) {
            put(uint32_t(0));
            put(uint32_t(7));
        }
        // A 2 instead of a 1: the field is a flag, and the test expects plain true from it.
        if (version >= 9)
            put(uint32_t(2));
        if (version >= 13)
            put(uint32_t(1));
        if (version >= 16)
            text(QStringLiteral("Old"));
        // Panes: one pane, grid off when the field exists.
        put(uint32_t(0x777777));
        if (version >= 35)
            put(uint32_t(0));
        put(uint32_t(1));
        put(double(1.0));
        text(QStringLiteral("Main"));
        if (version >= 12)
            put(uint32_t(0));
        // Objects: the main series at registry index 0.
        put(uint32_t(1));
        put(uint32_t(0));
        put(int32_t(-3));  // a negative pane is the first pane
        b.write(viewPart);
        // The scale state is 28 bytes: the automatic flag, here off, then top, bottom and pixels
        // per unit. With the flag off the top of 2.0 has to survive loading, which is what the
        // test checks from version 34 on.
        if (version >= 34) {
            put(uint32_t(0));
            put(double(2.0));
            put(double(1.0));
            put(double(10.0));
        }
        // The scale link of the only object. With -1 there is no partner and nothing follows; an
        // index of zero or more would be followed by a 24-byte range.
        if (version >= 15)
            put(int32_t(-1));
        if (version >= 31)
            put(uint32_t(0));  // caption off
        if (version >= 77)
            put(uint32_t(0x888888));
        return b.data();
    }
};

// Each gated field is written with a value that can be told from its default, then expected from
// its first version on and at the default before it. A gate that is off by one version also shifts
// all the fields behind it, so the later checks, down to the object and its pane, guard the
// position as well as the value.
TEST_F(RecordFixture, OlderVersionsReadTheirGatedFields)
{
    series = view->CreateMainSeries(QStringLiteral("EURUSD"), 60, 0);
    QBuffer part;
    part.open(QIODevice::WriteOnly);
    ASSERT_TRUE(view->GetObjectViewAt(0)->Save(part));
    const QByteArray current = part.data();
    // The view part ends with a 644-byte view record that older files do not have. Cutting it off
    // gives the older layout without writing the part by hand.
    const QByteArray noRecord = current.left(current.size() - 644);

    // An untouched view supplies the defaults, so the test does not repeat their values and stays
    // right when a default changes.
    auto fresh = NewView();
    const int versions[] = {3, 4, 5, 9, 12, 13, 15, 16, 17, 18, 31, 34, 35, 36, 49, 77, 81, 84, 92, 93};
    for (int version : versions) {
        SCOPED_TRACE(version);
        const Crafted c{version, version > CChartObjectView::kViewRecordVersion ? current : noRecord};
        auto v = NewView();
        ASSERT_TRUE(LoadFrom(*v, c.Make(), version)) << v->Record().LoadError().toStdString();
        EXPECT_EQ(v->Axis().BarWidth(), 20.0);
        EXPECT_EQ(v->Look().background, COLORREF(0x111111));
        EXPECT_EQ(v->GetLockStamp(), version >= 84 ? 9u : fresh->GetLockStamp());
        EXPECT_EQ(v->GetScrollOffset(), version >= 81 ? 4 : 0);
        EXPECT_EQ(v->Panes().GradientColour1(), version >= 36 ? COLORREF(0x333333) : fresh->Panes().GradientColour1());
        EXPECT_EQ(v->Look().indicatorsInfo, version >= 49);
        EXPECT_EQ(v->Look().paper, version >= 92);
        EXPECT_EQ(v->Look().crossMode, version >= 4 ? 3 : fresh->Look().crossMode);
        EXPECT_EQ(v->Look().scrollBarDelay, version >= 5 ? 7u : fresh->Look().scrollBarDelay);
        EXPECT_EQ(v->Look().digitalZoom, version >= 9);
        EXPECT_EQ(v->Look().vshiftOff, version >= 13);
        EXPECT_EQ(v->Look().label, version >= 16 ? QStringLiteral("Old") : QString());
        EXPECT_EQ(v->Panes().GridFlag(), version < 35) << "grid on unless the file says otherwise";
        EXPECT_EQ(v->Look().captionShown, version < 31);
        EXPECT_EQ(v->Look().labelColour, version >= 77 ? COLORREF(0x888888) : fresh->Look().labelColour);
        ASSERT_EQ(v->GetObjectViewCount(), 1);
        EXPECT_EQ(v->GetObjectViewAt(0)->GetObject(), series);
        EXPECT_EQ(v->Panes().IndexOf(v->GetObjectViewAt(0)->GetPane()), 0);
        EXPECT_EQ(v->Panes().GetAt(0)->GetName(), QStringLiteral("Main"));
        if (version >= 34) {
            EXPECT_EQ(v->GetObjectViewAt(0)->GetScale()->Maximum(), 2.0);
        }
    }
}

struct Damage {
    const char* what;
    // Despite its name this applies the damage; it is handed a fresh copy of the good record for
    // each case.
    std::function<void(QByteArray&)> mend;
    const char* error;  // part of the message
};

// Each case changes one field of a good record and loads it into a chart that already has a series
// of its own. The use counts are taken after that series exists, since creating it may change
// them. The expected text names the section that failed, so a record refused for another reason
// does not pass.
TEST_F(RecordFixture, DamagedRecordsAreRefusedAndTheChartKept)
{
    Build();
    const QByteArray good = SaveOf(*view);
    const qsizetype objectsAt = kPaneCountAt + 4 + 2 * kPaneRecord;
    // Links: series -1, indicator 0 and its 24-byte range, tool -1; then the 8-byte tail.
    const qsizetype linksAt = good.size() - 8 - 4 - (4 + 24) - 4;
    ASSERT_EQ(Peek<int32_t>(good, linksAt), -1);
    ASSERT_EQ(Peek<int32_t>(good, linksAt + 4), 0) << "the indicator links to the series";

    // The values sit just outside what is allowed where that is possible: Build makes eight tools,
    // so reference 1,000,000,008 is the first free one; pane 2 follows panes 0 and 1; link 3
    // follows objects 0 to 2. The counts are huge instead: 0x00FFFFFF panes of 524 bytes would
    // need about 8.8 GB, which the record cannot hold.
    const Damage cases[] = {
        {"bar width not a number", [](QByteArray& b) { Poke(b, 0, std::numeric_limits<double>::quiet_NaN()); }, "bar width"},
        {"cross-hair mode", [](QByteArray& b) { Poke(b, kCrossAt, uint32_t(9)); }, "cross-hair"},
        {"pane count past the end", [](QByteArray& b) { Poke(b, kPaneCountAt, uint32_t(0x00FFFFFF)); }, "panes"},
        {"pane weight", [](QByteArray& b) { Poke(b, kPaneCountAt + 4, -1.0); }, "weight"},
        {"object count past the end", [=](QByteArray& b) { Poke(b, objectsAt, uint32_t(0x10000000)); }, "objects"},
        {"object index out of range", [=](QByteArray& b) { Poke(b, objectsAt + 4, uint32_t(100000)); }, "does not hold"},
        {"tool index out of range", [=](QByteArray& b) { Poke(b, objectsAt + 4, uint32_t(1000000008)); }, "does not hold"},
        {"pane index out of range", [=](QByteArray& b) { Poke(b, objectsAt + 8, int32_t(2)); }, "Error on loading indicators"},
        {"scale link out of range", [=](QByteArray& b) { Poke(b, linksAt, int32_t(3)); }, "price scale"},
        {"scale link to itself", [=](QByteArray& b) { Poke(b, linksAt, int32_t(0)); }, "price scale"},
        {"scale link below -1", [=](QByteArray& b) { Poke(b, linksAt, int32_t(-2)); }, "price scale"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        c.mend(bad);
        auto v = NewView();
        v->CreateMainSeries(QStringLiteral("GBPUSD"), 15, 0);
        const QByteArray before = SaveOf(*v);
        const std::vector<int> uses = Uses();
        EXPECT_FALSE(LoadFrom(*v, bad));
        EXPECT_TRUE(v->Record().LoadError().contains(QLatin1String(c.error))) << v->Record().LoadError().toStdString();
        EXPECT_EQ(SaveOf(*v), before);
        EXPECT_EQ(Uses(), uses) << "the views read before the damage gave their uses back";
    }
}

// Fields that parse whatever they hold: a chart read with the largest, the smallest or no value in
// one of them is laid out, painted, scrolled and dragged without an overflow (the sanitizers end
// the test on one), or refused.
TEST_F(RecordFixture, WhatARecordHandsTheViewIsBoundedBeforeArithmetic)
{
    Build();
    const std::unique_ptr<CHistory> history = MakeHistory(RisingBars(300), SymbolRecord(3, 4), 60);
    auto* main = static_cast<CBaseData*>(series);
    main->SetDataSource(history.get());
    main->Calculate();
    const QByteArray good = SaveOf(*view);
    QBuffer part;
    part.open(QIODevice::WriteOnly);
    ASSERT_TRUE(view->GetObjectViewAt(0)->Save(part));
    const qsizetype objectsAt = kPaneCountAt + 4 + 2 * kPaneRecord;
    // Behind the object count (4 bytes) come the first entry's reference and pane (8 bytes) and
    // its view part, whose length is measured by saving it alone. The scale state follows
    // directly.
    const qsizetype scaleAt = objectsAt + 4 + 8 + part.data().size();
    const qsizetype linksAt = good.size() - 8 - 4 - (4 + 24) - 4;

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Read as signed integers these are the largest value, -1, the smallest value and zero. The
    // doubles cover both ends of the range, a tiny divisor, zero, infinity and not-a-number.
    const std::vector<uint32_t> words = {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0};
    const std::vector<double> doubles = {1.7e308, -1.7e308, 1e-300, 0, inf, nan};
    struct Field {
        const char* what;
        qsizetype at;
        bool isDouble;
    };
    const Field fields[] = {
        {"bar width", 0, true},
        {"scroll offset", kScrollAt, false},
        {"weight of the first pane", kPaneCountAt + 4, true},
        {"weight of the second pane", kPaneCountAt + 4 + kPaneRecord, true},
        {"scale state: automatic", scaleAt, false},
        {"scale state: top", scaleAt + 4, true},
        {"scale state: bottom", scaleAt + 12, true},
        {"scale state: pixels per unit", scaleAt + 20, true},
        {"linked range: top", linksAt + 8, true},
        {"linked range: pixels per unit", linksAt + 24, true},
    };
    // Counts the values that were accepted. A refused value skips the rest of the loop body, so
    // without this count a loader that refused everything would pass.
    int loaded = 0;
    for (const Field& f : fields) {
        const size_t values = f.isDouble ? doubles.size() : words.size();
        for (size_t k = 0; k < values; ++k) {
            SCOPED_TRACE(testing::Message() << f.what << " = " << (f.isDouble ? doubles[k] : double(words[k])));
            QByteArray bad = good;
            if (f.isDouble)
                Poke(bad, f.at, doubles[k]);
            else
                Poke(bad, f.at, words[k]);
            auto v = NewView();
            if (!LoadFrom(*v, bad))
                continue;
            ++loaded;
            QImage img;
            v->PaintInto(img);
            // Adding 40 to an offset of 0x7FFFFFFF would overflow right here, so the loader has to
            // bound the offset before the view hands it out.
            v->SetScrollOffset(v->Axis().ScrollOffset() + 40);
            v->PaintInto(img);
            const int y = v->height() / 3;
            // A drag from x = 300 to x = 20 and 50 pixels down works with the bar width and the
            // price scale together, so extreme values of either reach the arithmetic. The result
            // is then fed back as a scroll offset and painted.
            v->Panes().BeginDrag(300, y);
            v->Panes().DragTo(20, y + 50);
            v->SetScrollOffset(v->Panes().DragValue(), true);
            v->PaintInto(img);
            v->Axis().XToBar(10);  // where a click lands
        }
    }
    // There are eight double fields with six values and two word fields with four, 56 loads in
    // all; more than 20 of them must get as far as painting.
    EXPECT_GT(loaded, 20) << "most of the values are read";
}

// Tries every length from zero to one byte short of the whole record. The same view is used
// throughout, so anything a refused load left behind would pile up and show in the final
// comparison. The loop stops at the first failure to keep the log short.
TEST_F(RecordFixture, EveryCutRecordIsRefused)
{
    Build();
    const QByteArray good = SaveOf(*view);
    auto v = NewView();
    v->CreateMainSeries(QStringLiteral("GBPUSD"), 15, 0);
    const QByteArray before = SaveOf(*v);
    const std::vector<int> uses = Uses();
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        if (LoadFrom(*v, good.left(cut))) {
            ADD_FAILURE() << "a record cut at " << cut << " of " << good.size() << " was read";
            break;
        }
        if (Uses() != uses) {
            ADD_FAILURE() << "a record cut at " << cut << " left uses of the registered objects behind";
            break;
        }
    }
    EXPECT_FALSE(v->Record().LoadError().isEmpty());
    EXPECT_EQ(SaveOf(*v), before);
}

// The record names objects by their place in the registries, so one that was never registered has
// no reference to write and the save has to fail as a whole.
TEST_F(RecordFixture, SaveFailsForAnObjectOutsideTheRegistries)
{
    series = view->CreateMainSeries(QStringLiteral("EURUSD"), 60, 0);
    CTestKind loose(host.host);
    view->AddObjectView(&loose, view->Panes().GetAt(0));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_FALSE(view->Record().Save(b));
    // The object lives on this function's stack, while the view lives until the fixture is
    // destroyed. The view has to let go of it first.
    view->DropObject(&loose);
}

struct NoFrameHost : IChartFrameHost {};

TEST_F(RecordFixture, FrameRecordCarriesPlacementAndChart)
{
    NoFrameHost frames;
    CChartFrameFloat first(host, frames);
    first.setGeometry(40, 50, 500, 300);
    first.View().CreateMainSeries(QStringLiteral("EURUSD"), 60, 0);
    first.View().Look().captionShown = false;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(first.Save(out));
    const QByteArray bytes = out.data();
    // The first word gives the size of the placement block. The chart record starts right behind
    // it at byte 44, and the damage further down relies on that when it adds kCrossAt.
    EXPECT_EQ(Peek<uint32_t>(bytes, 0), 44u);

    CChartFrameFloat second(host, frames);
    second.setGeometry(10, 10, 200, 200);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(second.Load(in, kVersion)) << second.LoadError().toStdString();
    EXPECT_EQ(second.geometry(), QRect(40, 50, 500, 300));
    EXPECT_TRUE(second.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no caption";
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    ASSERT_TRUE(second.Save(again));
    EXPECT_EQ(again.data(), bytes);

    // A damaged chart record leaves the frame where it was.
    QByteArray bad = bytes;
    // The placement in front of this chart record is intact, so the frame could have moved before
    // the chart was read. Geometry and window flags must both show that it did not.
    Poke(bad, 44 + kCrossAt, uint32_t(77));
    CChartFrameFloat third(host, frames);
    third.setGeometry(10, 10, 200, 200);
    QBuffer badIn;
    badIn.setData(bad);
    badIn.open(QIODevice::ReadOnly);
    EXPECT_FALSE(third.Load(badIn, kVersion));
    EXPECT_FALSE(third.LoadError().isEmpty());
    EXPECT_EQ(third.geometry(), QRect(10, 10, 200, 200));
    EXPECT_FALSE(third.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The edges are limited to -32768..32767 before the width and height are computed, so the
// subtraction cannot overflow. A rectangle that is empty or reversed after that is ignored and the
// frame keeps its place, while the load still succeeds.
TEST_F(RecordFixture, PlacementsFromRecordsStayInTheScreensRange)
{
    NoFrameHost frames;
    CChartFrameFloat source(host, frames);
    source.View().CreateMainSeries(QStringLiteral("EURUSD"), 60, 0);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.Save(out));
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        int32_t left, top, right, bottom;  // the record's normal rectangle (offsets 28..40)
        QRect expected;
    };
    // With every edge at an end, the left is limited to -32768 and the right to 32767, so the
    // width is 32767 + 32768 = 65535. With both left edges far out, both become -32768, the width
    // is zero, and the frame's old rectangle stays.
    const Case cases[] = {
        {"an ordinary rectangle", 40, 50, 640, 450, QRect(40, 50, 600, 400)},
        {"600 - INT_MIN", kMin, 0, 600, 400, QRect(-32768, 0, 600 + 32768, 400)},
        {"every edge at an end", kMin, kMin, kMax, kMax, QRect(-32768, -32768, 65535, 65535)},
        {"both left edges far out", kMin, 0, kMin + 10, 400, QRect(10, 10, 200, 200)},
        {"right before left", kMax, 0, kMin, 400, QRect(10, 10, 200, 200)},
    };
    for (const Case& c : cases) {
        QByteArray bytes = out.data();
        Poke(bytes, 28, c.left);
        Poke(bytes, 32, c.top);
        Poke(bytes, 36, c.right);
        Poke(bytes, 40, c.bottom);
        CChartFrameFloat frame(host, frames);
        frame.setGeometry(10, 10, 200, 200);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        ASSERT_TRUE(frame.Load(in, kVersion)) << c.what;
        EXPECT_EQ(frame.geometry(), c.expected) << c.what;
    }
}

} // namespace
} // namespace kh::test
