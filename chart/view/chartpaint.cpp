// The paint routine of the chart view: one back-buffer image per frame, shown in one copy.

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>

#include "chart/model/basedata.h"
#include "chart/model/charthost.h"
#include "chart/model/chartobject.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/model/textroom.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartview.h"
#include "core/kit/helpers.h"
#include "platform/prefault.h"
#include "resources/icons/icons.h"

namespace kh {

namespace {

// The small pictures of the corners, drawn in code: the link chain, the scroll arrows, the help
// button and the symbol button.
enum class Icon { Link, ScrolledRight, ScrolledLeft, Help, Symbol };

void DrawIcon(Gdi& dc, Icon icon, int x, int y, int size, COLORREF background)
{
    dc.SaveDC();
    dc.SelectClipNone();
    const int s = size;
    switch (icon) {
    case Icon::Link: {
        dc.FillSolidRect({x, y, x + s, y + s}, background);
        dc.SelectPen(GdiPen::Solid(0x505050, std::max(1, s / 10)));
        dc.SelectBrush(GdiBrush::Hollow());
        dc.Ellipse(x + s / 8, y + s / 4, x + s * 5 / 8, y + s * 3 / 4);
        dc.Ellipse(x + s * 3 / 8, y + s / 4, x + s * 7 / 8, y + s * 3 / 4);
        break;
    }
    case Icon::ScrolledRight:
    case Icon::ScrolledLeft: {
        const bool right = icon == Icon::ScrolledRight;
        dc.SelectPen(GdiPen::Solid(0x808080));
        dc.SelectBrush(GdiBrush::Solid(0x808080));
        const int cx = x + s / 2, cy = y + s / 4;
        const QPoint tri[3] = {QPoint(right ? cx + 5 : cx - 5, cy), QPoint(right ? cx - 3 : cx + 3, cy - 5),
                               QPoint(right ? cx - 3 : cx + 3, cy + 5)};
        dc.Polygon(tri);
        break;
    }
    case Icon::Help: {
        dc.SelectPen(GdiPen::Solid(0x909090));
        dc.SelectBrush(GdiBrush::Solid(0xF0F0F0));
        dc.Ellipse(x - s / 4, y, x + s / 4, y + s / 2);
        dc.SetTextColor(0x606060);
        dc.SetBkMode(BkTransparent);
        dc.SelectFont(MakeGdiFont(QStringLiteral("Arial"), -11, 700));
        dc.SetTextAlign(TaCenter | TaTop);
        dc.TextOut(x, y + 2, QStringLiteral("?"));
        break;
    }
    case Icon::Symbol: {
        dc.SelectPen(GdiPen::Solid(0x909090));
        dc.SelectBrush(GdiBrush::Solid(0xF0F0F0));
        dc.Rectangle(x + 2, y + 4, x + 18, y + 18);
        dc.SelectPen(GdiPen::Solid(0x606060));
        dc.Line(x + 5, y + 14, x + 9, y + 9);
        dc.LineTo(x + 12, y + 12);
        dc.LineTo(x + 16, y + 6);
        break;
    }
    }
    dc.RestoreDC();
}

struct CornerIcon {
    Icon icon;
    int x, y, size;
};

// The pictures of a chart's corners, where they go: the link chain over the price pane's strip
// when scales are linked, the scroll arrow when the chart is scrolled, the help and symbol
// buttons unless the chart is drawn for a picture.
std::vector<CornerIcon> CornerIcons(int right, int bottom, int strip, bool linked, int scrolled, bool pictureMode)
{
    std::vector<CornerIcon> icons;
    if (linked)
        icons.push_back({Icon::Link, right - strip - 20, 5, 16});
    if (scrolled != 0)
        icons.push_back({scrolled > 0 ? Icon::ScrolledRight : Icon::ScrolledLeft, right - 36, bottom - 18, 32});
    if (!pictureMode) {
        icons.push_back({Icon::Help, right - 16, bottom - 18, 32});
        icons.push_back({Icon::Symbol, 0, bottom - 20, 32});
    }
    return icons;
}

// The pixels DrawIcon covers.
GdiRect IconBox(const CornerIcon& c)
{
    const int x = c.x, y = c.y, s = c.size;
    switch (c.icon) {
    case Icon::Link: return {x, y, x + s, y + s};
    case Icon::ScrolledRight:
    case Icon::ScrolledLeft: return {x + s / 2 - 5, y + s / 4 - 5, x + s / 2 + 6, y + s / 4 + 6};
    case Icon::Help: return {x - s / 4, y, x + s / 4, y + s / 2};
    case Icon::Symbol: return {x + 2, y + 4, x + 18, y + 18};
    }
    return {};
}

// The corner pictures are drawn last, over whatever is there: no text goes under them.
void KeepTextOffIcons(CTextRoom& room, const std::vector<CornerIcon>& icons)
{
    for (const CornerIcon& c : icons)
        room.Reserve(IconBox(c));
}

// The view whose value each pane shows on its level: the pane's first main series, else its
// first indicator.
std::vector<const void*> PaneOwners(const std::vector<std::unique_ptr<CChartObjectView>>& views)
{
    std::vector<const IChartPane*> panes;
    std::vector<const void*> owners;
    for (const bool mainSeries : {true, false})
        for (const auto& v : views) {
            const IChartPane* pane = v->GetPane();
            if (!pane || v->IsTool() || (mainSeries && !v->IsBaseData()) ||
                std::find(panes.begin(), panes.end(), pane) != panes.end())
                continue;
            panes.push_back(pane);
            owners.push_back(v.get());
        }
    return owners;
}

// The XOR line that shows where a held splitter stops.
void DrawSplitterLine(Gdi& dc, int y, int width)
{
    dc.SaveDC();
    dc.SelectClipNone();
    dc.SetROP2(Rop2Xor);
    dc.SelectPen(GdiPen::Solid(0xFFFFFF, 2));
    dc.Line(0, y, width, y);
    dc.RestoreDC();
}

// The magnifier of the digital zoom: the 75x50 pixels around the cursor drawn twice as large.
void PaintDigitalZoom(Gdi& dc, QImage& image, int x, int y)
{
    if (x < 0 || y < 0)
        return;
    const QImage source = image.copy(x - 37, y - 25, 75, 50);
    QPainter& p = dc.Painter();
    p.save();
    p.setClipping(false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(x - 75, y - 50, 150, 100), source);
    p.restore();
    dc.SaveDC();
    dc.SelectClipNone();
    dc.SelectPen(GdiPen::Solid(0x000000));
    dc.SelectBrush(GdiBrush::Hollow());
    dc.Rectangle(x - 75, y - 50, x + 76, y + 51);
    dc.RestoreDC();
}

using ViewList = std::vector<std::unique_ptr<CChartObjectView>>;

// The chart's ground: its colour, its gradient or the host's paper texture.
void PaintPaper(Gdi& dc, QImage& image, const CChartView& view)
{
    const sChartLook& look = view.Look();
    const GdiRect all{0, 0, image.width(), image.height()};
    const QImage* paper = look.paper ? view.Host().PaperImage() : nullptr;
    if (look.gradient) {
        dc.FillSolidRect(all, look.secondary);
        const int y1 = int(all.top + 0.45 * all.Height());
        const int y2 = int(all.bottom - 0.45 * all.Height());
        dc.GradientFillV({0, 0, all.right, y1}, look.background, look.secondary);
        dc.GradientFillV({0, y2, all.right, all.bottom}, look.secondary, look.background);
    } else if (paper && !paper->isNull()) {
        // Taken at the view's place on the screen, so the texture stays still when it moves.
        const QPoint origin = view.isVisible() ? view.mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        QPainter& p = dc.Painter();
        p.drawTiledPixmap(all.ToQRect(), QPixmap::fromImage(*paper), origin);
    } else {
        dc.FillSolidRect(all, look.background);
    }
}

// Each view's scale reset, fed and ranged, then the linked roots brought together; how many
// views have a linked scale.
int RefreshScaleStates(const ViewList& views)
{
    int linked = 0;
    for (const auto& v : views) {
        v->ResetRange();
        if (v->HasLinkedScale())
            ++linked;
    }
    for (const auto& v : views)
        v->UpdateScaleRange();
    for (const auto& v : views)
        v->ApplyScaleToPane();
    auto linkedRoot = [](const CChartObjectView* v) { return !v->HasMasterScale() && v->HasLinkedScale(); };
    for (const auto& v : views)
        if (linkedRoot(v.get()))
            v->UpdateScaleMetrics();
    for (const auto& v : views)
        if (linkedRoot(v.get()))
            v->MatchLinkedScale();
    for (const auto& v : views)
        if (linkedRoot(v.get()))
            v->BalanceLinkedOffsets();
    for (const auto& v : views)
        if (linkedRoot(v.get()))
            v->FitLinkedScale();
    for (const auto& v : views)
        if (linkedRoot(v.get()))
            v->ResetLinkedScale();
    return linked;
}

// Each pane takes the scale of its first view that has one.
void AttachPaneScales(const CChartAreas& panes, const ViewList& views)
{
    for (int i = 0; i < panes.Count(); ++i) {
        CChartArea* pane = panes.GetAt(i);
        for (const auto& v : views) {
            if (v->GetPane() != pane || !v->GetScale())
                continue;
            pane->AttachScale(v->GetScale());
            break;
        }
    }
}

// The strips of the panes' scales with their ticks; their numbers come after the objects.
void PaintScaleTicks(Gdi& dc, const CChartAreas& panes, const ViewList& views)
{
    for (int i = 0; i < panes.Count(); ++i) {
        CChartArea* pane = panes.GetAt(i);
        for (const auto& v : views) {
            if (v->GetPane() != pane || !v->GetScale())
                continue;
            dc.SaveDC();
            dc.SelectFont(pane->LabelFont());
            v->GetScale()->DrawStripTicks(dc, pane->Rect().right, panes.TextColour());
            dc.RestoreDC();
            break;
        }
    }
}

void PaintLabelsOverObjects(Gdi& dc, CTextRoom& room, const CChartAreas& panes)
{
    // Labels queued by the objects (above the bars), then the numbers of the scales where the
    // objects' value labels and those left room.
    room.DrawQueued(dc);
    for (int i = 0; i < panes.Count(); ++i) {
        CChartArea* pane = panes.GetAt(i);
        if (CPriceScale* scale = pane->GetPriceScale()) {
            dc.SaveDC();
            dc.SelectFont(pane->LabelFont());
            scale->DrawStripNumbers(dc, pane->Rect().right, panes.TextColour());
            dc.RestoreDC();
        }
    }
}

// The boxes the objects will draw over the time axis (a vertical line's date), in the font they
// paint in: the axis, drawn before them, keeps its labels clear of these.
std::vector<GdiRect> AxisLabelBoxes(Gdi& dc, const ViewList& views, bool toolsShown, const QFont& font)
{
    std::vector<GdiRect> boxes;
    dc.SaveDC();
    dc.SelectFont(font);
    for (const auto& v : views)
        if (v->IsVisible() && v->GetObject() && (!v->IsTool() || toolsShown))
            if (const QRect box = v->GetObject()->AxisLabelBox(dc, v.get()); !box.isEmpty())
                boxes.push_back(GdiRect::FromQRect(box));
    dc.RestoreDC();
    return boxes;
}

void PaintMainSeriesViews(Gdi& dc, const ViewList& views)
{
    for (const auto& v : views)
        if (v->IsBaseData()) {
            dc.SaveDC();
            v->Paint(dc);
            dc.RestoreDC();
        }
}

// The corner pictures, and in picture mode the credit.
void PaintCornerIcons(Gdi& dc, const CChartView& view, int linkedScales)
{
    const int right = view.width(), bottom = view.height();
    const int strip = view.Panes().PriceScaleWidth();
    const sChartLook& look = view.Look();
    for (const CornerIcon& c : CornerIcons(right, bottom, strip, linkedScales > 0, view.Axis().ScrollOffset(), look.pictureMode))
        DrawIcon(dc, c.icon, c.x, c.y, c.size, look.background);
    dc.SelectClipNone();
    if (look.pictureMode) {
        dc.SaveDC();
        dc.SetTextColor(0x000000);
        dc.SetTextAlign(TaRight | TaTop);
        dc.SetBkMode(BkTransparent);
        dc.TextOut(right - strip - 22, 5, QStringLiteral("Created with Kavel"));
        dc.RestoreDC();
    }
}

// The link to a quotes window: our chain picture, on that window's colour while the chart is
// linked to one, on whatever lies under it otherwise. Its square starts 1 px inside the link
// icon's place and runs past the bottom of the chart.
void PaintLinkIcon(Gdi& dc, const CChartView& view)
{
    const GdiRect place = view.LinkIconRect();
    const GdiRect square{place.left + 1, place.top + 1, place.left + 33, place.top + 33};
    dc.SaveDC();
    dc.SelectClipNone();
    if (COLORREF linked = 0; view.Host().LinkedQuotesColour(&view, linked))
        dc.FillSolidRect(square, linked);
    icons::Named(QStringLiteral("chart-link")).paint(&dc.Painter(), square.ToQRect());
    dc.RestoreDC();
}

// The time scroll bar, where shown, as the axis's scroll state says.
void ApplyScrollBar(const CChartTimeAxis& axis, sChartViewState& state)
{
    const sTimeScrollInfo& s = axis.ScrollInfo();
    if (!s.valid || !state.scrollShown)
        return;
    const QSignalBlocker block(state.scrollBar);
    state.scrollBar->setRange(s.minimum, std::max(s.minimum, s.maximum - s.page));
    state.scrollBar->setPageStep(s.page);
    state.scrollBar->setValue(s.position);
}

// An image for a chart of this size whose pages are present at once: each paint writes every row
// (the background, or the copy of the kept layers), and a page's first write costs a fault of its
// own, which on a virtual machine costs more than writing the page (a chart of 1600 x 700 is
// 1,100 pages, twice over with its kept layers).
QImage FreshImage(QSize size, QImage::Format format)
{
    QImage image(size, format);
    if (!image.isNull())
        PrefaultForWrite(image.bits(), size_t(image.sizeInBytes()));
    return image;
}

// `image` kept in `kept`, row by row: the image's rows may lie further apart than the kept one's
// (the paint surface).
void KeepCopy(QImage& kept, const QImage& image)
{
    if (kept.size() != image.size() || kept.format() != image.format())
        kept = FreshImage(image.size(), image.format());
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(kept.scanLine(y), image.constScanLine(y), rowBytes);
}

} // namespace

QImage CChartView::PaintSurface(QSize size)
{
    // As large as the largest chart yet; made anew only to grow.
    static QImage storage;
    if (storage.width() < size.width() || storage.height() < size.height())
        storage = FreshImage(size.expandedTo(storage.size()), QImage::Format_RGB32);
    return QImage(storage.bits(), size.width(), size.height(), storage.bytesPerLine(), QImage::Format_RGB32);
}

void CChartView::RepaintForPrice()
{
    m_livePaint = true;
    repaint();
    m_livePaint = false;
}

void CChartView::PaintInto(QImage& image, bool reuseLayers, const QRect& shown)
{
    const int w = std::max(1, width()), h = std::max(1, height());
    if (image.size() != QSize(w, h) || image.format() != QImage::Format_RGB32)
        image = FreshImage(QSize(w, h), QImage::Format_RGB32);
    QPainter painter(&image);
    Gdi dc(painter);
    dc.AllowDirectPixels();
    m_lastPaintFull = false;
    m_lastReusedLayers = false;
    m_lastKeptObjects = false;
    // Every text of this paint goes down here; labels ask it for room.
    m_textRoom.Clear();
    m_textRoom.SetBackground(m_look.background);
    m_textRoomSize = image.size();
    dc.SetTextRoom(&m_textRoom);

    if (!m_paintingEnabled) {
        PaintBackground(dc, image);
        return;
    }
    kh::RecursiveMutex* lock = m_host.HistoryLock();
    if (!lock) {
        PaintFull(dc, image, reuseLayers, shown);
        return;
    }
    if (!lock->try_lock()) {
        // Busy: what needs no timeline, and the next update paints the rest.
        PaintBackground(dc, image);
        dc.SetBkMode(BkTransparent);
        PaintCornerIcons(dc, *this, m_linkedScales);
        PaintMainSeriesViews(dc, m_s.views);
        return;
    }
    std::lock_guard held(*lock, std::adopt_lock);
    PaintFull(dc, image, reuseLayers, shown);
}

void CChartView::PaintBackground(Gdi& dc, QImage& image)
{
    PaintPaper(dc, image, *this);
    if (!m_look.label.isEmpty()) {
        dc.SaveDC();
        dc.SelectFont(m_labelFont);
        dc.SetTextColor(m_look.labelColour);
        dc.SetBkMode(BkTransparent);
        dc.TextOut(10, 10, m_look.label);
        dc.RestoreDC();
    }
}

void CChartView::PaintFootprint(Gdi& dc, CBaseData* series)
{
    if (!series || !m_axis.BuildFootprintTimeline(series, series->FootprintBarWidth(), series->FootprintColumnWidth()))
        return;
    auto local = [this](FILETIME t) { return LocalTime(t); };
    dc.SetBkMode(BkTransparent);
    m_linkedScales = RefreshScaleStates(m_s.views);
    KeepTextOffIcons(m_textRoom, CornerIcons(width(), height(), m_panes.PriceScaleWidth(), m_linkedScales > 0,
                                             m_axis.ScrollOffset(), m_look.pictureMode));
    AttachPaneScales(m_panes, m_s.views);
    PaintScaleTicks(dc, m_panes, m_s.views);
    m_panes.Draw(dc, m_axis.BarTimes(), m_axis.Period(), local);
    // A chart this account cannot use shows nothing of its objects, footprint or not.
    if (m_lockStamp > 0 && m_lockStamp != m_host.UsableLockLevel()) {
        dc.SelectFont(m_crossFont);
        dc.TextOut(5, 5, QStringLiteral("Chart is locked, you cannot use it"));
    } else {
        PaintObjectViews(dc);
    }
    PaintLabelsOverObjects(dc, m_textRoom, m_panes);
    m_axis.Draw(dc, width() - m_panes.PriceScaleWidth(), local, nullptr);
    PaintCornerIcons(dc, *this, m_linkedScales);
    m_mouseCtl.PaintPreviews(dc);
    if (m_mouseCtl.Mouse().buttonDown && m_mouseCtl.Mouse().interaction == kDragSplitter)
        DrawSplitterLine(dc, m_mouseCtl.Mouse().lastDragY, width());
    m_lastPaintFull = true;
}

void CChartView::PaintFull(Gdi& dc, QImage& image, bool reuseLayers, const QRect& shown)
{
    std::vector<CChartObjectView*> views;
    views.reserve(m_s.views.size());
    for (const auto& v : m_s.views)
        views.push_back(v.get());
    auto local = [this](FILETIME t) { return LocalTime(t); };
    const int stripRight = width() - m_panes.PriceScaleWidth();

    // The footprint chart has its own timeline.
    CChartObject* only = GetOnlyMainSeries();
    if (only && only->GetChartStyle() == kStyleFootprint) {
        PaintBackground(dc, image);
        PaintFootprint(dc, dynamic_cast<CBaseData*>(only));
        return;
    }

    if (!m_axis.BuildTimeline(views, m_mouseCtl.Mouse().buttonDown && m_mouseCtl.Mouse().interaction == kDragTimeAxis)) {
        PaintBackground(dc, image);
        // A series whose settings build no bar keeps its panes and axes; it says why in its pane.
        if (auto* series = dynamic_cast<CBaseData*>(only); series && !series->EmptyBuildReason().isEmpty()) {
            dc.SetBkMode(BkTransparent);
            m_linkedScales = RefreshScaleStates(m_s.views);
            AttachPaneScales(m_panes, m_s.views);
            PaintScaleTicks(dc, m_panes, m_s.views);
            m_panes.Draw(dc, m_axis.BarTimes(), m_axis.Period(), local);
            m_axis.Draw(dc, stripRight, local, {});
            m_textRoom.DrawQueued(dc);
        }
        PaintCornerIcons(dc, *this, m_linkedScales);
        PaintMainSeriesViews(dc, m_s.views);
        return;
    }
    ApplyScrollBar(m_axis, m_s);
    m_linkedScales = RefreshScaleStates(m_s.views);
    AttachPaneScales(m_panes, m_s.views);
    // A new price moves the bars; the layers under them stay as they were unless the scales,
    // the timeline or the chart's settings moved too.
    if (reuseLayers)
        m_keepLayers = true;
    const std::vector<GdiRect> axisBoxes =
        IsChartUnusable(*this) ? std::vector<GdiRect>() : AxisLabelBoxes(dc, m_s.views, m_look.toolsShown, m_crossFont);
    sLayersKey key = m_keepLayers ? LayersKey() : sLayersKey();
    if (m_keepLayers)
        for (const GdiRect& b : axisBoxes)
            for (const int n : {b.left, b.top, b.right, b.bottom})
                key.numbers.push_back(uint64_t(int64_t(n)));
    const bool same = m_keepLayers && m_layersHeld && key == m_layersKey &&
                      m_layers.size() == image.size() && m_layers.format() == image.format();
    // The objects too are kept, with the main series' price line apart from them, while nothing
    // but a price moves them; then a new price draws them right of the bars it changed only.
    CBaseData* apart = nullptr;
    std::vector<sKeptView> kept;
    if (ObjectsMayBeKept()) {
        apart = SeriesPaintedLast();
        if (apart && !apart->SetPriceLineApart(true))
            apart = nullptr;
        if (!KeptViewsNow(kept, false)) {
            kept.clear();
            if (apart)
                apart->SetPriceLineApart(false);
            apart = nullptr;
        }
    }
    const bool keepObjects = !kept.empty();
    int bandLeft = 0, bandBar = 0;
    const bool band = reuseLayers && same && keepObjects && m_objectsHeld && m_objects.size() == image.size() &&
                      ChangedBand(kept, bandLeft, bandBar);
    m_lastKeptObjects = band;
    bool wholeImage = true;
    if (band) {
        const QRect part = shown.isNull() ? image.rect() : shown & image.rect();
        const int split = std::clamp(bandLeft, part.left(), part.right() + 1);
        const size_t leftBytes = size_t(split - part.left()) * 4, rightBytes = size_t(part.right() + 1 - split) * 4;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::memcpy(image.scanLine(y) + part.left() * 4, m_objects.constScanLine(y) + part.left() * 4, leftBytes);
            std::memcpy(image.scanLine(y) + split * 4, m_layers.constScanLine(y) + split * 4, rightBytes);
        }
        m_textRoom = m_layersRoom;
        m_lastReusedLayers = true;
        dc.SetBkMode(BkTransparent);
    } else if (reuseLayers && same) {
        // The digital zoom magnifies what lies around the cursor, shown or not.
        const QRect part = shown.isNull() || m_look.digitalZoom ? image.rect() : shown & image.rect();
        const size_t rowBytes = size_t(part.width()) * 4;
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::memcpy(image.scanLine(y) + part.left() * 4, m_layers.constScanLine(y) + part.left() * 4, rowBytes);
        m_textRoom = m_layersRoom;
        m_lastReusedLayers = true;
        dc.SetBkMode(BkTransparent);
        wholeImage = part == image.rect();
    } else {
        PaintBackground(dc, image);
        dc.SetBkMode(BkTransparent);
        KeepTextOffIcons(m_textRoom, CornerIcons(width(), height(), m_panes.PriceScaleWidth(), m_linkedScales > 0,
                                                 m_axis.ScrollOffset(), m_look.pictureMode));
        m_textRoom.Reserve(LinkIconRect());
        PaintScaleTicks(dc, m_panes, m_s.views);
        m_panes.Draw(dc, m_axis.BarTimes(), m_axis.Period(), local);
        for (const GdiRect& b : axisBoxes)
            m_textRoom.Reserve(b);
        CBaseData* single = dynamic_cast<CBaseData*>(only);
        m_axis.Draw(dc, stripRight, local,
                    single ? std::function<int64_t(FILETIME)>([single](FILETIME t) { return int64_t(single->TradingDayOfTime(t)); })
                           : std::function<int64_t(FILETIME)>());
        // Kept for the next live price; the paper texture follows the window's place, so not it.
        if (m_keepLayers && !m_look.paper) {
            KeepCopy(m_layers, image);
            m_layersRoom = m_textRoom;
            m_layersKey = std::move(key);
            m_layersHeld = true;
        } else {
            m_layersHeld = false;
        }
    }

