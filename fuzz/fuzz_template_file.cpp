// Chart templates (".kct") applied through the chart's own reader to a chart of 300 bars. A
// template that applies is written, applied again and written to the same bytes; one that does
// not leaves the chart exactly as it was.

#include <cstddef>
#include <cstdint>

#include <QBuffer>

#include "chart/view/chartview.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"

using namespace kh;

namespace {

QByteArray TemplateOf(CChartView& view)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    fuzz::Check(view.WriteTemplate(b, 0), "a chart is written as a template");
    return b.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMainFrame& f = fuzz::Frame();
    const QString folder = fuzz::FolderWithInput("fuzz.kct", data, size);
    CChartView* view = f.Charts().OpenChart(QString::fromLatin1(fuzz::kBarsSymbol), fuzz::kBarsPeriod);
    fuzz::Check(view != nullptr, "a chart opens");
    f.RecalcSymbol(QString(), -10);
    const QByteArray before = TemplateOf(*view);
    if (view->ApplyTemplate(folder + QStringLiteral("fuzz.kct"))) {
        f.RecalcSymbol(QString(), -10);
        view->grab();
        const QByteArray first = TemplateOf(*view);
        QByteArray copy = first;
        QBuffer b(&copy);
        b.open(QIODevice::ReadOnly);
        fuzz::Check(view->ReadTemplate(b), "a template written applies again");
        fuzz::Check(TemplateOf(*view) == first, "a template written, applied and written again keeps its bytes");
    } else {
        fuzz::Check(TemplateOf(*view) == before, "a template refused leaves the chart as it was");
    }
    fuzz::CloseCharts();
    return 0;
}
