// Chart templates: the bytes of a default chart's template, the look carried from one chart to
// another (records and pixels), the version gates of the header, the lock rules, the index
// translation and base shift of the object section, the copy into a floating chart, and damaged
// templates refused with the chart left exactly as it was.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/atomicfile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "chart/view/chartlock.h"
#include "../model/testkind.h"
#include "chart/model/chartio.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/model/templateobjects.h"
#include "chart/view/chartview.h"
#include "platform/msgbox.h"
#include "viewfixtures.h"

namespace kh::test {
namespace {

// Offset of the panes in a version-93 template: version and lock (8 bytes), bar width (8),
// gradient, two colours and the vertical shift flag (16), then the pane gradient flag and its two
// colours (12), 44 in all. A chart record has more fields in front of its panes, so its offset is
// a different one.
constexpr qsizetype kPanesAt = 44;
constexpr qsizetype kPaneRecord = 524;
// Length of the view record that closes every entry of the view section.
constexpr qsizetype kViewRecord = 644;

// A KPaint fiber as far as templates go: it reads objects by their registry indices, kept in
// its class record after the test kind's block.
class CTemplateFiber : public CTestKind, public IFiberLinks {
public:
    static constexpr uint32_t kTypeId = 0x7E5F;
    // The type id set here is written in front of the object's class record. The fixture registers
    // the class under the same id, and without that the reader could not create the fiber again.
    explicit CTemplateFiber(IChartHost& host) : CTestKind(host) { SetKind(kTypeId, QStringLiteral("Test Fiber")); }
    bool IsFiber() const override { return true; }
    bool IsIndicator() const override { return false; }
    void ReleaseSourceRefs() override {}
    void OnObjectRemoved(int) override {}
    std::vector<int32_t> SourceIndices() const override { return indices; }
    void SetSourceIndices(const std::vector<int32_t>& i) override { indices = i; }
    // Turns the indices into object pointers through the registry. The pointers kept in bound show
    // which indices were in force when this ran: had it been called before the base was added,
    // they would be objects of an earlier chart. They are borrowed, not owned.
    bool SetConditionBlock(IChartRegistry& registry) override
    {
        bound.clear();
        for (int32_t i : indices)
            bound.push_back(registry.GetChartObjectAt(i));
        return true;
    }
    // Writes the test kind's block first, then the number of indices, then the indices. Load has
    // to read in exactly this order.
    bool Save(QIODevice& f) const override
    {
        if (!CTestKind::Save(f) || !chartio::Put(f, uint32_t(indices.size())))
            return false;
        for (int32_t i : indices)
            if (!chartio::Put(f, i))
                return false;
        return true;
    }
    bool Load(QIODevice& f, int version) override
    {
        uint32_t n = 0;
        // The count comes from the file, so it is limited to 8 before the vector is sized by it.
        // The checks run from left to right, and n is looked at only once it has been read.
        if (!CTestKind::Load(f, version) || !chartio::Get(f, n) || n > 8)
            return false;
        indices.assign(n, 0);
        for (int32_t& i : indices)
            if (!chartio::Get(f, i))
                return false;
        return true;
    }

