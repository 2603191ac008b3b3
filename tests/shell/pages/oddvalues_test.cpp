// One odd value costs that value, not the page: pages and templates holding every indicator and
// drawing-tool kind with its parameter block filled with values the kind refuses (0, −1, the
// largest number, NaN, infinity) open with every object, each value brought to one the kind takes
// and said once, and save back a file that opens again unchanged.

#include "tests/support/bars.h"
#include "tests/support/temp_env.h"

#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"
#include "chart/model/objectrecord.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "core/history/history.h"
#include "core/kit/helpers.h"
#include "indicators/kit/kitindicator.h"
#include "indicators/oscillators/stochastic.h"
#include "indicators/signals/fqmt.h"
#include "indicators/structure/grid.h"
#include "indicators/structure/hlfibo.h"
#include "indicators/volatility/atrx.h"
#include "indicators/volatility/chaikin.h"
#include "indicators/averages/tma.h"
#include "indicators/macd/kamabinary.h"
#include "indicators/macd/rsi.h"
#include "chart/model/level.h"
#include "chart/model/paramfix.h"
#include "tools/fibor.h"
#include "platform/msgbox.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"
#include "tools/kit/kittool.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace kh;
using namespace kh::test;

namespace {

const QString kSymbol = QStringLiteral("EURUSD");

void Reseal(QByteArray& b)
{
    const uint32_t size = uint32_t(b.size() - 12);
    const uint32_t crc = ComputeCrc32(b.constData() + 12, size_t(size));
    std::memcpy(b.data() + 4, &size, 4);
    std::memcpy(b.data() + 8, &crc, 4);
}

// The main window on a temporary data folder, with 300 one-minute bars of EURUSD so that every
// object it opens calculates.
class OddValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<CMainFrame>(QStringLiteral("OddValues"));
        ASSERT_TRUE(frame->OnCreate());
        frame->resize(500, 350);
        frame->show();
        frame->ActiveWorkspace()->CloseAllWindows();
        const std::vector<sBar> bars = kh::test::WalkBars(300);
        CHistory* h = frame->Core()->FindOrCreateHistory(kSymbol, 1, 0);
        ASSERT_NE(h, nullptr);
        h->BeginSync();
        h->AddPending();
        h->AddHistoryPart(bars);
        h->CompareBlock(sHistoryBlockHead{}, 0);
    }
    void TearDown() override
    {
        if (frame)
            frame->ActiveWorkspace()->CloseAllWindows();
    }

    CWorkspace& Page() { return *frame->ActiveWorkspace(); }

    // The object the page shows besides its series: the indicator, or the tool.
    CChartObject* Shown(bool tool)
    {
        return tool ? frame->Registries().GetToolAt(0) : frame->Registries().GetChartObjectAt(1);
    }
    static std::span<const uint8_t> ParamsOf(const CChartObject* o)
    {
        if (const auto* k = dynamic_cast<const CKitIndicator*>(o))
            return k->ParamBytes();
        if (const auto* t = dynamic_cast<const CKitTool*>(o))
            return t->ParamBytes();
        return {};
    }

    // A chart of EURUSD showing one object of kind `id` (a drawing tool when `tool`): the page's
    // bytes and where the object's parameter block sits in them. Closed again.
    struct sPlaced {
        QByteArray page;
        qsizetype at = -1;
        size_t size = 0;
        QString name;
        uint32_t kind = 0;
    };
    sPlaced PlaceOne(uint32_t id, bool tool)
    {
        sPlaced p;
        p.kind = tool ? 0 : id;
        CChartView* view = frame->Charts().OpenChart(kSymbol, 1);
        CChartObject* main = view ? view->GetOnlyMainSeries() : nullptr;
        if (!main)
            return p;
        std::unique_ptr<CChartObject> made = tool ? frame->Factory().CreateTool(id) : frame->Factory().CreateChartObject(id);
        if (!made || made->IsFiber() || ParamsOf(made.get()).empty()) {
            Page().CloseAllWindows();
            return p;
        }
        CChartObject* o = nullptr;
        if (tool) {
            dynamic_cast<IDrawingTool&>(*made).BindScaleAtom(main->GetScaleAtom());
            o = frame->Registries().RegisterTool(std::shared_ptr<CChartObject>(std::move(made)));
            view->AddObjectView(o, view->Panes().GetAt(0));
        } else {
            made->SetSource(main, main->GetDefaultLine());
            o = frame->Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
            view->AddObjectView(o, o->HasOwnPane() ? nullptr : view->Panes().GetAt(0), 0.5);
        }
        view->Layout();
        frame->RecalcSymbol(QString(), -10);
        QBuffer record;
        record.open(QIODevice::WriteOnly);
        const int32_t source = tool ? -1 : frame->Registries().IndexOfChartObject(main);
        if (!WriteObjectRecord(record, *o, source, tool ? eObjectSection::PageTools : eObjectSection::PageIndicators) ||
            !Page().Serialize(p.page)) {
            Page().CloseAllWindows();
            return p;
        }
        const qsizetype found = p.page.indexOf(record.data());
        if (found >= 0) {
            p.at = found + 4 + 4 + qsizetype(2 * CChartObject::kKindNameChars);
            p.size = ParamsOf(o).size();
            p.name = o->GetName();
        }
        Page().CloseAllWindows();
        return p;
    }

    // The page with `fill` over the object's block, opened: every object is there, a block that
    // changed is said (and only then), and what it saves opens again unchanged, saying nothing.
    void ExpectOpensWhole(const sPlaced& p, bool tool, const std::function<void(uint8_t*, size_t)>& fill,
                          const QString& what)
    {
        SCOPED_TRACE(what.toStdString());
        QByteArray odd = p.page;
        fill(reinterpret_cast<uint8_t*>(odd.data() + p.at), p.size);
        // High/Low Fibonacci's block starts with its own length: another is a layout no reader
        // knows, not a value.
        if (p.kind == CHLFibo::kTypeId)
            std::memcpy(odd.data() + p.at, p.page.constData() + p.at, 4);
        Reseal(odd);
        ASSERT_TRUE(Page().Deserialize(odd)) << Page().LastError().toStdString();
        ASSERT_EQ(frame->Registries().GetChartObjectCount(), tool ? 1 : 2) << "every object is there";
        ASSERT_EQ(frame->Registries().GetToolCount(), tool ? 1 : 0);
        // Calculated on the load; drawn here.
        ASSERT_EQ(frame->Charts().Views().size(), 1u);
        frame->Charts().Views().front()->grab();
        const std::span<const uint8_t> read = ParamsOf(Shown(tool));
        ASSERT_EQ(read.size(), p.size);
        const bool changed = std::memcmp(read.data(), odd.constData() + p.at, p.size) != 0;
        const QStringList notes = Page().LastLoadNotes();
        const QString shown = notes.join(u'\n') + QStringLiteral("\nread ") +
                              QByteArray(reinterpret_cast<const char*>(read.data()), qsizetype(read.size())).toHex(' ') +
                              QStringLiteral("\nodd  ") + odd.mid(p.at, qsizetype(p.size)).toHex(' ');
        if (!notes.isEmpty())
            EXPECT_TRUE(changed) << "said but not changed: " << shown.toStdString();
        if (const auto* kind = dynamic_cast<const CKitIndicator*>(Shown(tool)))
            // The kinds set their input series from the source themselves; what they refuse is said.
            EXPECT_TRUE(kind->CheckParams(read)) << "a refused value was kept: " << shown.toStdString();
        else
            EXPECT_EQ(changed, !notes.isEmpty()) << "changed but not said: " << shown.toStdString();
        for (const QString& n : notes)
            EXPECT_TRUE(n.startsWith(p.name + QStringLiteral(": ")) && n.contains(u'\u2192')) << n.toStdString();
        QByteArray saved;
        ASSERT_TRUE(Page().Serialize(saved));
        Page().CloseAllWindows();
        ASSERT_TRUE(Page().Deserialize(saved)) << Page().LastError().toStdString();
        EXPECT_TRUE(Page().LastLoadNotes().isEmpty()) << Page().LastLoadNotes().join(u'\n').toStdString();
        QByteArray again;
        ASSERT_TRUE(Page().Serialize(again));
        EXPECT_EQ(again, saved) << "it saves back what it opened";
        Page().CloseAllWindows();
    }

    TempEnv env;
    MessageBoxRecorder boxes;
    std::unique_ptr<CMainFrame> frame;
};

