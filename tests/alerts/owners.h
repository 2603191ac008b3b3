#pragma once
// Chart objects that own alerts in the alerts' tests: lines of given values over a source, and a
// drawing tool with a price at the current time.

#include <vector>

#include "chart/model/drawingtool.h"
#include "chartfixtures.h"

namespace kh::alerts::test {

// An object with lines of its own values, over a source.
class CLines : public kh::test::CTestSeries {
public:
    CLines(IChartHost& host, std::vector<std::vector<float>> lines, CChartObject* source = nullptr, int period = 1,
           const QString& name = QStringLiteral("Osc"))
        : CTestSeries(host), m_lines(std::move(lines))
    {
        std::vector<QString> names;
        for (size_t i = 0; i < m_lines.size(); ++i)
            names.push_back(QStringLiteral("L%1").arg(i));
        SetLineNames(names);
        std::vector<FILETIME> times;
        for (size_t i = 0; i < (m_lines.empty() ? 0 : m_lines[0].size()); ++i)
            times.push_back(kh::test::Minute(int(i)));
        SetBars(times, m_lines.empty() ? std::vector<float>{} : m_lines[0], period);
        m_source = source;
        SetTexts(name, {});
        SetSymbolAndTitle(QStringLiteral("EURUSD"), {});
    }
    const float* GetSeries(int line) const override
    {
        return line >= 0 && line < int(m_lines.size()) ? m_lines[size_t(line)].data() : nullptr;
    }
    bool IsBaseData() const override { return m_source == nullptr; }

private:
    std::vector<std::vector<float>> m_lines;
};

// A horizontal line as tool alerts see it: a price at the current time.
class CLineTool : public kh::test::CTestSeries, public IDrawingTool {
public:
    explicit CLineTool(IChartHost& host, float price = 0) : CTestSeries(host), price(price)
    {
        SetTexts(QStringLiteral("Horizontal Line"), {});
        SetLineNames({QStringLiteral("Line")});
    }
    bool IsTool() const override { return true; }
    bool IsIndicator() const override { return false; }
    float GetPriceAtCurrentTime(int) const override { return price; }
    uint16_t GetToolKind() const override { return 4; }
    void BindScaleAtom(ATOM) override {}
    bool IsAnchored() const override { return true; }
    bool AddPoint(FILETIME, float, int) override { return true; }
    void DrawRubberBand(Gdi&, int, int, float, IChartWindow*) override {}
    void MoveTo(int, int, FILETIME, float, CChartObjectView*, int) override {}
    void DrawDragPreview(Gdi&, int, int, float) override {}

    float price;
};

} // namespace kh::alerts::test
