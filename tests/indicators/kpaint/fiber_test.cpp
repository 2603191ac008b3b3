// The KPaint fiber: its operators and joins bar by bar, a condition over real chart objects
// against an independent count, binding and giving back its objects, the index upkeep of the
// registry, and its class record.

#include <gtest/gtest.h>

#include <QBuffer>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "chart/model/chartio.h"
#include "chart/model/chartservices.h"
#include "indicators/averages/moving.h"
#include "indicators/kpaint/fiber.h"
#include "indicators/kpaint/fibercalc.h"
#include "kitfixture.h"

namespace kh::test {
namespace {

// The registry as the fiber sees it: objects by position, a use for each registered dependant.
class ListRegistry : public IChartRegistry {
public:
    CChartObject* RegisterChartObject(std::shared_ptr<CChartObject> o) override
    {
        if (CChartObject* s = o->GetSource(); s && s != o.get())
            s->AddUse();
        objects.push_back(o.get());
        owned.push_back(std::move(o));
        return objects.back();
    }
    void Add(CChartObject* o) { objects.push_back(o); }
    CChartObject* RegisterTool(std::shared_ptr<CChartObject>) override { return nullptr; }
    void ReleaseChartObject(CChartObject*) override {}
    void UnregisterObject(CChartObject*) override {}
    int GetChartObjectCount() const override { return int(objects.size()); }
    CChartObject* GetChartObjectAt(int i) const override
    {
        return i >= 0 && i < int(objects.size()) ? objects[size_t(i)] : nullptr;
    }
    int IndexOfChartObject(const CChartObject* o) const override
    {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == o)
                return int(i);
        return -1;
    }
    int GetToolCount() const override { return 0; }
    CChartObject* GetToolAt(int) const override { return nullptr; }
    int IndexOfTool(const CChartObject*) const override { return -1; }
    CChartObject* FindChartObjectByAtom(ATOM) const override { return nullptr; }
    int GetDigitsByAtom(ATOM) const override { return 4; }
    int IndexOfViewObject(const IChartWindow*) const override { return 0; }
    void RecalcSymbol(const QString&, int) override {}
    void SyncAllIndicators() override {}
    void FinishAllTools() override {}
    void AttachHistory(CChartObject*, CChartObjectView*, int) override {}
    void ChangeDataSymbol(CChartObject*, CChartObjectView*, const QString&, int, int) override {}

