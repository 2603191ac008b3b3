// Chart templates (".kct") applied through the chart's own reader to a chart of 300 bars. A
// template that applies is written, applied again and written to the same bytes; one that does
// not leaves the chart exactly as it was. The chart is kept from input to input, as each
// template left it.

#include <cstddef>
#include <cstdint>

#include <QBuffer>

#include "chart/view/chartview.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/mainframe.h"

using namespace kh;

namespace {

QByteArray TemplateOf(CChartView& view)
{
    QByteArray bytes;
    bytes.reserve(1 << 17);
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    fuzz::Check(view.Record().WriteTemplate(b, 0), "a chart is written as a template");
    return bytes;
}

bool Read(CChartView& view, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    return view.Record().ReadTemplate(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMainFrame& f = fuzz::Frame();
    CChartView& view = fuzz::KeptChart();
    // The chart as the last input left it.
    static QByteArray state = (fuzz::ResetKeptChart(), TemplateOf(view));
    static const QString path = fuzz::FreshFolder() + QStringLiteral("fuzz.kct");
    fuzz::WriteFile(path, data, size);
    if (view.Record().ApplyTemplate(path)) {
        f.RecalcSymbol(QString(), -10);
        fuzz::PaintChart(view);
        state = TemplateOf(view);
        fuzz::Check(Read(view, state), "a template written applies again");
        fuzz::Check(TemplateOf(view) == state, "a template written, applied and written again keeps its bytes");
    } else {
        fuzz::Check(TemplateOf(view) == state, "a template refused leaves the chart as it was");
    }
    return 0;
}
