#pragma once
// Wave count, "SuperWave" (tool kind 15): every click places the next labelled turning point of a
// price wave, drawn as a filled circle with its label, until the user completes the wave from
// its context menu. Single points can be dragged. The tool also carries the trend line's
// two-anchor block, which it stores and re-fits and tool alerts read a price from.

#include <cstdint>
#include <functional>
#include <vector>

#include "chart/model/gdi.h"
#include "tools/kit/anchors.h"
#include "tools/kit/kittool.h"

namespace kh {

#pragma pack(push, 4)
struct sWaveParam {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    uint32_t leftOpen = 0;
    uint32_t rightOpen = 1;
};

// A point as page files hold it.
struct sWavePointRecord {
    FILETIME time = 0;
    float price = 0;
    char16_t label[16] = {};
    COLORREF circleColor = 0;
    COLORREF labelColor = 0;
    uint32_t word = 1;
    int32_t hitIndex = -1;
};
#pragma pack(pop)
static_assert(sizeof(sWaveParam) == 32);
static_assert(sizeof(sWavePointRecord) == 60);

// A point in memory (aligned; the record's fields in its order).
struct sWavePoint {
    FILETIME time = 0;
    float price = 0;
    char16_t label[16] = {};
    COLORREF circleColor = 0;  // at creation; not drawn
    COLORREF labelColor = 0;
    uint32_t word = 1;         // 1 at creation; not read
    int32_t hitIndex = -1;     // its rectangle of the last paint
};

struct sWaveAppearance {
    COLORREF circleColor = 0x800000;
    COLORREF labelColor = 0xF0F0F0;
};
static_assert(sizeof(sWaveAppearance) == 8);

// Label styles: 0 digits, 1 Roman numerals, 2 lower-case letters, 3 upper-case letters.
enum eWaveStyle : uint32_t { kWaveDigits = 0, kWaveRoman, kWaveLower, kWaveUpper };

// The label of the point placed after `n` others.
QString WaveLabel(uint32_t style, uint32_t n);

// The first of the rectangles that holds the point; -1 none.
int FirstHit(const std::vector<GdiRect>& rects, int x, int y);

class CToolSuperWave final : public CKitTool {
public:
    static constexpr uint32_t kTypeId = 15;
    static const sToolDescriptor kDescriptor;
    // The pending wave's menu: "Complete SuperWave" (the chart's `kPlacePendingTool`).
    static constexpr uint32_t kContextMenu = 690;
    // A file's point count past this is damage, not a wave.
    static constexpr uint32_t kMaxPoints = 100000;

    // What the begin dialog gives: the label style and the circle colour, from the colour given.
    struct sBegin {
        uint32_t style = kWaveDigits;
        COLORREF colour = 0;
    };
    using BeginDialog = std::function<sBegin(COLORREF colour)>;
    // The dialog the first click runs (the sheets' library sets it; without it a wave starts
    // with digits in the tool's colour).
    static void SetBeginDialog(BeginDialog dialog);

    explicit CToolSuperWave(IChartHost& host);

    const sWaveParam& Param() const { return m_param; }
    const std::vector<sWavePoint>& Points() const { return m_points; }
    const sWaveAppearance& Colours() const { return m_appearance; }
    uint32_t Style() const { return m_style; }
    int HitIndex() const { return m_hitIndex; }
    uint32_t Period(int anchor) const { return m_anchors[size_t(anchor - 1)].period; }
    int Attach(int anchor) const { return m_anchors[size_t(anchor - 1)].attach; }

    bool IsAnchored() const override { return !m_points.empty(); }
    uint32_t ContextMenuId() const override { return kContextMenu; }
    COLORREF GetColor() const override;
    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override;
    FILETIME GetEndTime() const override;
    float GetPriceAtCurrentTime(int line) const override;
    bool HasLinePrice() const override { return true; }
    void UpdateCaption() override {}
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void BeginDrag(int x, int y) override;
    bool AddPoint(FILETIME time, float value, int snap) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;
    void FinishCreation() override;
    bool Save(QIODevice& file) const override;
    bool Load(QIODevice& file, int version) override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    void FixParams(CParamFix& fix) const override;

private:
    // The points as circles with their labels; rectangles and hit indexes kept when `rects`.
    void DrawPoints(Gdi& dc, const CChartObjectView* view, COLORREF circle, std::vector<GdiRect>* rects);

    sWaveParam m_param;
    sWaveAppearance m_appearance;
    sAnchorFit m_anchors[2];
    float m_x1 = 0, m_x2 = 0;
    std::vector<sWavePoint> m_points;
    std::vector<GdiRect> m_rects;
    int m_hitIndex = -1;
    uint32_t m_style = kWaveDigits;
    uint32_t m_placed = 0;
};

} // namespace kh
