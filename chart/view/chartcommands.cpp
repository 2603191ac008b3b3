// The chart view's commands: objects, panes, scales, the main series' symbol, period and style,
// drawing tools, display toggles and navigation. Every entry point that changes a chart's
// indicators asks the one lock check first (chartlock.h).

#include "chart/view/chartcommands.h"

#include <algorithm>
#include <mutex>
#include <span>

#include <QLineEdit>

#include "chart/model/basedata.h"
#include "chart/model/charthost.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartdialogs.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartview.h"
#include "platform/msgbox.h"

namespace kh {

using namespace chartcmd;

namespace {

constexpr uint32_t kFiberTypeId = 1000000;

int PeriodOf(const CChartObject* o)
{
    return o && o->IsIndicator() ? static_cast<const CIndicator*>(o)->GetPeriod() : 0;
}

void GiveDefaultAppearance(CChartObjectView& view)
{
    const CChartObject* o = view.GetObject();
    const std::vector<uint8_t> block = o->NewAppearance(0);
    view.SetAppearance(block.data(), uint32_t(std::min<size_t>(block.size(), o->GetAppearanceSize(0))));
}

} // namespace

// ---------------------------------------------------------------- shared steps

void CChartView::CommonEnding()
{
    m_host.SetLayersView(this);
    RelinkScales();
    Layout();
    update();
}

void CChartView::RefuseLocked(const char* text) { MessageBox(this, QString::fromUtf8(text), QString(), MB_OK); }

bool CChartView::RefuseIfLocked(const char* text)
{
    if (!IsChartLocked(*this))
        return false;
    RefuseLocked(text);
    return true;
}

std::vector<CChartObjectView*> CChartView::MainSeriesViews() const
{
    std::vector<CChartObjectView*> out;
    for (const auto& v : m_views)
        if (v->IsBaseData())
            out.push_back(v.get());
    return out;
}

// The main series a command acts on: the only one, or the one the user chooses; null for none
// or a cancelled choice.
CChartObjectView* CChartView::ChooseMainSeries()
{
    const std::vector<CChartObjectView*> mains = MainSeriesViews();
    if (mains.empty())
        return nullptr;
    if (mains.size() == 1)
        return mains.front();
    CChartObjectView* chosen = nullptr;
    IChartDialogs* d = m_host.Dialogs();
    if (!d || !d->ChooseData(*this, mains, chosen) || std::find(mains.begin(), mains.end(), chosen) == mains.end())
        return nullptr;
    return chosen;
}

CChartObjectView* CChartView::FirstViewOfDragPane() const
{
    return m_dragPane ? FindFirstViewInPane(m_dragPane) : nullptr;
}

void CChartView::Select(CChartObjectView* view)
{
    if (m_selected && m_selected != view)
        m_selected->SetSelected(false);
    m_selected = view;
    if (view)
        view->SetSelected(true);
}

void CChartView::RetagToolScales(ATOM oldKey, ATOM newKey)
{
    if (oldKey == newKey)
        return;
    for (const auto& v : m_views)
        if (v->IsTool() && v->GetScale() && v->GetScale()->GetScaleAtom() == oldKey)
            v->SetScaleAtom(newKey);
}

// ---------------------------------------------------------------- the dispatcher

bool CChartView::OnCommand(uint32_t id)
{
    IChartDialogs* dialogs = m_host.Dialogs();
    switch (id) {
    case kDeleteKey:
    case kDelete: DeleteSelected(); return true;
    case kBringToTop: BringSelected(true); return true;
    case kBringToBack: BringSelected(false); return true;
    case kMakeClone: CloneSelectedTool(); return true;
    case kProperties: ShowSelectedProperties(0); return true;
    case kObjectColors: ShowSelectedProperties(1); return true;
    case kObjectsManager:
        if (dialogs)
            dialogs->ObjectsManager(*this, IsChartLocked(*this));
        m_host.SetLayersView(this);
        update();
        return true;
    case kTrafficLight:
        if (m_selected && m_selected->GetObject())
            m_host.AddToTrafficLight(m_selected->GetObject());
        return true;
    case kSetAlert:
        if (m_selected && m_selected->GetObject()) {
            m_selected->GetObject()->CreateAlert();
            update();
        }
        return true;
    case kApplyKPaint: ApplyKPaintToIndicator(); return true;
    case kKPaintStrategies:
        if (!RefuseIfLocked("You cannot apply KPaint to locked chart") && dialogs)
            dialogs->Fibers(*this);
        return true;
    case kLinkScale: LinkPriceScale(true); return true;
    case kUnlinkScale: LinkPriceScale(false); return true;
    case kAutoScale: ToggleScaleFlag(false); return true;
    case kLogScale: ToggleScaleFlag(true); return true;
    case kRenameArea: RenameArea(); return true;
    case kOverlay: OverlaySymbol(); return true;
    case kSymbolTyped: {
        const QString text = m_symbolEdit ? m_symbolEdit->text() : QString();
        if (m_symbolEdit)
            m_symbolEdit->clear();
        OnSymbolTyped(text);
        return true;
    }
    case kShiftBack:
    case kShiftForward:
        SetScrollOffset(m_axis.ScrollOffset() + (id == kShiftBack ? 1 : -1));
        update();
        return true;
    case kZoomIn: ZoomIn(); return true;
    case kZoomOut: ZoomOut(); return true;
    case kPipsMeter:
        m_pipsMeter = !m_pipsMeter;
        m_pipsPane = nullptr;
        m_pipsCount = 0;
        update();
        return true;
    case kIndicatorsInfo: ToggleIndicatorsInfo(); return true;
    case kToggleTools: ToggleTools(); return true;
    case kEscape:
        m_cropPhase = 0;
        update();
        return true;
    case kCrop:
        m_cropPhase = 1;
        update();
        return true;
    case kUnlinkWindow:
        if (m_host.IsLinkedToQuotesWindow(this))
            m_host.UnlinkFromQuotesWindow(this);
        update();
        return true;
    case kSavePicture: {
        QString path = m_host.DataFolder();
        if (CChartObject* only = GetOnlyMainSeries())
            path += ExportFileName(only->GetName(), QStringLiteral(".png"));
        if (dialogs && dialogs->PictureFile(*this, path) && !path.isEmpty())
            SavePicture(path);
        return true;
    }
    case kSaveText: SaveText(); return true;
    case kAddStudy:
        if (RefuseIfLocked("You cannot add study to locked chart"))
            return true;
        if (dialogs)
            dialogs->AddIndicator(*this);
        RelinkScales();
        m_host.SetLayersView(this);
        update();
        return true;
    case kChartSettings:
        if (dialogs && dialogs->ChartSettings(*this)) {
            Layout();
            update();
        }
        return true;
    case kChangeSymbolPeriod: ChangeSymbolPeriod(); return true;
    case kHideObject:
        if (m_selected) {
            m_selected->SetVisible(!m_selected->IsVisible());
            m_host.SetLayersView(this);
            update();
        }
        return true;
    case kMakeFloat: MakeFloat(); return true;
    case kApplyTemplate: m_record.OnApplyTemplate(); return true;
    case kSaveTemplate: m_record.OnSaveTemplate(); return true;
    case kReplicate: m_record.OnReplicate(); return true;
    case kGoToDate: GoToDate(); return true;
    case kDigitalZoom: ToggleDigitalZoom(); return true;
    case kToggleCaption: ToggleCaption(); return true;
    case kPlacePendingTool: PlacePendingTool(); return true;
    default: break;
    }
    if (StyleOfCommand(id)) {
        ChangeStyle(id);
        return true;
    }
    if (TimeframeOfCommand(id)) {
        ChangeTimeframe(id);
        return true;
    }
    if (const std::optional<int> mode = CrossModeOfCommand(id)) {
        SetCrossHairMode(*mode);
        return true;
    }
    if (ToolOfCommand(id)) {
        ChooseTool(id);
        return true;
    }
    if (id >= kSelectItemFirst && id <= kSelectItemLast) {
        SelectHitItem(int(id - kSelectItemFirst));
        return true;
    }
    return false;
}

sChartUiState CChartView::ChartUiState() const
{
    sChartUiState st;
    st.digitalZoom = m_digitalZoom != 0;
    st.cropping = m_cropPhase != 0;
    st.toolsShown = m_toolsShown;
    st.pipsMeter = m_pipsMeter;
    st.toolCommand = m_toolCommand == kDeselectTool ? 0 : m_toolCommand;
    return st;
}

// ---------------------------------------------------------------- object commands

void CChartView::BringSelected(bool toTop)
{
    if (!m_selected)
        return;
    auto it = std::find_if(m_views.begin(), m_views.end(), [this](const auto& v) { return v.get() == m_selected; });
    if (it == m_views.end())
        return;
    std::unique_ptr<CChartObjectView> view = std::move(*it);
    m_views.erase(it);
    // The list is painted from its end to its head: the head is on top.
    if (toTop)
        m_views.insert(m_views.begin(), std::move(view));
    else
        m_views.push_back(std::move(view));
    CommonEnding();
}

void CChartView::CloneSelectedTool()
{
    CChartObject* source = m_selected ? m_selected->GetObject() : nullptr;
    if (!source || !source->IsTool())
        return;
    std::unique_ptr<CChartObject> made = m_host.Factory().CreateTool(source->GetTypeId());
    if (!made)
        return;
    std::shared_ptr<CChartObject> tool(std::move(made));
    std::unique_ptr<CChartObjectView> view = tool->CreateView(this);
    if (!view)
        return;
    tool->CopyFrom(*source);
    if (!m_host.Registry().RegisterTool(tool))
        return;
    if (CChartArea* pane = PaneOf(m_selected))
        view->SetPane(pane, source->GetDigits());
    AddObjectView(std::move(view));
    m_host.SetLayersView(this);
    update();
}

bool CChartView::OpenProperties(CChartObjectView& view, bool canChooseSource, int startPage)
{
    IChartDialogs* dialogs = m_host.Dialogs();
    return dialogs && view.GetObject() && dialogs->ObjectProperties(*this, view, canChooseSource, startPage);
}

void CChartView::ShowSelectedProperties(int page)
{
    if (!m_selected)
        return;
    CChartObject* o = m_selected->GetObject();
    if (o && o->IsIndicator() && !o->IsBaseData() && RefuseIfLocked("You cannot change studies on locked chart"))
        return;
    if (OpenProperties(*m_selected, true, page) && o && o->IsIndicator())
        m_host.Registry().RecalcSymbol(o->GetSymbolName(), PeriodOf(o));
    update();
}

void CChartView::DeleteSelected()
{
    if (!m_selected)
        return;
    CChartObject* o = m_selected->GetObject();
    if (o && o->IsBaseData() && HasSingleMainSeries())
        return;
    if (o && o->IsIndicator() && !o->IsBaseData() && RefuseIfLocked("You cannot change studies on locked chart"))
        return;
    CChartObjectView* v = m_selected;
    v->UnlinkScale();
    m_selected = nullptr;
    // This chart's view goes with the use it counted; other charts keep theirs.
    TakeOutView(v);
    if (o)
        m_host.Registry().ReleaseChartObject(o);
    RemoveEmptyPanes();
    UpdateTitle();
    CommonEnding();
}

void CChartView::TakeOutView(CChartObjectView* v)
{
    auto it = std::find_if(m_views.begin(), m_views.end(), [v](const auto& own) { return own.get() == v; });
    if (it == m_views.end())
        return;
    if (CChartArea* p = PaneOf(v))
        p->DetachScale(v->GetScale());
    CChartObject* o = v->GetObject();
    if (o && o->GetCurrentView() == v)
        o->SetCurrentView(nullptr);
    if (m_axis.ReferenceSeries() && static_cast<CChartObject*>(m_axis.ReferenceSeries()) == o)
        m_axis.SetReferenceSeries(nullptr);
    m_views.erase(it);
}

void CChartView::SelectHitItem(int index)
{
    if (index < 0 || index >= int(m_hitList.size()))
        return;
    CChartObjectView* v = m_hitList[size_t(index)];
    if (std::none_of(m_views.begin(), m_views.end(), [v](const auto& own) { return own.get() == v; }))
        return;
    Select(v);
    setCursor(Qt::ArrowCursor);
    update();
}

// ---------------------------------------------------------------- KPaint

void CChartView::ApplyKPaintToIndicator()
{
    if (RefuseIfLocked("You cannot apply KPaint to locked chart"))
        return;
    IChartRegistry& registry = m_host.Registry();
    std::unique_ptr<CChartObject> made = m_host.Factory().CreateChartObject(kFiberTypeId);
    IChartDialogs* d = m_host.Dialogs();
    if (!made || !d)
        return;
    std::shared_ptr<CChartObject> fiber(std::move(made));
    std::vector<uint8_t> block;
    if (!d->KPaintSheet(*this, fiber.get(), registry.GetChartObjectCount(), block))
        return;  // the fiber goes with its last reference
    if (auto* links = dynamic_cast<IFiberLinks*>(fiber.get()))
        links->ReleaseSourceRefs();
    fiber->SetPropertiesBlock(block.data(), block.size());
    AddFiber(fiber);
    update();
}

CChartObjectView* CChartView::AddFiber(std::shared_ptr<CChartObject> fiberObject)
{
    if (!fiberObject)
        return nullptr;
    CChartObject* fiber = m_host.Registry().RegisterChartObject(std::move(fiberObject));
    if (!fiber)
        return nullptr;
    CChartArea* pane = m_panes.GetAt(0);
    const auto* links = dynamic_cast<const IFiberLinks*>(fiber);
    if (links && links->UsedAsIndicator()) {
        pane = AddArea(0.5);
        pane->SetName(fiber->GetName());
    }
    if (!pane)
        return nullptr;
    std::unique_ptr<CChartObjectView> view = fiber->CreateView(this);
    if (!view)
        return nullptr;
    fiber->SetCurrentView(view.get());
    GiveDefaultAppearance(*view);
    view->SetPane(pane, fiber->GetDigits());
    CChartObjectView* out = view.get();
    AddObjectView(std::move(view));
    m_host.Registry().RecalcSymbol(QString(), -10);
    CommonEnding();
    return out;
}

// ---------------------------------------------------------------- adding

void CChartView::AddObjectView(std::unique_ptr<CChartObjectView> view)
{
    if (view)
        m_views.push_back(std::move(view));
}

CChartArea* CChartView::AddArea(double weight)
{
    CChartArea* pane = m_panes.AddPane(weight, PricePane());
    Layout();
    return pane;
}

CChartArea* CChartView::PricePane() const
{
    for (const auto& v : m_views)
        if (v->IsBaseData())
            return PaneOf(v.get());
    return nullptr;
}

void CChartView::AddIndicatorById(uint32_t typeId)
{
    if (RefuseIfLocked("You cannot add indicators to locked chart"))
        return;
    const std::vector<CChartObjectView*> mains = MainSeriesViews();
    if (mains.empty())
        return;
    CChartObjectView* mainView = mains.front();
    CChartObject* main = mainView->GetObject();
    std::unique_ptr<CChartObject> made = m_host.Factory().CreateChartObject(typeId);
    if (!made)
        return;
    std::shared_ptr<CChartObject> object(std::move(made));
    std::unique_ptr<CChartObjectView> view = object->CreateView(this);
    if (!view)
        return;
    GiveDefaultAppearance(*view);
    const int preferred = object->GetPreferredSourceLine();
    object->SetSource(main, preferred >= 0 ? preferred : main->GetDefaultLine());
    object->SyncWithSource();
    CChartObject* registered = m_host.Registry().RegisterChartObject(object);
    if (!registered)
        return;
    // The pane of this chart's view of the series: the series' latest view may be in another chart.
    CChartArea* pane = PaneOf(mainView);
    if (object->HasOwnPane()) {
        pane = AddArea(0.5);
        pane->SetName(object->GetName());
    }
    if (!pane)
        return;
    view->SetPane(pane, object->GetDigits());
    CChartObjectView* added = view.get();
    AddObjectView(std::move(view));
    IChartRegistry& registry = m_host.Registry();
    registry.RecalcSymbol(object->GetSymbolName(), PeriodOf(object.get()));
    CommonEnding();
    // Cancelled properties keep the indicator with its defaults.
    if (OpenProperties(*added, true, 0)) {
        registry.RecalcSymbol(object->GetSymbolName(), PeriodOf(object.get()));
        update();
    }
}

// ---------------------------------------------------------------- removing

void CChartView::RemoveRemovableObjects()
{
    const bool locked = IsChartLocked(*this);
    Select(nullptr);
    IChartRegistry& registry = m_host.Registry();
    for (int i = int(m_views.size()) - 1; i >= 0; --i) {
        if (i >= int(m_views.size()))
            continue;  // a release took more than one view
        CChartObjectView* v = m_views[size_t(i)].get();
        CChartObject* o = v->GetObject();
        if (!o || o->IsBaseData() || (locked && !o->IsTool()))
            continue;
        v->UnlinkScale();
        TakeOutView(v);
        registry.ReleaseChartObject(o);
    }
    RemoveEmptyPanes();
    CommonEnding();
}

void CChartView::RemoveObjectView(CChartObject* object)
{
    if (!object)
        return;
    CChartObjectView* current = object->GetCurrentView();
    auto it = std::find_if(m_views.begin(), m_views.end(), [current](const auto& v) { return v.get() == current; });
    if (!current || it == m_views.end())
        return;
    if (m_selected == current)
        m_selected = nullptr;
    if (CChartArea* p = PaneOf(current))
        p->DetachScale(current->GetScale());
    m_views.erase(it);
    object->SetCurrentView(nullptr);
    RemoveEmptyPanes();
    update();
}

void CChartView::DetachAllViews()
{
    Select(nullptr);
    while (!m_views.empty()) {
        if (CChartArea* p = PaneOf(m_views.back().get()))
            p->DetachScale(m_views.back()->GetScale());
        CChartObject* o = m_views.back()->GetObject();
        m_views.pop_back();
        if (o)
            o->ReleaseUse();
    }
    m_axis.SetReferenceSeries(nullptr);
}

// ---------------------------------------------------------------- scales and panes

void CChartView::LinkPriceScale(bool link)
{
    if (!m_selected)
        Select(FirstViewOfDragPane());
    if (!m_selected || !m_selected->GetScale())
        return;
    if (link) {
        CPriceScale* root = m_selected->GetScale()->GetRoot();
        CPriceScale* partner = nullptr;
        IChartDialogs* d = m_host.Dialogs();
        if (!d || !d->LinkPriceScale(*this, m_selected, partner) || !partner)
            return;
        partner = partner->GetRoot();
        if (partner == root)
            return;
        root->SetPartner(partner);
        partner->SetPartner(root);
    } else {
        m_selected->UnlinkScale();
    }
    m_host.SetLayersView(this);
    update();
}

void CChartView::ToggleScaleFlag(bool logarithmic)
{
    CChartObjectView* v = FirstViewOfDragPane();
    if (!v || !v->GetScale())
        return;
    if (logarithmic)
        v->GetScale()->ToggleLogarithmic();
    else
        v->GetScale()->ToggleAutoScale();
    m_host.SetLayersView(this);
    update();
}

void CChartView::RenameArea()
{
    IChartDialogs* d = m_host.Dialogs();
    if (!m_dragPane || !d)
        return;
    QString name = m_dragPane->GetName();
    if (!d->RenameArea(*this, name))
        return;
    m_dragPane->SetName(name);
    update();
}

// ---------------------------------------------------------------- main series

void CChartView::ChangeStyle(uint32_t command)
{
    const std::optional<int> style = StyleOfCommand(command);
    if (!style)
        return;
    if (command == kMarketProfile)
        MessageBox(this, QStringLiteral("This style of charts not implemented yet"), QStringLiteral("Charting Software"),
                   MB_OK | MB_ICONWARNING);
    CChartObjectView* view = ChooseMainSeries();
    if (!view)
        return;
    m_host.Registry().AttachHistory(view->GetObject(), view, *style);
    update();
    UpdateTitle();
}

void CChartView::ChangeTimeframe(uint32_t command)
{
    const std::optional<sTimeframe> frame = TimeframeOfCommand(command);
    CChartObjectView* view = frame ? ChooseMainSeries() : nullptr;
    if (!view)
        return;
    CChartObject* series = view->GetObject();
    m_host.Registry().ChangeDataSymbol(series, view, series->GetSymbolName(), frame->period, frame->continuation);
    update();
    UpdateTitle();
}

void CChartView::OnSymbolTyped(const QString& text)
{
    const sTypedSymbol typed = ParseTypedSymbol(text);
    if (!typed.valid) {
        MessageBox(this, QStringLiteral("Period: enter a whole number of minutes, or D, W, M or Q."), QString(), MB_OK);
        return;
    }
    const bool chooser = MainSeriesViews().size() > 1;
    CChartObjectView* view = ChooseMainSeries();
    if (!view)
        return;
    CChartObject* series = view->GetObject();
    const QString symbol = typed.symbol.isEmpty() ? series->GetSymbolName() : typed.symbol;
    const int period = typed.period == 0 ? PeriodOf(series) : typed.period;
    RebindMainSeries(view, symbol, period, 0, chooser);
}

void CChartView::SetSymbol(const QString& symbol, int period)
{
    const std::vector<CChartObjectView*> mains = MainSeriesViews();
    if (mains.size() != 1)
        return;
    CChartObjectView* view = mains.front();
    CChartObject* series = view->GetObject();
    m_host.Registry().ChangeDataSymbol(series, view, symbol, period ? period : PeriodOf(series),
                                       series->GetContinuousMode());
    view->SetScaleAtom(series->GetScaleAtom());
    UpdateTitle();
    update();
}

void CChartView::ChangeSymbolPeriod()
{
    const bool chooser = MainSeriesViews().size() > 1;
    CChartObjectView* view = ChooseMainSeries();
    IChartDialogs* d = m_host.Dialogs();
    if (!view || !d)
        return;
    CChartObject* series = view->GetObject();
    QString symbol = series->GetSymbolName();
    int period = PeriodOf(series), continuous = series->GetContinuousMode();
    if (!d->SymbolAndPeriod(*this, symbol, period, continuous)) {
        if (chooser)
            UpdateTitle();
        return;
    }
    RebindMainSeries(view, symbol, period, continuous, chooser);
}

// The series of `view` takes another symbol or period; a series picked among several leaves its
// shared scale. The chart's tools follow the series' new scale key.
void CChartView::RebindMainSeries(CChartObjectView* view, const QString& symbol, int period, int continuous,
                                  bool leaveScale)
{
    const ATOM noted = view->GetScale() ? view->GetScale()->GetScaleAtom() : view->GetScaleAtom();
    m_host.Registry().ChangeDataSymbol(view->GetObject(), view, symbol, period, continuous);
    if (leaveScale)
        view->UnlinkScale();
    RetagToolScales(noted, view->GetScaleAtom());
    m_host.SetLayersView(this);
    RefreshObjectStates();
    RelinkScales();
    update();
    UpdateTitle();
}

void CChartView::OverlaySymbol()
{
    if (RefuseIfLocked("You cannot overlay ticker to locked chart"))
        return;
    IChartDialogs* d = m_host.Dialogs();
    if (!d)
        return;
    QString symbol;
    int period = m_host.DefaultPeriod(), continuous = 0;
    if (!d->SymbolAndPeriod(*this, symbol, period, continuous) || symbol.trimmed().isEmpty() || period <= 0)
        return;
    CChartObject* series = CreateMainSeries(symbol.left(32), period, continuous);
    if (!series)
        return;
    GiveDefaultAppearance(*m_views.back());
    m_host.Registry().RecalcSymbol(series->GetSymbolName(), period);
    CommonEnding();
}

void CChartView::DropSymbol(const QString& symbol)
{
    IChartDialogs* d = m_host.Dialogs();
    bool newSeries = false;
    if (!d || symbol.isEmpty() || !d->DropSymbol(*this, symbol, newSeries))
        return;
    if (!newSeries) {
        SetSymbol(symbol, 0);
        return;
    }
    if (!CreateMainSeries(symbol, 60, 0))
        return;
    GiveDefaultAppearance(*m_views.back());
    m_host.SetLayersView(this);
    UpdateTitle();
    update();
}

// ---------------------------------------------------------------- drawing tools

void CChartView::ChooseTool(uint32_t command)
{
    m_pendingView.reset();
    m_pendingTool.reset();
    if (command == m_toolCommand) {
        m_toolCommand = kDeselectTool;
        m_toolKey = 0;
        m_toolCursor = 0;
        unsetCursor();
        return;
    }
    SelectDrawingTool(command);
}

void CChartView::SelectDrawingTool(uint32_t command)
{
    m_toolCommand = command;
    const std::optional<sToolChoice> choice = ToolOfCommand(command);
    if (choice && choice->kind == 0) {
        m_pendingView.reset();
        m_pendingTool.reset();
        m_toolKey = 0;
        m_toolCursor = 0;
        unsetCursor();
        return;
    }
    if (choice) {
        m_pendingView.reset();
        std::unique_ptr<CChartObject> made = m_host.Factory().CreateTool(choice->kind);
        m_pendingTool = std::shared_ptr<CChartObject>(std::move(made));
        m_toolCursor = choice->cursor;
        setCursor(Qt::CrossCursor);
    }
    if (!m_pendingTool)
        return;
    m_pendingView = m_pendingTool->CreateView(this);
    m_toolKey = uint16_t(m_pendingTool->GetTypeId() & 0xFFFF);
}

void CChartView::PlacePendingTool()
{
    if (!m_pendingTool || !m_pendingView)
        return;
    if (!m_host.Registry().RegisterTool(m_pendingTool))
        return;
    GiveDefaultAppearance(*m_pendingView);
    if (!m_pendingView->GetPane())
        if (CChartArea* pane = m_dragPane ? m_dragPane : m_panes.GetAt(0))
            m_pendingView->SetPane(pane, m_pendingTool->GetDigits());
    AddObjectView(std::move(m_pendingView));
    m_host.SetLayersView(this);
    m_pendingTool.reset();
    RelinkScales();
    update();
}

// ---------------------------------------------------------------- the frame

void CChartView::ToggleCaption()
{
    m_captionShown = !m_captionShown;
    if (QWidget* frame = parentWidget())
        ApplyCaption(*frame, m_captionShown);
}

void CChartView::MakeFloat()
{
    if (RefuseIfLocked("You cannot move locked chart"))
        return;
    if (!m_host.CopyChartToNewFrame(*this, !m_floating))
        return;
    DetachAllViews();
    m_closing = true;
    SetMovedAway(true);
    if (QWidget* frame = parentWidget())
        QMetaObject::invokeMethod(frame, [frame]() { frame->close(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- navigation

void CChartView::ScrollToTime(FILETIME utc)
{
    CIndicator* reference = m_axis.ReferenceSeries();
    if (!reference)
        return;
    int index = 0, count = 0;
    {
        std::lock_guard lock(reference->BufferLock());
        const std::span<const FILETIME> times = reference->GetTimes();
        count = int(times.size());
        const auto it = std::find(times.begin(), times.end(), utc);
        index = it == times.end() ? 0 : int(it - times.begin());
    }
    const std::optional<int> offset = GoToOffset(index, count, m_axis.Capacity());
    if (offset)
        SetScrollOffset(*offset);
    else {
        m_axis.SetScrollOffset(0);
        m_panes.SetScrollCopy(0, true);
    }
    update();
}

void CChartView::GoToDate()
{
    IChartDialogs* d = m_host.Dialogs();
    if (!d || !m_axis.ReferenceSeries())
        return;
    FILETIME local = LocalTime(FileTimeNow());
    if (!d->GoToDate(*this, local))
        return;
    // The dialog works in the charts' time zone; the bars are in UTC.
    const FILETIME utc = local - (LocalTime(local) - local);
    ScrollToTime(utc);
}

void CChartView::CropAtBar(int x)
{
    if (!m_axis.ReferenceSeries())
        return;
    const int offset = CropOffset(m_axis.XToBar(x), m_axis.Capacity(), m_axis.ExtraLeftBars());
    SetScrollOffset(offset);
    m_panes.SetScrollCopy(offset, true);
    update();
}

} // namespace kh