    if (m_look.crossMode != kCrossNone || m_mouseCtl.Mouse().shiftHeld) {
        const FILETIME barTime = m_axis.GetVisibleBarTime(m_axis.XToBar(m_mouseCtl.Mouse().cursorX));
        QString text;
        if (CChartArea* pane = m_panes.PaneAt(m_mouseCtl.Mouse().cursorX, m_mouseCtl.Mouse().cursorY))
            if (CChartObjectView* first = FindFirstViewInPane(pane)) {
                m_crossValue = first->YToPrice(m_mouseCtl.Mouse().cursorY);
                text = FormatNumber(m_crossValue, first->GetDigits());
            }
        PaintCrossHair(dc, barTime, m_mouseCtl.Mouse().cursorY, text);
    }

    dc.SelectFont(m_crossFont);
    if (IsChartUnusable(*this)) {
        dc.TextOut(5, 5, QStringLiteral("Chart is locked, you cannot use it"));
    } else {
        if (IsChartLocked(*this))
            dc.TextOut(5, 5, QStringLiteral("Locked"));
        // The visible bars each object finds first stay for the paint: the band's, and after it
        // the whole chart's again for whoever asks next.
        const auto resetRanges = [this] {
            for (const auto& v : m_s.views)
                if (CChartObject* o = v->GetObject())
                    o->ResetVisibleRange();
        };
        if (band) {
            resetRanges();
            dc.SetClipBound(GdiRect{bandLeft, 0, image.width(), image.height()});
        }
        PaintObjectViews(dc, band ? bandBar : 0, [&] {
            dc.SetClipBound(std::nullopt);
            if (band)
                resetRanges();
            if (!band) {
                m_objectsHeld = false;
                if (keepObjects && wholeImage && KeptViewsNow(m_objectsViews, true)) {
                    KeepCopy(m_objects, image);
                    m_objectsHeld = true;
                }
            }
            if (apart) {
                const int n = GetVisibleBarCount();
                std::lock_guard g(apart->BufferLock());
                apart->PaintPriceLine(dc, m_axis.GetVisibleBarTime(0), m_axis.GetVisibleBarTime(n - 1), m_s.views.front().get());
            }
        });
    }
    if (apart)
        apart->SetPriceLineApart(false);
    PaintLabelsOverObjects(dc, m_textRoom, m_panes);
    if (m_look.indicatorsInfo)
        PaintIndicatorsInfo(dc, image);
    PaintCornerIcons(dc, *this, m_linkedScales);
    PaintLinkIcon(dc, *this);
    if (m_look.pipsMeter && m_mouseCtl.Mouse().pipsPane)
        PaintPipsMeter(dc);
    m_mouseCtl.PaintPreviews(dc);
    if (m_mouseCtl.Mouse().buttonDown && m_mouseCtl.Mouse().interaction == kDragSplitter)
        DrawSplitterLine(dc, m_mouseCtl.Mouse().lastDragY, width());
    if (m_look.digitalZoom)
        PaintDigitalZoom(dc, image, m_mouseCtl.Mouse().cursorX, m_mouseCtl.Mouse().cursorY);
    if (m_mouseCtl.Mouse().cropPhase == 1) {
        dc.Line(m_mouseCtl.Mouse().cursorX, 0, m_mouseCtl.Mouse().cursorX, image.height());
    } else if (m_mouseCtl.Mouse().cropPhase == 2) {
        const int a = std::min(m_mouseCtl.Mouse().cropStartX, m_mouseCtl.Mouse().cursorX), b = std::max(m_mouseCtl.Mouse().cropStartX, m_mouseCtl.Mouse().cursorX);
        dc.InvertRect({a, 0, b, image.height()});
    }
    m_lastPaintFull = true;
}

