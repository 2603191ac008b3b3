#pragma once
// What the targets over the main window share: an offscreen application with widgets and one
// main window for the process, started on data and settings folders of its own in the scratch
// space, with the feed pointed at a port where nothing listens. Linking it gives a target its
// LLVMFuzzerInitialize, which starts both.

#include <QString>

namespace kh {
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

// Drops every window and object of the frame's page.
void CloseCharts();

} // namespace kh::fuzz
