#pragma once
// What the targets over the main window share: an offscreen application with widgets and one
// main window for the process, started on data and settings folders of its own in the scratch
// space, with the feed pointed at a port where nothing listens. Linking it gives a target its
// LLVMFuzzerInitialize, which starts both.

#include <cstdint>
#include <vector>

#include <QString>

namespace kh {
class CChartObject;
class CChartView;
class CMainFrame;
}

namespace kh::fuzz {

// Once per process, from LLVMFuzzerInitialize, in place of Init (which it calls).
void InitWithWidgets(int* argc, char*** argv);

// The history the main window holds from its start: 300 one-minute bars.
inline constexpr char kBarsSymbol[] = "EURUSD";
inline constexpr int kBarsPeriod = 1;

// The main window, made and started on first use, with no chart open.
CMainFrame& Frame();

// Every indicator kind of the program (kit indicators: the main series and the tools are not),
// in id order.
const std::vector<uint32_t>& IndicatorKinds();

// Drops every window and object of the frame's page.
void CloseCharts();

// One chart window, opened on first use and kept: the targets over a chart work on it input
// after input instead of opening a window for each. Small, so painting it costs little.
CChartView& KeptChart();
// The kept chart's objects and panes gone, then a new main series of the bars (made now, so it
// reads the stored default blocks), calculated. Returns the series.
CChartObject* ResetKeptChart();
// Paints the chart as its window does, into an image kept between calls.
void PaintChart(CChartView& chart);

// The parts of a seed page (OpenSeedPage).
enum : unsigned {
    // A chart with a second series in a pane of its own, a moving average with a level, MTS 1
    // and MTS 2, a KPaint fiber, alerts on the average and the fiber, traffic-light rows, and a
    // floating chart.
    kSeedIndicators = 1,
    // Every drawing tool on a chart, the trend line with an alert.
    kSeedTools = 2,
    // A news list, market-watch tiles, a time and sales window and a rates window.
    kSeedQuotes = 4,
    kSeedAll = 7,
};

// A page of the given parts, made on the main window with the program's own calls; the seeds and
// the mutation test write their pages and templates from it. Returns the first chart (null
// without one).
CChartView* OpenSeedPage(unsigned parts = kSeedAll);

} // namespace kh::fuzz
