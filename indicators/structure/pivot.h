#pragma once
// Pivot (kind 51): for every trading day (from a new-day hour of the bar clock) the floor pivots
// of the previous day's high, low and last close — PP, R1-R3, S1-S3 and six mid-levels — as steps
// across the day's bars, with their names at the plot's right edge.

#include <cstdint>

#include "indicators/structure/pivotblocks.h"
#include "indicators/kit/familykind.h"

namespace kh {

enum ePivotLine { kR3, kR2, kR1, kPP, kS1, kS2, kS3, kM1, kM2, kM3, kM4, kM5, kM6, kPivotLines };

struct sPivotInput {
    std::span<const FILETIME> times;
    std::span<const float> high, low, close;
    int period = 0;  // minutes
};

// The thirteen lines (`out` indexed by ePivotLine, each within its own size); every bar written
// is first zeroed. A period too coarse for the type leaves zeros everywhere.
void CalcPivot(const sPivotInput& in, const sPivotParam& p, bool currentDayOnly, std::span<const std::span<float>> out);

class CPivot final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 51;
    static const sIndicatorDescriptor kDescriptor;

    explicit CPivot(IChartHost& host);

    const sPivotParam& Param() const { return m_param; }
    bool CurrentDayOnly() const { return m_currentDayOnly != 0; }
    void SetCurrentDayOnly(bool on) { m_currentDayOnly = on ? 1 : 0; }
    void FixParams(CParamFix& fix) const override;
    int GetSourceSeries(int) const override { return m_param.closeSeries; }
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int line, int bar, int withPrefix) const override;
    COLORREF GetColor() const override { return kNoColor; }
    bool Save(QIODevice& file) const override;

protected:
    QString MakeLabel() const override { return QString::number(m_param.pivotType); }
    void Compute() override;
    // The block, then from file version 93 the flag byte.
    bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block) override;
    int ValueLine(int line) const override { return line >= 0 && line < kPivotLines ? line : kPP; }

private:
    sPivotParam m_param;
    sPivotAppearance m_appearance;
    PivotCurrentDayOnly m_currentDayOnly = kPivotCurrentDayOnlyDefault;
};

} // namespace kh
