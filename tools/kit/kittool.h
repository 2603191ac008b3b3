#pragma once
// The generic drawing tool every tool kind derives from. It keeps the kind's parameter block and
// appearance template (owned by the kind, reached here as bytes) and gives the slots the chart,
// the registries and the page files call: views, the class-record frame with its version gates
// (parameter block, scale-key name, the kind's extras, digits), stored defaults, the common copy
// for "Make the Clone", the drag origin and hit part, pen widths, texts. A kind adds its anchors:
// `AddPoint`, `Paint`, `CheckPoint`, the rubber band and drag preview, the drop, its caption.
//
// The kind's constructor fills its blocks with the built-in values in its member initialisers
// and then calls `Construct()`.

#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/drawingtool.h"
#include "chart/model/paramfix.h"
#include "tools/kit/tooldescriptor.h"

namespace kh {

class CKitTool : public CChartObject, public IDrawingTool, public IToolLinks {
public:
    // Tolerance of hit tests around anchors and lines, and the squared move that starts a drag.
    static constexpr int kHitTolerance = 6;
    static constexpr int kDragThreshold2 = 36;
    // Prices and times a tool takes from a file, a sheet or a drop stay within these.
    static constexpr float kMaxPrice = 1e30f;

    const sToolDescriptor& Descriptor() const { return m_desc; }
    // A price bounded for storage: NaN and inf become 0, magnitudes beyond kMaxPrice the bound.
    static float SafePrice(float p);
    // The same for a price of a block taken in; a change is noted in `fix` under `name`.
    static float FixedPrice(CParamFix& fix, float p, const char* name);
    // A text field of a block taken in ends within the field (cut to it otherwise, noted).
    template <size_t N>
    static void FixText(CParamFix& fix, char16_t (&text)[N], const char* name)
    {
        if (text[N - 1] == 0)
            return;
        text[N - 1] = 0;
        fix.Note(QStringLiteral("%1 without its end \u2192 cut to %2 characters").arg(QString::fromUtf8(name)).arg(N - 1));
    }

    // --- Blocks, for sheets and records ---
    std::span<const uint8_t> ParamBytes() const { return {m_param, m_desc.paramSize}; }
    std::span<const uint8_t> AppearanceTemplate() const { return {m_appearance, m_desc.appearanceSize}; }
    // The appearance a view draws with: its own copy when it has the kind's size, else the template.
    sLineAppearance AppearanceOf(const CChartObjectView* view) const;
    // The whole appearance block a view draws with: its own copy when it holds the kind's size,
    // else the template.
    std::vector<uint8_t> AppearanceBlockOf(const CChartObjectView* view) const;
    // Takes an edited parameter block: false, and nothing changed, when it has another size;
    // otherwise it is copied in, made safe (FixParams) and the caption rebuilt.
    bool ApplyParams(std::span<const uint8_t> block);
    void WriteParamDefault(std::span<const uint8_t> block) const;
    // Stores the block as the kind's appearance default (a kind may store more with it).
    virtual void WriteAppearanceDefault(std::span<const uint8_t> block) const;
    // The part the last successful hit test found (0 whole, n anchor n).
    int HitPart() const { return m_hitPart; }
    int CreationStage() const { return m_stage; }
    QString Caption() const { return GetLabel(); }
    // The latest time the tool covers (the chart's time axis lays its bars out to show it).
    FILETIME GetEndTime() const override = 0;
    // The line's price at the chart's last bar for tool alerts; 0 when the kind has none.
    float GetPriceAtCurrentTime(int line) const override { return 0.0f; }
    // The kind has a line whose price its alerts watch (kinds without one refuse alerts).
    virtual bool HasLinePrice() const { return false; }
    virtual void UpdateCaption() = 0;
    // After the Parameters page gave the tool a new block (the trend line re-fits its anchors).
    virtual void ParamsApplied() {}