    std::vector<CChartObject*> objects;
    std::vector<std::shared_ptr<CChartObject>> owned;
};

using Line = std::vector<float>;

// Row 1 alone (or with later rows) over up to eight lines.
Line Evaluate(const sKPaintConditions& c, const std::vector<Line>& lines, size_t n)
{
    const float* l[2 * sKPaintConditions::kRows] = {};
    for (size_t k = 0; k < lines.size(); ++k)
        l[k] = lines[k].data();
    Line out(n, -9.0f);
    EvaluateKPaint(c, l, out);
    return out;
}

TEST(KPaintEvaluation, OperatorsJoinsAndFirstOnlyRuns)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct sCase {
        const char* what;
        std::vector<uint32_t> ops;    // rows in use
        std::vector<uint32_t> joins;  // before rows 2..
        std::vector<float> constants;
        std::vector<Line> lines;      // by slot
        Line expected;
    } cases[] = {
        {"cross down value", {6}, {}, {50}, {{55, 45}}, {0, 1}},
        {"cross up value", {5}, {}, {50}, {{50, 51, 49, 60}}, {0, 1, 0, 1}},
        {"above value, NaN never true", {1}, {}, {1}, {{2, nan, 0}}, {1, 0, 0}},
        {"both up, first only",
         {22},
         {},
         {0},
         {{0, 1, 2, 3, 3, 4, 5}, {0, 1, 2, 3, 2, 3, 4}},
         {0, 1, 0, 0, 0, 1, 0}},
        {"three last values up waits for bar 4", {20}, {}, {0}, {{1, 2, 3, 4, 5, 6}}, {0, 0, 0, 0, 1, 1}},
        {"compare indicators AND: -1 is not true",
         {1, 17},
         {1},
         {0},
         {{1, 1}, {}, {1, 2}, {2, 1}},
         {0, 1}},
        {"divide by a zero row keeps the value", {100, 100}, {6}, {5, 0}, {{1, 2}, {}, {0, -0}}, {6, 7}},
        {"OR of two value rows", {3, 1}, {2}, {0, 10}, {{-1, 5, 20}, {}, {0, 0, 20}}, {1, 0, 1}},
        {"math with the second line", {105}, {}, {0}, {{5, 7}, {2, 9}}, {3, -2}},
        {"divide by a zero line gives 0", {107}, {}, {0}, {{5, 7}, {0, 7}}, {0, 1}},
        {"min and max of lines", {110, 109}, {3}, {0, 0}, {{1, 5}, {3, 2}, {1, 5}, {3, 2}}, {4, 7}},
        {"logical NOT and XOR are 0", {202}, {}, {0}, {{1, 0}, {0, 1}}, {0, 0}},
        {"a None join ends the rows", {1, 1, 1}, {0, 1}, {0, 100, 0}, {{1, 1}, {}, {1, 1}, {}, {1, 1}}, {1, 1}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto block = std::make_unique<sKPaintConditions>();
        for (size_t r = 0; r < c.ops.size(); ++r)
            block->operators[r] = c.ops[r];
        for (size_t r = 0; r < c.joins.size(); ++r)
            block->joins[r] = c.joins[r];
        for (size_t r = 0; r < c.constants.size(); ++r)
            block->constants[r] = c.constants[r];
        std::vector<Line> lines = c.lines;
        for (Line& l : lines)
            l.resize(c.expected.size(), 0.0f);
        EXPECT_EQ(Evaluate(*block, lines, c.expected.size()), c.expected);
    }
}

// The one-bar form: every row's operator at each bar, the first-only runs cut, the rows joined.
Line OneBarKPaint(const sKPaintConditions& c, const std::vector<Line>& lines, size_t n)
{
    int rows = 0;
    while (rows < sKPaintConditions::kRows && IsKPaintRowInUse(c, rows))
        ++rows;
    const auto firstOnly = [&](int r) { return c.operators[r] == 22 || c.operators[r] == 23; };
    bool run[sKPaintConditions::kRows] = {};
    const auto cut = [&](float v, int r) {
        const bool was = run[r];
        run[r] = v == 1.0f;
        return v == 1.0f && was ? 0.0f : v;
    };
    Line out(n);
    for (size_t k = 0; k < n; ++k) {
        const int i = int(k);
        float v = KPaintRowValue(c.operators[0], lines[0].data(), lines[1].data(), c.constants[0], i);
        for (int r = 1; r < rows; ++r) {
            float g = KPaintRowValue(c.operators[r], lines[size_t(2 * r)].data(), lines[size_t(2 * r + 1)].data(),
                                     c.constants[r], i);
            if (firstOnly(r))
                g = cut(g, r);
            const float x = v;
            switch (c.joins[r - 1]) {
            case 1: v = x > 0 && g > 0 ? 1.0f : 0.0f; break;
            case 2: v = x > 0 || g > 0 ? 1.0f : 0.0f; break;
            case 3: v = x + g; break;
            case 4: v = x - g; break;
            case 5: v = x * g; break;
            case 6: v = g == 0.0f ? x : x / g; break;
            default: break;
            }
        }
        out[k] = firstOnly(0) ? cut(v, 0) : v;
    }
    return out;
}

// Past the first bars the rows are taken a block of bars at a time, in vector lanes: every
// operator, join and first-only run gives what the one-bar form gives, to the bit, at every width
// the processor has, over lines of few values (ties, zeros, runs of ones, NaN) and lengths around
// the first bars and the blocks.
TEST(KPaintEvaluation, RowsInBlocksGiveTheOneBarValuesAtEveryWidth)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {-1.0f, 0.0f, -0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 2.0f, nan};
    std::mt19937 random(87);
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    const size_t most = 1400;
    std::vector<Line> mixed(2 * sKPaintConditions::kRows, Line(most));
    for (Line& l : mixed)
        for (float& v : l)
            v = values[pick(random)];
    // Lines that rise at every bar hold the both-up rows at 1 from bar 1 on, so their one run
    // crosses the first bars' end and every block's.
    std::vector<Line> rising(2 * sKPaintConditions::kRows, Line(most));
    for (Line& l : rising)
        for (size_t i = 0; i < most; ++i)
            l[i] = float(i);
    std::vector<uint32_t> ops;
    for (uint32_t op = 1; op <= 23; ++op)
        ops.push_back(op);
    for (uint32_t op = 100; op <= 110; ++op)
        ops.push_back(op);
    for (const uint32_t op : {200u, 201u, 202u, 203u, 999u})
        ops.push_back(op);
    std::vector<std::unique_ptr<sKPaintConditions>> blocks;
    const float constants[] = {0.0f, 1.0f, 0.5f, -1.0f};
    for (size_t k = 0; k < ops.size(); ++k) {
        // Each operator alone, and first in four rows joined by every code in turn.
        auto alone = std::make_unique<sKPaintConditions>();
        alone->operators[0] = ops[k];
        alone->constants[0] = constants[k % 4];
        blocks.push_back(std::move(alone));
        auto four = std::make_unique<sKPaintConditions>();
        for (int r = 0; r < sKPaintConditions::kRows; ++r) {
            four->operators[r] = ops[(k + size_t(r) * 11) % ops.size()];
            four->constants[r] = constants[(k + size_t(r)) % 4];
            if (r > 0)
                four->joins[r - 1] = uint32_t(1 + (k + size_t(r)) % 7);
        }
        blocks.push_back(std::move(four));
    }
    // First-only rows first and later, joined with AND, OR and a sum.
    const uint32_t runOps[][sKPaintConditions::kRows] = {{22, 7, 23, 18}, {7, 22, 18, 22}};
    for (const auto& rowOps : runOps)
        for (const uint32_t join : {1u, 2u, 3u}) {
            auto runs = std::make_unique<sKPaintConditions>();
            for (int r = 0; r < sKPaintConditions::kRows; ++r) {
                runs->operators[r] = rowOps[r];
                if (r > 0)
                    runs->joins[r - 1] = join;
            }
            blocks.push_back(std::move(runs));
        }
    std::vector<std::pair<const char*, eVectorCap>> widths = {{"plain", eVectorCap::Plain}};
    if (ProcessorVectorUnits().avx2)
        widths.push_back({"avx2", eVectorCap::Avx2});
    for (const std::vector<Line>* lines : {&mixed, &rising}) {
        const float* l[2 * sKPaintConditions::kRows];
        for (size_t k = 0; k < lines->size(); ++k)
            l[k] = (*lines)[k].data();
        for (const auto& [name, width] : widths)
            for (const size_t n : {size_t(0), size_t(3), size_t(4), size_t(5), size_t(516), size_t(517), most})
                for (const auto& c : blocks) {
                    const Line want = OneBarKPaint(*c, *lines, n);
                    Line got(n, -9.0f);
                    EvaluateKPaint(*c, l, got, width);
                    for (size_t i = 0; i < n; ++i)
                        if (std::bit_cast<uint32_t>(got[i]) != std::bit_cast<uint32_t>(want[i]) &&
                            !(std::isnan(got[i]) && std::isnan(want[i]))) {
                            ADD_FAILURE() << (lines == &rising ? "rising, " : "mixed, ") << name << ", " << n
                                          << " bars, operators " << c->operators[0] << " " << c->operators[1] << " "
                                          << c->operators[2] << " " << c->operators[3] << ", bar " << i << ": "
                                          << got[i] << " for " << want[i];
                            break;
                        }
                }
    }
}