CChartView::sLayersKey CChartView::LayersKey() const
{
    sLayersKey key;
    std::vector<uint64_t> n;
    auto put = [&n](auto v) {
        if constexpr (std::is_floating_point_v<decltype(v)>)
            n.push_back(std::bit_cast<uint64_t>(double(v)));
        else if constexpr (std::is_pointer_v<decltype(v)>)
            n.push_back(uint64_t(reinterpret_cast<uintptr_t>(v)));
        else
            n.push_back(uint64_t(v));
    };
    auto putRect = [&put](const GdiRect& r) {
        put(r.left), put(r.top), put(r.right), put(r.bottom);
    };
    put(width()), put(height());
    put(m_look.background), put(m_look.secondary), put(m_look.gradient), put(m_look.paper), put(m_look.labelColour);
    put(m_look.pictureMode), put(m_linkedScales);
    put(m_panes.PriceScaleWidth()), put(m_panes.TextColour()), put(m_panes.Count());
    put(m_axis.Period()), put(m_axis.PixelsPerMinute()), put(m_axis.ScrollOffset()), put(m_axis.GetPlotRight());
    put(m_axis.GetRightMarginLessBar()), put(m_axis.Height()), put(m_axis.Colour());
    putRect(m_axis.Rect());
    const std::span<const FILETIME> times = m_axis.BarTimes();
    put(times.size());
    uint64_t hash = 1469598103934665603ull;
    for (FILETIME t : times)
        hash = (hash ^ uint64_t(t)) * 1099511628211ull;
    put(hash);
    if (!times.empty()) {
        // The display time zone, as the labels and the grid's day lines read it.
        put(LocalTime(times.front()) - times.front()), put(LocalTime(times.back()) - times.back());
    }
    // The day labels of a single main series fall where its trading days turn, which its
    // symbol record's session decides.
    const auto* single = dynamic_cast<const CBaseData*>(GetOnlyMainSeries());
    put(single);
    if (single) {
        uint64_t days = 1469598103934665603ull;
        for (FILETIME t : times)
            days = (days ^ uint64_t(single->TradingDayOfTime(t))) * 1099511628211ull;
        put(days);
    }
    auto putScale = [&](const CPriceScale* s) {
        put(s);
        if (!s)
            return;
        put(s->Logarithmic()), put(s->Minimum()), put(s->Maximum()), put(s->PixelsPerUnit()), put(s->Zoom());
        put(s->Offset()), put(s->LinkOffset()), put(s->FitFactor()), put(s->BottomValue()), put(s->TopValue());
        put(s->MinorStep()), put(s->MajorStep()), put(s->StripWidth()), put(s->Gradient());
        put(s->GradientColour1()), put(s->GradientColour2()), put(s->VerticalShift()), put(s->LowBound()), put(s->HighBound());
        putRect(s->Rect());
    };
    for (int i = 0; i < m_panes.Count(); ++i) {
        const CChartArea* pane = m_panes.GetAt(i);
        putRect(pane->Rect());
        put(pane->FrameColour()), put(pane->GridFlag()), put(pane->StripWidth());
        const CPriceScale* scale = pane->GetPriceScale();
        putScale(scale);
        putScale(scale ? scale->GetRoot() : nullptr);
        key.paneNames.push_back(pane->GetName());
        key.paneFonts.push_back(pane->LabelFont());
    }
    key.numbers = std::move(n);
    key.label = m_look.label;
    key.labelFont = m_labelFont;
    return key;
}

