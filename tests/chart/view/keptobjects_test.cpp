// A live price repaints the objects only right of the bars it moved, over what the last whole
// paint drew left of them: after any run of prices the frame is, pixel for pixel, the one a chart
// painted whole every time shows - for every kind, and where more than the newest bars moved the
// chart paints the objects whole.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "indicators/averages/bollinger.h"
#include "indicators/averages/moving.h"
#include "indicators/macd/rsi.h"
#include "indicators/signals/zigzag.h"
#include "tools/hline.h"
#include "tools/trend.h"
#include "viewfixtures.h"

namespace kh::test {
namespace {

// Builds charts on a fixed random walk and checks that one painted as live prices arrive has the
// same pixels as an identical one painted in full. LiveChart sets up one chart with its series,
// indicators and tools; Twins holds two and sends each trade or correction to both before painting
// and comparing. The tests also ask the live chart whether its last paint kept the objects, since
// equal frames alone would not show it.
constexpr int kBars = 400;

// The values are single bits, so kinds can be combined: kAverages | kBand is 3, and 0 leaves the
// series alone.
enum Kind { kAverages = 1, kBand = 2, kOscillator = 4, kZigZag = 8, kTools = 16 };

// Hands the parameters over as raw bytes, so P must be the plain struct that T's ApplyParams
// expects.
template <class T, class P>
std::shared_ptr<T> Made(TestViewHost& host, const P& param)
{
    auto o = std::make_shared<T>(host.host);
    o->ApplyParams(std::span(reinterpret_cast<const uint8_t*>(&param), sizeof param));
    return o;
}

// A main series (its price line, label and session lines on) with the kinds asked for.
struct LiveChart {
    TestViewHost host;
    std::unique_ptr<CChartView> view = std::make_unique<CChartView>(host);
    std::unique_ptr<CHistory> history = MakeHistory(WalkBars(kBars, 77), SymbolRecord(3, 4), 1);
    CBaseData* s = nullptr;
    std::vector<CChartObject*> indicators;
    std::vector<std::shared_ptr<CKitTool>> tools;