struct FiberTest : ::testing::Test, KindFixture {
    // Objects go after the fibers that read them, as the registry lets them go last to first.
    std::unique_ptr<CMoving> ma;
    ListRegistry registry;
    std::shared_ptr<CFiber> fiber;

    // Closes crossing a 3-bar simple average up and down; the average at index 1 of the registry.
    void SetUp() override
    {
        Bars({10, 11, 12, 11, 9, 8, 10, 13, 14, 12, 11, 15});
        ma = std::make_unique<CMoving>(host);
        sMovingParam p;
        p.length = 3;
        ASSERT_TRUE(ma->ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&p), sizeof p)));
        Attach(*ma);
        registry.Add(&series);
        registry.Add(ma.get());
        fiber = std::make_shared<CFiber>(host);
    }
    // "Close above the moving average", applied to the price series, painted.
    std::unique_ptr<sKPaintConditions> CloseAboveAverage() const
    {
        auto c = std::make_unique<sKPaintConditions>();
        c->SetName(QStringLiteral("Close above MA"));
        c->operators[0] = 11;
        c->First(0) = {0, CTestBars::kClose};
        c->Second(0) = {1, 0};
        c->target = {0, 0};
        c->flags = kKPaintPaint | kKPaintMark;
        return c;
    }
    void Calculate()
    {
        fiber->SyncWithSource();
        fiber->Calculate();
    }
};

