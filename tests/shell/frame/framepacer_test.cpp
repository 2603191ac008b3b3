// The pacer of live-price paints, on a clock the test steps: how many paints a burst of prices
// makes, that the last price always shows, and which windows are left alone.

#include "shell/framepacer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

using namespace kh;

namespace {

constexpr int kFrame = 16;

class StepClock final : public CFramePacer::IClock {
public:
    qint64 NowMs() const override { return now; }
    void TickIn(int ms) override { tickAt = now + ms; }

    qint64 now = 1000;
    std::optional<qint64> tickAt;
};

struct PaintRecord {
    QWidget* window;
    qint64 at;
};

struct Pacer {
    StepClock clock;
    std::vector<PaintRecord> paints;
    int paintMs = 1;  // how long a paint takes on the clock
    CFramePacer pacer{[this](QWidget& w) {
                          paints.push_back({&w, clock.now});
                          clock.now += paintMs;
                      },
                      [] { return kFrame; }};

    Pacer() { pacer.SetClock(&clock); }
    // The tick asked for comes; false when none was asked for.
    bool Step()
    {
        if (!clock.tickAt)
            return false;
        clock.now = std::max(clock.now, *clock.tickAt);
        clock.tickAt.reset();
        pacer.Tick();
        return true;
    }
    // Every tick asked for, until none is (bounded: a pacer that never settles fails).
    void Settle()
    {
        for (int i = 0; i < 100 && Step(); ++i) {
        }
        EXPECT_FALSE(clock.tickAt) << "the pacer keeps asking for ticks";
    }
    int PaintsOf(const QWidget* w) const
    {
        return int(std::count_if(paints.begin(), paints.end(), [w](const PaintRecord& p) { return p.window == w; }));
    }
};

std::unique_ptr<QWidget> ShownWindow()
{
    auto w = std::make_unique<QWidget>();
    w->resize(200, 100);
    w->show();
    return w;
}

} // namespace

TEST(FramePacer, ABurstOfPricesPaintsEachWindowOnceAtTheNextFrame)
{
    Pacer p;
    auto a = ShownWindow(), b = ShownWindow();
    for (int i = 0; i < 100; ++i) {
        p.pacer.Due(a.get());
        p.pacer.Due(b.get());
    }
    EXPECT_TRUE(p.paints.empty()) << "a price paints at a tick, not at once";
    p.Settle();
    EXPECT_EQ(p.PaintsOf(a.get()), 1);
    EXPECT_EQ(p.PaintsOf(b.get()), 1);
}

// A price soon after a paint is shown a frame after that paint; a window not painted for that
// long is painted at once, whatever another waits for.
TEST(FramePacer, ThePriceAfterAPaintShowsAFrameLater)
{
    Pacer p;
    auto a = ShownWindow(), b = ShownWindow();
    p.pacer.Due(a.get());
    p.Settle();
    ASSERT_EQ(p.paints.size(), 1u);
    const qint64 painted = p.paints[0].at;

    p.clock.now += 5;
    p.pacer.Due(a.get());
    ASSERT_TRUE(p.clock.tickAt);
    EXPECT_EQ(*p.clock.tickAt, painted + kFrame);
    p.pacer.Due(b.get());
    ASSERT_TRUE(p.clock.tickAt);
    EXPECT_EQ(*p.clock.tickAt, p.clock.now) << "the window never painted waits for nobody";
    p.Settle();
    ASSERT_EQ(p.paints.size(), 3u);
    EXPECT_EQ(p.paints[1].window, b.get());
    EXPECT_EQ(p.paints[2].window, a.get());
    EXPECT_EQ(p.paints[2].at, painted + kFrame);

    // Long after the last paint, the next price paints at once.
    p.clock.now += 10 * kFrame;
    p.pacer.Due(a.get());
    ASSERT_TRUE(p.clock.tickAt);
    EXPECT_EQ(*p.clock.tickAt, p.clock.now);
}