template <class T>
std::function<void(uint8_t*, size_t)> EveryWord(T v)
{
    return [v](uint8_t* block, size_t size) {
        for (size_t at = 0; at + sizeof v <= size; at += sizeof v)
            std::memcpy(block + at, &v, sizeof v);
    };
}

// Whole-number and f32 patterns over every word: lengths 0, −1 and the largest, NaN (as −1 and
// the largest integer read as f32), infinity, −1.0 and the largest finite f32.
const struct {
    const char* what;
    std::function<void(uint8_t*, size_t)> fill;
} kPatterns[] = {
    {"0", EveryWord(int32_t(0))},
    {"-1", EveryWord(int32_t(-1))},
    {"largest", EveryWord(std::numeric_limits<int32_t>::max())},
    {"inf", EveryWord(std::numeric_limits<float>::infinity())},
    {"-1.0", EveryWord(-1.0f)},
    {"largest f32", EveryWord(std::numeric_limits<float>::max())},
};

std::vector<uint32_t> Kinds(bool tool)
{
    std::vector<uint32_t> v;
    for (uint32_t id = 1; id < 2'000'000; id = id < 200 ? id + 1 : id * 10)
        if (tool ? BuiltInToolKinds().Has(id) : id != 1 && BuiltInObjectKinds().Has(id))
            v.push_back(id);
    return v;
}

} // namespace

