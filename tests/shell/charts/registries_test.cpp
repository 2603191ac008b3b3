// The registries: use counts and the release cascade with the indices fibers keep, the sweep,
// lost objects, a main series' history, the look-ups, and the recalculation of a symbol with
// its tools' alerts and repaint. The application core is real, on a folder of the test's own.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "chart/model/objectview.h"
#include "core/history/history.h"
#include "core/history/historybank.h"
#include "fakes.h"
#include "platform/msgbox.h"
#include "shell/charts/recalcpool.h"
#include "shell/charts/registries.h"
#include "tests/support/core_host.h"
#include "tests/support/null_chart_windows.h"
#include "tests/support/temp_env.h"

namespace kh::test {
namespace {

// Drives a CChartRegistries with fake objects over a real core and reads the outcome from
// recorders. A test registers objects through the fixture's helpers, each with one use standing
// for its view, then calls the registries and compares indices, use counts and what came out:
// drops, repaints and snapshots at the windows, requests at the feed, calculations in the log. An
// object's index follows from the order of registration, so the order of the set-up lines is part
// of each expectation. Raw pointers from the helpers do not own anything; once a release may have
// deleted an object, the tests ask its weak pointer or only compare its address.
class RecordingWindows : public NullChartWindows {
public:
    void DropObject(CChartObject* o) override { dropped.push_back(o); }
    // The lost-object check asks this. With the set left empty no chart shows anything, so a test
    // must put in whatever is not to be offered for removal.
    bool ShowsObject(const CChartObject* o) const override { return shown.count(o) != 0; }
    void RefreshCharts(const QString& symbol, int period) override
    {
        refreshed.push_back(symbol + u'/' + QString::number(period));
    }
    void OnHistorySnapshot(const CHistory& h) override { snapshots.push_back(h.GetName()); }

    std::vector<CChartObject*> dropped;
    std::set<const CChartObject*> shown;
    QStringList refreshed;
    QStringList snapshots;
};

class HistoryRequests : public IFeedRequests {
public:
    bool SendHistoryRequest(uint32_t period, uint32_t, const QString& symbol) override
    {
        // Answers true but delivers no bars, so a history holds only what its file gave it. The
        // list keeps the order of the requests, which the batch test compares.
        asked << symbol + u'/' + QString::number(period);
        return true;
    }
    QStringList asked;
};

// Members are built from top to bottom, and later ones take earlier ones by reference or address:
// the core needs the folder and the request recorder, the registries need core, pool and windows.
// Destruction runs the other way, so the registries go first. Keep this order when adding a
// member.
struct Registries : ::testing::Test {
    TempEnv env;
    HistoryRequests requests;
    CoreOnFolder core{env.DataHome() + QStringLiteral("/Charts"), &requests};
    QuietHost host;
    CalcLog log;
    CRecalcPool pool{2};
    RecordingWindows windows;
    CChartRegistries reg{core.core, pool, windows};

    // Logged in: histories are asked for only then.
    Registries() { core.core.OnLoginAccepted(0); }

