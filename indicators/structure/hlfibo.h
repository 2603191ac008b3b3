#pragma once
// High/Low Fibonacci (kind 45): the highest high and lowest low of the last n bars, and the
// object's Fibonacci levels between the last bar's two values, from the bar where the range last
// changed to the plot's right edge, each labelled with its price.

#include <cstdint>
#include <vector>

#include "indicators/kit/familykind.h"

namespace kh {

struct sHLFiboParam {
    uint32_t size = 80;  // the record's size, 80 in every record
    int32_t high = 1;
    int32_t low = 2;
    int32_t length = 14;
    float ratios[16] = {0.236f, 0.382f, 0.5f, 0.618f, 0.764f, 1.0f, 1.236f, 1.382f,
                        1.5f,   1.618f, 2.0f, 2.618f, 3.0f,   3.618f, 4.0f, 5.0f};  // carried only
};
static_assert(sizeof(sHLFiboParam) == 80);

struct sHLFiboAppearance {
    uint32_t unused = 0;
    sLineI highest{1, 0xF0F0F0, 0, 1, 0x0000DC};
    sLineI lowest{1, 0xF0F0F0, 0, 1, 0xDC0000};
    sLineI ratioLines[16] = {
        {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000},
        {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000},
        {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000},
        {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}, {0, 0xDCDCDC, 0, 1, 0x800000}};
    int32_t shown[16] = {0, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // carried only
    uint8_t font[92] = {};  // the level-label font's record, carried only
    COLORREF labelColour = 0x800000;
};
static_assert(sizeof(sHLFiboAppearance) == 524);

// The bar where the highest or lowest value last changed from the bar before; -1 when never.
int FiboAnchor(std::span<const float> highest, std::span<const float> lowest);

class CHLFibo final : public CFamilyKind {
public:
    static constexpr uint32_t kTypeId = 45;
    static constexpr int kFirstLevelVersion = 47;
    static const sIndicatorDescriptor kDescriptor;

    explicit CHLFibo(IChartHost& host);

    const sHLFiboParam& Param() const { return m_param; }
    int Anchor() const { return m_anchor; }
    void FixParams(CParamFix& fix) const override;
    int GetSourceSeries(int index) const override { return index == 1 ? m_param.low : m_param.high; }
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

protected:
    QString MakeLabel() const override { return QStringLiteral("Length: %1").arg(m_param.length); }
    void Compute() override;
    // The block, then from version 47 the level list, kept aside until the load succeeds.
    bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block) override;

private:
    sHLFiboParam m_param;
    sHLFiboAppearance m_appearance;
    int m_anchor = -1;
    FILETIME m_anchorTime = 0;
    std::vector<sLevelLine> m_loadedLevels;
    bool m_levelsLoaded = false;
};

} // namespace kh
