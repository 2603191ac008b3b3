// The placement files ("MainWndPl.dat" and the three tool windows' files) and the band layout
// ("ReBar.dat") through their readers, applied to a window and to the main window's band bar.
// The first byte picks the file, the rest is its bytes. A layout applied, taken back and written
// reads again to the same layout.

#include <cstddef>
#include <cstdint>

#include <QWidget>

#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/frame/bandbar.h"
#include "shell/frame/frameui.h"
#include "shell/frame/placement.h"
#include "shell/mainframe.h"

using namespace kh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CMainFrame& f = fuzz::Frame();
    const bool bands = data[0] % 2 == 1;
    const QString folder = fuzz::FolderWithInput(bands ? kReBarFile : kAlertsPlacementFile, data + 1, size - 1);
    if (bands) {
        CBandBar* bar = f.Ui().Bands();
        fuzz::Check(bar != nullptr, "the main window has its band bar");
        ReBarLayout layout;
        if (!layout.ReadFile(folder + QLatin1String(kReBarFile)))
            return 0;
        layout.Apply(*bar);
        ReBarLayout taken;
        taken.Capture(*bar);
        ReBarLayout again;
        fuzz::Check(again.FromBytes(taken.Bytes()), "a layout written reads again");
        fuzz::Check(again.Bytes() == taken.Bytes(), "a layout written reads to the same bytes");
        return 0;
    }
    WindowPlacement p;
    if (!p.ReadFile(folder + QLatin1String(kAlertsPlacementFile)))
        return 0;
    static QWidget& window = *new QWidget;
    for (uint32_t show : {uint32_t(SW_SHOWNORMAL), uint32_t(SW_HIDE), uint32_t(SW_SHOWMAXIMIZED)}) {
        p.Apply(&window, show);
        WindowPlacement taken = p;
        taken.Capture(&window);
        WindowPlacement again;
        fuzz::Check(again.FromBytes(taken.Bytes()), "a placement written reads again");
    }
    window.hide();
    return 0;
}