QVariantMap CChartView::TextLayout() const
{
    QVariantList panes, texts;
    for (int i = 0; i < m_panes.Count(); ++i)
        panes.push_back(m_panes.GetAt(i)->Rect().ToQRect());
    // The time axis, the 20 px above it where its day labels go, and the corner below it.
    GdiRect bottom = m_axis.TextArea(m_axis.Rect().right);
    bottom.bottom = m_textRoomSize.height();
    for (const CTextRoom::sText& t : m_textRoom.Texts())
        texts.push_back(QVariantMap{{QStringLiteral("rect"), t.rect.ToQRect()},
                                    {QStringLiteral("text"), t.text},
                                    {QStringLiteral("cut"), t.cut}});
    QVariantList labels, marks;
    for (const CTextRoom::sLabel& l : m_textRoom.Labels()) {
        int pane = -1;
        for (int i = 0; i < m_panes.Count() && pane < 0; ++i)
            if (m_panes.GetAt(i)->Rect() == l.pane)
                pane = i;
        labels.push_back(QVariantMap{{QStringLiteral("pane"), pane},
                                     {QStringLiteral("box"), l.box.ToQRect()},
                                     {QStringLiteral("level"), l.level},
                                     {QStringLiteral("at"), l.at},
                                     {QStringLiteral("reach"), l.reach},
                                     {QStringLiteral("text"), l.text},
                                     {QStringLiteral("own"), l.own}});
    }
    for (const GdiRect& m : m_textRoom.Marks())
        marks.push_back(m.ToQRect());
    return {{QStringLiteral("full"), m_lastPaintFull},
            {QStringLiteral("size"), m_textRoomSize},
            {QStringLiteral("panes"), panes},
            {QStringLiteral("axis"), bottom.ToQRect()},
            {QStringLiteral("pricePane"), m_panes.IndexOf(m_panes.PricePane())},
            {QStringLiteral("leastPaneHeight"), CChartAreas::kMinPaneHeight},
            {QStringLiteral("readablePriceHeight"), CChartAreas::kReadablePriceHeight},
            {QStringLiteral("linkIcon"), LinkIconRect().ToQRect()},
            {QStringLiteral("texts"), texts},
            {QStringLiteral("labels"), labels},
            {QStringLiteral("marks"), marks}};
}