// One run per pattern, so that a sharded run spreads them.
class OddPattern : public OddValues, public ::testing::WithParamInterface<size_t> {};

TEST_P(OddPattern, EveryIndicatorKindOpensWithEveryFieldAtAValueItRefuses)
{
    const auto& pattern = kPatterns[GetParam()];
    const std::vector<uint32_t> kinds = Kinds(false);
    ASSERT_GT(kinds.size(), 80u);
    int tried = 0;
    for (uint32_t id : kinds) {
        const sPlaced p = PlaceOne(id, false);
        if (p.size == 0)
            continue;  // a fiber: its record is no parameter block
        ASSERT_GE(p.at, 0) << "kind " << id;
        ++tried;
        ExpectOpensWhole(p, false, pattern.fill, QStringLiteral("kind %1, every word %2").arg(id).arg(QLatin1String(pattern.what)));
    }
    EXPECT_GT(tried, 80);
}

TEST_P(OddPattern, EveryToolKindOpensWithEveryFieldAtAValueItRefuses)
{
    const auto& pattern = kPatterns[GetParam()];
    for (uint32_t id : Kinds(true)) {
        const sPlaced p = PlaceOne(id, true);
        ASSERT_GT(p.size, 0u) << "tool " << id;
        ASSERT_GE(p.at, 0) << "tool " << id;
        ExpectOpensWhole(p, true, pattern.fill, QStringLiteral("tool %1, every word %2").arg(id).arg(QLatin1String(pattern.what)));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWord, OddPattern, ::testing::Range(size_t(0), std::size(kPatterns)));

// The values older versions wrote that the kinds refuse now: each opens, brought to the nearest
// value the kind takes, and the page says so once, naming the object and the change.
TEST_F(OddValues, RefusedValuesOfOlderPagesAndTemplatesOpenAdjusted)
{
    struct Case {
        uint32_t id;
        size_t offset;
        std::function<void(uint8_t*)> put;
        std::function<bool(std::span<const uint8_t>)> adjusted;
        const char* note;
    };
    auto i32 = [](int32_t v) { return [v](uint8_t* at) { std::memcpy(at, &v, 4); }; };
    auto f64 = [](double v) { return [v](uint8_t* at) { std::memcpy(at, &v, 8); }; };
    auto isI32 = [](size_t at, int32_t want) {
        return [at, want](std::span<const uint8_t> b) { int32_t v; std::memcpy(&v, b.data() + at, 4); return v == want; };
    };
    const Case cases[] = {
        {CCoG::kTypeId, offsetof(sCoGParam, length), i32(0), isI32(offsetof(sCoGParam, length), 1), "FQMT Indicator: Length 0 \u2192 1"},
        {CATRX::kTypeId, offsetof(sATRXParam, period), i32(0), isI32(offsetof(sATRXParam, period), 1), "ATRX (ATR Trailing Stop): Period 0 \u2192 1"},
        {CTMA::kTypeId, offsetof(sTMAParam, period), i32(0), isI32(offsetof(sTMAParam, period), 1), "TMA (Triangular Moving Average): Period 0 \u2192 1"},
        {CKAMABinary::kTypeId, offsetof(sKAMABinaryParam, period), i32(0), isI32(offsetof(sKAMABinaryParam, period), 1), "KAMA Binary Wave: Period 0 \u2192 1"},
        {CStochastic::kTypeId, offsetof(sStochParam, slowing), i32(0), isI32(offsetof(sStochParam, slowing), 1), "Stochastic: Slowing 0 \u2192 1"},
        {CChaikin::kTypeId, offsetof(sChaikinParam, fast), f64(0.5),
         [](std::span<const uint8_t> b) { double v; std::memcpy(&v, b.data() + offsetof(sChaikinParam, fast), 8); return v == 1.0; },
         "Chaikin Oscillator: Fast 0.5 \u2192 1"},
        {CGrid::kTypeId, offsetof(sGridParam, lines), i32(1001), isI32(offsetof(sGridParam, lines), CGrid::kMaxLines), "Grid: Lines 1001 \u2192 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const sPlaced p = PlaceOne(c.id, false);
        ASSERT_GE(p.at, 0);
        QByteArray odd = p.page;
        c.put(reinterpret_cast<uint8_t*>(odd.data() + p.at + qsizetype(c.offset)));
        Reseal(odd);

        // The page: the object is there with the value adjusted, the rest of the page with it.
        boxes.Clear();
        ASSERT_TRUE(Page().Deserialize(odd)) << Page().LastError().toStdString();
        EXPECT_EQ(frame->Charts().Views().size(), 1u);
        ASSERT_EQ(frame->Registries().GetChartObjectCount(), 2);
        EXPECT_TRUE(c.adjusted(ParamsOf(Shown(false))));
        EXPECT_EQ(Page().LastLoadNotes(), QStringList{QString::fromUtf8(c.note)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Calls().empty(); }));
        ASSERT_EQ(boxes.Calls().size(), 1u) << "one message for the load";
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QString::fromUtf8(c.note))) << boxes.Calls()[0].text.toStdString();

        // The template of that chart holds the same record: it applies with the same change.
        CChartView* chart = frame->Charts().Views().front();
        QBuffer tpl;
        tpl.open(QIODevice::WriteOnly);
        // The adjusted object writes the adjusted value: put the refused one back in its record.
        ASSERT_TRUE(chart->Record().WriteTemplate(tpl, 0));
        QByteArray bytes = tpl.data();
        QBuffer rec;
        rec.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WriteObjectRecord(rec, *Shown(false), 0, eObjectSection::Chart));
        const qsizetype at = bytes.indexOf(rec.data());
        ASSERT_GE(at, 0);
        c.put(reinterpret_cast<uint8_t*>(bytes.data() + at + 4 + 4 + 2 * qsizetype(CChartObject::kKindNameChars) + qsizetype(c.offset)));
        boxes.Clear();
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        ASSERT_TRUE(chart->Record().ReadTemplate(in)) << chart->Record().LoadError().toStdString();
        CChartObject* applied = nullptr;
        for (int i = 0; i < chart->GetObjectViewCount(); ++i)
            if (CChartObject* o = chart->GetObjectViewAt(i)->GetObject(); o && !o->IsBaseData())
                applied = o;
        ASSERT_NE(applied, nullptr) << "the template's object is there";
        EXPECT_TRUE(c.adjusted(ParamsOf(applied)));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QString::fromUtf8(c.note))) << boxes.Calls()[0].text.toStdString();
        Page().CloseAllWindows();
    }
}