    // Registered with one use for the view that shows it.
    template <class T, class... A>
    T* Add(A&&... args)
    {
        // The raw pointer is taken before the shared one is moved into the registry. From then on
        // it stays usable only until a release deletes the object.
        auto o = std::make_shared<T>(host, &log, std::forward<A>(args)...);
        T* raw = o.get();
        // Without this use the count would cover dependants only, and an object with none would be
        // swept by the next release of any other object.
        raw->AddUse();
        // The match is on the exact type: a class derived from FakeTool would be registered as a
        // chart object, not as a tool.
        if constexpr (std::is_same_v<T, FakeTool>)
            reg.RegisterTool(std::move(o));
        else
            reg.RegisterChartObject(std::move(o));
        return raw;
    }
    FakeSeries* Series(const QString& symbol, int period) { return Add<FakeSeries>(symbol, period); }
    FakeObject* On(CChartObject* source) { return Add<FakeObject>(source); }
};

TEST_F(Registries, ReleasingAnIndicatorReleasesWhatIsBuiltOnItFirstAndFibersHearEachIndex)
{
    FakeSeries* s = Series(QStringLiteral("EURUSD"), 60);        // 0
    FakeObject* ma = On(s);                                     // 1
    FakeFiber* fiber = Add<FakeFiber>();                        // 2
    FakeObject* maOfMa = On(ma);                                // 3
    FakeObject* rsi = On(s);                                    // 4
    std::weak_ptr<bool> gone1 = ma->destroyed, gone2 = maOfMa->destroyed;
    EXPECT_EQ(s->GetUseCount(), 3) << "its view and two dependants";
    // One use from its own view and one from maOfMa, which is built on it.
    EXPECT_EQ(ma->GetUseCount(), 2);

    // maOfMa goes first, at index 3, which moves rsi from 4 to 3; then ma goes at index 1, which
    // moves rsi to 2 and the fiber from 2 to 1. Were the source taken first, the fiber would hear
    // 1 and then 2.
    reg.ReleaseChartObject(ma);
    EXPECT_TRUE(gone1.expired() && gone2.expired()) << "both deleted";
    EXPECT_EQ(reg.GetChartObjectCount(), 3);
    EXPECT_EQ(reg.IndexOfChartObject(rsi), 2) << "4 moved down by two";
    EXPECT_EQ(reg.IndexOfChartObject(fiber), 1);
    EXPECT_EQ(fiber->removed, (std::vector<int>{3, 1})) << "the dependant went first";
    EXPECT_EQ(windows.dropped.size(), 2u);
    // ma gave back its use of the series: 3 - 1 leaves the view and rsi.
    EXPECT_EQ(s->GetUseCount(), 2);
}

TEST_F(Registries, ClosingEveryChartLeavesBothRegistriesEmpty)
{
    // Two charts of one symbol and a chart of another; an indicator on an indicator; a tool.
    struct Shown {
        CChartObject* object;
        // Tells whether the raw pointer beside it may still be used. Releasing one entry can
        // delete others further down the list, so the closing loop asks this before each release.
        std::weak_ptr<bool> gone;
    };
    std::vector<Shown> views;
    auto show = [&](FakeObject* o) { views.push_back({o, o->destroyed}); };
    FakeSeries* a = Series(QStringLiteral("EURUSD"), 60);
    show(a);
    FakeObject* ma = On(a);
    show(ma);
    show(On(ma));
    FakeSeries* b = Series(QStringLiteral("EURUSD"), 1440);
    show(b);
    show(On(b));
    FakeSeries* c = Series(QStringLiteral("GBPUSD"), 5);
    show(c);
    FakeTool* tool = Add<FakeTool>();
    show(tool);
    // The second chart also shows the first chart's average (one more view).
    ma->AddUse();
    // ma is now listed twice, once for each chart showing it, to match its two view uses. The loop
    // may come to the second entry after ma has gone, and then skips it.
    views.push_back({ma, ma->destroyed});

    // Each chart closes: every view it had is released, in the order the charts list them.
    for (const Shown& v : views)
        if (!v.gone.expired())
            reg.ReleaseChartObject(v.object);
    EXPECT_EQ(reg.GetChartObjectCount(), 0);
    EXPECT_EQ(reg.GetToolCount(), 0);
    for (const Shown& v : views)
        EXPECT_TRUE(v.gone.expired());
}

TEST_F(Registries, TheSweepTakesObjectsWithNoUseLeftAndTellsTheFibers)
{
    FakeSeries* s = Series(QStringLiteral("EURUSD"), 60);  // 0
    FakeObject* lone = On(s);                             // 1
    FakeFiber* fiber = Add<FakeFiber>();                  // 2
    FakeObject* other = On(s);                            // 3
    lone->ReleaseUse();  // its view went without a release
    // This release takes `other` at index 3, and the sweep that goes with it then finds `lone` at
    // index 1 with no use left. The fiber hears both, in that order, and moves from 2 to 1.
    reg.ReleaseChartObject(other);
    EXPECT_EQ(reg.GetChartObjectCount(), 2);
    EXPECT_EQ(reg.IndexOfChartObject(lone), -1);
    EXPECT_EQ(reg.IndexOfChartObject(fiber), 1);
    EXPECT_EQ(fiber->removed, (std::vector<int>{3, 1}));
}

TEST_F(Registries, LostObjectsAndToolsAreOfferedLastToFirst)
{
    MessageBoxRecorder boxes;
    FakeSeries* s = Series(QStringLiteral("EURUSD"), 60);
    FakeObject* kept = On(s);
    FakeObject* lost = On(s);
    FakeTool* keptTool = Add<FakeTool>();
    FakeTool* lostTool = Add<FakeTool>();
    // Only the series counts as shown, so it is not asked about. The four others are, and the
    // answers are queued in the order of the questions: objects from index 2 down to 1, then tools
    // from 1 down to 0.
    windows.shown = {s};
    boxes.QueueAnswer(IDYES);  // lost
    boxes.QueueAnswer(IDNO);   // kept
    boxes.QueueAnswer(IDYES);  // lostTool
    boxes.QueueAnswer(IDNO);   // keptTool
    // One object and one tool are removed here, yet the result is 1, so it is not the total of
    // removals.
    EXPECT_EQ(reg.CheckLostObjects(), 1);
    ASSERT_EQ(boxes.Calls().size(), 4u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Lost Object: Fake [Ref] 1\n\nRemove it?"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(reg.IndexOfChartObject(lost), -1);
    EXPECT_EQ(reg.IndexOfChartObject(kept), 1);
    EXPECT_EQ(reg.IndexOfTool(lostTool), -1);
    EXPECT_EQ(reg.IndexOfTool(keptTool), 0);
    EXPECT_EQ(s->GetUseCount(), 2) << "the removed one gave its source's use back";
}

TEST_F(Registries, AMainSeriesGetsItsHistoryAndTakesItsBarsOnASnapshot)
{
    FakeSeries* s = Series(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(s->history);
    EXPECT_EQ(s->history->GetName(), QStringLiteral("EURUSD"));
    EXPECT_EQ(s->history->GetPeriod(), 60);
    // Registering the series was enough to send the request; nothing else has been called yet.
    EXPECT_EQ(requests.asked, QStringList{QStringLiteral("EURUSD/60")});
    FakeSeries* daily = Series(QStringLiteral("EURUSD"), 1440);
    FakeObject* ma = On(s);

    // Another chart asks for the open history: the series of it take its bars again.
    const int syncs = ma->syncs;
    // Symbol and period both have to match: the 60 series loads its bars again and passes a sync
    // to the average built on it, while the 1440 series of the same symbol is left alone.
    EXPECT_EQ(core.core.FindOrCreateHistory(QStringLiteral("EURUSD"), 60, 0), s->history);
    EXPECT_EQ(s->loads, 1);
    EXPECT_EQ(daily->loads, 0);
    EXPECT_EQ(ma->syncs, syncs + 1);
    EXPECT_EQ(windows.snapshots, QStringList{QStringLiteral("EURUSD")});
    EXPECT_EQ(requests.asked.size(), 2) << "no new request for an open history";

    reg.AttachHistory(daily, nullptr, 3);
    EXPECT_EQ(daily->style, 3);
    EXPECT_EQ(daily->loads, 2) << "once as a series of the open history, once attached";
    EXPECT_EQ(daily->builds, 1);
    EXPECT_EQ(log.Count(daily), 1) << "and it is recalculated";

    // Both the history and the series' own symbol name have to change; a series left with the old
    // name would be missed by whatever looks it up by symbol.
    reg.ChangeDataSymbol(daily, nullptr, QStringLiteral("GBPUSD"), 240, 0);
    ASSERT_TRUE(daily->history);
    EXPECT_EQ(daily->history->GetName(), QStringLiteral("GBPUSD"));
    EXPECT_EQ(daily->GetSymbolName(), QStringLiteral("GBPUSD"));
}

TEST_F(Registries, MainSeriesOfABatchGetTheirHistoriesAtItsEndInTheirOrder)
{
    // Two of the histories have files: those are read side by side at the batch's end.
    {
        const QString histories = core.core.Histories().HistoriesFolder();
        // The bank is given the folder above "Histories/", so the last 10 characters are cut off.
        // This second bank then writes its files where the core's own bank will read them.
        CHistoryBank files(histories.left(histories.size() - int(qstrlen("Histories/"))));
        // The bar counts differ, 3 and 5, so the checks after the batch can tell that each series
        // got its own file.
        for (const auto& [name, period, bars] : {std::tuple{"EURUSD", 60, 3}, std::tuple{"GBPUSD", 1, 5}}) {
            CHistory* h = files.Open(QString::fromLatin1(name), period, 0);
            ASSERT_TRUE(h);
            h->BeginSync();
            h->AddPending();
            std::vector<sBar> part;
            for (int i = 0; i < bars; ++i) {
                sBar b{};
                // Bars lie one minute apart from 10:00 with prices 1, 2, 3 and so on, so their
                // times rise without duplicates.
                b.time = UtcTime(2024, 1, 5, 10, i);
                b.open1 = b.high1 = b.low1 = b.close1 = 1.f + float(i);
                b.flags = kBarValid;
                part.push_back(b);
            }
            ASSERT_TRUE(h->AddHistoryPart(part));
            h->CompareBlock(sHistoryBlockHead{}, 0);
        }
        // The files have to be on disk before the batch below ends, since that is when the core
        // reads them.
        files.SaveAll();
    }
    FakeSeries* first = nullptr;
    FakeSeries* again = nullptr;
    FakeSeries* other = nullptr;
    FakeSeries* gone = nullptr;
    {
        // The batch lasts as long as this object: its destructor at the closing brace gives out
        // the histories. Whatever needs a history has to come after that brace.
        CChartRegistries::HistoryBatch batch(reg);
        first = Series(QStringLiteral("EURUSD"), 60);
        FakeObject* ma = On(first);
        // Same symbol and period as `first`: the two share one history, and only one request is
        // sent for both.
        again = Series(QStringLiteral("EURUSD"), 60);
        gone = Series(QStringLiteral("USDJPY"), 5);
        other = Series(QStringLiteral("GBPUSD"), 1);
        EXPECT_EQ(first->history, nullptr) << "not before the batch ends";
        EXPECT_EQ(ma->GetSource(), first);
        reg.ReleaseChartObject(gone);  // left before the end: it takes no history
    }
    ASSERT_TRUE(first->history);
    EXPECT_EQ(again->history, first->history);
    EXPECT_EQ(first->history->GetCount(), 3u);
    ASSERT_TRUE(other->history);
    EXPECT_EQ(other->history->GetName(), QStringLiteral("GBPUSD"));
    EXPECT_EQ(other->history->GetCount(), 5u);
    EXPECT_EQ(reg.FindHistory(QStringLiteral("USDJPY"), 5, 0), nullptr);
    // The same requests, in the same order, as registered one by one.
    EXPECT_EQ(requests.asked, (QStringList{QStringLiteral("EURUSD/60"), QStringLiteral("GBPUSD/1")}));
    // After the batch a main series takes its history at once again.
    FakeSeries* later = Series(QStringLiteral("AUDUSD"), 60);
    EXPECT_TRUE(later->history);
}

TEST_F(Registries, ARecalculationChecksTheToolsAndRepaintsOnlyWhenSomethingRan)
{
    FakeSeries* s = Series(QStringLiteral("EURUSD"), 60);
    FakeObject* ma = On(s);
    FakeTool* tool = Add<FakeTool>();
    // No registered object has this symbol, so nothing is calculated, and neither the alert check
    // nor the repaint follows.
    reg.RecalcSymbol(QStringLiteral("GBPUSD"), -10);
    EXPECT_EQ(tool->alert->checks, 0);
    EXPECT_TRUE(windows.refreshed.isEmpty());

    reg.RecalcSymbol(QStringLiteral("EURUSD"), -10);
    EXPECT_EQ(log.Count(s), 1);
    EXPECT_EQ(log.Count(ma), 1);
    EXPECT_EQ(tool->alert->checks, 1);
    // The period argument reaches the windows as it was given, here -10, and not as the period of
    // the series.
    EXPECT_EQ(windows.refreshed, QStringList{QStringLiteral("EURUSD/-10")});
    EXPECT_EQ(log.Count(tool), 0) << "tools are not calculated by the pool";

    reg.FinishAllTools();
    EXPECT_EQ(tool->finished, 1);
}

TEST_F(Registries, LookUps)
{
    FakeSeries* s = Series(QStringLiteral("EURUSD"), 60);
    s->SetDigits(5);
    const ATOM atom = s->GetScaleAtom();
    EXPECT_EQ(reg.GetChartObjectAt(0), s);
    EXPECT_EQ(reg.GetChartObjectAt(1), nullptr);
    EXPECT_EQ(reg.GetChartObjectAt(-1), nullptr);
    EXPECT_EQ(reg.IndexOfChartObject(nullptr), -1);
    EXPECT_EQ(reg.FindChartObjectByAtom(atom), s);
    EXPECT_EQ(reg.GetDigitsByAtom(atom), 5);
    // No object has this atom, so the fallback of 4 digits comes back. The series has 5, which
    // keeps the two answers apart.
    EXPECT_EQ(reg.GetDigitsByAtom(0xBEEF), 4);
    // An object without a scale (atom 0) lends its digits to nobody.
    struct Unscaled : FakeObject {
        Unscaled(IChartHost& host, CalcLog* log) : FakeObject(host, log) { SetScaleKey(QString()); }
    };
    Unscaled* unscaled = Add<Unscaled>();
    ASSERT_EQ(unscaled->GetScaleAtom(), 0);
    // 0 differs from the fallback of 4. Had the look-up matched this object by its atom 0, the
    // next check would see 0.
    unscaled->SetDigits(0);
    EXPECT_EQ(reg.GetDigitsByAtom(0), 4) << "no atom shares no digits";
    EXPECT_EQ(reg.IndexOfViewObject(nullptr), 0) << "no match gives 0, not -1";
    EXPECT_EQ(reg.GetToolAt(0), nullptr);
    // Tools and chart objects have separate registries, so a registered series is unknown among
    // the tools.
    EXPECT_EQ(reg.IndexOfTool(s), -1);
}

} // namespace
} // namespace kh::test