void CChartView::PaintObjectViews(Gdi& dc, int firstBar, const std::function<void()>& afterViews)
{
    struct Placing {
        sPlacedTimes& placed;
        explicit Placing(sPlacedTimes& p) : placed(p) { placed.on = true, placed.valid = false; }
        ~Placing() { placed.on = placed.valid = false; }
    } placing(m_placed);
    // The value labels wait until every object has drawn: each pane's own value is placed first.
    m_textRoom.KeepLabels(true);
    for (auto it = m_s.views.rbegin(); it != m_s.views.rend(); ++it) {
        CChartObjectView* v = it->get();
        if (v->IsVisible() && (!v->IsTool() || m_look.toolsShown)) {
            dc.SaveDC();
            v->Paint(dc, firstBar);
            dc.RestoreDC();
        }
    }
    dc.SelectClipNone();
    if (afterViews)
        afterViews();
    m_textRoom.PlaceLabels(dc, PaneOwners(m_s.views));
}

bool CChartView::ObjectsMayBeKept() const
{
    const sChartMouse& m = m_mouseCtl.Mouse();
    return m_keepLayers && !m_look.paper && m_look.crossMode == kCrossNone && !m.shiftHeld && !m_look.digitalZoom &&
           !m_look.indicatorsInfo && m_mouseCtl.State() == CMouseController::eState::Idle && !m.buttonDown && !m.selected &&
           !m.dragPreview && !m.pendingTool && m.cropPhase == 0 && !IsChartLocked(*this) && !IsChartUnusable(*this);
}

