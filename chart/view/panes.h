#pragma once
// The horizontal panes of a chart, stacked above the time axis. A pane has a share of the height
// by weight, a name, a price-scale strip at its right edge (the scale of its first object view,
// not owned), and draws its frame, grid dots, name box and the indicators-info box. The list
// spreads the height by weight, finds panes and splitters under the mouse, moves a splitter,
// pans the chart with a dead zone.

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QFont>
#include <QSize>
#include <QString>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/pricescale.h"
#include "platform/filetime.h"

class QIODevice;
class QImage;

namespace kh {

class CChartAreas;
class CChartObjectView;
class CChartTimeAxis;

// One row of the indicators-info box.
struct sInfoRow {
    QString first;
    QString second;
    bool header = false;
};

class CChartArea final : public IChartPane, public IScalePane {
public:
    static constexpr int kStripWidth = 65;

    CChartArea(CChartAreas& owner, double weight);
    ~CChartArea() override;

    // --- IChartPane
    QRect GetRect() const override { return m_rect.ToQRect(); }
    int GetPlotEndX() const override;
    int GetRightLimit() const override;
    void ClipToArea(Gdi& dc) const override;
    void ClipToPlot(Gdi& dc) const override;
    QRect GetPlotRect() const override { return PlotRect().ToQRect(); }
    int GetPriceScaleWidth() override;
    void SetValueRange(float minimum, float maximum, double pixelsPerUnit) override;
    CPriceScale* GetPriceScale() const override { return m_scale; }
    // --- IScalePane
    QFont LabelFont() const override { return m_textFont; }

    // Top and bottom from the fractions within the list's stored rectangle.
    void SetRect(const GdiRect& layout);
    const GdiRect& Rect() const { return m_rect; }
    GdiRect PlotRect() const { return {m_rect.left + 1, m_rect.top + 1, m_rect.right - kStripWidth - 3, m_rect.bottom - 1}; }
    int ValueToY(double value) const { return m_scale ? m_scale->ValueToY(value) : 0; }
    // The pane takes the scale; the bottom pane keeps 14 px under its values.
    void AttachScale(CPriceScale* scale);
    void DetachScale(const CPriceScale* scale)
    {
        if (m_scale == scale)
            m_scale = nullptr;
    }
    void SetFrameColour(COLORREF c) { m_frameColour = c; }
    COLORREF FrameColour() const { return m_frameColour; }
    void SetGridFlag(bool on) { m_grid = on; }
    bool GridFlag() const { return m_grid; }

    bool Contains(int x, int y) const { return m_rect.Contains(x, y); }
    bool IsOnPriceStrip(int x, int y) const;
    bool IsOnSplitter(int x, int y) const;
    // On the name box as last drawn (a pane too low for its name shows none).
    bool IsOnNameBox(int x, int y) const { return !m_name.isEmpty() && m_nameBox.Contains(x, y); }

    // Frame, grid dots over `times` and the name box.
    void Draw(Gdi& dc, std::span<const FILETIME> times, int period, const std::function<FILETIME(FILETIME)>& localTime);
    // The size the indicators-info box of `rows` needs (empty without rows or without height).
    QSize InfoBoxSize(Gdi& dc, const std::vector<sInfoRow>& rows) const;
    // The indicators-info box in `box`, blended over the chart in `image`; rows that do not fit
    // are cut at the box's bottom.
    void DrawInfo(Gdi& dc, QImage& image, const std::vector<sInfoRow>& rows, COLORREF background, const GdiRect& box);
    // Where the last paint put the info box (empty when none).
    const GdiRect& InfoBox() const { return m_infoBox; }

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name.left(255); }
    double Weight() const { return m_weight; }
    void SetWeight(double w) { m_weight = w; }
    double HeightFraction() const { return m_heightFraction; }
    int StripWidth() const { return m_stripWidth; }
    void SetInUse(bool u) { m_inUse = u; }

private:
    // The list lays its panes out: it alone sets their height fractions and pixel rectangles,
    // and a public setter would let anyone move one pane out of the stack.
    friend class CChartAreas;
    CChartAreas& m_owner;
    GdiRect m_nameBox;
    GdiRect m_infoBox;
    COLORREF m_frameColour = 0x323232;
    bool m_grid = true;
    QString m_name;
    double m_weight;
    double m_heightFraction = 0;
    double m_topFraction = 0;
    QFont m_textFont;
    QFont m_headerFont;
    int m_stripWidth = 100;
    CPriceScale* m_scale = nullptr;
    GdiRect m_rect;
    bool m_inUse = false;
};

// The pane a view is drawn in; null for none.
CChartArea* PaneOf(const CChartObjectView* view);

