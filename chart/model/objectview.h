#pragma once
// One chart object as shown in one chart: the object, the chart window, the pane and the price
// scale that maps its values, plus what is per chart rather than per object (appearance block,
// visible and selected flags, the 644-byte view record). Every value-to-y and time-to-x
// conversion of an object goes through its current view.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QRect>
#include <QString>

#include "chart/model/atoms.h"
#include "chart/model/chartobject.h"
#include "platform/filetime.h"
#include "platform/record.h"

class QIODevice;

namespace kh {

class CPriceScale;
class Gdi;
class IChartPane;
class IChartWindow;

// The view record, carried through page and template files verbatim (naturally aligned: no
// padding anywhere).
struct sViewRecord {
    static constexpr size_t kTextChars = 268;  // 536 bytes
    char16_t text[kTextChars];
    uint32_t value536;
    uint32_t value540;
    COLORREF colour;  // 0x00DC00 by default
    uint32_t value548;
    uint8_t reserved[92];

    void Init();
    // The leading text, up to its terminator or the field's end.
    QString Text() const;
    bool Write(QIODevice& file) const;
    bool Read(QIODevice& file);
};
static_assert(sizeof(sViewRecord) == 644);
static_assert(offsetof(sViewRecord, colour) == 544);

class CChartObjectView {
public:
    // The view record is in view parts of files above this version.
    static constexpr int kViewRecordVersion = 17;
    // Page files carry the scale state from this version on.
    static constexpr int kScaleStateVersion = 34;
    static constexpr int kScaleLinkVersion = 15;

    CChartObjectView(CChartObject* object, IChartWindow* chart);
    virtual ~CChartObjectView();
    CChartObjectView(const CChartObjectView&) = delete;
    CChartObjectView& operator=(const CChartObjectView&) = delete;

    virtual CChartObject* GetObject() const { return m_object; }
    virtual void ResetRange();
    virtual void UpdateScaleRange();
    virtual void DrawSelectionMarks(int ignored, int x, FILETIME barTime, Gdi& dc);

    // --- Forwarders to the object (defaults without one) ---
    QString GetName() const;
    QString GetDisplayName() const;
    QString GetLongDescription() const;
    int GetDigits() const;
    bool IsBaseData() const;
    bool IsIndicator() const;
    bool IsTool() const;
    ATOM GetScaleAtom() const;
    void BeginDrag(int x, int y);
    int DragTo(int part, FILETIME time, float price, int bar, int arg);
    int SnapToPrice(QPoint& point, FILETIME barTime);
    int HitTest(int x, int y);
    // A tool keeps the pixels of its last paint for hit tests and drops; when another chart
    // drew it last, it is drawn again for this view (out of sight), so it is hit where this
    // chart shows it. False when this chart has no bars to place it on.
    bool PlaceForThisView();
    QString GetCursorText(const QString& timeText, FILETIME barTime);
    // From the chart's visible bar `firstBar` on (the bars before it left out).
    void Paint(Gdi& dc, int firstBar = 0);
    void SetAppearance(const void* block, uint32_t size);