CBaseData* CChartView::SeriesPaintedLast() const
{
    if (m_s.views.empty())
        return nullptr;
    CChartObjectView* v = m_s.views.front().get();
    if (!v->IsVisible() || !v->IsBaseData() || !v->GetPane())
        return nullptr;
    // Shown twice, the other view would lose its line.
    for (size_t i = 1; i < m_s.views.size(); ++i)
        if (m_s.views[i]->GetObject() == v->GetObject())
            return nullptr;
    return dynamic_cast<CBaseData*>(v->GetObject());
}

bool CChartView::KeptViewsNow(std::vector<sKeptView>& views, bool withValues) const
{
    views.clear();
    views.reserve(m_s.views.size());
    const int n = GetVisibleBarCount();
    if (n <= 0)
        return false;
    const FILETIME firstTime = m_axis.GetVisibleBarTime(0), lastTime = m_axis.GetVisibleBarTime(n - 1);
    struct Range {
        const FILETIME* times;
        size_t count;
        int first, last;
    };
    std::vector<Range> ranges;
    for (const auto& v : m_s.views) {
        sKeptView& k = views.emplace_back();
        k.view = v.get();
        k.painted = v->IsVisible() && (!v->IsTool() || m_look.toolsShown);
        CChartObject* o = v->GetObject();
        if (!k.painted || !o)
            continue;
        std::lock_guard g(o->BufferLock());
        if (!o->GetBarwisePaint(*v, k.paint))
            return false;
        if (k.paint.lines.empty())
            continue;
        auto* ind = o->IsIndicator() ? static_cast<CIndicator*>(o) : nullptr;
        if (!ind)
            return false;
        // Found once for the objects that share their times. Not GetVisibleRange: what it finds
        // stays for the paint, which may start later.
        const std::span<const FILETIME> times = ind->GetTimes();
        const auto found = std::find_if(ranges.begin(), ranges.end(), [&](const Range& r) {
            return r.times == times.data() && r.count == times.size();
        });
        if (found != ranges.end()) {
            k.first = found->first, k.last = found->last;
        } else {
            ind->FindIndexRange(k.first, k.last, firstTime, lastTime);
            ranges.push_back({times.data(), times.size(), k.first, k.last});
        }
        k.first = std::max(k.first, 0);
        k.last = std::min(k.last, o->GetBarCount() - 1);
        if (withValues && k.last >= k.first)
            for (const float* line : k.paint.lines)
                k.values.insert(k.values.end(), line + k.first, line + k.last + 1);
    }
    return true;
}

