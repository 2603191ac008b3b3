// Every indicator kind of the program with stored default blocks from the input: the first byte
// picks the kind, the rest is its "<stem>Param" then its "<stem>Appearance" (each may be short or
// long, as a damaged settings file holds them). The object is put on a chart of 300 bars (kept
// from input to input), calculated and painted, its record written and read back, and the read
// record written again to the same bytes; then it leaves the chart.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QBuffer>

#include "chart/model/kinds.h"
#include "chart/model/objectrecord.h"
#include "chart/view/chartview.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "indicators/kit/kitindicator.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"

using namespace kh;

namespace {

QByteArray Record(const CChartObject& o)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    fuzz::Check(WriteObjectRecord(b, o, -1, eObjectSection::PageIndicators), "a record is written");
    return b.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || fuzz::IndicatorKinds().empty())
        return 0;
    CMainFrame& f = fuzz::Frame();
    const uint32_t id = fuzz::IndicatorKinds()[data[0] % fuzz::IndicatorKinds().size()];
    std::unique_ptr<CChartObject> probe = f.Factory().CreateChartObject(id);
    auto* kit = dynamic_cast<CKitIndicator*>(probe.get());
    if (!kit)
        return 0;
    const sIndicatorDescriptor& d = kit->Descriptor();
    const QString stem = QString::fromUtf16(d.stem);
    const uint8_t* rest = data + 1;
    const size_t left = size - 1;
    const size_t param = std::min<size_t>(left, d.paramSize + 4);
    f.WriteDefaultValue(stem + QLatin1String("Param"), rest, param);
    f.WriteDefaultValue(stem + QLatin1String("Appearance"), rest + param, std::min<size_t>(left - param, d.appearanceSize + 4));
    probe.reset();

    CChartView& view = fuzz::KeptChart();
    static CChartObject* const main = fuzz::ResetKeptChart();
    std::unique_ptr<CChartObject> made = f.Factory().CreateChartObject(id);
    made->SetSource(main, main->GetDefaultLine());
    CChartObject* o = f.Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
    view.AddObjectView(o, o->HasOwnPane() ? nullptr : view.Panes().GetAt(0), 0.5);
    view.Layout();
    f.RecalcSymbol(QString(), -10);
    fuzz::PaintChart(view);

    const QByteArray record = Record(*o);
    QBuffer b;
    b.setData(record);
    b.open(QIODevice::ReadOnly);
    sObjectRecordRead read =
        ReadObjectRecord(b, 93, eObjectSection::PageIndicators, f.Factory(), [](int32_t) { return nullptr; });
    fuzz::Check(read.object != nullptr, "a written record reads back");
    fuzz::Check(Record(*read.object) == record, "and writes the same bytes");

    // The indicator goes as the chart's delete takes it; the series stays for the next input.
    view.DropObject(o);
    f.Registries().ReleaseChartObject(o);
    view.RemoveEmptyPanes();
    fuzz::Check(f.Registries().GetChartObjectCount() == 1, "the chart is back to its series");
    f.WriteDefaultValue(stem + QLatin1String("Param"), nullptr, 0);
    f.WriteDefaultValue(stem + QLatin1String("Appearance"), nullptr, 0);
    return 0;
}
