#pragma once
// The generic indicator every kind of the kit derives from: it keeps the kind's parameter and
// appearance blocks (owned by the kind, reached here as bytes), its output buffers and its
// default levels, and gives every slot the chart, the pool and the files call — source sync,
// range, painting, hit test, texts, price markers, exact-size records, stored defaults — from
// the kind's descriptor. A kind adds its blocks, `Compute`, `MakeLabel` and `FixParams`, and
// overrides a slot only where it draws or reads differently.
//
// The kind's constructor fills its blocks with the built-in defaults in its member
// initialisers and then calls `Construct()` (virtual calls are not possible earlier).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include <QString>

#include "chart/model/indicator.h"
#include "chart/model/paramfix.h"
#include "indicators/kit/descriptor.h"

namespace kh {

class Gdi;

// A stored length within [low, high]; a fractional one is compared as it stands, NaN fails.
template <class T>
    requires std::is_arithmetic_v<T>
constexpr bool LengthInRange(T v, int64_t low = 1, int64_t high = kMaxKindLength)
{
    if constexpr (std::is_floating_point_v<T>)
        return v >= T(low) && v <= T(high);
    else
        return int64_t(v) >= low && int64_t(v) <= high;
}

// A pen width from a record: 0 follows the bar spacing (bar width / 9); truncated, bounded to 100
// and, for most kinds, at least one pixel.
int PaintWidth(float width, const CChartObjectView& view, bool atLeastOne = true);

// A level line of a kind's own block across the plot area at `value`; style and width from a
// file are bounded first, a value that is not finite draws nothing. The caller clips.
void DrawLevelLine(Gdi& dc, const CChartObjectView& view, int style, float width, COLORREF colour, float value);

// The parameter or appearance block of type T in a byte span of its size (zeros past a shorter
// span).
template <class T>
T BlockOf(std::span<const uint8_t> bytes)
{
    T t{};
    std::memcpy(&t, bytes.data(), std::min(bytes.size(), sizeof t));
    return t;
}

class CKitIndicator : public CIndicator {
public:
    const sIndicatorDescriptor& Descriptor() const { return m_desc; }

    // --- Blocks, for sheets, editors and records ---
    std::span<const uint8_t> ParamBytes() const { return {m_param, m_desc.paramSize}; }
    std::span<const uint8_t> AppearanceBytes() const { return {m_appearance, m_desc.appearanceSize}; }
    // Takes an edited parameter block: false, and nothing changed, when it has another size or
    // the kind refuses it; otherwise copied in, outputs resized for new shifts, label rebuilt.
    bool ApplyParams(std::span<const uint8_t> block);
    // Stores a block as the kind's default ("<stem>Param", "<stem>Appearance"); a kind whose
    // block holds a field stored under a name of its own splits it here.
    virtual void WriteParamDefault(std::span<const uint8_t> block) const;
    virtual void WriteAppearanceDefault(std::span<const uint8_t> block) const;
    // The stored appearance default's name: "<stem>Appearance" unless the kind names another.
    QString AppearanceKey() const;
    // The kind's rule for its parameter block: every field it cannot calculate or draw with
    // (lengths, shifts and counts that size buffers or loops, codes that pick a branch, numbers
    // that must be finite) brought to the nearest value it takes, or to the default.
    virtual void FixParams(CParamFix& fix) const {}
    // Whether the kind can calculate and draw with this block as it stands: the fix leaves it
    // alone. Sheets refuse what fails; stored defaults that fail keep the built-in block.
    virtual bool CheckParams(std::span<const uint8_t> block) const;
    // A block read from a record, made usable: each value the kind refuses brought to the nearest
    // one it takes (the defaults where there is none); what changed, one line per value.
    QStringList AdjustParams(std::span<uint8_t> block) const;
    // Fields of the object its appearance page edits though they live outside the appearance
    // block (TRIX's plot type): their bytes, which the page keeps after its copy of the block,
    // and taking them back on Apply (false: refused, nothing changed).
    virtual std::vector<uint8_t> AppearancePageFields() const { return {}; }
    virtual bool ApplyAppearancePageFields(std::span<const uint8_t> fields) { return fields.empty(); }

    // --- CChartObject / CIndicator slots ---
    void SetSource(CChartObject* source, int inputSeries) override;
    int GetSourceSeries(int index) const override;
    int GetDefaultLine() const override { return m_desc.defaultLine; }
    int GetPreferredSourceLine() const override { return m_desc.preferredSourceLine; }
    void SyncWithSource() override;
    void Calculate() override;
    // Hands out the output as it stands, as Output does.
    const float* GetSeries(int line) const override KH_NO_THREAD_SAFETY_ANALYSIS;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    // Solid lines through unshifted outputs, as this class's Paint draws them for a kind that
    // paints with it alone (PaintsOwnLinesOnly), unselected and without marks or levels.
    bool GetBarwisePaint(const CChartObjectView& view, sBarwisePaint& paint) const override KH_REQUIRES(BufferLock());
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int line, int bar, int withPrefix) const override;
    void AddPriceMarkers(FILETIME time, std::vector<sPriceMarker>& markers) override;
    COLORREF GetColor() const override;
    std::vector<uint8_t> NewAppearance(int version) const override;
    // Line widths (f32 records) that are not a finite number of at least 0 take the kind's own.
    QStringList FixAppearance(std::vector<uint8_t>& block) const override;
    uint32_t GetAppearanceSize(int) const override { return m_desc.appearanceSize; }
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

