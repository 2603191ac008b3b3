#pragma once
// A source of one close line under a chart of one-minute bars, for the indicator kinds' tests:
// the kind reads the closes, calculates, and draws into a QImage in a 400 x 200 pane.

#include <memory>
#include <vector>

#include <QImage>

#include "chart/model/objectview.h"
#include "chartfixtures.h"

namespace kh::test {

// The program's host makes real levels when a record holds them.
class KindHost : public TestHost {
public:
    std::shared_ptr<ILinkedLevel> CreateLevel() override;
};

struct KindFixture {
    KindHost host;
    FakeChart chart;
    FakePane pane;
    CTestSeries series{host};

    // Bars 0..n-1 at minutes 0..n-1 with these closes; the chart shows them all.
    void Bars(std::vector<float> closes, float barWidth = 20);
    // Source, sync and calculation of `object` over the bars.
    void Attach(CChartObject& object, int line = 0);
    // A view of `object` in the pane, its scale fixed at low..high.
    std::unique_ptr<CChartObjectView> Show(CChartObject& object, float low, float high);
    // The object painted with its view into a white 400 x 200 image.
    QImage Painted(CChartObject& object, CChartObjectView& view);

    // Stored default blocks as the settings store would hand them back.
    void StoreDefault(const QString& name, const void* data, size_t size);
};

// Bytes of a POD block.
template <class T>
QByteArray Bytes(const T& block)
{
    return QByteArray(reinterpret_cast<const char*>(&block), sizeof block);
}

} // namespace kh::test