    // --- IDrawingTool ---
    uint16_t GetToolKind() const override { return uint16_t(m_desc.kindId); }
    void BindScaleAtom(ATOM atom) override { SetScaleAtom(atom); }
    bool IsAnchored() const override { return m_stage != 0; }
    void MoveTo(int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;

    // --- IToolLinks ---
    void FinishCreation() override {}

    // --- CChartObject slots every tool answers alike ---
    bool IsTool() const override { return true; }
    QString GetSourceText() const override { return {}; }
    QString GetDisplayName() const override;
    CChartObject* GetSource() const override { return nullptr; }
    void CopyFrom(const CChartObject& other) override;
    // A kind without a line price says why it takes no alert.
    void CreateAlert() override;
    void Calculate() override {}
    void SyncWithSource() override {}
    int GetBarCount() const override { return 0; }
    void SetSource(CChartObject*, int) override {}
    const float* GetSeries(int) const override { return nullptr; }
    std::unique_ptr<CChartObjectView> CreateView(IChartWindow* chart) override;
    void GetMinMax(FILETIME, FILETIME, float&, float&, int&) override {}
    COLORREF GetColor() const override;
    void BeginDrag(int x, int y) override;
    std::vector<uint8_t> NewAppearance(int version) const override;
    uint32_t GetAppearanceSize(int) const override { return m_desc.appearanceSize; }
    void UpgradeAppearance(int version, std::vector<uint8_t>& block) override;
    // A one-line block's width that is not a finite number of at least 0 takes the template's.
    QStringList FixAppearance(std::vector<uint8_t>& block) const override;
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

protected:
    CKitTool(IChartHost& host, const sToolDescriptor& descriptor, void* param, void* appearance);

    // Kind constants, digits 4, stored defaults, caption.
    void Construct();

    // --- What a kind gives ---
    // The part held moves to the drop: (x, y) the pointer, time and value under it.
    virtual void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) = 0;
    // Reads the parameter block of that file version (exactly the block unless a kind has older forms).
    virtual bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block);
    // The kind's fields after the scale-key name (periods, snap codes, the legacy alert).
    virtual bool SaveExtras(QIODevice&) const { return true; }
    virtual bool LoadExtras(QIODevice&, int) { return true; }
    // Fields a kind keeps after the digits.
    virtual bool SaveAfterDigits(QIODevice&) const { return true; }
    virtual bool LoadAfterDigits(QIODevice&, int) { return true; }
    // Makes a block safe to use: forced terminators, finite prices within kMaxPrice (FixedPrice);
    // a changed value the user could have set is noted in `fix`, terminators are not.
    virtual void FixParams(CParamFix& fix) const {}
    // After the block was replaced (load, copy, sheet): fonts and the like.
    virtual void ParamsChanged() {}

    // The `count` f32 ratios of an appearance block at `offset`: NaN takes the template's ratio at
    // that place, one beyond ±kMaxLevelRatio the bound.
    QStringList FixRatios(std::vector<uint8_t>& block, size_t offset, int count) const;
    // A pen width from an appearance width: the width, or a ninth of the bar width when 0;
    // bounded to 1..100 pixels.
    int PenWidth(float width, const CChartObjectView* view) const;
    // GetBarwisePaint of a kind whose pixels follow from its blocks and the chart's geometry alone:
    // no bars read, unselected (no anchor marks), without levels.
    bool BarwiseFromBlocks(const CChartObjectView& view, sBarwisePaint& paint) const;
    // The chart's bar time at x (whole bars), 0 when the view has no chart.
    static FILETIME BarTimeAt(const CChartObjectView* view, int x);
    void SetStage(int stage) { m_stage = stage; }
    void SetHitPart(int part) { m_hitPart = part; }

    int m_dragX = 0, m_dragY = 0;

private:
    // FixParams over `block` in place, against the tool's present block; what changed.
    QStringList FixBlock(std::span<uint8_t> block) const;

    const sToolDescriptor& m_desc;
    uint8_t* m_param;
    uint8_t* m_appearance;
    int m_stage = 0;
    int m_hitPart = 0;
};

} // namespace kh
