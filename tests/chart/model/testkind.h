#pragma once
// A test kind that shows the pattern every indicator follows: a plain parameter block kept whole
// in the class record, the maths as a pure function over spans, a 20-byte line appearance per
// view, the drawing through DrawSeries, and one registration line. It is not a real indicator.

#include <cstdint>
#include <span>
#include <vector>

#include "chart/model/indicator.h"

namespace kh::test {

// The parameter block, as the property sheet edits it and the class record stores it.
struct sTestKindParam {
    int32_t series = 0;  // the source line read
    int32_t length = 3;
    int32_t plotStyle = 0;
    int32_t shift = 0;  // forward shift of the output
};
static_assert(sizeof(sTestKindParam) == 16);

// The maths: a trailing sum of `length` values, 0 until enough bars; out[i + shift] for bar i.
// Writes only inside `out`, reads only inside `in`.
void TestKindSum(std::span<const float> in, std::span<float> out, int length, int shift);

class CTestKind : public CIndicator {
public:
    static constexpr uint32_t kTypeId = 0x7E57;

    explicit CTestKind(IChartHost& host);

    QString GetCursorValueAsText(const QString& timeText, FILETIME barTime, CChartObjectView* view) override;
    void Calculate() override;
    void SyncWithSource() override;
    void SetSource(CChartObject* source, int inputSeries) override;
    int GetSourceSeries(int index) const override { return m_param.series; }
    const float* GetSeries(int line) const override { return line == 0 ? m_out.data() : nullptr; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    int GetPlotStyle(int line, CChartObjectView* view) const override { return m_param.plotStyle; }
    std::vector<uint8_t> NewAppearance(int version) const override;
    uint32_t GetAppearanceSize(int version) const override;
    void UpgradeAppearance(int version, std::vector<uint8_t>& block) override;
    void SetPropertiesBlock(const void* block, size_t size) override;
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

    const sTestKindParam& Param() const { return m_param; }
    const std::vector<float>& Output() const { return m_out; }

private:
    sTestKindParam m_param;
    std::vector<float> m_out = std::vector<float>(1);
};

} // namespace kh::test