bool CChartView::ChangedBand(const std::vector<sKeptView>& now, int& left, int& firstBar) const
{
    if (now.size() != m_objectsViews.size())
        return false;
    const int n = GetVisibleBarCount();
    if (n < 2)
        return false;
    FILETIME changed = m_axis.GetVisibleBarTime(n - 1);
    int reach = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        const sKeptView& a = now[i];
        const sKeptView& b = m_objectsViews[i];
        if (a.view != b.view || a.painted != b.painted || a.first != b.first || a.last != b.last ||
            a.paint.state != b.paint.state || a.paint.lines.size() != b.paint.lines.size())
            return false;
        reach = std::max(reach, a.paint.reach);
        if (a.paint.lines.empty() || a.last < a.first)
            continue;
        CChartObject* o = a.view->GetObject();
        std::lock_guard g(o->BufferLock());
        const size_t span = size_t(a.last - a.first + 1);
        if (b.values.size() != span * a.paint.lines.size())
            return false;
        // Compared as bits: a value that stays NaN is unchanged.
        size_t firstDiff = span;
        for (size_t l = 0; l < a.paint.lines.size(); ++l) {
            const float* was = b.values.data() + l * span;
            const float* is = a.paint.lines[l] + a.first;
            size_t k = 0;
            const size_t head = span > 8 ? span - 8 : 0;
            if (std::memcmp(was, is, head * sizeof(float)) == 0)
                k = head;
            while (k < firstDiff && std::memcmp(was + k, is + k, sizeof(float)) == 0)
                ++k;
            firstDiff = std::min(firstDiff, k);
        }
        if (firstDiff == span)
            continue;
        const std::span<const FILETIME> times = static_cast<const CIndicator*>(o)->GetTimes();
        const size_t bar = size_t(a.first) + firstDiff;
        if (bar >= times.size())
            return false;
        changed = std::min(changed, times[bar]);
    }
    // The first visible bar at or after the change, and the one before it, whose line to it
    // changes with it.
    int c = n - 1;
    while (c > 0 && m_axis.GetVisibleBarTime(c - 1) >= changed)
        --c;
    if (c < 1)
        return false;
    const int period = m_axis.Period();
    const auto centre = [&](int i) { return int(std::floor(m_axis.TimeToBarCentreX(m_axis.GetVisibleBarTime(i), period))); };
    left = centre(c - 1) - reach - 2;
    // Nothing drawn from a bar before `firstBar` reaches the band.
    int s = c - 1;
    while (s >= 0 && centre(s) + reach + 2 >= left)
        --s;
    if (s < 0 || left <= 0)
        return false;
    firstBar = s;
    return true;
}

const float* CChartView::TimesToBarCentreX(std::span<const FILETIME> times, int period, float* x) const
{
    sPlacedTimes& p = m_placed;
    if (p.on && p.valid && p.times == times.data() && p.count == times.size() && p.period == period)
        return p.x.data();
    m_axis.TimesToBarCentreX(times, period, x);
    if (p.on) {
        p.x.assign(x, x + times.size());
        p.times = times.data();
        p.count = times.size();
        p.period = period;
        p.valid = true;
    }
    return x;
}

void CChartView::PaintIndicatorsInfo(Gdi& dc, QImage& image)
{
    const FILETIME t = m_axis.GetVisibleBarTime(m_axis.XToBar(m_mouseCtl.Mouse().cursorX));
    bool dated = false;
    std::vector<std::vector<sInfoRow>> panes(size_t(m_panes.Count()));
    for (int i = 0; i < m_panes.Count(); ++i) {
        CChartArea* pane = m_panes.GetAt(i);
        std::vector<sInfoRow>& rows = panes[size_t(i)];
        for (const auto& v : m_s.views) {
            CChartObject* o = v->GetObject();
            if (v->GetPane() != pane || !o || !o->IsIndicator())
                continue;
            if (o->IsBaseData() && !dated) {
                const SYSTEMTIME st = FileTimeToSystemTime(LocalTime(t));
                rows.push_back({QLocale::c().toString(QDate(st.wYear, st.wMonth, st.wDay), QStringLiteral("ddd, MMM dd, yyyy")) +
                                    QLatin1Char(' ') + CChartTimeAxis::FormatTime(st),
                                {}, true});
                rows.push_back({});
                dated = true;
            }
            rows.push_back({v->GetName(), {}, true});
            auto* ind = static_cast<CIndicator*>(o);
            const int bar = ind->FindBar(t);
            const int lines = o->IsBaseData() ? 5 : o->GetLineCount();
            for (int line = 0; line < lines; ++line)
                rows.push_back({o->GetLineName(line) + QLatin1Char(':'), o->GetValueText(line, bar, 0), false});
            rows.push_back({});
        }
    }
    m_panes.DrawInfo(dc, image, panes, m_look.background);
}