TEST_F(FiberTest, CloseAboveAMovingAverageMarksExactlyTheBarsCountedApart)
{
    ASSERT_TRUE(fiber->SetConditionBlock(*CloseAboveAverage(), registry));
    registry.RegisterChartObject(fiber);
    Calculate();
    // The same bars counted without the kinds: the mean of the last three closes (fewer at the
    // start, as the average's window grows there).
    const float* close = series.GetSeries(CTestBars::kClose);
    const int n = series.GetBarCount();
    ASSERT_EQ(fiber->GetBarCount(), n);
    std::vector<int> expected, marked;
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        int k = 0;
        for (int j = std::max(0, i - 2); j <= i; ++j, ++k)
            sum += close[j];
        if (close[i] > sum / float(k))
            expected.push_back(i);
        if (fiber->IsTrueAtTime(Minute(i)))
            marked.push_back(i);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(marked, expected);
    // The price series draws with the fiber; the fiber is named by its condition.
    ASSERT_EQ(series.GetMarkerCount(), 1);
    EXPECT_EQ(series.GetMarker(0), static_cast<IBarMarker*>(fiber.get()));
    EXPECT_EQ(fiber->TargetObject(), &series);
    EXPECT_EQ(fiber->GetName(), QStringLiteral("Close above MA"));
    EXPECT_EQ(fiber->GetSource(), &series);
    EXPECT_TRUE(fiber->DependsOn(ma.get()));
    EXPECT_EQ(fiber->GetValueText(0, 0, 1), QStringLiteral("KP: 0.0000  0.0000"));
}

TEST_F(FiberTest, ASecondLineOfAnotherPeriodLeavesEveryBarFalse)
{
    CTestBars hourly(host);
    hourly.SetLines({Minute(0), Minute(60)}, {{}, {}, {}, {20, 20}}, 60);
    registry.Add(&hourly);
    auto c = CloseAboveAverage();
    c->Second(0) = {2, CTestBars::kClose};
    ASSERT_TRUE(fiber->SetConditionBlock(*c, registry));
    Calculate();
    for (int i = 0; i < fiber->GetBarCount(); ++i)
        EXPECT_FALSE(fiber->IsTrueAtTime(Minute(i))) << i;
    fiber->ReleaseSourceRefs();
}

