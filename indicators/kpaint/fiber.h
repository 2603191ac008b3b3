#pragma once
// The KPaint fiber (kind 1000000): a chart object of the indicator family that evaluates a
// user-built condition over other objects' lines, bar by bar, and yields one value per bar. Where
// the value is positive its target ("Apply to:") paints or marks the bar; with "Use as indicator"
// it draws its values itself. It refers to its operands and target by their registry indices:
// the registries tell it of every removal, and the page and template readers and writers shift
// and map the indices. KAlerts attach to it like indicator alerts to an indicator.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "chart/model/chartservices.h"
#include "chart/model/kpaintconditions.h"
#include "chart/model/objectparts.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

// The fiber's own line when it is used as an indicator: plot style (0 line, 1 histogram, 2 dots),
// then the line record.
struct sFiberAppearance {
    uint32_t plotStyle = 0;
    sLineF line{1, 0xDCDCDC, 0, 1.0f, 220};
};
static_assert(sizeof(sFiberAppearance) == 24);

class CFiber final : public CKitIndicator, public IBarMarker, public IFiberLinks {
public:
    static constexpr uint32_t kTypeId = 1000000;
    static constexpr uint32_t kKindFlags = kKindFiber;
    static constexpr uint32_t kParamSize = 4152;
    // Page files from this version carry a word after the block (1: a legacy alert record follows).
    static constexpr int kLegacyAlertVersion = 28;
    // Slots: the eight operands, then the target.
    static constexpr int kSlots = 2 * sKPaintConditions::kRows + 1;
    static constexpr int kTargetSlot = kSlots - 1;
    static const sIndicatorDescriptor kDescriptor;

    explicit CFiber(IChartHost& host);
    ~CFiber() override;

    const sKPaintConditions& Live() const { return *m_live; }

    // Gives back the uses the last binding took and leaves the target's marker list.
    void ReleaseParts();
    // Whether every part in use is bound to an object.
    bool IsBound() const { return m_bound; }

    // --- IFiberLinks ---
    void ReleaseSourceRefs() override { ReleaseParts(); }
    void OnObjectRemoved(int index) override;
    bool UsedAsIndicator() const override { return (m_live->flags & kKPaintIndicator) != 0; }
    std::vector<int32_t> SourceIndices() const override;
    void SetSourceIndices(const std::vector<int32_t>& indices) override;
    bool SetConditionBlock(IChartRegistry& registry) override;
    const sKPaintConditions* Conditions() const override { return m_live.get(); }
    bool SetConditionBlock(const sKPaintConditions& block, IChartRegistry& registry) override;

    // --- IBarMarker ---
    bool IsTrueAtTime(FILETIME barTime) override;
    uint32_t Flags() const override { return m_live->flags; }
    int GlyphStyle() const override { return int(m_live->marker); }
    const CChartObject* TargetObject() const override { return m_bound ? m_parts[kTargetSlot].object : nullptr; }
    int TargetLine() const override { return m_live->target.line; }
    uint32_t MarkBrushColor() const override { return m_live->markColour; }
    uint32_t MarkPenColor() const override { return m_live->markColour; }
    uint32_t PaintColor() const override { return m_live->paintColour; }

    // --- CChartObject ---
    QString GetName() const override;
    QString GetDisplayName() const override;
    bool IsFiber() const override { return true; }
    bool IsSourceCalculated() const override;
    bool CanCalculate() const override;
    bool DependsOn(const CChartObject* other) const override;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void AddPriceMarkers(FILETIME time, std::vector<sPriceMarker>& markers) override;
    COLORREF GetColor() const override;
    bool DrawsSelectionMarks() const override { return UsedAsIndicator(); }
    void SetPropertiesBlock(const void* block, size_t size) override;
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

protected:
    QString MakeLabel() const override { return GetName(); }
    void Compute() override;
    int PlotStyle(int line) const override;

private:
    struct sPart {
        CChartObject* object = nullptr;
        bool counted = false;
    };
    // The slots a binding resolves: target always, operands in use.
    std::vector<int> SlotsInUse() const;
    sKPaintOperand& Slot(int slot) { return slot == kTargetSlot ? m_live->target : m_live->operands[slot]; }
    const sKPaintOperand& Slot(int slot) const
    {
        return slot == kTargetSlot ? m_live->target : m_live->operands[slot];
    }
    // Values all 0 (a part left, the condition cannot be evaluated).
    void ClearValues();
    void Bound();

    sFiberAppearance m_appearance;
    uint8_t m_param[kParamSize] = {};
    std::unique_ptr<sKPaintConditions> m_live;
    std::unique_ptr<sKPaintConditions> m_backup;
    std::array<sPart, kSlots> m_parts{};
    bool m_bound = false;
    IChartRegistry* m_registry = nullptr;
};

} // namespace kh