    // The drawn line of output `line` from an appearance block (the kind's own or a view's).
    struct sPaintLine {
        bool drawn = false;
        int32_t showMarker = 0;
        COLORREF markerTextColor = 0;
        int32_t penStyle = 0;
        float width = 0;
        COLORREF lineColor = 0;
    };
    sPaintLine LineOf(int line, std::span<const uint8_t> appearance) const;
    // What the painter draws output `line` with: its own line record unless the kind says otherwise
    // (a kind whose lines share one width, or whose second line has no value label).
    virtual sPaintLine PaintLineOf(int line, std::span<const uint8_t> appearance) const { return LineOf(line, appearance); }
    // The appearance the view draws with: its own copy when it has the kind's size, else the kind's.
    std::span<const uint8_t> AppearanceOf(const CChartObjectView* view) const;
    // Fixed once constructed: read without the lock.
    int OutputCount() const KH_NO_THREAD_SAFETY_ANALYSIS { return int(m_outputs.size()); }

protected:
    CKitIndicator(IChartHost& host, const sIndicatorDescriptor& descriptor, void* param, void* appearance);

    // Construction after the kind's blocks hold their built-in defaults: outputs, line table,
    // key and atoms, default levels, own pane, stored defaults, label.
    void Construct();

    // --- What a kind gives ---
    virtual QString MakeLabel() const = 0;
    // The calculation: inputs through Input(), results into Output(); outputs are zero-filled
    // when they grow and keep their size for the whole call.
    virtual void Compute() = 0;
    // A kind that paints with this class's Paint and nothing else says so.
    virtual bool PaintsOwnLinesOnly() const { return false; }
    // The forward shift of an output (negative: back); outputs hold bar count + max(shift, 0).
    virtual int OutputShift(int line) const { return 0; }
    // How output `line` is drawn and hit-tested: the descriptor's style unless the kind lets the
    // user choose (a plot type kept beside the parameters).
    virtual int PlotStyle(int line) const { return m_desc.outputs[size_t(line)].plotStyle; }
    // The same for a given appearance block, for kinds that keep the plot type in it ("Show as:").
    virtual int PlotStyleOf(int line, std::span<const uint8_t> appearance) const { return PlotStyle(line); }
    // The falling bars' colour of a histogram (the marker text colour, as most kinds draw it).
    virtual COLORREF SecondColour(int line, const sPaintLine& drawn) const { return drawn.markerTextColor; }
    // A price-scale marker's colour: the line colour of the object's own appearance block (not a
    // view's copy).
    virtual COLORREF MarkerColour(int line) const;
    // Whether output `line`'s marker is a bar from the zero line (a histogram) rather than a point.
    virtual bool MarkerFromZero(int line) const { return false; }
    // Reads the class record into `block` (exactly the block's size unless a kind has older forms).
    virtual bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block);

    // The opening every painter shares: false, and nothing to draw, without a view or bars; else
    // the view's visible bars are taken (FirstVisible() and the last).
    bool PaintBegins(FILETIME first, FILETIME last, CChartObjectView* view);
    // The appearance block a view draws with (AppearanceOf), as the kind's block type.
    template <class T>
    T LookOf(const CChartObjectView* view) const
    {
        return BlockOf<T>(AppearanceOf(view));
    }

    // The source's line as bar-count values; empty when the source has no such line.
    std::span<const float> Input(int sourceLine) const;
    // The input the series index of the parameter block names.
    std::span<const float> SeriesInput() const { return Input(GetSourceSeries(0)); }
    // An output as it stands. The calculation writes the values in place without the buffer
    // lock: a pass runs it on one thread while its readers wait (painting for the pass, the
    // dependants for this object). Painting and the other readers hold the lock; the storage
    // changes only under it (ResizeOutputs).
    std::span<float> Output(int line) KH_NO_THREAD_SAFETY_ANALYSIS;
    std::span<const float> OutputValues(int line) const KH_NO_THREAD_SAFETY_ANALYSIS;
    void RebuildLabel();
    // Resizes every output for the bar count and the shifts now in force.
    void ResizeOutputs();

private:
    void TakeStoredDefaults();

    const sIndicatorDescriptor& m_desc;
    uint8_t* m_param;
    uint8_t* m_appearance;
    std::vector<std::vector<float>> m_outputs KH_GUARDED_BY(BufferLock());
};

} // namespace kh
