#include "kitfixture.h"

#include <QPainter>

#include "chart/model/gdi.h"
#include "chart/model/level.h"

namespace kh::test {

std::shared_ptr<ILinkedLevel> KindHost::CreateLevel() { return std::make_shared<CLevel>(); }

void KindFixture::Bars(std::vector<float> closes, float barWidth)
{
    std::vector<FILETIME> t;
    for (size_t i = 0; i < closes.size(); ++i)
        t.push_back(Minute(int(i)));
    chart.times = t;
    chart.barWidth = barWidth;
    chart.left = 0;
    series.SetBars(t, std::move(closes));
}

void KindFixture::Attach(CChartObject& object, int line)
{
    object.SetSource(&series, line);
    object.SyncWithSource();
    object.Calculate();
}

std::unique_ptr<CChartObjectView> KindFixture::Show(CChartObject& object, float low, float high)
{
    auto view = object.CreateView(&chart);
    FixInPane(*view, pane, low, high);
    return view;
}

QImage KindFixture::Painted(CChartObject& object, CChartObjectView& view)
{
    QImage img = Canvas();
    {
        QPainter p(&img);
        Gdi dc(p);
        view.Paint(dc);
    }
    return img;
}

void KindFixture::StoreDefault(const QString& name, const void* data, size_t size)
{
    host.defaults[name] = QByteArray(static_cast<const char*>(data), qsizetype(size));
}

} // namespace kh::test
