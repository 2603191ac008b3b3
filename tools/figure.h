#pragma once
// Figure (tool kind 11): a rectangle, rounded rectangle or ellipse in the box of two anchors,
// bordered, filled solid or hatched, with an optional line of text at one of five places.

#include <cstdint>

#include "tools/kit/anchortool.h"
#include "tools/kit/logfont.h"

namespace kh {

#pragma pack(push, 4)
struct sFigureParam {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    uint32_t leftOpen = 0;   // 0: no hit left of anchor 1
    uint32_t rightOpen = 1;  // 0: no hit right of anchor 2; set: the tool runs to now
};
#pragma pack(pop)
static_assert(sizeof(sFigureParam) == 32);

enum eFigureKind : uint32_t { kFigureRectangle = 0, kFigureRoundRect = 1, kFigureEllipse = 2 };
enum eFigurePlacement : uint32_t { kTextCentre = 0, kTextTopLeft, kTextTopRight, kTextBottomLeft, kTextBottomRight };

struct sFigureAppearance {
    uint32_t showMarker = 1;          // carried, not drawn
    COLORREF markerTextColor = 0xFFFFFF;
    uint32_t penStyle = 0;
    float width = 1.0f;               // 0: a ninth of the bar width
    COLORREF borderColor = 0x004080;
    uint32_t kind = kFigureRectangle;
    COLORREF fillColor = 0xFF8080;
    COLORREF textColor = 0;
    sLogFont font = sLogFont::ArialLabel();
    uint32_t fillType = 0;            // 0 solid, 1..6 hatches
    uint32_t placement = kTextCentre;
    float carried = 0.6f;
    char16_t text[1024] = {};
};
static_assert(sizeof(sFigureAppearance) == 2184);

// The hatch of fill type 1..6 (horizontal, vertical, forward and backward diagonal, cross,
// diagonal cross); solid for 0 and anything else.
Qt::BrushStyle FigureBrushStyle(uint32_t fillType);

// Where the text goes: the reference point and the text alignment for a box and a placement.
struct sTextAnchor {
    int x = 0, y = 0;
    unsigned align = 0;
};
sTextAnchor FigureTextAnchor(uint32_t placement, int x1, int y1, int x2, int y2);

// The figure's hit test on its anchor pixels: -1 none, 1 and 2 the anchors, 0 inside the box
// (the whole box for every shape; half-open, whichever way the anchors lie).
int FigureHit(int x1, int y1, int x2, int y2, bool leftOpen, bool rightOpen, int plotEnd, int x, int y);

class CToolFigure final : public CAnchorTool {
public:
    static constexpr uint32_t kTypeId = 11;
    static const sToolDescriptor kDescriptor;

    explicit CToolFigure(IChartHost& host);

    const sFigureParam& Param() const { return m_param; }
    // The appearance a view draws with, its strings terminated and font bounded.
    sFigureAppearance Look(const CChartObjectView* view) const;

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    QString GetDisplayName() const override;
    FILETIME GetLastTime() override;
    FILETIME GetEndTime() const override;
    void UpdateCaption() override {}
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    bool AddPoint(FILETIME time, float value, int snap) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    void FixParams(CParamFix& fix) const override;

private:
    // The shape of `kind` over the box with the selected pen and brush.
    static void DrawShape(Gdi& dc, uint32_t kind, int left, int top, int right, int bottom);

    sFigureParam m_param;
    sFigureAppearance m_appearance;
};

} // namespace kh
