#pragma once
// A source of one close line under a chart of one-minute bars, for the indicator kinds' tests:
// the kind reads the closes, calculates, and draws into a QImage in a 400 x 200 pane.

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "chart/model/objectview.h"
#include "core/kit/vectorwidth.h"
#include "chartfixtures.h"

namespace kh::test {

// Every vector width this processor has, by name: a faster form must give the same bits on each.
inline std::vector<std::pair<const char*, eVectorCap>> VectorWidthsHere()
{
    std::vector<std::pair<const char*, eVectorCap>> widths = {{"plain", eVectorCap::Plain}};
    if (ProcessorVectorUnits().avx2)
        widths.push_back({"avx2", eVectorCap::Avx2});
    if (ProcessorVectorUnits().avx512f)
        widths.push_back({"avx512", eVectorCap::Avx512});
    return widths;
}

// 100,000 closes walking around 1.1, held flat for 100 bars every 5,000 (windows where nothing
// moves): the input on which a faster form of a kind is compared with the one-bar form.
inline std::vector<float> FlatStretchWalk()
{
    std::vector<float> x(100'000);
    std::mt19937 random(20261215);
    std::normal_distribution<double> step(0.0, 0.0004);
    double p = 1.1;
    for (size_t i = 0; i < x.size(); ++i) {
        if (i % 5000 < 4900)
            p = std::max(0.2, p + step(random));
        x[i] = float(p);
    }
    return x;
}

// The same walk as bars: high and low a random spread about each close (none on every 997th
// bar), a volume, and one bar (77,777) missing.
struct sWalkBars {
    std::vector<float> open, high, low, close, volume;
};
inline sWalkBars WalkBars()
{
    sWalkBars b;
    b.close = FlatStretchWalk();
    const size_t n = b.close.size();
    std::mt19937 random(74);
    std::uniform_real_distribution<float> spread(0.0f, 0.0008f);
    std::uniform_int_distribution<int> volume(1, 400);
    for (size_t i = 0; i < n; ++i) {
        const float c = b.close[i], up = spread(random), down = spread(random);
        const bool flat = i % 997 == 0;
        b.open.push_back(i > 0 && !flat ? b.close[i - 1] : c);
        b.high.push_back(flat ? c : std::max(c + up, b.open.back()));
        b.low.push_back(flat ? c : std::min(c - down, b.open.back()));
        b.volume.push_back(float(volume(random)));
    }
    const float none = std::numeric_limits<float>::quiet_NaN();
    for (auto* line : {&b.open, &b.high, &b.low, &b.close, &b.volume})
        (*line)[77'777] = none;
    return b;
}

// A block's bytes in hexadecimal, for messages that show where two blocks differ.
inline QByteArray Hex(std::span<const uint8_t> b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex();
}

// A main series of hand-made bars with the sixteen lines of the program's main series (Open,
// High, Low, Close, Volume, HL/2, HLC/3, OHLC/4, Tick Volume, …, Volume Offer).
class CTestBars : public CTestSeries {
public:
    static constexpr int kLines = 16;
    enum { kOpen = 0, kHigh = 1, kLow = 2, kClose = 3, kVolume = 4, kMedian = 5, kTypical = 6, kWeighted = 7 };
    explicit CTestBars(IChartHost& host);
    // Times one minute apart; a line left empty reads as zeros.
    void SetLines(std::vector<FILETIME> times, std::vector<std::vector<float>> lines, int period = 1);
    const float* GetSeries(int line) const override;

private:
    std::vector<std::vector<float>> m_lines;
};

// The program's host makes real levels when a record holds them.
class KindHost : public TestHost {
public:
    std::shared_ptr<ILinkedLevel> CreateLevel() override;
};

struct KindFixture {
    KindHost host;
    FakeChart chart;
    FakePane pane;
    CTestBars series{host};

    // Bars 0..n-1 at minutes 0..n-1 with these closes (open, high and low the same); the chart
    // shows them all.
    void Bars(std::vector<float> closes, float barWidth = 20);
    // The same with their own open, high, low, close and volume (empty: as the close / zeros).
    void Bars(std::vector<float> open, std::vector<float> high, std::vector<float> low, std::vector<float> close,
              std::vector<float> volume = {}, float barWidth = 20);
    // Source (its close unless told), sync and calculation of `object` over the bars.
    void Attach(CChartObject& object, int line = CTestBars::kClose);
    // A view of `object` in the pane, its scale fixed at low..high.
    std::unique_ptr<CChartObjectView> Show(CChartObject& object, float low, float high);
    // The object painted with its view into a white 400 x 200 image.
    QImage Painted(CChartObject& object, CChartObjectView& view);

    // Stored default blocks as the settings store would hand them back.
    void StoreDefault(const QString& name, const void* data, size_t size);
};

// A record whose bytes are all there but hold values the kind refuses: it loads, the kind holding
// a block it takes (the refused values mended), never the refused block as read.
template <class Kind>
void ExpectLoadsMended(IChartHost& host, const QByteArray& record, int version = 93)
{
    SCOPED_TRACE(record.toHex().toStdString());
    QBuffer b;
    b.setData(record);
    b.open(QIODevice::ReadOnly);
    Kind loaded(host);
    ASSERT_TRUE(loaded.Load(b, version));
    const std::span<const uint8_t> now = loaded.ParamBytes();
    EXPECT_TRUE(loaded.CheckParams(now));
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(now.data()), qsizetype(now.size())), record.left(qsizetype(now.size())));
}

// Bytes of a POD block.
template <class T>
QByteArray Bytes(const T& block)
{
    return QByteArray(reinterpret_cast<const char*>(&block), sizeof block);
}

} // namespace kh::test
