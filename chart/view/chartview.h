#pragma once
// The client window of every chart frame: the object views shown in the chart, the panes, the
// time axis, the cross-hair and the appearance settings. It builds a new chart for a symbol and
// period, keeps the frame title, lays out the panes and the axis, converts between times, bars,
// values and pixels for the objects, and paints everything into one back-buffer image.
//
// UI thread only. Painting reads the series only when the history lock can be taken at once;
// mouse handlers change state and ask for an update, nothing paints outside paintEvent.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include "chart/model/chartobject.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/textroom.h"
#include "chart/view/chartlook.h"
#include "chart/view/chartmouse.h"
#include "chart/view/chartrecord.h"
#include "chart/view/chartviewhost.h"
#include "chart/view/chartviewstate.h"
#include "chart/view/commandhandler.h"
#include "chart/view/commandview.h"
#include "chart/view/mousecontroller.h"
#include "chart/view/mouseview.h"
#include "chart/view/panes.h"
#include "chart/view/recordview.h"
#include "chart/view/timeaxis.h"
#include "chart/view/commandtarget.h"
#include "platform/threadsafety.h"

class QAction;
class QLineEdit;
class QMenu;
class QScrollBar;

namespace kh {

class CBaseData;
class CChartObject;
class CChartObjectView;
class CHistory;
class CIndicator;
class IChartDialogs;
class IChartHost;
class IDrawingTool;
class IChartObjectFactory;
class IChartRegistry;

class CChartView final : public QWidget, public IChartWindow, public IChartCommandTarget,
                         public ICommandView, public IRecordView, public IMouseView {
    Q_OBJECT
    // What the last paint drew, for the end-to-end run (TextLayout).
    Q_PROPERTY(QVariantMap textLayout READ TextLayout)
public:
    // The look's modes and the mouse's interactions, under the view's name as well.
    using enum sChartLook::eScrollBarMode;
    using enum sChartLook::eCrossMode;
    using enum sChartMouse::eInteraction;

    explicit CChartView(IChartViewHost& host, QWidget* parent = nullptr);
    ~CChartView() override;

    // --- Building
    // A new chart of that symbol and period: the main series (shared with other charts of the
    // same symbol, period and source), its pane, the layout and the title.
    CChartObject* CreateMainSeries(const QString& symbol, int period, int source) override;
    // Adds a view of an object to a pane (when `pane` is null, a new pane of that weight that
    // leaves the price pane at least half the chart).
    CChartObjectView* AddObjectView(CChartObject* object, CChartArea* pane, double newPaneWeight = 1.0);
    // Removes the views of that object (the registry is not told).
    void DropObject(CChartObject* object);
    // Every view leaves and its object is released in the registry.
    void RemoveAllObjects() override;
    void Layout() override;
    void UpdateTitle() override;
    QString Title() const { return m_title; }
    void RelinkScales() override;
    void SetScrollOffset(int offset, bool panesKeep = true) override;
    void RemoveEmptyPanes() override;
    void RefreshObjectStates() override;
    // Whether a main series of the chart is of `symbol` (empty: any chart).
    bool ShowsSymbol(const QString& symbol) const;
    void ShowSyncedCursor(FILETIME barTime);

    // --- Queries
    int GetObjectViewCount() const { return int(m_s.views.size()); }
    CChartObjectView* GetObjectViewAt(int index) const;
    CChartObject* GetOnlyMainSeries() const override;
    CChartObjectView* FindFirstViewInPane(const IChartPane* pane) const override;
    // A UTC time in the display time zone.
    FILETIME LocalTime(FILETIME utc) const override;
    int GetRightMarginLessBar() const override { return m_axis.GetRightMarginLessBar(); }

    // --- IChartWindow
    float TimeToBarCentreX(FILETIME time, int period) const override { return m_axis.TimeToBarCentreX(time, period); }
    const float* TimesToBarCentreX(std::span<const FILETIME> times, int period, float* x) const override;
    float BarToXForPeriod(int period, int n) const override { return m_axis.BarToXForPeriod(period, n); }
    float GetPixelsPerMinute() const override { return float(m_axis.PixelsPerMinute()); }
    int XToBarIndex(int x) const override { return m_axis.XToBar(x); }
    FILETIME GetVisibleBarTime(int index) const override { return m_axis.GetVisibleBarTime(index); }
    FILETIME GetLastBarTime() const override { return m_axis.GetLastBarTime(); }
    int GetVisibleBarCount() const override { return m_axis.BarTimeCount(); }
    int GetBarCapacity() const override { return m_axis.Capacity(); }
    int GetExtraLeftBars() const override { return m_axis.ExtraLeftBars(); }
    int GetScrollOffset() const override { return m_axis.ScrollOffset(); }
    int GetPlotRight() const override { return m_axis.GetPlotRight(); }
    int GetClientHeight() const override { return height(); }
    CChartObject* FindSeriesOfScale(ATOM key) const override;
    // The value the cross-hair's label showed last.
    float CrossValue() const override { return m_crossValue; }
    bool GetCrossCursor(QPoint& at) const override
    {
        const sChartMouse& m = m_mouseCtl.Mouse();
        if (m_look.crossMode == kCrossNone || m.cursorX < 0)
            return false;
        at = {m.cursorX, m.cursorY};
        return true;
    }
    CPriceScale* FindPriceScaleInArea(const IChartPane* pane, ATOM scaleKey,
                                      const CChartObjectView* asking) const override;
    uint32_t GetLockStamp() const override { return m_lockStamp; }

    // --- Painting: the whole chart into `image` (client size); what paintEvent shows. With
    // `reuseLayers` the background, grid, scale ticks and time axis come from the last paint
    // when nothing they show changed since (a live price moves the bars, not those); then only
    // the part `shown` (null: all) is sure to be right, the rest of the image is left as it
    // was under the objects. Layers are kept only from the first such paint on: a chart no live
    // price reaches does not copy them at every scroll or zoom.
    void PaintInto(QImage& image, bool reuseLayers = false, const QRect& shown = QRect()) override;
    // Repaints now for a new price: the unchanged layers are reused.
    void RepaintForPrice();

    bool TimeScrollBarShown() const { return m_s.scrollShown; }

    // --- State (the chart settings dialog and the chart record set these)
    sChartLook& Look() override { return m_look; }
    const sChartLook& Look() const override { return m_look; }
    // The look changed: the label keeps its first 255 characters, the time scroll bar is shown
    // exactly in mode "Always", and the chart is laid out and repainted.
    void LookChanged() override;
    CChartAreas& Panes() override { return m_panes; }
    const CChartAreas& Panes() const override { return m_panes; }
    CChartTimeAxis& Axis() override { return m_axis; }
    const CChartTimeAxis& Axis() const override { return m_axis; }
    void SetLockStamp(uint32_t s) override { m_lockStamp = s; }
    // The link icon at the foot of the price strip: a press there starts the drag that links
    // the chart to a quotes window, and its picture shows the link.
    GdiRect LinkIconRect() const;
    void SetPaintingEnabled(bool on) override { m_paintingEnabled = on; }
    bool MovedAway() const { return m_s.movedAway; }
    void SetFloating(bool f) { m_s.floating = f; }
    // Painting ran the full path (the history lock was free and a timeline was built).
    bool LastPaintWasFull() const { return m_lastPaintFull; }
    // The last paint took the layers under the objects from the paint before.
    bool LastPaintReusedLayers() const { return m_lastReusedLayers; }
    // The last paint took the objects too, left of the bars that changed, and drew them only right
    // of there (and the series' price line on its row).
    bool LastPaintKeptObjects() const { return m_lastKeptObjects; }
    // Every text the last paint drew, with its cell.
    const CTextRoom& TextRoom() const { return m_textRoom; }
    // The last paint as a map: "full" (LastPaintWasFull), "size" of the image, "panes" (their
    // rectangles top to bottom), "axis" (the time axis with the 20 px above it where its day
    // labels go and the corner below it), "pricePane" (its index, -1 none),
    // "leastPaneHeight", "readablePriceHeight", "linkIcon" (the link icon's place), "texts": per
    // text its "rect" (cell), "text" and "cut" (part of it clipped away), "labels": per value label its "pane" (index), "box",
    // "level" (its value's y), "at" (the y it was drawn at), "reach" (of its frame above and
    // below that), "text" and "own" (its pane's own value), and "marks": the rectangles of the
    // scales' ticks and edges no text may meet.
    QVariantMap TextLayout() const;
    IChartViewHost& Host() const override { return m_host; }

    // Reading and writing the chart record of a page file and chart templates.
    CChartRecord& Record() override { return m_record; }
    // The chart's commands, its context menus and its exports.
    CChartCommandHandler& Commands() { return m_commands; }
    // What the mouse does on the chart.
    CMouseController& MouseController() { return m_mouseCtl; }

    // --- Chart commands and the object list (chartviewparts.cpp)
    // Every command id of the chart; false for ids it does not take.
    bool OnCommand(uint32_t id) override;
    sChartUiState ChartUiState() const override;
    // Appends a made view (the drawing order ends with it).
    void AddObjectView(std::unique_ptr<CChartObjectView> view) override;
    // A new pane of that weight that leaves the price pane at least half the chart.
    CChartArea* AddArea(double weight) override;
    // The pane of the chart's first main series (null without one).
    CChartArea* PricePane() const;
    void SetSymbol(const QString& symbol, int period);
    // Takes a view out of the chart (its object is not told).
    void TakeOutView(CChartObjectView* view) override;
    void DetachAllViews() override;
    QLineEdit* SymbolEdit() const override { return m_symbolEdit; }

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    // --- What the command handler and the record reach of the view beside its public face
    // (commandview.h, recordview.h; chartviewparts.cpp).
    CChartView& Chart() override { return *this; }
    QWidget& Widget() override { return *this; }
    IChartWindow& ChartWindow() override { return *this; }
    void RequestPaint() override { update(); }
    const sChartMouse& Mouse() const override { return m_mouseCtl.Mouse(); }
    void Select(CChartObjectView* view) override;
    void ArmCrop(bool armed) override;
    void ResetPipsMeter() override;
    void OnSelectObjectItem(int index) override;
    void SetToolChoice(uint32_t command, uint16_t key) override;
    void PendTool(std::shared_ptr<CChartObject> tool, int cursor) override;
    void DropPendingTool() override;
    std::unique_ptr<CChartObjectView> TakePendingView() override;
    void ForgetGone() override;
    void OnApplyTemplate() override;
    void OnSaveTemplate() override;
    void OnReplicate() override;

    // --- IMouseView: what only the mouse controller asks of the chart.
    IChartWindow& Window() override { return *this; }
    bool ChartLocked() const override;
    bool ChartUnusable() const override;
    void ObjectsChanged() override;
    void SyncCursor(FILETIME barTime) override;
    void LinkToQuotesWindow(const QPoint& globalPos) override;
    void ShowChartMenu(const QPoint& p) override;
    void ShowObjectMenu(const QPoint& p) override;
    void ShowScaleMenu(CChartArea* pane, const QPoint& p) override;
    void ShowUnlinkMenu(const QPoint& p) override;
    bool OpenProperties(CChartObjectView& view, bool canChooseSource, int startPage) override;
    void CropAtBar(int x) override;
    void ChangeSymbolPeriod() override;
    void ChooseTool(uint32_t command) override;

    // The background (colour, gradient or paper) and the label over it.
    void PaintBackground(Gdi& dc, QImage& image);
    // From the visible bar `firstBar` on; `afterViews` runs once every view has drawn, before
    // the value labels are placed.
    void PaintObjectViews(Gdi& dc, int firstBar = 0, const std::function<void()>& afterViews = {});
    void PaintIndicatorsInfo(Gdi& dc, QImage& image);
    void PaintCrossHair(Gdi& dc, FILETIME barTime, int y, const QString& text);
    void PaintPipsMeter(Gdi& dc);
    void PaintFull(Gdi& dc, QImage& image, bool reuseLayers, const QRect& shown);
    // An image of `size` over the storage every chart of the UI thread paints its window in:
    // each paint draws the whole image again and only its shown part goes on the screen, so none
    // keeps one of its own (a page of 30 charts held 30 of them, 4 MB each).
    static QImage PaintSurface(QSize size);
    // Everything the layers under the objects (background, label, scale ticks, panes, time
    // axis) are painted from: equal keys paint equal layers, so no road that changes them has
    // to say so.
    struct sLayersKey {
        std::vector<uint64_t> numbers;
        QString label;
        QFont labelFont;
        QStringList paneNames;
        std::vector<QFont> paneFonts;
        bool operator==(const sLayersKey&) const = default;
    };
    sLayersKey LayersKey() const;
    void PaintFootprint(Gdi& dc, CBaseData* series);
    // A view as the kept objects hold it: what its pixels were painted from.
    struct sKeptView {
        const CChartObjectView* view = nullptr;
        bool painted = false;
        int first = -1, last = -1;  // the object's visible bars
        CChartObject::sBarwisePaint paint;
        std::vector<float> values;  // each line's visible values in turn
    };
    // Nothing but the objects' own pixels lies between the layers and the objects, and nothing
    // moves them but a price.
    bool ObjectsMayBeKept() const;
    // The main series drawn after every other view, whose price line may be drawn apart.
    CBaseData* SeriesPaintedLast() const;
    // The views as they paint now, with their values when `withValues`; false when one paints
    // otherwise than bar by bar.
    bool KeptViewsNow(std::vector<sKeptView>& views, bool withValues) const;
    // Against the kept objects: the left edge of what the objects drew anew and the first visible
    // bar to draw them from; false when more than the newest bars changed.
    bool ChangedBand(const std::vector<sKeptView>& now, int& left, int& firstBar) const;

    IChartViewHost& m_host;
    // What the parts share with the view (chartviewstate.h).
    sChartViewState m_s;
    CChartTimeAxis m_axis;
    CChartAreas m_panes;
    int m_linkedScales = 0;
    uint32_t m_lockStamp = 0;
    sChartLook m_look;
    QFont m_labelFont;
    QFont m_crossFont;
    bool m_paintingEnabled = true;
    QFont m_pipsFont;
    QString m_title;
    // The layers under the objects as the last full paint left them, with the text room at
    // that point and the key they were painted with; held: they may be taken.
    QImage m_layers;
    CTextRoom m_layersRoom;
    sLayersKey m_layersKey;
    bool m_layersHeld = false;
    // The kept layers with the objects as a full paint drew them over (the price line apart), and
    // what the objects were drawn from; held: they may be taken.
    QImage m_objects;
    std::vector<sKeptView> m_objectsViews;
    bool m_objectsHeld = false;
    bool m_lastKeptObjects = false;
    float m_crossValue = 0;
    // Set by the first paint that may reuse the layers; until then no paint keeps them.
    bool m_keepLayers = false;
    bool m_livePaint = false;
    bool m_lastReusedLayers = false;
    bool m_lastPaintFull = false;
    // While the objects paint, the places of the last times placed: the lines of one source
    // share its times, and the axis stands still meanwhile.
    struct sPlacedTimes {
        bool on = false, valid = false;
        const FILETIME* times = nullptr;
        size_t count = 0;
        int period = 0;
        std::vector<float> x;
    };
    mutable sPlacedTimes m_placed;
    CTextRoom m_textRoom;
    QSize m_textRoomSize;
    QLineEdit* m_symbolEdit = nullptr;
    CChartRecord m_record{*this, m_s};
    CChartCommandHandler m_commands{*this, m_s};
    CMouseController m_mouseCtl{*this, m_s};
};

} // namespace kh