class CChartAreas {
public:
    static constexpr int kDeadZone = 30;
    static constexpr int kMaxDragOffset = 500;
    // The least height of a pane: its name beside a value label, or two numbers of its scale,
    // fit in it. Laying out raises a pane the weights make lower, taking the pixels from the
    // higher ones; a splitter stops there too, so neither of its panes closes.
    static constexpr int kMinPaneHeight = 48;
    // The least height of the price pane: a window too small for every pane's least height
    // keeps the price pane this high (or the whole height when that is less) and shares the
    // rest among the others.
    static constexpr int kReadablePriceHeight = 96;

    // `axis` gives the pitch and margins the panes draw with; it outlives the list.
    explicit CChartAreas(const CChartTimeAxis& axis);
    ~CChartAreas();
    CChartAreas(const CChartAreas&) = delete;
    CChartAreas& operator=(const CChartAreas&) = delete;

    CChartArea* AddPane(double weight);
    // A new pane at the bottom that leaves `main` (the price pane) at least half the height,
    // or its share before when that was less. Past that the new pane takes an even part of
    // the rest and the other panes give it up in proportion. A null `main` adds as above.
    CChartArea* AddPane(double weight, const CChartArea* main);
    // Top to bottom by weight, no pane lower than its least height while the rectangle holds
    // them all (see kMinPaneHeight, kReadablePriceHeight).
    void Layout(const GdiRect& rect);
    // The pane of the price series, which keeps kReadablePriceHeight (null: none).
    void SetPricePane(const CChartArea* pane) { m_pricePane = pane; }
    const CChartArea* PricePane() const { return m_pricePane; }
    int LeastHeight(const CChartArea* pane) const
    {
        return pane && pane == m_pricePane ? kReadablePriceHeight : kMinPaneHeight;
    }
    int Count() const { return int(m_panes.size()); }
    CChartArea* GetAt(int index) const;
    // -1 for a pane not of this chart.
    int IndexOf(const IChartPane* pane) const;
    CChartArea* PaneAt(int x, int y) const;
    CChartArea* SplitterAt(int x, int y) const;
    // The first pane's strip width after setting it to 65; 65 without panes.
    int PriceScaleWidth() const;
    // Moves the splitter on the top edge of `pane`; it stops the panes' least heights from the
    // other edges of the two panes (at their middle when they are lower together).
    void MoveSplitter(CChartArea* pane, int y);
    // Where the splitter of `pane` can be dragged: [first, second].
    std::pair<int, int> SplitterRange(const CChartArea* pane) const;
    void SwapPanes(CChartArea* a, CChartArea* b);
    void MarkAllUnused();
    // Removes the panes not in use, last to first, laying out again after each.
    void RemoveUnused();

    void SetTextColour(COLORREF c);
    COLORREF TextColour() const { return m_textColour; }
    void SetGridFlag(bool on);
    bool GridFlag() const { return m_grid; }
    void SetGradientFlag(bool on);
    void SetGradientColours(COLORREF c1, COLORREF c2);
    bool GradientFlag() const { return m_gradient; }
    COLORREF GradientColour1() const { return m_gradient1; }
    COLORREF GradientColour2() const { return m_gradient2; }
    // Every pane goes (the views on them must have left first).
    void RemoveAll()
    {
        m_panes.clear();
        m_pricePane = nullptr;
    }

    void SetScrollCopy(int offset, bool store)
    {
        if (store)
            m_scrollCopy = offset;
    }
    int ScrollCopy() const { return m_scrollCopy; }
    void BeginDrag(int x, int y);
    void DragTo(int x, int y);
    int DragValue() const { return m_dragValue; }

    void Draw(Gdi& dc, std::span<const FILETIME> times, int period, const std::function<FILETIME(FILETIME)>& localTime);
    // The indicators-info boxes, `rows` per pane in list order.
    void DrawInfo(Gdi& dc, QImage& image, const std::vector<std::vector<sInfoRow>>& rows, COLORREF background);
    // Places for info boxes of these sizes, one per pane: each at its pane's bottom left, moved
    // up above the box below it where they would meet, and cut at the top of the panes.
    std::vector<GdiRect> StackInfoBoxes(std::span<const QSize> sizes) const;

    const GdiRect& LayoutRect() const { return m_layout; }
    const CChartTimeAxis& Axis() const { return m_axis; }

private:
    // Pixel heights of the panes when the weights would leave one lower than its least height;
    // empty when the weights alone lay them out.
    std::vector<double> RaisedHeights(double height) const;

    const CChartTimeAxis& m_axis;
    GdiRect m_layout;
    const CChartArea* m_pricePane = nullptr;
    COLORREF m_textColour = 0x323232;
    std::vector<std::unique_ptr<CChartArea>> m_panes;
    int m_scrollCopy = 0;
    int m_dragValue = 0;
    int m_dragDx = 0, m_dragDy = 0;
    int m_dragStartX = 0, m_dragStartY = 0;
    bool m_deadX = false, m_deadY = false;
    bool m_grid = true;
    bool m_gradient = true;
    COLORREF m_gradient1 = 0xFCFCFC, m_gradient2 = 0xEBEFEF;
};

} // namespace kh
