// A footprint chart of a served symbol: the main frame opens the chart against the local quote
// server, switches it to the footprint style, and the bars built from the server's footprint
// bars and the recorded live trades show their cells, bottom rows and the day's composite
// profile in the rendered picture.

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"

#include "chart/model/basedata.h"
#include "chart/model/chartstyles.h"
#include "chart/model/footprint.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "core/profiles/dayprofile.h"
#include "core/profiles/dhistory.h"
#include "shell/charts/registries.h"
#include "shell/mainframe.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace kh;
using namespace kh::test;

namespace {

// The alpha channel is dropped, so the result compares directly with the COLORREF values the
// drawing helpers return. x and y are pixels of the grabbed image.
COLORREF At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return MakeColorRef(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

// Finds the view by the identity of the object it shows. Null means that the chart has no view for
// that series, and the caller stops the test there.
CChartObjectView* ViewOf(const CChartView& chart, const CChartObject* object)
{
    for (int i = 0; i < chart.GetObjectViewCount(); ++i)
        if (chart.GetObjectViewAt(i)->GetObject() == object)
            return chart.GetObjectViewAt(i);
    return nullptr;
}

} // namespace

TEST(FootprintChartEndToEnd, ServedBarsShowCellsRowsAndTheCompositeProfile)
{
    // Locals go in reverse order, so the frame is destroyed before the server process, and both
    // before this environment.
    TempEnv env;
    ChildProcess server;
    QString folder;
    // Monday 2024-06-03 12:00 UTC: the Moscow exchange is open and trades come every 25 ms.
    ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Footprint"), folder,
                                         {QStringLiteral("--time"), QStringLiteral("1717416000"),
                                          QStringLiteral("--rate"), QStringLiteral("40"),
                                          QStringLiteral("--seed"), QStringLiteral("5")}));
    CMainFrame frame(QStringLiteral("Footprint"));
    ASSERT_NO_FATAL_FAILURE(ShowConnected(frame));

    CChartView* chart = frame.OpenChart(QStringLiteral("SBER"), 5);
    ASSERT_NE(chart, nullptr);
    chart->parentWidget()->showMaximized();
    auto* series = dynamic_cast<CBaseData*>(chart->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    CChartObjectView* view = ViewOf(*chart, series);
    ASSERT_NE(view, nullptr);
    // The settings are copied, changed and set back before the history is attached. The fixed tick
    // of 0.1 lets the test compute prices from level numbers, and the bar width of 0 gives the 80
    // pixels asserted below.
    sFootprintSettings fs = series->FootprintSettings();
    fs.tickSize = 0.1;
    fs.type = footprint::kTypeBidAsk;
    fs.showComposite = 1;
    fs.barWidth = 0;
    series->SetFootprintSettings(fs);
    frame.Registries().AttachHistory(series, view, kStyleFootprint);
    CDHistory* history = series->GetTickProfile();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->Period(), 5);

    // The server's bars and profile, then live trades recorded into them.
    ASSERT_TRUE(WaitFor([&] { return history->GetBarCount() > 10 && history->DayProfile()->LevelCount() > 0; }, 30000));
    // The mark is taken after the first bars have arrived, so the next wait can only be met by
    // entries recorded from here on.
    const uint64_t recorded = history->Recorder()->End();
    ASSERT_TRUE(WaitFor([&] { return history->Recorder()->End() >= recorded + 20; }, 30000)) << "live trades";
    // Each poll repaints first, because LastPaintWasFull speaks of the latest paint. Equal bar
    // counts show that the series has caught up with the history.
    ASSERT_TRUE(WaitFor([&] {
        chart->repaint();
        return series->GetBarCount() == history->GetBarCount() && chart->LastPaintWasFull() &&
               chart->GetVisibleBarCount() > 3;
    }, 20000));

    const QImage image = chart->grab().toImage();
    ASSERT_FALSE(image.isNull());
    QRect paneRect;
    ASSERT_TRUE(view->GetPaneRect(paneRect));
    const GdiRect pane = GdiRect::FromQRect(paneRect);
    const double tick = fs.tickSize;
    const float bw = series->FootprintBarWidth();
    // The sampling offsets below are chosen for these widths: with 80, the colour of a cell is
    // read at x + 78, just inside its right edge.
    ASSERT_EQ(bw, 80.f);
    ASSERT_EQ(series->FootprintColumnWidth(), 160.f);
    auto Y = [&](double price) { return view->PriceToY(float(price)); };

    // The composite's separator.
    EXPECT_EQ(At(image, pane.right - 200, pane.top + 30), 0u);

    // Cells of the drawn bars: each level a cell of its colour, the rows below by sign.
    const float x2 = float(pane.right) - bw - 200;
    int cellsChecked = 0, barsChecked = 0;
    std::vector<FILETIME> times;
    {
        // The times are copied under the buffer lock, which is released before the loop takes the
        // history's lock, so the two are not held together here.
        std::lock_guard g(series->BufferLock());
        times.assign(series->GetTimes().begin(), series->GetTimes().begin() + series->GetBarCount());
    }
    const FILETIME firstVisible = chart->GetVisibleBarTime(0);
    for (const FILETIME t : times) {
        if (t < firstVisible)
            continue;
        const int x = int(chart->Axis().TimeToX(t));
        if (x + bw < 0 || x < 0)
            continue;
        // x2 is the pane's right edge less 280: a bar of 80 starting there ends at the composite's
        // separator, 200 from the edge. Times ascend, so the later bars can be left out too.
        if (x > x2)
            break;
        // Held to the end of the pass, because bar points into the history while live trades may
        // still come in.
        std::lock_guard lock(history->Lock());
        const sDHistoryBar* bar = nullptr;
        for (int i = 0; i < history->GetBarCount(); ++i)
            if (history->GetBarAt(i)->time == t)
                bar = history->GetBarAt(i);
        ASSERT_NE(bar, nullptr);
        SCOPED_TRACE(::testing::Message() << "bar at x " << x);
        ++barsChecked;
        const int64_t largest = footprint::LargestTotal(*bar);
        for (size_t k = 0; k < bar->levels.size(); ++k) {
            // Level k lies k ticks above the lowest: with lowest 3000, k 2 and tick 0.1 the price
            // is 300.2, and the cell spans Y(300.3) down to Y(300.2).
            const double p = (double(bar->lowest) + double(k)) * tick;
            const int top = Y(p + tick), bottom = Y(p);
            // Leaves out cells too thin to sample and those near the pane's top or the 45 pixels
            // at the bottom that hold the rows.
            if (bottom - top < 3 || top <= pane.top + 20 || bottom >= pane.bottom - 45)
                continue;
            const sPriceLevelVolume& level = bar->levels[k];
            EXPECT_EQ(At(image, x + int(bw) - 2, top + 1), footprint::CellColour(level.up, level.down, largest))
                << "level " << bar->lowest + int(k);
            ++cellsChecked;
        }
        EXPECT_EQ(At(image, x + 3, pane.bottom - 3), footprint::SignColour(footprint::CumulativeDelta(*bar)));
        EXPECT_EQ(At(image, x + 3, pane.bottom - 17), footprint::SignColour(bar->delta));
        EXPECT_EQ(At(image, x, pane.bottom - 35), 0u) << "outline of the volume row";
    }
    // Without these minimums a picture in which each bar or cell was skipped would pass.
    EXPECT_GT(barsChecked, 2);
    EXPECT_GT(cellsChecked, 5);

    // The composite profile: every level in view, from the right-hand column inwards.
    const CDayProfile& profile = *history->DayProfile();
    const std::vector<sPriceLevelVolume>& levels = profile.Levels();
    // At least 1, so that CompositeCell is never given a zero as the largest volume.
    const int64_t T = std::max<int64_t>(int64_t(profile.LargestLevelVolume()), 1);
    int compositeChecked = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        const double level = double(profile.LowestLevel()) + double(k);
        const int top = Y((level + 1) * tick), bottom = Y(level * tick);
        if (bottom - top < 3 || top <= pane.top + 20 || bottom >= pane.bottom - 45)
            continue;
        const footprint::sCompositeCell cell = footprint::CompositeCell(pane.right, levels[k], T);
        // An outlined cell is sampled one pixel further in, past its border: with right at 1900, x
        // is 1898 instead of 1899.
        const int y = bottom - 1 - (cell.outlined ? 1 : 0);
        const int x = cell.outlined ? cell.right - 2 : cell.right - 1;
        EXPECT_EQ(At(image, x, y), cell.colour) << "composite level " << level;
        // The pixel just left of the cell must differ, which pins the cell's width as well as its
        // colour.
        EXPECT_NE(At(image, cell.left - 2, y), cell.colour) << "composite level " << level;
        ++compositeChecked;
    }
    EXPECT_GT(compositeChecked, 3);

    frame.close();
}