    std::vector<int32_t> indices;
    std::vector<CChartObject*> bound;
};

// A drawing tool as far as templates go.
class CTemplateTool : public CTestKind {
public:
    using CTestKind::CTestKind;
    bool IsTool() const override { return true; }
};

// The view host with a data folder and floating charts of its own.
class TemplateHost : public TestViewHost {
public:
    QString DataFolder() const override { return folder; }
    // The new chart starts at 320 by 240, smaller than the charts of NewChart, so a copy that ends
    // up with the source's size must have been resized. The host owns the chart; the returned
    // pointer stays good when the vector grows, because only the owning pointers move.
    CChartView* OpenFloatingChart(const QString& symbol, int period, int source) override
    {
        floating.push_back(std::make_unique<CChartView>(*this));
        floating.back()->resize(320, 240);
        floating.back()->CreateMainSeries(symbol, period, source);
        return floating.back().get();
    }
    QString folder;
    std::vector<std::unique_ptr<CChartView>> floating;
};

template <class T>
T Peek(const QByteArray& bytes, qsizetype at)
{
    T v{};
    std::memcpy(&v, bytes.constData() + at, sizeof(T));
    return v;
}

template <class T>
void Poke(QByteArray& bytes, qsizetype at, T value)
{
    // No range check here: the offset has to lie inside the bytes. Callers that damage a file
    // therefore write before they cut it, and FirstDifference looks at the size first.
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Gives the bytes of a value as they lie in memory, which is the file's order on a little-endian
// machine. The type of the argument sets the width of the field.
template <class T>
QByteArray Le(T v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// Where two templates first differ; -1 when they are the same. The Kagi amount of a main series
// written first in a template of two panes is left out: the series clamps it when it reads its
// record and sets it again only when it builds Kagi bars.
qsizetype FirstDifference(QByteArray a, QByteArray b)
{
    // The panes start at 44; 12 bytes of pane header, two records of 524 bytes, the object count
    // and the first source index bring the first type id to byte 1112. The amount then lies 516 +
    // 172 bytes further on, at 1800.
    constexpr qsizetype kFirstTypeId = kPanesAt + 12 + 2 * kPaneRecord + 4 + 4;
    constexpr qsizetype kKagiAt = kFirstTypeId + 516 + 172;  // after symbol, period, block and eight fields
    // Both arguments are copies, so clearing the four bytes does not touch the caller's data. The
    // fixed offset holds only for two panes with the main series first, hence the checks of the
    // pane count and the type id; other templates are compared in full.
    for (QByteArray* t : {&a, &b})
        if (t->size() > kKagiAt + 4 && Peek<uint32_t>(*t, kPanesAt + 8) == 2 &&
            Peek<uint32_t>(*t, kFirstTypeId) == CBaseData::kTypeId)
            Poke(*t, kKagiAt, float(0));
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return i;
    // When one template is the beginning of the other, the difference is where the shorter one
    // ends.
    return a.size() == b.size() ? -1 : std::min(a.size(), b.size());
}

// The object's own class record, without the source index, type id and other framing a template
// puts around it. The layout tests use its length to find what follows.
QByteArray ClassRecordOf(const CChartObject& o)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(o.Save(b));
    return b.data();
}

// The members are destroyed from the last to the first, so the histories outlive the charts in
// views, and the host outlives both.
struct TemplateFixture : ::testing::Test {
    TemplateHost host;
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    std::vector<std::unique_ptr<CHistory>> histories;
    std::vector<std::unique_ptr<CChartView>> views;

    TemplateFixture()
    {
        host.folder = dir.path();
        host.kinds.Add<CTemplateFiber>(CTemplateFiber::kTypeId);
    }
    ~TemplateFixture() override
    {
        views.clear();
        // Floating charts belong to the host, which is destroyed after the histories. They are
        // closed here, while the bars given to them by Feed still exist.
        host.floating.clear();
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The chart is kept through a pointer, so the returned reference stays valid when later charts
    // make the vector grow. Tests hold several of them at once.
    CChartView& NewChart(const QString& symbol = QStringLiteral("EURUSD"), int period = 60)
    {
        views.push_back(std::make_unique<CChartView>(host));
        views.back()->resize(500, 360);
        views.back()->CreateMainSeries(symbol, period, 0);
        return *views.back();
    }

    // The chart's main series over rising bars (the view's look is left as it is).
    void Feed(CChartView& v, int bars = 120)
    {
        auto* s = static_cast<CBaseData*>(v.GetOnlyMainSeries());
        // A failed assertion leaves only Feed, not the test that called it; the report still marks
        // the test as failed.
        ASSERT_NE(s, nullptr);
        histories.push_back(MakeHistory(RisingBars(bars, s->GetPeriod()), SymbolRecord(3, 4), s->GetPeriod()));
        s->SetDataSource(histories.back().get());
        s->SetSymbolAndPeriod(s->GetSymbolName(), s->GetPeriod());
        s->Calculate();
        // The series is calculated first because the indicators read it. The others follow in the
        // order of their views, so a chart must add a source before the objects that depend on it.
        // Tools have nothing to calculate and are skipped.
        for (int i = 0; i < v.GetObjectViewCount(); ++i)
            if (CChartObject* o = v.GetObjectViewAt(i)->GetObject(); o != s && !o->IsTool()) {
                o->SyncWithSource();
                o->Calculate();
            }
    }

    // A chart with its own look: colours, bar width, a second pane with an indicator of the
    // series in its own colour, and a drawing tool.
    CChartView& DressedChart(bool withTool = true)
    {
        CChartView& v = NewChart();
        CChartObjectView* main = v.GetObjectViewAt(0);
        sBaseDataAppearance a{};
        // Starts from the series' own default block and changes two colours, so the remaining
        // fields hold proper values. The block must be at least as long as the structure copied
        // from it.
        const std::vector<uint8_t> block = main->GetObject()->NewAppearance(0);
        std::memcpy(&a, block.data(), sizeof a);
        a.upColour = 0x00C000;
        a.downColour = 0x0000C0;
        main->SetAppearance(&a, sizeof a);
        auto ind = std::make_shared<CTestKind>(host.host);
        ind->SetSource(main->GetObject(), 0);
        CChartObject* indicator = host.registry.RegisterChartObject(ind);
        CChartObjectView* iv = v.AddObjectView(indicator, nullptr, 0.5);
        sLineAppearance line;
        line.lineColor = 0xAA5500;
        line.SetWidthI(2);
        iv->SetAppearance(&line, sizeof line);
        iv->ViewRecord().value536 = 77;
        // The tool comes last, so the series and the indicator have view positions 0 and 1 whether
        // or not it is there. Tests that compare pixels leave it out, since a template does not
        // carry tools.
        if (withTool)
            v.AddObjectView(host.registry.RegisterTool(std::make_shared<CTemplateTool>(host.host)), v.Panes().GetAt(0));
        v.Panes().GetAt(1)->SetName(QStringLiteral("Lower"));
        v.Look().background = 0x203040;
        v.Look().secondary = 0x506070;
        v.Look().gradient = true;
        v.Look().vshiftOff = true;
        v.Panes().SetGradientFlag(false);
        v.Panes().SetGradientColours(0x010101, 0x020202);
        v.Panes().SetTextColour(0x808000);
        v.Axis().SetColour(0x808000);
        // The width is set on the axis after the look, and Layout then brings the panes in line
        // with everything changed above.
        v.Axis().SetBarWidths(9.0);
        v.Layout();
        return v;
    }

    // The template as WriteTemplate produces it, without going through a file. The lock stamp is
    // an argument and is not taken from the chart, so two charts with different stamps can be
    // compared through their bytes.
    QByteArray Bytes(CChartView& v, uint32_t lock = 0)
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        EXPECT_TRUE(v.Record().WriteTemplate(b, lock));
        return b.data();
    }

    QString Write(const char* name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // The second of two paints: the first settles the price scales on the bars it shows.
    static QImage Paint(CChartView& v)
    {
        QImage img;
        v.PaintInto(img);
        v.PaintInto(img);
        return img;
    }

    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> out;
        for (const MessageBoxCall& c : boxes.Calls())
            out.push_back(c.text);
        return out;
    }
};

// Checks the saved file byte by byte against the live chart. Sizes that depend on the object, its
// class record and its appearance, are asked for at run time; the rest are fixed offsets, so any
// field added to the format shows up here first.
TEST_F(TemplateFixture, DefaultChartHasTheFileLayout)
{
    CChartView& v = NewChart();
    ASSERT_TRUE(v.Record().SaveTemplate(Path("default.kct"), 2));
    QFile f(Path("default.kct"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();

    EXPECT_EQ(Peek<uint32_t>(b, 0), 93u);
    EXPECT_EQ(Peek<uint32_t>(b, 4), 2u) << "lock stamp";
    EXPECT_EQ(Peek<double>(b, 8), v.Axis().BarWidth());
    EXPECT_EQ(Peek<uint32_t>(b, 16), uint32_t(v.Look().gradient));
    EXPECT_EQ(Peek<uint32_t>(b, 20), v.Look().background);
    EXPECT_EQ(Peek<uint32_t>(b, 24), v.Look().secondary);
    EXPECT_EQ(Peek<uint32_t>(b, 28), uint32_t(v.Look().vshiftOff));
    EXPECT_EQ(Peek<uint32_t>(b, 32), uint32_t(v.Panes().GradientFlag()));
    EXPECT_EQ(Peek<uint32_t>(b, 36), v.Panes().GradientColour1());
    EXPECT_EQ(Peek<uint32_t>(b, 40), v.Panes().GradientColour2());
    // Panes: text colour, grid flag, count, one 524-byte record.
    EXPECT_EQ(Peek<uint32_t>(b, kPanesAt), v.Panes().TextColour());
    EXPECT_EQ(Peek<uint32_t>(b, kPanesAt + 4), 1u);
    EXPECT_EQ(Peek<uint32_t>(b, kPanesAt + 8), 1u);
    EXPECT_EQ(Peek<double>(b, kPanesAt + 12), 1.0);

    // Object section: one record, the main series without a source.
    const qsizetype a = kPanesAt + 12 + kPaneRecord;
    const QByteArray classRecord = ClassRecordOf(*v.GetOnlyMainSeries());
    EXPECT_EQ(Peek<uint32_t>(b, a), 1u);
    EXPECT_EQ(Peek<int32_t>(b, a + 4), -1);
    EXPECT_EQ(Peek<uint32_t>(b, a + 8), CBaseData::kTypeId);
    EXPECT_EQ(b.mid(a + 8 + 516, classRecord.size()), classRecord);
    const qsizetype alerts = a + 8 + 516 + classRecord.size();
    EXPECT_EQ(Peek<uint32_t>(b, alerts), 0u);
    EXPECT_EQ(Peek<uint32_t>(b, alerts + 4), 0u) << "pane levels";

    // Views: one entry, the object at position 0 in pane 0, then the view part.
    const qsizetype e = alerts + 8;
    const uint32_t appearance = v.GetOnlyMainSeries()->GetAppearanceSize(0);
    EXPECT_EQ(Peek<uint32_t>(b, e), 1u);
    EXPECT_EQ(Peek<uint32_t>(b, e + 4), 0u);
    EXPECT_EQ(Peek<uint32_t>(b, e + 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(b, e + 16), 1u) << "visible";
    EXPECT_EQ(Peek<uint32_t>(b, e + 24), appearance);
    // The entry count and the first entry's object and pane take 12 bytes, the next 16 end with
    // the size of the appearance at e + 24, then come the appearance and the view record. Checking
    // the total length catches anything written in between or behind.
    EXPECT_EQ(b.size(), e + 12 + 16 + appearance + kViewRecord) << "nothing follows the last view";
}

TEST_F(TemplateFixture, AppliedTemplateGivesTheSameLook)
{
    CChartView& source = DressedChart(false);
    Feed(source);
    ASSERT_TRUE(source.Record().SaveTemplate(Path("look.kct"), 0));

    CChartView& target = NewChart();
    const int registered = host.registry.GetChartObjectCount();
    ASSERT_TRUE(target.Record().ApplyTemplate(Path("look.kct"))) << target.Record().LoadError().toStdString();
    // Applying a template creates new objects, so the target is given its bars afterwards. The
    // source was fed with the same number of bars, which the comparison of the pixels needs.
    Feed(target);
    EXPECT_TRUE(boxes.Calls().empty());

    ASSERT_EQ(target.GetObjectViewCount(), 2);
    EXPECT_EQ(FirstDifference(Bytes(target), Bytes(source)), -1);
    EXPECT_EQ(target.Panes().GetAt(1)->GetName(), QStringLiteral("Lower"));
    EXPECT_EQ(target.GetObjectViewAt(1)->ViewRecord().value536, 77u);
    EXPECT_FALSE(target.Panes().GradientFlag());
    EXPECT_EQ(target.Axis().DragBarWidth(), 9.0);
    // The template's objects were added behind the registry's; the indicator reads the new series.
    EXPECT_EQ(host.registry.GetChartObjectCount(), registered + 2);
    EXPECT_EQ(target.GetObjectViewAt(1)->GetObject()->GetSource(), host.registry.GetChartObjectAt(registered));
    EXPECT_EQ(target.GetObjectViewAt(0)->GetObject(), host.registry.GetChartObjectAt(registered));

    // The same pixels, with the scales in the objects' digits. A template carries no scale state:
    // the source's series scale keeps the room it took while its pane was the bottom one.
    source.GetObjectViewAt(0)->GetScale()->SetVerticalShift(target.GetObjectViewAt(0)->GetScale()->VerticalShift());
    source.RefreshObjectStates();
    target.RefreshObjectStates();
    EXPECT_TRUE(Paint(target) == Paint(source));
}

// The template comes from a EURUSD chart of period 60, the target shows GBPUSD with period 15. The
// look has to come from the file, the symbol and period from the chart, and the series must be a
// new object and not the source chart's.
TEST_F(TemplateFixture, ChartKeepsItsSymbolAndPeriod)
{
    CChartView& source = DressedChart();
    ASSERT_TRUE(source.Record().SaveTemplate(Path("look.kct"), 0));
    CChartView& target = NewChart(QStringLiteral("GBPUSD"), 15);
    ASSERT_TRUE(target.Record().ApplyTemplate(Path("look.kct")));
    CChartObject* series = target.GetOnlyMainSeries();
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->GetSymbolName(), QStringLiteral("GBPUSD"));
    EXPECT_EQ(static_cast<CIndicator*>(series)->GetPeriod(), 15);
    EXPECT_NE(series, source.GetOnlyMainSeries());
    EXPECT_EQ(target.Look().background, COLORREF(0x203040));
    ASSERT_FALSE(host.registry.attached.empty());
    EXPECT_EQ(host.registry.attached.back(), series) << "the series takes the chart's history";
}

// The source and the target both have a tool. The count going from 3 to 2 shows that neither the
// file's nor the chart's own tool remains.
TEST_F(TemplateFixture, TemplateCarriesNoToolsAndRemovesTheChartsTools)
{
    CChartView& source = DressedChart();
    const QByteArray b = Bytes(source);
    CChartView& target = DressedChart();
    ASSERT_EQ(target.GetObjectViewCount(), 3);
    ASSERT_TRUE(target.Record().ApplyTemplate(Write("t.kct", b)));
    for (int i = 0; i < target.GetObjectViewCount(); ++i)
        EXPECT_FALSE(target.GetObjectViewAt(i)->IsTool());
    EXPECT_EQ(target.GetObjectViewCount(), 2);
}

// Every source index is a position in the section: objects at registry positions 2, 3 and 7 are
// written as 0, 1 and 2, and the fiber's operands with them.
TEST_F(TemplateFixture, SourcesAreWrittenAsPositionsAndShiftedByTheBase)
{
    CChartView& other = NewChart(QStringLiteral("USDJPY"), 5);  // registry position 0
    host.registry.RegisterChartObject(std::make_shared<CTestKind>(host.host));  // 1
    CChartView& v = NewChart();                                                 // series at 2
    CChartObject* series = v.GetOnlyMainSeries();
    auto first = std::make_shared<CTestKind>(host.host);
    first->SetSource(series, 0);
    v.AddObjectView(host.registry.RegisterChartObject(first), nullptr);  // 3
    // Three objects that no chart shows open a gap between registry positions 3 and 7, so a writer
    // that merely subtracted a constant would give wrong positions.
    for (int i = 4; i < 7; ++i)
        host.registry.RegisterChartObject(std::make_shared<CTestKind>(host.host));
    auto second = std::make_shared<CTestKind>(host.host);
    second->SetSource(first.get(), 0);
    v.AddObjectView(host.registry.RegisterChartObject(second), v.Panes().GetAt(1));  // 7
    auto fiber = std::make_shared<CTemplateFiber>(host.host);
    // Registry positions 7 and 2 are the second indicator and the series. In the section those are
    // the third and the first object, so the file must hold {2, 0}.
    fiber->indices = {7, 2};
    v.AddObjectView(host.registry.RegisterChartObject(fiber), v.Panes().GetAt(0));  // 8
    (void)other;

    const QByteArray b = Bytes(v);
    QBuffer buf;
    // Skips header, header of the panes and two pane records, 1104 bytes, so the object section
    // can be read by itself, before any base is added to its positions.
    buf.setData(b.mid(kPanesAt + 12 + 2 * kPaneRecord));
    buf.open(QIODevice::ReadOnly);
    sStagedObjects staged;
    QString error;
    ASSERT_TRUE(ReadChartObjects(buf, 93, host.factory, staged, error)) << error.toStdString();
    ASSERT_EQ(staged.objects.size(), 4u);
    EXPECT_EQ(staged.objects[1]->GetSource(), staged.objects[0].get());
    EXPECT_EQ(staged.objects[2]->GetSource(), staged.objects[1].get()) << "position 7 written as 1";
    EXPECT_EQ(static_cast<CTemplateFiber*>(staged.objects[3].get())->indices, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(fiber->indices, (std::vector<int32_t>{7, 2})) << "the live fiber keeps its registry indices";

    // Applied behind the 9 objects there are: every position moves up by 9.
    CChartView& target = NewChart(QStringLiteral("EURUSD"), 60);
    // The base is read once the target exists and right before the template is applied, so it is
    // the position the first new object will get. With a base of 9, say, the fiber would sit at 12
    // and its operands {2, 0} would become {11, 9}.
    const int base = host.registry.GetChartObjectCount();
    ASSERT_TRUE(target.Record().ApplyTemplate(Write("t.kct", b))) << target.Record().LoadError().toStdString();
    auto* applied = static_cast<CTemplateFiber*>(host.registry.GetChartObjectAt(base + 3));
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->indices, (std::vector<int32_t>{base + 2, base}));
    EXPECT_EQ(applied->bound, (std::vector<CChartObject*>{host.registry.GetChartObjectAt(base + 2),
                                                          host.registry.GetChartObjectAt(base)}));
    EXPECT_EQ(host.registry.GetChartObjectAt(base + 2)->GetSource(), host.registry.GetChartObjectAt(base + 1));
}

// A source shown only in another chart travels with the template, so its dependant still reads it.
TEST_F(TemplateFixture, SourceFromAnotherChartTravelsAlong)
{
    CChartView& elsewhere = NewChart(QStringLiteral("USDJPY"), 5);
    CChartView& v = NewChart();
    auto ind = std::make_shared<CTestKind>(host.host);
    ind->SetSource(elsewhere.GetOnlyMainSeries(), 0);
    v.AddObjectView(host.registry.RegisterChartObject(ind), nullptr);
    const QByteArray b = Bytes(v);
    const qsizetype a = kPanesAt + 12 + 2 * kPaneRecord;
    EXPECT_EQ(Peek<uint32_t>(b, a), 3u) << "both series and the indicator";

    CChartView& target = NewChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(target.Record().ApplyTemplate(Write("t.kct", b)));
    CChartObject* applied = target.GetObjectViewAt(1)->GetObject();
    ASSERT_NE(applied->GetSource(), nullptr);
    EXPECT_EQ(applied->GetSource()->GetSymbolName(), QStringLiteral("USDJPY"));
    EXPECT_EQ(target.GetObjectViewCount(), 2);
}

// A header of an older layout in front of the panes and an empty object section.
QByteArray Crafted(uint32_t version, uint32_t lock)
{
    // Builds the file by hand, so the reader's gates are tested against a layout that does not
    // come from the program's own writer. Version 93 gives 588 bytes; version 19 lacks the lock
    // (4), the pane colours (12) and the grid flag (4) and gives 568.
    QByteArray b = Le(version);
    if (version >= 83)
        b += Le(lock);
    b += Le(double(7.0)) + Le(uint32_t(1)) + Le(uint32_t(0x0A0B0C)) + Le(uint32_t(0x0D0E0F)) + Le(uint32_t(1));
    if (version >= 82)
        b += Le(uint32_t(0)) + Le(uint32_t(0x111111)) + Le(uint32_t(0x222222));
    b += Le(uint32_t(0x333333));
    if (version >= 35)
        b += Le(uint32_t(0));
    b += Le(uint32_t(1)) + Le(double(1.0)) + QByteArray(512, '\0');
    if (version >= 12)
        b += Le(uint32_t(0));
    // The two zero counts are the object section and the view section, both empty. A chart that
    // takes such a template is left without any view, even of a main series.
    return b + Le(uint32_t(0)) + Le(uint32_t(0));
}

TEST_F(TemplateFixture, VersionGatesOfTheHeader)
{
    struct Case {
        uint32_t version;
        bool lockRead;
        bool paneColoursRead;
        bool gridRead;
    };
    // The versions stand on both sides of each gate: 34 and 81 around the grid flag at 35, 81 and
    // 82 for the pane colours, 82 and 83 for the lock. 19 is the oldest version accepted; the next
    // test shows 18 refused.
    for (const Case& c : {Case{19, false, false, false}, Case{34, false, false, false}, Case{81, false, false, true},
                          Case{82, false, true, true}, Case{83, true, true, true}, Case{93, true, true, true}}) {
        SCOPED_TRACE(c.version);
        CChartView& v = NewChart();
        v.Panes().SetGradientFlag(true);
        v.Panes().SetGradientColours(0x444444, 0x555555);
        host.ownLevel = 4;
        // The stamp equals the account's own level, so the chart does not refuse the template. It
        // also differs from the 0 in the file: a result of 4 shows that no lock was read, a result
        // of 0 that it was.
        v.SetLockStamp(4);  // locked by this account: it may apply
        ASSERT_TRUE(v.Record().ApplyTemplate(Write("gate.kct", Crafted(c.version, 0)))) << v.Record().LoadError().toStdString();
        EXPECT_EQ(v.GetLockStamp(), c.lockRead ? 0u : 4u);
        EXPECT_EQ(v.Panes().GradientFlag(), !c.paneColoursRead);
        EXPECT_EQ(v.Panes().GradientColour1(), c.paneColoursRead ? COLORREF(0x111111) : COLORREF(0x444444));
        EXPECT_EQ(v.Panes().GridFlag(), !c.gridRead) << "grid on when the file has no flag";
        EXPECT_EQ(v.Axis().BarWidth(), 7.0);
        EXPECT_EQ(v.Look().background, COLORREF(0x0A0B0C));
        EXPECT_TRUE(v.Look().vshiftOff);
        EXPECT_EQ(v.Panes().TextColour(), COLORREF(0x333333));
        EXPECT_EQ(v.GetObjectViewCount(), 0);
        EXPECT_TRUE(boxes.Calls().empty());
    }
}

// A version below the oldest accepted one gives its own message and no general load error behind
// it, so exactly one box is expected, and the chart's bytes stay the same.
TEST_F(TemplateFixture, OldTemplatesAreRefused)
{
    CChartView& v = NewChart();
    const QByteArray before = Bytes(v);
    EXPECT_FALSE(v.Record().ApplyTemplate(Write("old.kct", Crafted(18, 0))));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Old Templates does not supports anymore"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Kavel Halvora Warning"));
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(Bytes(v), before);
}

// The offsets of a dressed chart's template, found from the sizes of its pieces.
struct Offsets {
    // These positions depend on sizes known only at run time, so they are added up in the test and
    // compared with the real length before any case uses them.
    qsizetype objects;     // section A count
    qsizetype record1;     // the indicator's record
    qsizetype entries;     // section B count
    qsizetype entry1;      // the indicator's entry
    qsizetype end;
};

TEST_F(TemplateFixture, DamagedTemplatesLeaveTheChartAsItWas)
{
    CChartView& source = DressedChart();
    const QByteArray good = Bytes(source);
    Offsets l{};
    l.objects = kPanesAt + 12 + 2 * kPaneRecord;
    // From the object count: 4 bytes for the count, 4 for the source index, 516 from the type id
    // to the class record, the class record itself, and 8 for the two empty lists behind it.
    l.record1 = l.objects + 4 + 4 + 516 + ClassRecordOf(*source.GetOnlyMainSeries()).size() + 8;
    l.entries = l.record1 + 4 + 516 + sizeof(sTestKindParam) + 8;
    // From the view count: 4 bytes for the count, 8 for object and pane, 16 that end with the
    // appearance size, then the appearance and the view record. The second entry has the same
    // shape with a 20-byte appearance.
    l.entry1 = l.entries + 4 + 8 + 16 + source.GetOnlyMainSeries()->GetAppearanceSize(0) + kViewRecord;
    l.end = l.entry1 + 8 + 16 + 20 + kViewRecord;
    // If the sums above no longer match the file, the cases would damage other fields than they
    // name, so the test stops here.
    ASSERT_EQ(good.size(), l.end);

    const QString load = QStringLiteral("Error on Load Template");
    const QString panes = QStringLiteral("Error on loading indicators");
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        std::vector<QString> boxes;
    };
    // The section has two objects and the chart two panes, so index 2 is the first one out of
    // range and index 1 in the second record points at itself. 0x3FFF is below the count limit but
    // more than the file can hold, while 0x4001 is above the limit. A wrong pane gives two boxes,
    // the pane message and then the general one.
    const std::vector<Case> cases = {
        {"empty file", [](QByteArray& b) { b.clear(); }, {load}},
        {"cut inside the header", [](QByteArray& b) { b.truncate(30); }, {load}},
        {"cut inside the panes", [](QByteArray& b) { b.truncate(kPanesAt + 12 + 600); }, {load}},
        {"pane count past the end", [](QByteArray& b) { Poke(b, kPanesAt + 8, uint32_t(5000)); }, {load}},
        {"object count past the end", [&](QByteArray& b) { Poke(b, l.objects, uint32_t(0x3FFF)); }, {load}},
        {"object count above the limit", [&](QByteArray& b) { Poke(b, l.objects, uint32_t(0x4001)); }, {load}},
        {"one object more than written", [&](QByteArray& b) { Poke(b, l.objects, uint32_t(3)); }, {load}},
        {"source index out of range", [&](QByteArray& b) { Poke(b, l.record1, int32_t(5)); }, {load}},
        {"source index of itself", [&](QByteArray& b) { Poke(b, l.record1, int32_t(1)); }, {load}},
        {"negative source index", [&](QByteArray& b) { Poke(b, l.record1, int32_t(-7)); }, {load}},
        {"unknown type id", [&](QByteArray& b) { Poke(b, l.record1 + 4, uint32_t(0xABCDE)); }, {load}},
        {"cut inside an object", [&](QByteArray& b) { b.truncate(l.record1 + 300); }, {load}},
        {"view count past the end", [&](QByteArray& b) { Poke(b, l.entries, uint32_t(3)); }, {load}},
        {"view count above the limit", [&](QByteArray& b) { Poke(b, l.entries, uint32_t(0x4001)); }, {load}},
        {"view of an object out of range", [&](QByteArray& b) { Poke(b, l.entry1, uint32_t(2)); }, {load}},
        {"view in a pane out of range", [&](QByteArray& b) { Poke(b, l.entry1 + 4, uint32_t(2)); }, {panes, load}},
        {"appearance size past the end", [&](QByteArray& b) { Poke(b, l.entry1 + 20, uint32_t(100000)); }, {load}},
        {"cut inside the last view", [&](QByteArray& b) { b.truncate(l.end - 1); }, {load}},
    };

    CChartView& target = DressedChart();
    // The target looks unlike the source in its pane name and colours, so a damaged file that was
    // applied even in part would change its bytes or its pixels.
    target.Panes().GetAt(1)->SetName(QStringLiteral("Mine"));
    target.Look().background = 0x999999;
    target.Look().secondary = 0x888888;
    target.Look().gradient = false;
    Feed(target);
    const QByteArray before = Bytes(target);
    const QImage look = Paint(target);
    const int registered = host.registry.GetChartObjectCount();
    const int views = target.GetObjectViewCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray b = good;
        // Written before the damage, because some cases shorten the file and the emptied one has
        // no byte 4 left to write to.
        Poke(b, 4, uint32_t(6));  // a lock stamp a good file would give the chart
        c.damage(b);
        boxes.Clear();
        // The same target takes all the cases in turn, so a trace left by one would also fail the
        // ones after it. Bytes, registry count, views, lock stamp and pixels are all checked,
        // since a template reaches each of them.
        EXPECT_FALSE(target.Record().ApplyTemplate(Write("bad.kct", b)));
        EXPECT_FALSE(target.Record().LoadError().isEmpty());
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(target.GetLockStamp(), 0u) << "not locked by a bad file";
        EXPECT_EQ(target.GetObjectViewCount(), views);
        EXPECT_EQ(host.registry.GetChartObjectCount(), registered) << "nothing registered";
        EXPECT_EQ(FirstDifference(Bytes(target), before), -1);
        EXPECT_TRUE(Paint(target) == look);
    }
}

TEST_F(TemplateFixture, LockedChartsRefuseTemplates)
{
    CChartView& v = DressedChart();
    // A chart with stamp 2 is locked for an account of level 1, which must be able neither to
    // apply a template to it nor to save it as one.
    v.SetLockStamp(2);
    host.ownLevel = 1;
    const QByteArray before = Bytes(v);
    const QString path = Write("t.kct", Bytes(NewChart()));
    EXPECT_FALSE(v.Record().ApplyTemplate(path));
    // Stands in for the file dialog and returns the previous chooser, which is put back right
    // after the call: the lambda refers to this test's locals and must not be used once they are
    // gone. The path it offers lets the test see that no file is written.
    const TemplateFileChooser kept = SetTemplateFileChooser([&](QWidget*, bool, const QString&) { return Path("saved.kct"); });
    v.Record().OnSaveTemplate();
    SetTemplateFileChooser(kept);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("You cannot apply template to locked chart"),
                                                QStringLiteral("You cannot save locked chart as template")}));
    EXPECT_EQ(boxes.Calls()[0].caption, QString());
    EXPECT_FALSE(QFile::exists(Path("saved.kct")));
    EXPECT_EQ(Bytes(v), before);
}