// Paints that outlast a slice leave the rest to the next pass; a window painted in the first
// slice that has a price again waits a frame from that paint, so it is never painted twice in a
// frame, and its last price shows.
TEST(FramePacer, PaintsCutIntoSlicesPaintAWindowOnceAFrameAndKeepItsLaterPrice)
{
    Pacer p;
    p.paintMs = 3;
    auto a = ShownWindow(), b = ShownWindow(), c = ShownWindow();
    for (QWidget* w : {a.get(), b.get(), c.get()})
        p.pacer.Due(w);
    ASSERT_TRUE(p.Step());
    ASSERT_EQ(p.paints.size(), 2u) << "the first slice: two paints of 3 ms over the 4 ms slice";

    // Prices between the slices: for a painted window and for one still to paint.
    p.pacer.Due(a.get());
    p.pacer.Due(c.get());
    ASSERT_TRUE(p.clock.tickAt);
    EXPECT_EQ(*p.clock.tickAt, p.clock.now) << "the rest goes on at the next pass";
    p.Settle();

    EXPECT_EQ(p.PaintsOf(a.get()), 2);
    EXPECT_EQ(p.PaintsOf(b.get()), 1);
    EXPECT_EQ(p.PaintsOf(c.get()), 1);
    EXPECT_EQ(p.paints.back().window, a.get()) << "the later price of a window painted in the first slice";
    std::vector<qint64> ofA;
    for (const PaintRecord& r : p.paints)
        if (r.window == a.get())
            ofA.push_back(r.at);
    EXPECT_GE(ofA[1] - ofA[0], kFrame);
}

// A window nobody sees is not painted for prices (it paints in full when it shows); one that
// is gone is skipped. The pacer settles either way.
TEST(FramePacer, WindowsNotShownAreNotPainted)
{
    struct Case {
        const char* name;
        std::function<QWidget*(std::vector<std::unique_ptr<QWidget>>& keep)> make;
        bool painted;
    };
    const Case cases[] = {
        {"shown", [](auto& keep) { return keep.emplace_back(ShownWindow()).get(); }, true},
        {"hidden",
         [](auto& keep) {
             QWidget* w = keep.emplace_back(ShownWindow()).get();
             w->hide();
             return w;
         },
         false},
        {"minimised",
         [](auto& keep) {
             QWidget* w = keep.emplace_back(std::make_unique<QWidget>()).get();
             w->showMinimized();
             return w;
         },
         false},
        {"in a minimised frame of an MDI area",
         [](auto& keep) {
             auto* area = static_cast<QMdiArea*>(keep.emplace_back(std::make_unique<QMdiArea>()).get());
             area->resize(800, 600);
             area->show();
             auto* chart = new QWidget;
             QMdiSubWindow* frame = area->addSubWindow(chart);
             frame->show();
             frame->showMinimized();
             return chart;
         },
         false},
        {"a floating window of a minimised main window",
         [](auto& keep) {
             QWidget* main = keep.emplace_back(ShownWindow()).get();
             auto* floating = new QWidget(main, Qt::Window);
             floating->resize(200, 100);
             floating->show();
             main->showMinimized();
             return floating;
         },
         true},
        {"in a shown frame of an MDI area",
         [](auto& keep) {
             auto* area = static_cast<QMdiArea*>(keep.emplace_back(std::make_unique<QMdiArea>()).get());
             area->resize(800, 600);
             area->show();
             auto* chart = new QWidget;
             area->addSubWindow(chart)->show();
             return chart;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<QWidget>> keep;
        Pacer p;
        QWidget* w = c.make(keep);
        for (int i = 0; i < 3; ++i)
            p.pacer.Due(w);
        p.Settle();
        EXPECT_EQ(p.PaintsOf(w), c.painted ? 1 : 0);
    }

    Pacer p;
    auto gone = ShownWindow();
    auto stays = ShownWindow();
    p.pacer.Due(gone.get());
    p.pacer.Due(stays.get());
    gone.reset();
    p.Settle();
    ASSERT_EQ(p.paints.size(), 1u);
    EXPECT_EQ(p.paints[0].window, stays.get());
}

// A price that came while the main window was minimised shows when it is restored, not the
// picture from before the minimise.
TEST(FramePacer, APriceForAMinimisedWindowShowsWhenItIsRestored)
{
    struct Chart : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    QWidget main;
    main.resize(300, 200);
    auto* chart = new Chart(&main);
    chart->resize(200, 100);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.showMinimized();
    QCoreApplication::processEvents();
    chart->paints = 0;

    Pacer p;
    p.pacer.Due(chart);
    p.Settle();
    EXPECT_EQ(p.PaintsOf(chart), 0) << "nobody sees it";
    main.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->paints > 0; }, 10000));
}