TEST_F(FiberTest, BindingTakesAUseOfEachPartAndGivesBackExactlyThose)
{
    const int seriesUses = series.GetUseCount(), maUses = ma->GetUseCount();
    // A missing object binds nothing.
    auto bad = CloseAboveAverage();
    bad->Second(0) = {7, 0};
    EXPECT_FALSE(fiber->SetConditionBlock(*bad, registry));
    EXPECT_EQ(ma->GetUseCount(), maUses);
    EXPECT_EQ(series.GetMarkerCount(), 0);

    ASSERT_TRUE(fiber->SetConditionBlock(*CloseAboveAverage(), registry));
    registry.RegisterChartObject(fiber);
    EXPECT_EQ(ma->GetUseCount(), maUses + 1);
    // The source's use is the registry's, the target's the fiber's.
    EXPECT_EQ(series.GetUseCount(), seriesUses + 2);
    fiber->ReleaseSourceRefs();
    fiber->ReleaseSourceRefs();
    EXPECT_EQ(ma->GetUseCount(), maUses);
    EXPECT_EQ(series.GetUseCount(), seriesUses + 1);
    EXPECT_EQ(series.GetMarkerCount(), 0);
    EXPECT_FALSE(fiber->IsTrueAtTime(Minute(5)));

    // A fiber that goes leaves no marker behind.
    {
        CFiber other(host);
        ASSERT_TRUE(other.SetConditionBlock(*CloseAboveAverage(), registry));
        EXPECT_EQ(series.GetMarkerCount(), 1);
    }
    EXPECT_EQ(series.GetMarkerCount(), 0);
    EXPECT_EQ(ma->GetUseCount(), maUses);
}

TEST_F(FiberTest, IndexUpkeep)
{
    auto c = std::make_unique<sKPaintConditions>();
    c->operators[0] = 11;
    c->First(0) = {3, 0};
    c->Second(0) = {5, 1};
    c->joins[0] = 1;
    c->operators[1] = 1;  // one line: its second index is not in use
    c->First(1) = {6, 0};
    c->Second(1) = {9, 0};
    c->target = {2, 0};
    c->First(3) = {8, 0};  // row 4 is not in use
    fiber->SetPropertiesBlock(c.get(), sizeof *c);

    // Removing index 3 moves what stood behind it; an index equal to it stays.
    fiber->OnObjectRemoved(3);
    const sKPaintConditions& live = fiber->Live();
    EXPECT_EQ(live.First(0).object, 3);
    EXPECT_EQ(live.Second(0).object, 4);
    EXPECT_EQ(live.First(1).object, 5);
    EXPECT_EQ(live.Second(1).object, 9) << "not in use";
    EXPECT_EQ(live.First(3).object, 8) << "not in use";
    EXPECT_EQ(live.target.object, 2);
}

TEST_F(FiberTest, AnObjectThatLeavesUnbindsTheFiber)
{
    ASSERT_TRUE(fiber->SetConditionBlock(*CloseAboveAverage(), registry));
    Calculate();
    ASSERT_TRUE(fiber->IsTrueAtTime(Minute(2)));
    const int maUses = ma->GetUseCount();
    fiber->OnObjectRemoved(1);
    EXPECT_FALSE(fiber->IsBound());
    EXPECT_FALSE(fiber->IsTrueAtTime(Minute(2)));
    EXPECT_EQ(ma->GetUseCount(), maUses - 1);
    EXPECT_EQ(series.GetMarkerCount(), 0);
    EXPECT_FALSE(fiber->CanCalculate());
}

TEST_F(FiberTest, AnObjectMadeWhereARemovedOneLayIsNoneOfTheFibers)
{
    // The average lives in storage of the test's own, so the next one is made at its address,
    // as an allocator may do once an object is freed.
    alignas(CMoving) unsigned char storage[sizeof(CMoving)];
    auto* first = new (storage) CMoving(host);
    Attach(*first);
    registry.objects[1] = first;
    ASSERT_TRUE(fiber->SetConditionBlock(*CloseAboveAverage(), registry));
    ASSERT_TRUE(fiber->DependsOn(first));

    // The registry takes it out (the fiber hears of the index that went) and it is deleted.
    registry.objects.erase(registry.objects.begin() + 1);
    fiber->OnObjectRemoved(1);
    first->~CMoving();

    // A new object at that address: releasing it must not take the fiber (and its alerts) along.
    auto* second = new (storage) CMoving(host);
    Attach(*second);
    registry.objects.push_back(second);
    EXPECT_FALSE(fiber->DependsOn(second));
    EXPECT_EQ(fiber->GetSource(), &series) << "the source it still reads stays its own";
    EXPECT_TRUE(fiber->DependsOn(&series));
    registry.objects.pop_back();
    second->~CMoving();
}