// An account with its own lock level is asked whether to lock the template; one without is not.
TEST_F(TemplateFixture, SaveCommandAsksForTheLock)
{
    struct Case {
        uint32_t ownLevel;
        int answer;
        uint32_t stamp;
        bool asked;
    };
    // An account of level 2 gets its level as the stamp on yes and 0 on no. For level 0 a yes is
    // queued as well, so if the question were asked after all, both the box count and the stamp
    // could show it.
    for (const Case& c : {Case{2, IDYES, 2, true}, Case{2, IDNO, 0, true}, Case{0, IDYES, 0, false}}) {
        SCOPED_TRACE(c.ownLevel * 10 + c.answer);
        host.ownLevel = c.ownLevel;
        boxes.Clear();
        boxes.QueueAnswer(c.answer);
        CChartView& v = NewChart();
        const TemplateFileChooser kept = SetTemplateFileChooser([&](QWidget*, bool save, const QString&) {
            EXPECT_TRUE(save);
            return Path("asked.kct");
        });
        v.Record().OnSaveTemplate();
        SetTemplateFileChooser(kept);
        // All three cases save to the same path, so the command has to replace the file of the
        // case before.
        QFile f(Path("asked.kct"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(Peek<uint32_t>(f.readAll(), 4), c.stamp);
        ASSERT_EQ(boxes.Calls().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Lock this Template?"));
            EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Save Template"));
            EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
        }
    }
}

TEST_F(TemplateFixture, LockedTemplateLocksTheChartItIsAppliedTo)
{
    host.ownLevel = 2;
    CChartView& source = NewChart();
    ASSERT_TRUE(source.Record().SaveTemplate(Path("locked.kct"), 2));
    // The level drops to 0 after the template is saved, so the same test can play the account that
    // locked it and one that did not. The stamp travels with the file; whether the chart counts as
    // locked is decided by the current level, which is why raising it to 2 again unlocks the
    // chart.
    host.ownLevel = 0;
    CChartView& target = NewChart(QStringLiteral("GBPUSD"), 60);
    ASSERT_TRUE(target.Record().ApplyTemplate(Path("locked.kct")));
    EXPECT_EQ(target.GetLockStamp(), 2u);
    EXPECT_TRUE(IsChartLocked(target));
    host.ownLevel = 2;
    EXPECT_FALSE(IsChartLocked(target));
}

// The first call fails on opening a file that is not there, the second on a folder that does not
// exist. The message for saving also names the path and the system's error text, and the boxes
// must come in the order of the calls.
TEST_F(TemplateFixture, FilesThatCannotBeUsedAreReported)
{
    CChartView& v = DressedChart();
    const QByteArray before = Bytes(v);
    EXPECT_FALSE(v.Record().ApplyTemplate(Path("missing.kct")));
    EXPECT_FALSE(v.Record().SaveTemplate(dir.filePath(QStringLiteral("no/such/folder/t.kct")), 0));
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/t.kct"));
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("Cannot open the Template"),
                                                QStringLiteral("Cannot save the Template\n%1: %2")
                                                    .arg(missing, SystemErrorText(ENOENT))}));
    EXPECT_EQ(Bytes(v), before);
}