    // --- Forwarders to the chart window, the pane and the scale ---
    float TimeToX(FILETIME time, int period) const;
    float TimeToXEx(FILETIME time, int period, int n) const;
    int PriceToY(float value) const;
    // TimeToX of each time, in one call: into `x`, or where the chart keeps them (returned).
    const float* TimesToX(std::span<const FILETIME> times, int period, float* x) const;
    // The points (x[i], PriceToY(values[i])), each x bounded by BoundedInt.
    void PricesToPoints(std::span<const float> values, const float* x, QPoint* points) const;
    float PriceToYf(float value) const;
    float YToPrice(int y) const;
    float GetBarWidth() const;
    FILETIME GetFirstVisibleTime() const;
    FILETIME GetLastBarTime() const;
    int GetScrollOffset() const;
    int GetPlotRight() const;
    int GetPlotBottom() const;  // the pane's right limit: the right end of level lines
    bool GetPaneRect(QRect& rect) const;
    // The pane's plot area (left of its price-scale strip); empty without a pane.
    QRect GetPlotArea() const;
    void ClipToPane(Gdi& dc) const;
    void ClipToPlotArea(Gdi& dc) const;
    bool IsChartLocked() const;
    QString GetScaleTypeText() const;
    bool HasLinkedScale() const;
    bool HasMasterScale() const;
    void SetScaleDigits(int digits);
    void SetScaleAtom(ATOM key);
    void DrawPriceLabel(Gdi& dc, int show, COLORREF box, COLORREF text, float value, int digits,
                        int arrowKind = 0, int ignored = 0, int percent = 0, float percentValue = 0);
    // The price of a line the object draws: it stays on its line (CTextRoom::sLabelAsk::onLevel).
    void DrawLinePriceLabel(Gdi& dc, int show, COLORREF box, COLORREF text, float value, int digits);
    // Where the price label of `value` begins on the scale (the master's when shared); with no
    // scale, `fallback`.
    int PriceLabelLeft(Gdi& dc, float value, int digits, int fallback) const;
    void DrawPriceLabelPair(Gdi& dc, COLORREF c1, COLORREF t1, COLORREF c2, COLORREF t2, float v1, float v2, int digits);
    void DrawSquareMarker(Gdi& dc, int x, int y, COLORREF colour) const;
    void UpdateScaleMetrics();
    void MatchLinkedScale();
    void BalanceLinkedOffsets();
    void FitLinkedScale();
    void ResetLinkedScale();
    void UnlinkScale();
    void ApplyScaleToPane();
    // Puts the view into a pane with a new scale, chained to the one another view of that pane
    // uses for the same scale key. Null, and nothing changed, when the pane is the current one.
    CPriceScale* SetPane(IChartPane* pane, int digits);
    void ReleaseScale();

    // --- Files ---
    // View part: view words, appearance size and block, view record (above version 17).
    bool Save(QIODevice& file) const;
    bool Load(QIODevice& file, int version);
    // Scale state (28 bytes, page files from version 34).
    bool SaveScale(QIODevice& file) const;
    bool LoadScale(QIODevice& file, int version);
    // Reference block of a partner link (24 bytes).
    bool SaveScaleRange(QIODevice& file) const;
    bool LoadScaleRange(QIODevice& file);

    // --- State ---
    IChartWindow* GetChart() const { return m_chart; }
    IChartPane* GetPane() const { return m_pane; }
    CPriceScale* GetScale() const { return m_scale.get(); }
    bool IsSelected() const { return m_selected != 0; }
    void SetSelected(bool s) { m_selected = s; }
    bool IsVisible() const { return m_words[1] != 0; }
    void SetVisible(bool v) { m_words[1] = v ? 1 : 0; }
    const std::vector<uint8_t>& Appearance() const { return m_appearance; }
    uint32_t AppearanceSize() const { return m_appearanceSize; }
    const sViewRecord& ViewRecord() const { return m_record; }
    sViewRecord& ViewRecord() { return m_record; }
    QString ViewText() const { return m_recordText; }
    int GetSaveIndex() const { return m_saveIndex; }
    void SetSaveIndex(int i) { m_saveIndex = i; }

private:
    CChartObject* m_object;
    IChartPane* m_pane = nullptr;
    IChartWindow* m_chart;
    std::unique_ptr<CPriceScale> m_scale;
    sViewRecord m_record;
    QString m_recordText;
    int m_selected = 0;
    int32_t m_words[3] = {0, 1, 0};
    std::vector<uint8_t> m_appearance;
    uint32_t m_appearanceSize = 0;
    int m_saveIndex = 0;
};

// The price-scale link block of a chart in a page file (from version 15), after its object
// entries: per view in list order the i32 list index of the view whose scale is its partner, or
// -1, and for a partner the 24-byte reference block. Writing numbers the views (save index);
// the chart record reads the block back (CChartRecord).
bool SaveScaleLinks(QIODevice& file, std::span<CChartObjectView* const> views);

// An int from whatever a drawing computes (a bar's x, a width, a volume): a bar may lie far
// outside the device, and the conversion stays defined. NaN is 0; nothing leaves +-2^24, the
// price scale's bound of y.
inline int BoundedInt(double v)
{
    constexpr double kLimit = 16'777'216.0;
    if (!(v > -kLimit))
        return v != v ? 0 : -int(kLimit);
    return v < kLimit ? int(v) : int(kLimit);
}

} // namespace kh
