/*
 * Hosts one chart as a Qt widget: it holds the list of object views, lays out the time axis, panes
 * and price scales, and hands mouse, key and menu input to the mouse controller and the command
 * object. An object appears through a view that is given a pane; RelinkScales then ties views of
 * the same scale together, and Layout assigns the rectangles. Views refer to panes, scales and
 * objects, so DropObject, RemoveAllObjects and RemoveEmptyPanes must also tell the mouse
 * controller to forget what has gone. Scrolling goes through SetScrollOffset, which keeps the axis
 * and the panes on the same offset.
 */
#include "chart/view/chartview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include "chart/view/chartlock.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "chart/model/basedata.h"
#include "chart/model/charthost.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "core/kit/helpers.h"
#include "platform/rectpaint.h"

namespace kh {

namespace {

constexpr int kScrollBarHeight = 16;

} // namespace

namespace {

// "EURUSD, 60 min: 1.08523" for each main series, joined by " | ".
QString LastPricesText(const CChartView& view)
{
    // A chart without a main series gives an empty string, since indicators and tools are passed
    // over.
    QStringList prices;
    for (int i = 0; i < view.GetObjectViewCount(); ++i)
        if (const CChartObjectView* v = view.GetObjectViewAt(i); v->IsBaseData())
            if (CChartObject* o = v->GetObject())
                prices.push_back(v->GetName() + QStringLiteral(": ") + o->GetLastValueText(kLineClose, 0));
    return prices.join(QStringLiteral(" | "));
}

// What screen readers, and the end-to-end test through them, read of a chart: its title, and
// the last price of each main series.
class CChartAccessible : public QAccessibleWidget {
public:
    explicit CChartAccessible(CChartView* view) : QAccessibleWidget(view, QAccessible::Chart) {}
    QString text(QAccessible::Text t) const override
    {
        // The cast relies on ChartAccessible, which builds this class only for a widget matched by
        // the CChartView class name.
        const auto* view = static_cast<const CChartView*>(widget());
        if (t == QAccessible::Name)
            return view->Title();
        if (t == QAccessible::Value)
            return LastPricesText(*view);
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ChartAccessible(const QString& className, QObject* object)
{
    // Qt offers every object that needs an accessible interface to the factory, trying its base
    // class names too, so the name is matched exactly. Returning null leaves the object to the
    // other factories.
    if (className == QLatin1String(CChartView::staticMetaObject.className()) && object && object->isWidgetType())
        return new CChartAccessible(static_cast<CChartView*>(object));
    return nullptr;
}

} // namespace

CChartView::CChartView(IChartViewHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_panes(m_axis), m_labelFont(MakeGdiFont(QStringLiteral("FigurineCB LetterSP"), -36, 700)),
      m_crossFont(MakeGdiFont(QStringLiteral("Arial"), -16)), m_pipsFont(MakeGdiFont(QStringLiteral("FigurineCB LetterSP"), -13, 700))
{
    // A function-local static is initialised once per process, so the factory is installed once
    // however many charts are opened.
    static const bool accessible = (QAccessible::installFactory(ChartAccessible), true);
    (void)accessible;
    // Qt no longer clears the background before a paint, so paintEvent has to cover every pixel of
    // the exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_axis.SetColour(m_panes.TextColour());
    m_s.scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_s.scrollBar->setObjectName(QStringLiteral("TimeScroll"));
    m_s.scrollBar->hide();
    m_mouseCtl.Init();
    connect(m_s.scrollBar, &QScrollBar::valueChanged, this, [this](int pos) {
        // The bar counts up from its minimum while the axis counts from the newest end: with
        // maximum 500 and page 100, position 400 gives offset 0 and position 350 gives -50. A
        // value equal to the stored position is ignored, so setting the bar from the axis does not
        // scroll the chart a second time.
        const sTimeScrollInfo& s = m_axis.ScrollInfo();
        if (!s.valid || pos == s.position)
            return;
        SetScrollOffset(pos - s.maximum + s.page);
        update();
    });
    m_symbolEdit = m_commands.CreateSymbolEdit();
}

CChartView::~CChartView()
{
    // The views go before the panes that hold their scales.
    m_s.views.clear();
}

FILETIME CChartView::LocalTime(FILETIME utc) const { return m_host.ChartHost().FileTimeToLocalTime(utc); }

CChartArea* PaneOf(const CChartObjectView* v)
{
    // Null comes back for a null view, for a view without a pane, and for a pane that is not a
    // CChartArea, so callers test the result before using it.
    return v ? dynamic_cast<CChartArea*>(v->GetPane()) : nullptr;
}

// ---------------------------------------------------------------- building

CChartObject* CChartView::CreateMainSeries(const QString& symbol, int period, int source)
{
    IChartRegistry& registry = m_host.Registry();
    // A series of its own, even beside another chart of the same symbol and period: a change of
    // symbol, timeframe or chart style on one chart is that chart's alone. The bars' history is
    // what they share.
    std::unique_ptr<CChartObject> made = m_host.Factory().CreateMainSeries();
    auto* main = dynamic_cast<IMainSeries*>(made.get());
    if (!main)
        return nullptr;
    // Symbol and period are set before registration, the same order in which applying a template
    // does it.
    main->SetSymbolAndPeriod(symbol, period);
    CChartObject* series = registry.RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
    if (!series)
        return nullptr;
    // The axis gets its reference series before the view is added, because AddObjectView already
    // runs a layout.
    m_axis.SetReferenceSeries(static_cast<CIndicator*>(series));
    CChartObjectView* view = AddObjectView(series, nullptr, 1.0);
    Layout();
    // The history is attached last, as the call needs the view that AddObjectView has just made.
    registry.AttachHistory(series, view, series->GetChartStyle());
    UpdateTitle();
    update();
    return series;
}

CChartObjectView* CChartView::AddObjectView(CChartObject* object, CChartArea* pane, double newPaneWeight)
{
    if (!object)
        return nullptr;
    std::unique_ptr<CChartObjectView> view = object->CreateView(this);
    // Without a pane the object gets a new one. The panes are laid out at once, so the new pane
    // has its rectangle before the view is placed in it.
    if (!pane) {
        pane = m_panes.AddPane(newPaneWeight, PricePane());
        GdiRect r = m_panes.LayoutRect();
        r.bottom -= 1;
        m_panes.Layout(r);
    }
    // The 4 is a starting number of digits; RefreshObjectStates later replaces it with the
    // object's own.
    view->SetPane(pane, 4);
    m_s.views.push_back(std::move(view));
    RelinkScales();
    Layout();
    return m_s.views.back().get();
}

// Removes every view of the object but does not release the object itself, unlike
// RemoveAllObjects. An object with no view here changes nothing except, where it matches, the
// axis's reference series.
void CChartView::DropObject(CChartObject* object)
{
    bool dropped = false;
    for (auto it = m_s.views.begin(); it != m_s.views.end();) {
        if ((*it)->GetObject() == object) {
            // The scale is reached through the view, so it has to leave the pane before the erase
            // destroys that view.
            if (CChartArea* p = PaneOf(it->get()))
                p->DetachScale((*it)->GetScale());
            it = m_s.views.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (dropped)
        m_mouseCtl.ForgetGone();
    // Checked even when no view was dropped, so the axis does not keep a pointer to a series that
    // is going away.
    if (m_axis.ReferenceSeries() && static_cast<CChartObject*>(m_axis.ReferenceSeries()) == object)
        m_axis.SetReferenceSeries(nullptr);
    if (dropped) {
        Layout();
        update();
    }
}

void CChartView::RemoveAllObjects()
{
    IChartRegistry& registry = m_host.Registry();
    // Works from the back and reads the list afresh each round, so no iterator is held across the
    // release. The object pointer is taken first because the view must be gone before its object
    // is released. An object shown by two views is released twice, once for each view. No layout
    // or repaint follows; the caller does both.
    while (!m_s.views.empty()) {
        CChartObject* o = m_s.views.back()->GetObject();
        if (CChartArea* p = PaneOf(m_s.views.back().get()))
            p->DetachScale(m_s.views.back()->GetScale());
        m_s.views.pop_back();
        if (o)
            registry.ReleaseChartObject(o);
    }
    m_mouseCtl.ForgetGone();
    m_axis.SetReferenceSeries(nullptr);
}

void CChartView::Layout()
{
    // Space is taken from the bottom up. With a height of 400, an axis of 20 and the scroll bar
    // shown, the bar covers 384 to 400, the axis 364 to 384 and the panes 0 to 364.
    GdiRect client{0, 0, width(), height()};
    const int axisH = m_axis.Height();
    if (m_s.scrollShown) {
        m_s.scrollBar->setGeometry(0, client.bottom - kScrollBarHeight, client.right, kScrollBarHeight);
        client.bottom -= kScrollBarHeight;
    }
    m_axis.SetRect({client.left, client.bottom - axisH, client.right, client.bottom});
    m_panes.SetPricePane(PricePane());
    m_panes.Layout({client.left, client.top, client.right, client.bottom - axisH});
    // Read after the panes are laid out, then given to each scale below so that their strips are
    // equally wide.
    const int strip = m_panes.PriceScaleWidth();
    for (const auto& v : m_s.views) {
        CPriceScale* scale = v->GetScale();
        // A scale that follows a master is not attached on its own; only the master takes a strip
        // in the pane.
        if (!scale || v->HasMasterScale())
            continue;
        if (CChartArea* p = PaneOf(v.get()))
            p->AttachScale(scale);
        scale->SetStripWidth(strip);
    }
}

void CChartView::UpdateTitle()
{
    QString names, descriptions;
    for (const auto& v : m_s.views) {
        if (!v->IsBaseData())
            continue;
        if (!names.isEmpty()) {
            names += QStringLiteral(" | ");
            descriptions += QStringLiteral(" | ");
        }
        names += v->GetName();
        descriptions += v->GetLongDescription();
    }
    // Names and descriptions list the main series in view order, so two series give "A | B - a |
    // b". With no main series only the " - " remains.
    m_title = names + QStringLiteral(" - ") + descriptions;
    if (QWidget* frame = parentWidget())
        frame->setWindowTitle(m_title);
    Q_EMIT titleChanged(m_title);
}

void CChartView::RelinkScales()
{
    // Rectangles come first, for every scale that sits in a pane; the links between scales are
    // made in the second pass.
    for (const auto& v : m_s.views)
        if (CPriceScale* s = v->GetScale())
            if (CChartArea* p = PaneOf(v.get()))
                s->SetRect(p->Rect());
    for (int pi = 0; pi < m_panes.Count(); ++pi) {
        CChartArea* pane = m_panes.GetAt(pi);
        for (size_t i = 0; i < m_s.views.size(); ++i) {
            if (PaneOf(m_s.views[i].get()) != pane || !m_s.views[i]->GetScale())
                continue;
            // The earliest view of a scale atom in a pane becomes the master of the later ones.
            // With views A, B and C on one atom, A's round links B and C to A; in B's round C
            // already has a master and is left alone, so no chain forms. The order of the view
            // list therefore decides who leads.
            for (size_t j = i + 1; j < m_s.views.size(); ++j) {
                CChartObjectView* later = m_s.views[j].get();
                if (PaneOf(later) == pane && later->GetScale() && later->GetScaleAtom() == m_s.views[i]->GetScaleAtom() &&
                    !later->GetScale()->Master() && later->GetScale() != m_s.views[i]->GetScale())
                    later->GetScale()->SetMaster(m_s.views[i]->GetScale());
            }
        }
    }
}

void CChartView::SetScrollOffset(int offset, bool panesKeep)
{
    // Caps how far the chart scrolls past its newest bar: 200 visible bars with 20 extra on the
    // left allow 170, while 15 visible bars fall back to 3. There is no lower bound here.
    const int limit = std::max(3, m_axis.VisibleBars() - m_axis.ExtraLeftBars() - 10);
    m_axis.SetScrollOffset(std::min(offset, limit));
    // The panes get the offset read back from the axis, not the argument, so they follow the
    // capped value.
    m_panes.SetScrollCopy(m_axis.ScrollOffset(), panesKeep);
}

void CChartView::RemoveEmptyPanes()
{
    // Mark and sweep: all panes are flagged unused, those holding a view are flagged again, and
    // the rest are removed. The mouse controller may still point at a removed pane, hence
    // ForgetGone before the layout.
    m_panes.MarkAllUnused();
    for (const auto& v : m_s.views)
        if (CChartArea* p = PaneOf(v.get()))
            p->SetInUse(true);
    m_panes.RemoveUnused();
    m_mouseCtl.ForgetGone();
    Layout();
}

void CChartView::RefreshObjectStates()
{
    for (const auto& v : m_s.views) {
        CChartObject* o = v->GetObject();
        if (!o)
            continue;
        // A drawing tool takes its digits from the scale it is drawn on. This must precede the
        // line that passes the object's digits to the view.
        if (o->IsTool())
            o->SetDigits(m_host.Registry().GetDigitsByAtom(v->GetScaleAtom()));
        v->SetScaleDigits(o->GetDigits());
    }
}

bool CChartView::ShowsSymbol(const QString& symbol) const
{
    // An empty symbol matches any chart, even one without a main series.
    if (symbol.isEmpty())
        return true;
    for (const auto& v : m_s.views)
        if (v->IsBaseData() && v->GetObject()->GetSymbolName() == symbol)
            return true;
    return false;
}

void CChartView::ShowSyncedCursor(FILETIME barTime)
{
    if (m_look.crossMode == kCrossNone)
        return;
    // The time is converted with this chart's own axis and period, since the chart that sent it
    // may show another timeframe.
    m_mouseCtl.ShowSyncedCursorAt(int(m_axis.TimeToBarCentreX(barTime, m_axis.Period())));
    update();
}

// ---------------------------------------------------------------- queries

CChartObjectView* CChartView::GetObjectViewAt(int index) const
{
    return index >= 0 && index < int(m_s.views.size()) ? m_s.views[size_t(index)].get() : nullptr;
}

CChartObject* CChartView::GetOnlyMainSeries() const
{
    CChartObject* found = nullptr;
    for (const auto& v : m_s.views) {
        if (!v->IsBaseData())
            continue;
        // A second main series makes the answer null, the same as having none; callers that accept
        // several must search the views themselves, as OnReplicate does.
        if (found)
            return nullptr;
        found = v->GetObject();
    }
    return found;
}

CChartObject* CChartView::FindSeriesOfScale(ATOM key) const
{
    // A main series before an indicator.
    for (const bool mainSeries : {true, false})
        for (const auto& v : m_s.views)
            if ((mainSeries ? v->IsBaseData() : v->IsIndicator()) && v->GetScaleAtom() == key)
                return v->GetObject();
    return nullptr;
}

CChartObjectView* CChartView::FindFirstViewInPane(const IChartPane* pane) const
{
    for (const auto& v : m_s.views)
        if (v->GetPane() == pane)
            return v.get();
    return nullptr;
}

CPriceScale* CChartView::FindPriceScaleInArea(const IChartPane* pane, ATOM scaleKey, const CChartObjectView* asking) const
{
    // The asking view is left out, or it would find its own scale instead of one to share.
    for (const auto& v : m_s.views)
        if (v.get() != asking && v->GetPane() == pane && v->GetScale() && v->GetScaleAtom() == scaleKey)
            return v->GetScale();
    return nullptr;
}

GdiRect CChartView::LinkIconRect() const { return CornerButtons(width(), height(), m_panes.PriceScaleWidth()).link; }

// ---------------------------------------------------------------- what the mouse controller asks

bool CChartView::ChartLocked() const { return IsChartLocked(*this); }

bool CChartView::ChartUnusable() const { return IsChartUnusable(*this); }

void CChartView::ObjectsChanged() { m_host.SetLayersView(this); }

void CChartView::SyncCursor(FILETIME barTime) { m_host.SyncCursor(barTime, this); }

void CChartView::LinkToQuotesWindow(const QPoint& globalPos) { m_host.LinkChartToQuotesWindowAt(this, globalPos); }

void CChartView::ShowChartMenu(const QPoint& p) { m_commands.ShowChartMenu(p); }

void CChartView::ShowObjectMenu(const QPoint& p) { m_commands.ShowObjectMenu(p); }

void CChartView::ShowScaleMenu(CChartArea* pane, const QPoint& p) { m_commands.ShowScaleMenu(pane, p); }

void CChartView::ShowUnlinkMenu(const QPoint& p) { m_commands.ShowUnlinkMenu(p); }

bool CChartView::OpenProperties(CChartObjectView& view, bool canChooseSource, int startPage)
{
    return m_commands.OpenProperties(view, canChooseSource, startPage);
}

void CChartView::CropAtBar(int x) { m_commands.CropAtBar(x); }

void CChartView::ChangeSymbolPeriod() { m_commands.ChangeSymbolPeriod(); }

void CChartView::ChooseTool(uint32_t command) { m_commands.ChooseTool(command); }

// ---------------------------------------------------------------- events

bool CChartView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QString title;
        const QString text = m_mouseCtl.ToolTipAt(help->pos(), &title);
        // With nothing to show, any old tip is hidden and the event ignored. Otherwise the title
        // stands above the text, or alone when there is no text.
        if (title.isEmpty() && text.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text.isEmpty() ? title : title + QLatin1Char('\n') + text, this);
        }
        return true;
    }
    return QWidget::event(e);
}

void CChartView::mouseMoveEvent(QMouseEvent* e)
{
    // The button state comes from the controller's own record of presses, not from the event.
    m_mouseCtl.OnMouseMove(int(e->position().x()), int(e->position().y()), e->modifiers().testFlag(Qt::ShiftModifier),
                m_mouseCtl.Mouse().buttonDown);
}

void CChartView::mousePressEvent(QMouseEvent* e)
{
    const int x = int(e->position().x()), y = int(e->position().y());
    if (e->button() == Qt::LeftButton)
        m_mouseCtl.OnLButtonDown(x, y);
    else if (e->button() == Qt::RightButton)
        m_mouseCtl.OnRButtonDown(x, y);
}

void CChartView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_mouseCtl.OnLButtonUp(int(e->position().x()), int(e->position().y()));
    else if (e->button() == Qt::RightButton)
        m_mouseCtl.OnRButtonUp();
}

void CChartView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_mouseCtl.OnLButtonDblClk(int(e->position().x()), int(e->position().y()), e->modifiers().testFlag(Qt::ControlModifier));
}

// The right press shows the menus; the frame must not add its own.
void CChartView::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CChartView::wheelEvent(QWheelEvent* e)
{
    SetScrollOffset(m_axis.ScrollOffset() + WheelBars(e->angleDelta().y()));
    update();
    e->accept();
}

void CChartView::resizeEvent(QResizeEvent*)
{
    Layout();
    // The edit box is kept at the bottom left, so it has to move whenever the height changes.
    if (m_symbolEdit)
        m_symbolEdit->move(21, height() - 19);
}

void CChartView::paintEvent(QPaintEvent* e)
{
    // Only what shows of a window under others takes the kept layers.
    QImage image = PaintSurface(QSize(std::max(1, width()), std::max(1, height())));
    // The image has the size of the whole widget, at least 1 by 1, and is drawn for the bounding
    // rectangle of the exposed area. Only the rectangles of the exposed region are then copied to
    // the screen.
    PaintInto(image, m_livePaint, e->rect());
    QPainter p(this);
    PaintRectByRect(p, e->region(), [&](const QRect& r) { p.drawImage(r.topLeft(), image, r); });
}

void CChartView::leaveEvent(QEvent*) { update(); }

void CChartView::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);
    // These keys are handled before Ctrl is looked at, so Ctrl+Left scrolls just as Left does.
    switch (e->key()) {
    case Qt::Key_Plus: m_commands.ZoomIn(); return;
    case Qt::Key_Minus: m_commands.ZoomOut(); return;
    case Qt::Key_Right: m_commands.ScrollBars(1); return;
    case Qt::Key_Left: m_commands.ScrollBars(-1); return;
    case Qt::Key_F12: OnCommand(chartcmd::kDigitalZoom); return;
    case Qt::Key_F11: OnCommand(chartcmd::kToggleTools); return;
    case Qt::Key_Escape:
        m_mouseCtl.ArmCrop(false);
        update();
        return;
    default: break;
    }
    if (ctrl && e->key() >= Qt::Key_1 && e->key() <= Qt::Key_5) {
        // Indexed by distance from the 1 key: Ctrl+3 gives index 2, kCrossMarkersOnly. The table
        // needs one entry for each key in the range tested above.
        static constexpr int kModes[] = {kCrossNone, kCrossMarkers, kCrossMarkersOnly, kCrossOnly, kCrossVertical};
        m_look.crossMode = kModes[e->key() - Qt::Key_1];
        update();
        return;
    }
    // The keys the context menus show beside their entries.
    static constexpr struct {
        int key;
        bool ctrl;
        uint32_t command;
    } kKeys[] = {{Qt::Key_Delete, false, chartcmd::kDeleteKey}, {Qt::Key_T, true, chartcmd::kBringToTop},
                 {Qt::Key_B, true, chartcmd::kBringToBack}, {Qt::Key_O, true, chartcmd::kObjectsManager},
                 {Qt::Key_A, true, chartcmd::kSetAlert}};
    // Ctrl must match as well as the key: T alone or Ctrl+Delete runs no command and goes on to
    // QWidget, which lets the parent have it.
    for (const auto& k : kKeys)
        if (e->key() == k.key && ctrl == k.ctrl) {
            OnCommand(k.command);
            return;
        }
    QWidget::keyPressEvent(e);
}

// To be called after m_look has been changed. The scroll bar flag is set before Layout, which
// reads it to decide whether to reserve the bar's height.
void CChartView::LookChanged()
{
    m_look.label.truncate(255);
    m_s.scrollShown = m_look.scrollBarMode == kScrollBarAlways;
    m_s.scrollBar->setVisible(m_s.scrollShown);
    Layout();
    update();
}

} // namespace kh