// NaN and infinity in the float fields around the blocks: pane levels, a tool's Fibonacci ratios
// (its level list and its appearance's table) and the widths of the views. Each is mended and
// said, the objects stay, and what the page saves opens again unchanged.
TEST_F(OddValues, ValuesThatAreNoNumbersInLevelsRatiosAndWidthsAreMended)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CChartView* view = frame->Charts().OpenChart(kSymbol, 1);
    ASSERT_NE(view, nullptr);
    CChartObject* main = view->GetOnlyMainSeries();
    ASSERT_NE(main, nullptr);

    std::unique_ptr<CChartObject> rsiMade = frame->Factory().CreateChartObject(CRSI::kTypeId);
    rsiMade->SetSource(main, main->GetDefaultLine());
    CChartObject* rsi = frame->Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(rsiMade)));
    CChartObjectView* rsiView = view->AddObjectView(rsi, nullptr, 0.5);
    ASSERT_NE(rsiView, nullptr);
    const int levels = rsi->GetLinkedObjectCount();
    rsi->AddLinkedObject(std::make_shared<CLevel>(double(nan)));
    auto wide = std::make_shared<CLevel>(60.0);
    wide->width = nan;
    rsi->AddLinkedObject(wide);
    // A new view draws with its object's block until it holds one of its own.
    std::vector<uint8_t> look = rsi->NewAppearance(int(CWorkspace::kVersion));
    const auto& rsiKind = dynamic_cast<const CKitIndicator&>(*rsi);
    const size_t widthAt = size_t(rsiKind.Descriptor().outputs[0].lineRecord) + offsetof(sLineF, width);
    const float ownWidth = [&] { float w; std::memcpy(&w, rsiKind.AppearanceBytes().data() + widthAt, 4); return w; }();
    std::memcpy(look.data() + widthAt, &nan, 4);
    rsiView->SetAppearance(look.data(), uint32_t(look.size()));

    std::shared_ptr<CChartObject> fiboMade(frame->Factory().CreateTool(CToolFiboR::kTypeId));
    ASSERT_TRUE(fiboMade);
    dynamic_cast<IDrawingTool&>(*fiboMade).BindScaleAtom(main->GetScaleAtom());
    CChartObject* fibo = frame->Registries().RegisterTool(fiboMade);
    CChartObjectView* fiboView = view->AddObjectView(fibo, view->Panes().GetAt(0));
    ASSERT_NE(fiboView, nullptr);
    const int ratios = fibo->GetLevelCount();
    ASSERT_GE(ratios, 3);
    fibo->GetLevel(1)->value = nan;
    fibo->GetLevel(2)->value = 1e9f;
    std::vector<uint8_t> table = fibo->NewAppearance(int(CWorkspace::kVersion));
    const float ownRatio = [&] { float r; std::memcpy(&r, table.data() + offsetof(sFiboRAppearance, values) + 8, 4); return r; }();
    std::memcpy(table.data() + offsetof(sFiboRAppearance, values) + 8, &nan, 4);
    fiboView->SetAppearance(table.data(), uint32_t(table.size()));

    QByteArray odd;
    ASSERT_TRUE(Page().Serialize(odd));
    Page().CloseAllWindows();

    boxes.Clear();
    ASSERT_TRUE(Page().Deserialize(odd)) << Page().LastError().toStdString();
    ASSERT_EQ(frame->Registries().GetChartObjectCount(), 2);
    ASSERT_EQ(frame->Registries().GetToolCount(), 1);
    CChartObject* rsiBack = frame->Registries().GetChartObjectAt(1);
    CChartObject* fiboBack = frame->Registries().GetToolAt(0);
    const QString rn = rsiBack->GetName() + QStringLiteral(": "), fn = fiboBack->GetName() + QStringLiteral(": ");
    const QStringList expected = {
        rn + QStringLiteral("Pane Level %1 Value NaN \u2192 left out").arg(levels + 1),
        rn + QStringLiteral("Pane Level %1 Width NaN \u2192 1").arg(levels + 2),
        fn + QStringLiteral("Level 2 Ratio NaN \u2192 left out"),
        fn + QStringLiteral("Level 3 Ratio 1000000000 \u2192 1000000"),
        rn + QStringLiteral("%1 Width NaN \u2192 %2").arg(rsiBack->GetLineName(0), NoteNumber(ownWidth)),
        fn + QStringLiteral("Level 3 Ratio NaN \u2192 %1").arg(NoteNumber(ownRatio)),
    };
    QStringList got = Page().LastLoadNotes();
    QStringList want = expected;
    got.sort();
    want.sort();
    EXPECT_EQ(got, want) << Page().LastLoadNotes().join(u'\n').toStdString();
    EXPECT_EQ(rsiBack->GetLinkedObjectCount(), levels + 1) << "the level that is no number is left out";
    EXPECT_EQ(fiboBack->GetLevelCount(), ratios - 1);
    EXPECT_EQ(fiboBack->GetLevel(1)->value, 1e6f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Calls().empty(); }));
    ASSERT_EQ(boxes.Calls().size(), 1u);

    QByteArray saved;
    ASSERT_TRUE(Page().Serialize(saved));
    Page().CloseAllWindows();
    ASSERT_TRUE(Page().Deserialize(saved));
    EXPECT_TRUE(Page().LastLoadNotes().isEmpty()) << Page().LastLoadNotes().join(u'\n').toStdString();
    QByteArray again;
    ASSERT_TRUE(Page().Serialize(again));
    EXPECT_EQ(again, saved);
}