void CChartView::PaintCrossHair(Gdi& dc, FILETIME barTime, int y, const QString& text)
{
    const int x = int(m_axis.TimeToBarCentreX(barTime, m_axis.Period()));
    const int right = width(), bottom = height();
    const int strip = m_panes.PriceScaleWidth();
    dc.SaveDC();
    dc.SelectClipNone();
    dc.SelectPen(GdiPen::Solid(m_look.crossColour));
    dc.SelectBrush(GdiBrush::Solid(m_look.crossColour));
    dc.SetTextColor(m_look.crossTextColour);
    dc.SetBkMode(BkTransparent);
    dc.SelectFont(m_crossFont);
    // Shift alone shows the time line and its box only.
    const int mode = m_look.crossMode == kCrossNone ? kCrossVertical : m_look.crossMode;
    if (mode != kCrossMarkersOnly) {
        dc.Line(x, 0, x, bottom);
        const SYSTEMTIME st = FileTimeToSystemTime(LocalTime(barTime));
        const QString when = CChartTimeAxis::FormatDate(st, true, false) + QStringLiteral("  ") + CChartTimeAxis::FormatTime(st);
        const int tw = dc.GetTextExtent(when).width();
        const int h = m_axis.Height();
        dc.Rectangle(x - (tw + 6) / 2, bottom - h + 1, x + (tw + 6) / 2, bottom);
        dc.TextOut(x - (tw + 6) / 2 + 3, bottom - h + 1, when);
    }
    if (mode == kCrossMarkers || mode == kCrossOnly) {
        dc.Line(0, y, right, y);
        dc.Rectangle(right - strip, y - 7, right, y + 7);
        GdiRect r{right - strip, y - 8, right - 3, y + 7};
        dc.DrawText(text, r, DtSingleLine | DtVCenter | DtRight);
    }
    if (m_look.crossMode == kCrossMarkers || m_look.crossMode == kCrossMarkersOnly || m_look.crossMode == kCrossVertical) {
        std::vector<sPriceMarker> markers;
        for (const auto& v : m_s.views) {
            markers.clear();
            if (CChartObject* o = v->GetObject())
                o->AddPriceMarkers(barTime, markers);
            for (const sPriceMarker& m : markers) {
                if (m.kind == 0)
                    dc.Rectangle(x - 4, m.yHigh - 4, x + 4, m.yHigh + 4);
                else
                    dc.Rectangle(x - 4, m.yHigh - 4, x + 4, m.yLow + 4);
            }
        }
    }
    dc.RestoreDC();
}

void CChartView::PaintPipsMeter(Gdi& dc)
{
    const int x1 = int(m_axis.TimeToBarCentreX(m_mouseCtl.Mouse().pipsTime1, 0)), x2 = int(m_axis.TimeToBarCentreX(m_mouseCtl.Mouse().pipsTime2, 0));
    const int y1 = m_mouseCtl.Mouse().pipsPane->ValueToY(m_mouseCtl.Mouse().pipsValue1), y2 = m_mouseCtl.Mouse().pipsPane->ValueToY(m_mouseCtl.Mouse().pipsValue2);
    const CPriceScale* scale = m_mouseCtl.Mouse().pipsPane->GetPriceScale();
    const int digits = scale ? scale->GetDigits() : 2;
    const double diff = double(m_mouseCtl.Mouse().pipsValue2) - double(m_mouseCtl.Mouse().pipsValue1);
    const int pips = kh::PipsCount(m_mouseCtl.Mouse().pipsValue1, m_mouseCtl.Mouse().pipsValue2, digits);

    constexpr COLORREF kRed = 0xC80000;
    dc.SaveDC();
    dc.SelectClipNone();
    dc.SelectPen(GdiPen::Solid(kRed));
    dc.SelectBrush(GdiBrush::Solid(0xFFFFFF));
    dc.SetPixel(x1, y1, kRed);
    dc.SetPixel(x2, y2, kRed);
    dc.Line(x1, y1, x2, y2);
    dc.SetTextColor(kRed);
    dc.SetBkMode(BkTransparent);
    dc.SelectFont(m_pipsFont);
    const double percent = m_mouseCtl.Mouse().pipsValue1 == 0 ? 0.0 : diff / m_mouseCtl.Mouse().pipsValue1 * 100;
    const QString texts[3] = {QStringLiteral("   Pips: %1   ").arg(pips),
                              QStringLiteral(" Price: ") + FormatNumber(float(std::abs(diff)), digits),
                              QStringLiteral("  %: ") + QString::number(percent, 'f', 2)};
    // The boxes, one under the other, as wide as the widest text and each as high as its own: the
    // price and the percentage show whole however long they are and whatever the font, and the
    // texts are not clipped to them.
    GdiRect measured[3];
    int right = x2 + 31;
    for (int i = 0; i < 3; ++i) {
        measured[i] = GdiRect{x2 + 1, 0, x2 + 31, 12};
        dc.DrawText(texts[i], measured[i], DtCalcRect | DtSingleLine);
        right = std::max(right, measured[i].right);
    }
    int height = 1;
    for (const GdiRect& m : measured)
        height += std::max(12, m.Height()) - 1;
    // Below and right of the end point; measured up to the newest bars or the pane's foot, they
    // turn to its other side rather than run over the price scale or the time axis. Turned left,
    // they keep off the measured line, on the side of the end point it does not come from.
    const int width = right - (x2 + 1);
    const GdiRect& pane = m_mouseCtl.Mouse().pipsPane->Rect();
    const bool turned = x2 + 1 + width > m_axis.GetPlotRight();
    const int left = turned ? std::max(0, x2 - 1 - width) : x2 + 1;
    bool above = turned && y1 > y2;
    if (above ? y2 - 1 - height < pane.top : y2 + 1 + height > pane.bottom)
        above = !above;
    const int top = std::clamp(above ? y2 - 1 - height : y2 + 1, int(pane.top), std::max(int(pane.top), pane.bottom - height));
    GdiRect box{left, top, left + width, top};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            box.top = box.bottom - 1;
        box.bottom = box.top + std::max(12, measured[i].Height());
        dc.Rectangle(box);
        GdiRect inner = box;
        dc.DrawText(texts[i], inner, DtSingleLine | DtNoClip);
    }
    dc.RestoreDC();
}

} // namespace kh