    LiveChart(int kinds, float barWidth)
    {
        view->resize(700, 420);
        s = static_cast<CBaseData*>(view->CreateMainSeries(QStringLiteral("EURUSD"), 1, 0));
        s->SetShowSessionDelimiter(true);
        s->SetDataSource(history.get());
        s->SetSymbolAndPeriod(s->GetSymbolName(), 1);
        s->Calculate();
        CChartArea* pane = view->Panes().GetAt(0);
        // The registry takes ownership, so r stays valid as long as the host and can be kept as a
        // plain pointer. Syncing with the source comes before calculating, as in Recalculate.
        const auto add = [&](std::shared_ptr<CChartObject> o, CChartArea* in) {
            o->SetSource(s, 3);
            CChartObject* r = host.registry.RegisterChartObject(std::move(o));
            view->AddObjectView(r, in);
            r->SyncWithSource();
            r->Calculate();
            indicators.push_back(r);
        };
        if (kinds & kAverages)
            for (int i = 0; i < 4; ++i)
                add(Made<CMoving>(host, sMovingParam{3, float(3 + i * 7), 0, i, 0}), pane);
        if (kinds & kBand)
            add(Made<CBollinger>(host, sBollingerParam{3, 14.0f, 0, 2.0f}), pane);
        if (kinds & kOscillator)
            add(Made<CRSI>(host, sRSIParam{3, 9.0f, 0}), nullptr);
        if (kinds & kZigZag)
            add(Made<CZigZag>(host, sZigZagParam{3, 1, 2, 0.05f, 0.01f, 0, 0}), pane);
        // The tools below are placed by visible bars, so the bar width and a layout have to come
        // first.
        view->Axis().SetBarWidth(barWidth);
        view->Layout();
        if (kinds & kTools) {
            const int bars = view->GetVisibleBarCount();
            // Keeps an index inside the visible bars, of which there must be at least one: with
            // two visible, bars - 3 is -1 and becomes 0.
            const auto timeAt = [&](int i) { return view->GetVisibleBarTime(std::clamp(i, 0, bars - 1)); };
            const float last = WalkBars(kBars, 77).back().close1;
            // One across the newest bars (extended past them), one ending left of them, a level.
            auto across = std::make_shared<CToolTrend>(host.host);
            across->AddPoint(timeAt(bars / 2), last - 0.004f, -1);
            across->AddPoint(timeAt(bars - 3), last + 0.002f, -1);
            auto left = std::make_shared<CToolTrend>(host.host);
            left->AddPoint(timeAt(bars / 4), last + 0.003f, -1);
            left->AddPoint(timeAt(bars / 2), last - 0.003f, -1);
            auto level = std::make_shared<CToolHL>(host.host);
            level->AddPoint(0, last + 0.001f, -1);
            // The order matters later: the tools are the last views added, so tools[1], the line
            // ending left of the newest bars, has its view at GetObjectViewCount() - 2.
            for (const std::shared_ptr<CKitTool>& t : {std::shared_ptr<CKitTool>(across), std::shared_ptr<CKitTool>(left),
                                                        std::shared_ptr<CKitTool>(level)}) {
                t->BindScaleAtom(s->GetScaleAtom());
                // Keeps the tool alive: the view is given only a plain pointer.
                tools.push_back(t);
                view->AddObjectView(t.get(), pane);
            }
            view->Layout();
        }
    }
    // The view goes first: members are destroyed in reverse order, so the tools it was given by
    // plain pointer would otherwise die before it.
    ~LiveChart() { view.reset(); }
    // A trade `second`s after the last bar of the walk opened; the indicators follow it.
    void Trade(float price, int second)
    {
        // Seconds count from the walk's last bar, not from the newest in the history: below 60
        // they fall in that bar, while 70 lies 10 seconds into the next minute and starts a new
        // one.
        history->OnTrade(price, 5, WalkBars(kBars, 77).back().time + FILETIME(second) * kFileTimePerSecond, false);
        Recalculate();
    }
    // The close of the bar `back` bars before the newest moved by `by`.
    void Correct(int back, float by)
    {
        std::vector<sBar> bars = history->CopyBars();
        // back must be smaller than the number of bars; with 400 bars, back = 30 picks index 369.
        sBar bar = bars[bars.size() - 1 - size_t(back)];
        bar.close1 += by;
        bar.high1 = std::max(bar.high1, bar.close1);
        bar.low1 = std::min(bar.low1, bar.close1);
        history->MergeBar(bar);
        Recalculate();
    }
    void Recalculate()
    {
        // The series comes first because the indicators take their data from it.
        s->Calculate();
        for (CChartObject* o : indicators) {
            o->SyncWithSource();
            o->Calculate();
        }
    }
};

// The same chart twice: one painted as live prices paint it, one painted whole every time.
struct Twins {
    LiveChart live, whole;
    QImage liveFrame, wholeFrame;
    Twins(int kinds, float barWidth) : live(kinds, barWidth), whole(kinds, barWidth)
    {
        // Gives the live chart a first whole paint to keep from, so that even the first price can
        // be painted in part.
        live.view->PaintInto(liveFrame, true);
        whole.view->PaintInto(wholeFrame);
    }
    void Trade(float price, int second)
    {
        live.Trade(price, second);
        whole.Trade(price, second);
    }
    void Correct(int back, float by)
    {
        live.Correct(back, by);
        whole.Correct(back, by);
    }
    // Both painted; the frames equal.
    void Paint(const QRect& shown = {})
    {
        // liveFrame goes in again with what earlier paints left in it; the other chart is painted
        // without the flag that asks for this.
        live.view->PaintInto(liveFrame, true, shown);
        whole.view->PaintInto(wholeFrame);
        // A default QRect is null and stands for the whole frame; otherwise only the part the live
        // chart was asked to show is compared.
        const QRect part = shown.isNull() ? wholeFrame.rect() : shown;
        EXPECT_EQ(liveFrame.copy(part), wholeFrame.copy(part));
    }
};

// Each case gets a fresh pair of charts. The frames must match in every case, also where kept is
// false and the objects are painted whole.
TEST(KeptObjects, LivePricesOverEveryKindPaintWhatAWholeRepaintDoes)
{
    const struct Case {
        const char* name;
        int kinds;
        float barWidth;
        bool kept;  // the objects are kept left of the moved bar
    } cases[] = {
        {"the series alone", 0, 3, true},
        {"averages", kAverages, 1, true},
        {"averages over wide bars", kAverages, 9, true},
        {"a band", kBand, 3, true},
        {"tools, one across the newest bars", kTools, 3, true},
        {"all of them", kAverages | kBand | kTools, 3, true},
        {"an oscillator in its own pane with its levels", kAverages | kOscillator, 3, false},
        {"a zigzag, which moves its older points", kAverages | kZigZag, 3, false},
    };
    const float last = WalkBars(kBars, 77).back().close1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Twins t(c.kinds, c.barWidth);
        const float prices[] = {last + 0.0004f, last - 0.0003f, last + 0.0001f, last - 0.0006f};
        // The trades come at 15, 20, 25 and 30 seconds, so no new bar starts.
        int second = 10;
        for (const float price : prices) {
            t.Trade(price, second += 5);
            t.Paint();
            EXPECT_EQ(t.live.view->LastPaintKeptObjects(), c.kept);
        }
    }
}

// What moves more than the newest bars, or lies between the layers and the objects, paints the
// objects whole; the next price keeps them again.
TEST(KeptObjects, MoreThanTheNewestBarsPaintsTheObjectsWhole)
{
    // One pair serves all the steps, so each starts from the chart the previous one left and their
    // order matters.
    Twins t(kAverages | kBand | kTools, 3);
    CChartView& view = *t.live.view;
    const float last = WalkBars(kBars, 77).back().close1;
    struct Step {
        const char* name;
        std::function<void()> act;
        bool kept;
        QRect shown = {};
    };
    // Seconds grow from 20 to 105, and the trade at 70 opens a bar. After the high at last + 0.03
    // the prices stay between last + 0.029 and last + 0.0295, so they set no further high.
    const Step steps[] = {
        {"a price", [&] { t.Trade(last + 0.0002f, 20); }, true},
        {"a new high moves the scale", [&] { t.Trade(last + 0.03f, 25); }, false},
        {"a price after it", [&] { t.Trade(last + 0.0295f, 30); }, true},
        {"an older bar corrected: drawn from there on", [&] { t.Correct(30, -0.0004f); }, true},
        {"a price after the correction", [&] { t.Trade(last + 0.0294f, 35); }, true},
        {"a new bar", [&] { t.Trade(last + 0.029f, 70); }, false},
        {"a price in it", [&] { t.Trade(last + 0.0292f, 75); }, true},
        {"a part shown", [&] { t.Trade(last + 0.0291f, 80); }, true, QRect(400, 30, 300, 300)},
        {"the cross-hair on",
         [&] {
             view.Look().crossMode = sChartLook::kCrossMarkers;
             t.whole.view->Look().crossMode = sChartLook::kCrossMarkers;
             t.Trade(last + 0.0293f, 85);
         },
         false},
        {"the cross-hair off",
         [&] {
             view.Look().crossMode = sChartLook::kCrossNone;
             t.whole.view->Look().crossMode = sChartLook::kCrossNone;
             t.Trade(last + 0.029f, 90);
         },
         false},
        {"a price after that", [&] { t.Trade(last + 0.0294f, 95); }, true},
        {"an average selected",
         [&] {
             view.MouseController().Select(view.GetObjectViewAt(1));
             t.whole.view->MouseController().Select(t.whole.view->GetObjectViewAt(1));
             t.Trade(last + 0.0291f, 100);
         },
         false},
        {"a tool's colour changed",
         [&] {
             // The selection is cleared and painted first, so it has no part in the paint that
             // follows the colour change.
             view.MouseController().Select(nullptr);
             t.whole.view->MouseController().Select(nullptr);
             t.Paint();
             for (LiveChart* c : {&t.live, &t.whole}) {
                 std::vector<uint8_t> block = c->tools[1]->AppearanceBlockOf(c->view->GetObjectViewAt(c->view->GetObjectViewCount() - 2));
                 sLineAppearance a;
                 // Only the head of the block is changed and what follows it is kept; the block
                 // must hold at least sizeof a bytes.
                 std::memcpy(&a, block.data(), sizeof a);
                 a.lineColor = 0x0000FF;
                 std::memcpy(block.data(), &a, sizeof a);
                 c->view->GetObjectViewAt(c->view->GetObjectViewCount() - 2)->SetAppearance(block.data(), uint32_t(block.size()));
             }
             t.Trade(last + 0.0292f, 105);
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        t.Paint(step.shown);
        // Asked after the step's last paint, so the extra paint inside the colour step does not
        // count.
        EXPECT_EQ(view.LastPaintKeptObjects(), step.kept);
    }
}

} // namespace
} // namespace kh::test