TEST_F(TemplateFixture, ApplyCommandReadsTheChosenFile)
{
    CChartView& source = DressedChart();
    Feed(source);
    const QString path = Write("chosen.kct", Bytes(source));
    CChartView& target = NewChart();
    const TemplateFileChooser kept =
        SetTemplateFileChooser([&](QWidget*, bool save, const QString&) { return save ? QString() : path; });
    target.Record().OnApplyTemplate();
    SetTemplateFileChooser(kept);
    Feed(target);
    EXPECT_EQ(FirstDifference(Bytes(target), Bytes(source)), -1);
}

TEST_F(TemplateFixture, ReplicateCopiesTheChartIntoAFloatingChart)
{
    CChartView& source = DressedChart();
    Feed(source);
    // The stamp equals the account's level, so the chart is not locked for it and may be copied.
    // It is passed to Bytes for both charts, because the copy's own stamp is checked separately
    // below.
    source.SetLockStamp(3);
    host.ownLevel = 3;
    CChartView* copy = source.Record().OnReplicate();
    ASSERT_NE(copy, nullptr);
    Feed(*copy);
    ASSERT_EQ(host.floating.size(), 1u);
    EXPECT_EQ(FirstDifference(Bytes(*copy, 3), Bytes(source, 3)), -1);
    EXPECT_EQ(copy->GetLockStamp(), 3u) << "the copy carries the chart's stamp";
    EXPECT_EQ(copy->size(), source.size());
    EXPECT_EQ(copy->GetOnlyMainSeries()->GetSymbolName(), QStringLiteral("EURUSD"));
    // The copy goes through a file in the host's data folder, which is this test's temporary
    // directory; the command has to remove that file when it is done.
    EXPECT_FALSE(QFile::exists(Path("Replicate.view"))) << "the temporary file is gone";
    EXPECT_TRUE(boxes.Calls().empty());
}

} // namespace
} // namespace kh::test
