/*
 * Builds hand-made bars, connects a chart object to them and paints it into an image. Bars fills
 * in the price and volume lines, gives the same times to the chart and the series, and passes the
 * lines to SetLines, which keeps them for GetSeries and hands the close to the base class. Attach
 * then calculates an object over that series, so the bars must be set first; Show and Painted
 * follow, as they draw what was calculated.
 */
#include "kitfixture.h"

#include <QPainter>

#include "chart/model/gdi.h"
#include "chart/model/level.h"

namespace kh::test {

std::shared_ptr<ILinkedLevel> KindHost::CreateLevel() { return std::make_shared<CLevel>(); }

CTestBars::CTestBars(IChartHost& host) : CTestSeries(host)
{
    // The position of a name is its line index, so the order has to match the enum (Close is 3)
    // and the count kLines.
    SetLineNames({QStringLiteral("Open"), QStringLiteral("High"), QStringLiteral("Low"), QStringLiteral("Close"),
                  QStringLiteral("Volume"), QStringLiteral("Middle (HL/2)"), QStringLiteral("HLC/3"),
                  QStringLiteral("OHLC/4"), QStringLiteral("Tick Volume"), QStringLiteral("Volume Up"),
                  QStringLiteral("Volume Down"), QStringLiteral("Tick Volume Up"), QStringLiteral("Tick Volume Down"),
                  QStringLiteral("Open Interest"), QStringLiteral("Volume Bid"), QStringLiteral("Volume Offer")});
}

void CTestBars::SetLines(std::vector<FILETIME> times, std::vector<std::vector<float>> lines, int period)
{
    const size_t n = times.size();
    lines.resize(kLines);
    // Copied before the lines are padded and moved away, so the base class gets the close at the
    // length the caller gave.
    std::vector<float> close = lines[kClose];
    {
        std::lock_guard g(BufferLock());
        // Short lines are padded with zeros and long ones cut. Even with no bars a line keeps one
        // element, so GetSeries has a real address to return.
        for (auto& l : lines)
            l.resize(std::max<size_t>(n, 1));
        m_lines = std::move(lines);
    }
    SetBars(std::move(times), std::move(close), period);
}

const float* CTestBars::GetSeries(int line) const
{
    // An index out of range gives null, as does any index before the first SetLines. The next
    // SetLines replaces the buffers, so a pointer taken earlier must not be kept.
    return line >= 0 && line < int(m_lines.size()) ? m_lines[size_t(line)].data() : nullptr;
}

void KindFixture::Bars(std::vector<float> closes, float barWidth) { Bars(closes, closes, closes, closes, {}, barWidth); }

void KindFixture::Bars(std::vector<float> open, std::vector<float> high, std::vector<float> low,
                       std::vector<float> close, std::vector<float> volume, float barWidth)
{
    const size_t n = close.size();
    std::vector<FILETIME> t;
    for (size_t i = 0; i < n; ++i)
        t.push_back(Minute(int(i)));
    chart.times = t;
    chart.barWidth = barWidth;
    chart.left = 0;
    std::vector<std::vector<float>> lines(CTestBars::kLines);
    // An empty list takes the default, but a short one is padded with zeros: a high of {12} over
    // three closes becomes 12, 0, 0.
    auto fill = [&](int line, std::vector<float> v) {
        if (v.empty())
            v = line == CTestBars::kVolume ? std::vector<float>(n, 0.0f) : close;
        v.resize(n);
        lines[size_t(line)] = std::move(v);
    };
    fill(CTestBars::kOpen, std::move(open));
    fill(CTestBars::kHigh, std::move(high));
    fill(CTestBars::kLow, std::move(low));
    fill(CTestBars::kClose, close);
    fill(CTestBars::kVolume, std::move(volume));
    std::vector<float> median(n), typical(n), weighted(n);
    // Reads the filled lines, so it must follow the fills. Open 10, high 12, low 8, close 11 give
    // 10, 10.333 and 10.25.
    for (size_t i = 0; i < n; ++i) {
        const float h = lines[1][i], l = lines[2][i], c = lines[3][i], o = lines[0][i];
        median[i] = (h + l) / 2;
        typical[i] = (h + l + c) / 3;
        weighted[i] = (o + h + l + c) / 4;
    }
    lines[CTestBars::kMedian] = median;
    lines[CTestBars::kTypical] = typical;
    lines[CTestBars::kWeighted] = weighted;
    series.SetLines(std::move(t), std::move(lines));
}

void KindFixture::Attach(CChartObject& object, int line)
{
    // The object gets the address of the fixture's own series, so the fixture has to outlive it.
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
        // The inner block ends the painter, after the Gdi that uses it, before the image is
        // returned; an image should not be handed on while a painter is still active on it.
        QPainter p(&img);
        Gdi dc(p);
        view.Paint(dc);
    }
    return img;
}

void KindFixture::StoreDefault(const QString& name, const void* data, size_t size)
{
    // The bytes are copied, so the caller's block may go; storing under the same name again
    // replaces them.
    host.defaults[name] = QByteArray(static_cast<const char*>(data), qsizetype(size));
}

} // namespace kh::test
