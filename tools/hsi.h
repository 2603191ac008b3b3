#pragma once
// HSI (tool kind 12): a base price from one time on, and a line per level a fixed number of
// points above it (a buy: "R1", "R2", …) or below it (a sell: "S1", …), each with its own pen
// and price label. The levels are the tool's level list; the ten distances of the parameter
// block are only carried along.

#include <cstdint>

#include "chart/model/kinds.h"
#include "indicators/kit/descriptor.h"
#include "tools/kit/baseprice.h"

namespace kh {

struct sHSIParam {
    FILETIME time = 0;
    float basePrice = 0;
    uint32_t buy = 0;
    int32_t distances[10] = {55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181};
};
static_assert(sizeof(sHSIParam) == 56);

// The level `distance` points from the base: above it for a buy, below it for a sell (double
// precision, rounded to a float).
float HsiLevelPrice(float base, float distance, int digits, bool buy);
// "R<n>" for a buy, "S<n>" for a sell; n counts from 1.
QString HsiLevelLabel(int n, bool buy);

class CToolHSI final : public CBasePriceTool<sHSIParam, sLineF> {
public:
    static constexpr uint32_t kTypeId = 12;
    static constexpr uint32_t kKindFlags = kKindPropertiesOnPlacing;
    static const sToolDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 1.0f, 0xDC0000};
    // The stored default level set ("Save as Default" of the levels page), read by new tools.
    static constexpr char16_t kLevelsKey[] = u"HSILines";

    explicit CToolHSI(IChartHost& host);

    bool SameStyle() const { return m_sameStyle; }
    // Keeps the flag; while set, every level takes the current view's base line attributes.
    void SetSameStyle(bool on);
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    // "Make the Clone": the levels and the same-style flag come along with the blocks.
    void CopyFrom(const CChartObject& other) override;

protected:
    bool SaveAfterDigits(QIODevice& file) const override;
    bool LoadAfterDigits(QIODevice& file, int version) override;

private:
    bool m_sameStyle = true;
};

} // namespace kh