QByteArray Saved(const CFiber& f)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(f.Save(b));
    return b.data();
}

TEST_F(FiberTest, TheClassRecordAtEachVersion)
{
    auto c = CloseAboveAverage();
    c->operators[1] = 11;
    c->First(1) = {1, 0};
    c->Second(1) = {1, 0};
    c->joins[1] = 2;  // rows 3 and 4 filled in behind a None join
    c->operators[2] = 1;
    c->First(2) = {1, 0};
    fiber->SetPropertiesBlock(c.get(), sizeof *c);
    const QByteArray bytes = Saved(*fiber);
    ASSERT_EQ(bytes.size(), 7328);
    CFiber expected(host);
    ClearUnusedKPaintParts(*c);
    expected.SetPropertiesBlock(c.get(), sizeof *c);

    struct sCase {
        const char* what;
        int version;
        QByteArray tail;
        bool ok;
    } cases[] = {
        {"now", 93, {}, true},
        {"version 27 has no word after the block", 27, {}, true},
        {"a legacy alert is passed over", 93, QByteArray(11644, '\1'), true},
        {"a legacy alert cut short", 93, QByteArray(100, '\1'), false},
    };
    for (const sCase& k : cases) {
        SCOPED_TRACE(k.what);
        QByteArray in = k.version < CFiber::kLegacyAlertVersion ? bytes.left(7324) : bytes;
        if (!k.tail.isEmpty()) {
            const uint32_t one = 1;
            in.replace(7324, 4, QByteArray(reinterpret_cast<const char*>(&one), 4));
        }
        in += k.tail;
        QBuffer b(&in);
        b.open(QIODevice::ReadOnly);
        CFiber read(host);
        EXPECT_EQ(read.Load(b, k.version), k.ok);
        if (!k.ok)
            continue;
        EXPECT_TRUE(b.atEnd());
        EXPECT_EQ(read.GetName(), QStringLiteral("Close above MA"));
        // Rows behind the None join come back cleared; the record is written without the alert.
        EXPECT_EQ(read.Live().First(1).object, 0);
        EXPECT_EQ(read.Live().First(2).object, 0);
        EXPECT_EQ(read.Live().joins[1], 0u);
        EXPECT_EQ(Saved(read), Saved(expected));
    }
    QByteArray shortRecord = bytes.left(7000);
    QBuffer b(&shortRecord);
    b.open(QIODevice::ReadOnly);
    CFiber read(host);
    EXPECT_FALSE(read.Load(b, 93));
}

TEST_F(FiberTest, NamesAndFlags)
{
    EXPECT_EQ(fiber->GetTypeId(), CFiber::kTypeId);
    EXPECT_EQ(fiber->GetName(), QStringLiteral("KPaint"));
    EXPECT_TRUE(fiber->GetDisplayName().startsWith(QStringLiteral("KPaint / ")));
    EXPECT_EQ(fiber->GetLineCount(), 1);
    EXPECT_EQ(fiber->GetLineName(0), QStringLiteral("Value"));
    EXPECT_EQ(fiber->GetDigits(), 4);
    EXPECT_TRUE(fiber->IsFiber());
    EXPECT_FALSE(fiber->UsedAsIndicator());
    EXPECT_EQ(fiber->GetColor(), kNoColor) << "no view";
}

} // namespace
} // namespace kh::test