namespace {

// A file that takes `limit` bytes and no more: a full disk in the middle of a save.
class CShortDevice : public QIODevice {
public:
    explicit CShortDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        const qint64 n = std::min(len, m_limit - m_written);
        if (n <= 0)
            return -1;
        m_written += n;
        return n;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

} // namespace

// Every kind's record, written to a file that fills up anywhere inside it, says it failed: a page
// or template is never reported saved with a record cut short (the level lists of High/Low
// Fibonacci and the Fibonacci tools among them).
TEST_F(OddValues, EveryKindsRecordFailsOnAShortWrite)
{
    CChartView* view = frame->Charts().OpenChart(kSymbol, 1);
    ASSERT_NE(view, nullptr);
    CChartObject* main = view->GetOnlyMainSeries();
    ASSERT_NE(main, nullptr);
    for (bool tool : {false, true}) {
        for (uint32_t id : Kinds(tool)) {
            SCOPED_TRACE(testing::Message() << (tool ? "tool " : "kind ") << id);
            std::unique_ptr<CChartObject> o = tool ? frame->Factory().CreateTool(id) : frame->Factory().CreateChartObject(id);
            ASSERT_TRUE(o);
            if (!tool && !o->IsFiber())
                o->SetSource(main, main->GetDefaultLine());
            const eObjectSection section = tool ? eObjectSection::PageTools : eObjectSection::PageIndicators;
            QBuffer whole;
            whole.open(QIODevice::WriteOnly);
            ASSERT_TRUE(WriteObjectRecord(whole, *o, -1, section));
            const qint64 size = whole.data().size();
            for (qint64 limit = 0; limit < size; ++limit) {
                CShortDevice full(limit);
                ASSERT_FALSE(WriteObjectRecord(full, *o, -1, section)) << "cut at " << limit << " of " << size;
            }
        }
    }
    // The main series too.
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteObjectRecord(whole, *main, -1, eObjectSection::PageIndicators));
    for (qint64 limit = 0; limit < whole.data().size(); ++limit) {
        CShortDevice full(limit);
        EXPECT_FALSE(WriteObjectRecord(full, *main, -1, eObjectSection::PageIndicators)) << limit;
    }
}
