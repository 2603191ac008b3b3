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
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/dialoginterface.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartlook.h"
#include "chart/view/chartmouse.h"
#include "chart/view/chartviewstate.h"
#include "chart/view/commandhandler.h"
#include "chart/view/commandview.h"
#include "chart/view/panes.h"
#include "chart/view/timeaxis.h"
#include "chart/view/chartview.h"
#include "chart/view/chartviewhost.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"

namespace kh {

using namespace chartcmd;

namespace {

// Gives 0 for null and for anything that is not an indicator, so callers may pass an object
// unchecked and treat a result of 0 as no period. The cast relies on IsIndicator having been asked
// first.
int PeriodOf(const CChartObject* o)
{
    return o && o->IsIndicator() ? static_cast<const CIndicator*>(o)->GetPeriod() : 0;
}

// Puts on a view the appearance its own object makes for a new one. The view must already have an
// object, which is used here without a test for null.
void GiveDefaultAppearance(CChartObjectView& view)
{
    const CChartObject* o = view.GetObject();
    const std::vector<uint8_t> block = o->NewAppearance(0);
    // The length passed is the smaller of the block made and the size the object states, so the
    // view is never told of more bytes than the block holds.
    view.SetAppearance(block.data(), uint32_t(std::min<size_t>(block.size(), o->GetAppearanceSize(0))));
}

} // namespace

// ---------------------------------------------------------------- shared steps

const sChartMouse& CChartCommandHandler::Mouse() const { return m_v.Mouse(); }

// The common last steps after views were added, removed or reordered. The scales are linked anew
// before the panes are laid out, and the paint is requested once both are done.
void CChartCommandHandler::CommonEnding()
{
    m_v.Host().SetLayersView(&m_v.Chart());
    m_v.RelinkScales();
    m_v.Layout();
    m_v.RequestPaint();
}

void CChartCommandHandler::RefuseLocked(const char* text) { MessageBox(&m_v.Widget(), QString::fromUtf8(text), QString(), MB_OK); }

// `save` returns true when it succeeded, or false with its reason in the string. A false without a
// reason ends silently, so an export that wants its failure shown must fill the string.
void CChartCommandHandler::TellExportFailure(const QString& command, const std::function<bool(QString*)>& save)
{
    QString why;
    {
        // The user's own command: answered each time here, not once for the file.
        CCallerTellsSaveFailure tells;
        if (save(&why) || why.isEmpty())
            return;
    }
    // The inner scope has closed by now: the guard covers the saving itself and is gone while the
    // message box is open.
    MessageBox(&m_v.Widget(), QStringLiteral("The chart is not saved.\n%1").arg(why), command, MB_OK | MB_ICONERROR);
}

// True means the command must stop, and the user has already been told why, so callers return
// without a message of their own. An unlocked chart gives false and shows nothing.
bool CChartCommandHandler::RefuseIfLocked(const char* text)
{
    if (!IsChartLocked(m_v.Chart()))
        return false;
    RefuseLocked(text);
    return true;
}

// The pointers are borrowed from the chart's view list and come in its order, topmost first. They
// hold only until a view is taken out of that list.
std::vector<CChartObjectView*> CChartCommandHandler::MainSeriesViews() const
{
    std::vector<CChartObjectView*> out;
    for (const auto& v : m_s.views)
        if (v->IsBaseData())
            out.push_back(v.get());
    return out;
}

// The main series a command acts on: the only one, or the one the user chooses; null for none
// or a cancelled choice.
CChartObjectView* CChartCommandHandler::ChooseMainSeries()
{
    const std::vector<CChartObjectView*> mains = MainSeriesViews();
    if (mains.empty())
        return nullptr;
    if (mains.size() == 1)
        return mains.front();
    CChartObjectView* chosen = nullptr;
    IChartDialogs* d = m_v.Host().Dialogs();
    // The answer counts only if it is one of the views offered. That also covers a dialog that
    // returns true but leaves the choice null, since the list holds no null.
    if (!d || !d->ChooseData(m_v.Chart(), mains, chosen) || std::find(mains.begin(), mains.end(), chosen) == mains.end())
        return nullptr;
    return chosen;
}

// The pane meant is the one the mouse state holds as its drag pane, not the pane of the selected
// object. Null when there is no such pane.
CChartObjectView* CChartCommandHandler::FirstViewOfDragPane() const
{
    return Mouse().dragPane ? m_v.FindFirstViewInPane(Mouse().dragPane) : nullptr;
}

// Moves the chart's drawing tools from one scale key to another after their series changed its
// key. Tools are matched by the key of the scale their view is on; those on another key, or on no
// scale, stay as they are.
void CChartCommandHandler::RetagToolScales(ATOM oldKey, ATOM newKey)
{
    if (oldKey == newKey)
        return;
    for (const auto& v : m_s.views)
        if (v->IsTool() && v->GetScale() && v->GetScale()->GetScaleAtom() == oldKey) {
            // The view is given the new key before the tool object behind it, so both name the
            // same scale when the loop goes on to the next tool.
            v->SetScaleAtom(newKey);
            // The tool object too: its digits and its new alerts' symbol are found by its atom.
            if (auto* tool = dynamic_cast<IDrawingTool*>(v->GetObject()))
                tool->BindScaleAtom(newKey);
        }
}

// ---------------------------------------------------------------- the dispatcher

bool CChartCommandHandler::OnCommand(uint32_t id)
{
    // The groups are asked in turn and the first that knows the id ends the search. Each returns
    // true for an id it knows even if there was nothing to do, so false here means that no group
    // has such a command.
    return OnObjectCommand(id) || OnChartCommand(id) || OnViewCommand(id) || OnRuleCommand(id);
}

// The selected object's commands and the object dialogs.
bool CChartCommandHandler::OnObjectCommand(uint32_t id)
{
    IChartDialogs* dialogs = m_v.Host().Dialogs();
    switch (id) {
    case kDeleteKey:
    case kDelete: DeleteSelected(); return true;
    case kBringToTop: BringSelected(true); return true;
    case kBringToBack: BringSelected(false); return true;
    case kMakeClone: CloneSelectedTool(); return true;
    case kProperties: ShowSelectedProperties(0); return true;
    case kObjectColors: ShowSelectedProperties(1); return true;
    case kObjectsManager:
        // The dialog is opened on a locked chart too and is told of the lock, instead of the
        // command being refused. The refresh below runs whatever the dialog did.
        if (dialogs)
            dialogs->ObjectsManager(m_v.Chart(), IsChartLocked(m_v.Chart()));
        m_v.Host().SetLayersView(&m_v.Chart());
        m_v.RequestPaint();
        return true;
    case kTrafficLight:
        // Without a selection nothing happens, yet the command counts as handled, so the later
        // groups are not asked about it.
        if (Mouse().selected && Mouse().selected->GetObject())
            m_v.Host().AddToTrafficLight(Mouse().selected->GetObject());
        return true;
    case kSetAlert:
        if (Mouse().selected && Mouse().selected->GetObject()) {
            Mouse().selected->GetObject()->CreateAlert();
            m_v.RequestPaint();
        }
        return true;
    case kApplyKPaint: ApplyKPaintToIndicator(); return true;
    case kKPaintStrategies:
        // The lock is asked first, so a locked chart gets its message even when there are no
        // dialogs to open.
        if (!RefuseIfLocked("You cannot apply KPaint to locked chart") && dialogs)
            dialogs->Fibers(m_v.Chart());
        return true;
    default: return false;
    }
}

// Scales, panes, the typed symbol and scrolling.
bool CChartCommandHandler::OnChartCommand(uint32_t id)
{
    switch (id) {
    case kLinkScale: LinkPriceScale(true); return true;
    case kUnlinkScale: LinkPriceScale(false); return true;
    case kAutoScale: ToggleScaleFlag(false); return true;
    case kLogScale: ToggleScaleFlag(true); return true;
    case kRenameArea: RenameArea(); return true;
    case kOverlay: OverlaySymbol(); return true;
    case kSymbolTyped: {
        const QString text = m_v.SymbolEdit() ? m_v.SymbolEdit()->text() : QString();
        // The text was copied out above and the field is emptied before the text is acted on, so
        // it ends up empty even if the entry is refused or the choice of a series is cancelled.
        if (m_v.SymbolEdit())
            m_v.SymbolEdit()->clear();
        OnSymbolTyped(text);
        return true;
    }
    case kShiftBack:
    case kShiftForward:
        // Back raises the scroll offset by one bar and forward lowers it: from 5, back gives 6 and
        // forward gives 4.
        m_v.SetScrollOffset(m_v.Axis().ScrollOffset() + (id == kShiftBack ? 1 : -1));
        m_v.RequestPaint();
        return true;
    case kZoomIn: ZoomIn(); return true;
    case kZoomOut: ZoomOut(); return true;
    default: return false;
    }
}

// Display toggles, exports, the chart's dialogs and its frame.
bool CChartCommandHandler::OnViewCommand(uint32_t id)
{
    IChartDialogs* dialogs = m_v.Host().Dialogs();
    switch (id) {
    case kPipsMeter:
        m_v.Look().pipsMeter = !m_v.Look().pipsMeter;
        m_v.ResetPipsMeter();
        m_v.RequestPaint();
        return true;
    case kIndicatorsInfo:
        m_v.Look().indicatorsInfo = !m_v.Look().indicatorsInfo;
        m_v.RequestPaint();
        return true;
    case kToggleTools:
        m_v.Look().toolsShown = !m_v.Look().toolsShown;
        m_v.RequestPaint();
        return true;
    case kEscape:
        m_v.ArmCrop(false);
        m_v.RequestPaint();
        return true;
    case kCrop:
        m_v.ArmCrop(true);
        m_v.RequestPaint();
        return true;
    case kUnlinkWindow:
        if (m_v.Host().IsLinkedToQuotesWindow(&m_v.Chart()))
            m_v.Host().UnlinkFromQuotesWindow(&m_v.Chart());
        m_v.RequestPaint();
        return true;
    case kSavePicture: {
        // The data folder and a name made from the main series are only the proposal. The dialog
        // may replace the path, and a declined dialog or an empty path saves nothing.
        QString path = m_v.Host().DataFolder() + ChartFileName(m_v.Chart(), QStringLiteral(".png"));
        if (dialogs && dialogs->PictureFile(m_v.Chart(), path) && !path.isEmpty())
            TellExportFailure(QStringLiteral("Save Chart as Image"), [&](QString* why) { return SavePicture(path, why); });
        return true;
    }
    case kSaveText: TellExportFailure(QStringLiteral("Save to Text"), [&](QString* why) { return SaveText(why); }); return true;
    case kAddStudy:
        if (RefuseIfLocked("You cannot add study to locked chart"))
            return true;
        if (dialogs)
            dialogs->AddIndicator(m_v.Chart());
        // Done whether or not the dialog added a study, as it returns no result to go by.
        m_v.RelinkScales();
        m_v.Host().SetLayersView(&m_v.Chart());
        m_v.RequestPaint();
        return true;
    case kChartSettings:
        if (dialogs && dialogs->ChartSettings(m_v.Chart())) {
            m_v.Layout();
            m_v.RequestPaint();
        }
        return true;
    case kChangeSymbolPeriod: ChangeSymbolPeriod(); return true;
    case kHideObject:
        if (Mouse().selected) {
            Mouse().selected->SetVisible(!Mouse().selected->IsVisible());
            m_v.Host().SetLayersView(&m_v.Chart());
            m_v.RequestPaint();
        }
        return true;
    case kMakeFloat: MakeFloat(); return true;
    case kApplyTemplate: m_v.OnApplyTemplate(); return true;
    case kSaveTemplate: m_v.OnSaveTemplate(); return true;
    case kReplicate: m_v.OnReplicate(); return true;
    case kGoToDate: GoToDate(); return true;
    case kDigitalZoom:
        m_v.Look().digitalZoom = !m_v.Look().digitalZoom;
        m_v.RequestPaint();
        return true;
    case kToggleCaption: ToggleCaption(); return true;
    case kPlacePendingTool: PlacePendingTool(); return true;
    default: return false;
    }
}

// The commands whose meaning a table gives: styles, timeframes, cross-hair modes, drawing tools
// and the "Select Object" items.
bool CChartCommandHandler::OnRuleCommand(uint32_t id)
{
    // The tests here and below ask whether the table has an entry, not what its value is, so a
    // style or mode whose value is 0 still counts as found.
    if (StyleOfCommand(id)) {
        ChangeStyle(id);
        return true;
    }
    if (TimeframeOfCommand(id)) {
        ChangeTimeframe(id);
        return true;
    }
    if (const std::optional<int> mode = CrossModeOfCommand(id)) {
        m_v.Look().crossMode = *mode;
        m_v.RequestPaint();
        return true;
    }
    // The tool table needs the host's factory, so which ids are tool commands depends on the tools
    // that factory offers.
    if (ToolOfCommand(m_v.Host().Factory(), id)) {
        ChooseTool(id);
        return true;
    }
    // The menu's items have consecutive ids, both ends included. Taking off the first gives the
    // item's position from zero: the id three above kSelectItemFirst is item 3.
    if (id >= kSelectItemFirst && id <= kSelectItemLast) {
        m_v.OnSelectObjectItem(int(id - kSelectItemFirst));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- object commands

void CChartCommandHandler::BringSelected(bool toTop)
{
    if (!Mouse().selected)
        return;
    // The list owns its views, so the selected raw pointer is looked up by address. A selection
    // that is not in this chart's list changes nothing.
    auto it = std::find_if(m_s.views.begin(), m_s.views.end(), [this](const auto& v) { return v.get() == Mouse().selected; });
    if (it == m_s.views.end())
        return;
    std::unique_ptr<CChartObjectView> view = std::move(*it);
    // Only the emptied slot is erased. The view itself lives on in `view`, so the pointer kept as
    // the selection stays valid while the view changes its place.
    m_s.views.erase(it);
    // The list is painted from its end to its head: the head is on top.
    if (toTop)
        m_s.views.insert(m_s.views.begin(), std::move(view));
    else
        m_s.views.push_back(std::move(view));
    CommonEnding();
}

// Makes a second tool of the selected one's type, copies the content over and adds it to this
// chart. Until RegisterTool succeeds only local variables hold the new tool and its view, so any
// earlier return drops both and leaves the chart as it was.
void CChartCommandHandler::CloneSelectedTool()
{
    CChartObject* source = Mouse().selected ? Mouse().selected->GetObject() : nullptr;
    if (!source || !source->IsTool())
        return;
    std::unique_ptr<CChartObject> made = m_v.Host().Factory().CreateTool(source->GetTypeId());
    if (!made)
        return;
    std::shared_ptr<CChartObject> tool(std::move(made));
    std::unique_ptr<CChartObjectView> view = tool->CreateView(&m_v.ChartWindow());
    if (!view)
        return;
    // Copied before the tool is registered, so the registry never receives a blank tool.
    tool->CopyFrom(*source);
    if (!m_v.Host().Registry().RegisterTool(tool))
        return;
    // The copy goes to the pane of the original. If that has none, the new view is added without a
    // pane.
    if (CChartArea* pane = PaneOf(Mouse().selected))
        view->SetPane(pane, source->GetDigits());
    m_v.AddObjectView(std::move(view));
    m_v.Host().SetLayersView(&m_v.Chart());
    m_v.RequestPaint();
}

// False stands for a cancelled dialog as well as for no dialogs or no object, so callers
// recalculate only after properties that were really accepted.
bool CChartCommandHandler::OpenProperties(CChartObjectView& view, bool canChooseSource, int startPage)
{
    IChartDialogs* dialogs = m_v.Host().Dialogs();
    return dialogs && view.GetObject() && dialogs->ObjectProperties(m_v.Chart(), view, canChooseSource, startPage);
}

void CChartCommandHandler::ShowSelectedProperties(int page)
{
    if (!Mouse().selected)
        return;
    CChartObject* o = Mouse().selected->GetObject();
    // The lock protects the studies only: properties of drawing tools and of the main series can
    // still be opened on a locked chart.
    if (o && o->IsIndicator() && !o->IsBaseData() && RefuseIfLocked("You cannot change studies on locked chart"))
        return;
    // Only an accepted change to an indicator asks for new values, for its symbol and period. A
    // tool has nothing to recalculate here and is just painted again.
    if (OpenProperties(*Mouse().selected, true, page) && o && o->IsIndicator())
        m_v.Host().Registry().RecalcSymbol(o->GetSymbolName(), PeriodOf(o));
    m_v.RequestPaint();
}

void CChartCommandHandler::DeleteSelected()
{
    if (!Mouse().selected)
        return;
    // The object is fetched before its view is taken out, because it is still needed afterwards to
    // give back its use in the registry.
    CChartObject* o = Mouse().selected->GetObject();
    // The chart's last main series cannot be deleted, and the command then ends without a message.
    // With two of them, either may go.
    if (o && o->IsBaseData() && MainSeriesViews().size() == 1)
        return;
    if (o && o->IsIndicator() && !o->IsBaseData() && RefuseIfLocked("You cannot change studies on locked chart"))
        return;
    CChartObjectView* v = Mouse().selected;
    // The scale is unlinked while the view is still in the chart. After TakeOutView the pointer
    // `v` must not be used again.
    v->UnlinkScale();
    // This chart's view goes with the use it counted; other charts keep theirs.
    m_v.TakeOutView(v);
    if (o)
        m_v.Host().Registry().ReleaseChartObject(o);
    // Follows the removal of the view, since only then can its pane turn out to be empty.
    m_v.RemoveEmptyPanes();
    m_v.UpdateTitle();
    CommonEnding();
}

// ---------------------------------------------------------------- KPaint

void CChartCommandHandler::ApplyKPaintToIndicator()
{
    if (RefuseIfLocked("You cannot apply KPaint to locked chart"))
        return;
    IChartRegistry& registry = m_v.Host().Registry();
    std::unique_ptr<CChartObject> made = m_v.Host().Factory().CreateFiber();
    IChartDialogs* d = m_v.Host().Dialogs();
    if (!made || !d)
        return;
    std::shared_ptr<CChartObject> fiber(std::move(made));
    // Filled by the sheet with the chosen properties. The fiber is not registered while the sheet
    // is open, so cancelling leaves nothing to undo in the registry.
    std::vector<uint8_t> block;
    if (!d->KPaintSheet(m_v.Chart(), fiber.get(), registry.GetChartObjectCount(), block))
        return;  // the fiber goes with its last reference
    // The references are released before the new block is set, so the release still works on the
    // properties the fiber had until then.
    if (auto* links = dynamic_cast<IFiberLinks*>(fiber.get()))
        links->ReleaseSourceRefs();
    fiber->SetPropertiesBlock(block.data(), block.size());
    AddFiber(fiber);
    m_v.RequestPaint();
}

// Registers a fiber, gives it a view in this chart and returns that view, which the chart owns.
// Null when there is no object, when registering fails, or when no pane or view can be had.
CChartObjectView* CChartCommandHandler::AddFiber(std::shared_ptr<CChartObject> fiberObject)
{
    if (!fiberObject)
        return nullptr;
    CChartObject* fiber = m_v.Host().Registry().RegisterChartObject(std::move(fiberObject));
    if (!fiber)
        return nullptr;
    // A fiber goes into the chart's first pane unless it is used as an indicator. In that case it
    // gets a new pane that carries its name.
    CChartArea* pane = m_v.Panes().GetAt(0);
    const auto* links = dynamic_cast<const IFiberLinks*>(fiber);
    if (links && links->UsedAsIndicator()) {
        pane = m_v.AddArea(0.5);
        pane->SetName(fiber->GetName());
    }
    if (!pane)
        return nullptr;
    std::unique_ptr<CChartObjectView> view = fiber->CreateView(&m_v.ChartWindow());
    if (!view)
        return nullptr;
    fiber->SetCurrentView(view.get());
    GiveDefaultAppearance(*view);
    view->SetPane(pane, fiber->GetDigits());
    // Taken before the move below, which hands the view over and leaves `view` empty.
    CChartObjectView* out = view.get();
    m_v.AddObjectView(std::move(view));
    m_v.Host().Registry().RecalcSymbol(QString(), -10);
    CommonEnding();
    return out;
}

// ---------------------------------------------------------------- adding

void CChartCommandHandler::AddIndicatorById(uint32_t typeId)
{
    if (RefuseIfLocked("You cannot add indicators to locked chart"))
        return;
    // The new indicator is computed from the first main series in the view list, with no question
    // to the user even if there are several. A chart without one cannot take an indicator.
    const std::vector<CChartObjectView*> mains = MainSeriesViews();
    if (mains.empty())
        return;
    CChartObjectView* mainView = mains.front();
    CChartObject* main = mainView->GetObject();
    std::unique_ptr<CChartObject> made = m_v.Host().Factory().CreateChartObject(typeId);
    if (!made)
        return;
    std::shared_ptr<CChartObject> object(std::move(made));
    std::unique_ptr<CChartObjectView> view = object->CreateView(&m_v.ChartWindow());
    if (!view)
        return;
    GiveDefaultAppearance(*view);
    const int preferred = object->GetPreferredSourceLine();
    object->SetSource(main, preferred >= 0 ? preferred : main->GetDefaultLine());
    // Needs the source set above, and comes before registering so that the registry gets an object
    // already in step with its source.
    object->SyncWithSource();
    CChartObject* registered = m_v.Host().Registry().RegisterChartObject(object);
    if (!registered)
        return;
    // The pane of this chart's view of the series: the series' latest view may be in another chart.
    CChartArea* pane = PaneOf(mainView);
    if (object->HasOwnPane()) {
        pane = m_v.AddArea(0.5);
        pane->SetName(object->GetName());
    }
    if (!pane)
        return;
    view->SetPane(pane, object->GetDigits());
    CChartObjectView* added = view.get();
    m_v.AddObjectView(std::move(view));
    IChartRegistry& registry = m_v.Host().Registry();
    // The values with the default settings are asked for before the properties open. A second
    // recalculation follows only if the user accepts them.
    registry.RecalcSymbol(object->GetSymbolName(), PeriodOf(object.get()));
    CommonEnding();
    // Cancelled properties keep the indicator with its defaults.
    if (OpenProperties(*added, true, 0)) {
        registry.RecalcSymbol(object->GetSymbolName(), PeriodOf(object.get()));
        m_v.RequestPaint();
    }
}

// ---------------------------------------------------------------- removing

void CChartCommandHandler::RemoveRemovableObjects()
{
    // A lock does not refuse this command but narrows it: drawing tools still go, while indicators
    // and fibers stay. The main series stay in either case.
    const bool locked = IsChartLocked(m_v.Chart());
    // The selection is cleared first, so that it cannot point to a view that is taken out below.
    m_v.Select(nullptr);
    IChartRegistry& registry = m_v.Host().Registry();
    // Runs from the end because taking out view i moves only the views behind it, which were
    // already visited: with five views, removing number 3 leaves 0 to 2 where they were.
    for (int i = int(m_s.views.size()) - 1; i >= 0; --i) {
        if (i >= int(m_s.views.size()))
            continue;  // a release took more than one view
        CChartObjectView* v = m_s.views[size_t(i)].get();
        // Read while the view is still there; the release below needs the object after the view
        // has gone.
        CChartObject* o = v->GetObject();
        if (!o || o->IsBaseData() || (locked && !o->IsTool()))
            continue;
        v->UnlinkScale();
        m_v.TakeOutView(v);
        registry.ReleaseChartObject(o);
    }
    m_v.RemoveEmptyPanes();
    CommonEnding();
}

// ---------------------------------------------------------------- scales and panes

void CChartCommandHandler::LinkPriceScale(bool link)
{
    // Without a selection the first view of the drag pane is selected and acted on, and it stays
    // selected afterwards.
    if (!Mouse().selected)
        m_v.Select(FirstViewOfDragPane());
    if (!Mouse().selected || !Mouse().selected->GetScale())
        return;
    if (link) {
        CPriceScale* root = Mouse().selected->GetScale()->GetRoot();
        CPriceScale* partner = nullptr;
        IChartDialogs* d = m_v.Host().Dialogs();
        if (!d || !d->LinkPriceScale(m_v.Chart(), Mouse().selected, partner) || !partner)
            return;
        // Linking works on the roots, so two scales that are already linked to others join as
        // whole groups. Equal roots mean both are in one group already, and going on would make a
        // root its own partner.
        partner = partner->GetRoot();
        if (partner == root)
            return;
        // Partnership is kept on both sides: each root names the other, so the link can be
        // followed from either scale.
        root->SetPartner(partner);
        partner->SetPartner(root);
    } else {
        Mouse().selected->UnlinkScale();
    }
    m_v.Host().SetLayersView(&m_v.Chart());
    m_v.RequestPaint();
}

// Switches the logarithmic scale for true and automatic scaling for false. It acts on the first
// view of the drag pane, whatever object is selected.
void CChartCommandHandler::ToggleScaleFlag(bool logarithmic)
{
    CChartObjectView* v = FirstViewOfDragPane();
    if (!v || !v->GetScale())
        return;
    if (logarithmic)
        v->GetScale()->ToggleLogarithmic();
    else
        v->GetScale()->ToggleAutoScale();
    m_v.Host().SetLayersView(&m_v.Chart());
    m_v.RequestPaint();
}

void CChartCommandHandler::RenameArea()
{
    IChartDialogs* d = m_v.Host().Dialogs();
    if (!Mouse().dragPane || !d)
        return;
    // The dialog starts with the present name and edits it in place. The result is taken as it
    // comes, an empty name included.
    QString name = Mouse().dragPane->GetName();
    if (!d->RenameArea(m_v.Chart(), name))
        return;
    Mouse().dragPane->SetName(name);
    m_v.RequestPaint();
}

// ---------------------------------------------------------------- main series

void CChartCommandHandler::ChangeStyle(uint32_t command)
{
    const std::optional<int> style = StyleOfCommand(command);
    if (!style)
        return;
    if (command == kMarketProfile)
        MessageBox(&m_v.Widget(), QStringLiteral("This style of charts not implemented yet"), QStringLiteral("Charting Software"),
                   MB_OK | MB_ICONWARNING);
    CChartObjectView* view = ChooseMainSeries();
    if (!view)
        return;
    m_v.Host().Registry().AttachHistory(view->GetObject(), view, *style);
    m_v.RequestPaint();
    m_v.UpdateTitle();
}

void CChartCommandHandler::ChangeTimeframe(uint32_t command)
{
    const std::optional<sTimeframe> frame = TimeframeOfCommand(command);
    // The command is looked up before a series is chosen, so an id without a timeframe never makes
    // the user pick one.
    CChartObjectView* view = frame ? ChooseMainSeries() : nullptr;
    if (!view)
        return;
    CChartObject* series = view->GetObject();
    // The series keeps its symbol; only its period and continuation are replaced by those the
    // table gives for the command.
    m_v.Host().Registry().ChangeDataSymbol(series, view, series->GetSymbolName(), frame->period, frame->continuation);
    m_v.RequestPaint();
    m_v.UpdateTitle();
}

void CChartCommandHandler::OnSymbolTyped(const QString& text)
{
    // The text is checked before a series is chosen, so a bad period is reported without first
    // asking which series it was meant for.
    const sTypedSymbol typed = ParseTypedSymbol(text);
    if (!typed.valid) {
        MessageBox(&m_v.Widget(), QStringLiteral("Period: enter a whole number of minutes, or D, W, M or Q."), QString(), MB_OK);
        return;
    }
    const bool chooser = MainSeriesViews().size() > 1;
    CChartObjectView* view = ChooseMainSeries();
    if (!view)
        return;
    CChartObject* series = view->GetObject();
    // A part the user left out keeps the series' present value. With no symbol and period 240, the
    // same symbol is shown at 240 minutes; with a symbol and period 0, the new symbol keeps the
    // old period.
    const QString symbol = typed.symbol.isEmpty() ? series->GetSymbolName() : typed.symbol;
    const int period = typed.period == 0 ? PeriodOf(series) : typed.period;
    RebindMainSeries(view, symbol, period, 0, chooser);
}

void CChartCommandHandler::ChangeSymbolPeriod()
{
    const bool chooser = MainSeriesViews().size() > 1;
    CChartObjectView* view = ChooseMainSeries();
    IChartDialogs* d = m_v.Host().Dialogs();
    if (!view || !d)
        return;
    CChartObject* series = view->GetObject();
    // The dialog is filled with what the series shows now and writes its answers into these same
    // variables, so a field left alone keeps its value.
    QString symbol = series->GetSymbolName();
    int period = PeriodOf(series), continuous = series->GetContinuousMode();
    if (!d->SymbolAndPeriod(m_v.Chart(), symbol, period, continuous)) {
        if (chooser)
            m_v.UpdateTitle();
        return;
    }
    RebindMainSeries(view, symbol, period, continuous, chooser);
}

// The series of `view` takes another symbol or period; a series picked among several leaves its
// shared scale. The chart's tools follow the series' new scale key.
void CChartCommandHandler::RebindMainSeries(CChartObjectView* view, const QString& symbol, int period, int continuous,
                                  bool leaveScale)
{
    // Must be read before the series is changed, since the view's key may be another one
    // afterwards. The key of the scale itself is preferred because RetagToolScales compares the
    // tools by the keys of their scales.
    const ATOM noted = view->GetScale() ? view->GetScale()->GetScaleAtom() : view->GetScaleAtom();
    m_v.Host().Registry().ChangeDataSymbol(view->GetObject(), view, symbol, period, continuous);
    if (leaveScale)
        view->UnlinkScale();
    // The series' scale takes its new key too: the next change finds the tools drawn meanwhile
    // by it.
    view->SetScaleAtom(view->GetScaleAtom());
    // Needs both keys: the one noted before the change and the one the view has now. If they are
    // equal, as after a change that keeps the key, the tools are left alone.
    RetagToolScales(noted, view->GetScaleAtom());
    m_v.Host().SetLayersView(&m_v.Chart());
    m_v.RefreshObjectStates();
    // Follows the retagging, so the scales are linked with the tools already under the new key.
    m_v.RelinkScales();
    m_v.RequestPaint();
    m_v.UpdateTitle();
}

void CChartCommandHandler::OverlaySymbol()
{
    if (RefuseIfLocked("You cannot overlay ticker to locked chart"))
        return;
    IChartDialogs* d = m_v.Host().Dialogs();
    if (!d)
        return;
    QString symbol;
    int period = m_v.Host().DefaultPeriod(), continuous = 0;
    // A cancelled dialog, a blank symbol or a period that is not positive ends the command without
    // a message.
    if (!d->SymbolAndPeriod(m_v.Chart(), symbol, period, continuous) || symbol.trimmed().isEmpty() || period <= 0)
        return;
    // At most the first 32 characters of the symbol are used, the same limit as for a dropped
    // symbol.
    AddSeries(symbol.left(32), period, continuous);
}

void CChartCommandHandler::AddSeries(const QString& symbol, int period, int continuous)
{
    CChartObject* series = m_v.CreateMainSeries(symbol, period, continuous);
    if (!series)
        return;
    // Relies on CreateMainSeries having put the new view at the end of the list. If views were
    // added elsewhere, this would restyle another object.
    GiveDefaultAppearance(*m_s.views.back());
    m_v.Host().Registry().RecalcSymbol(series->GetSymbolName(), period);
    CommonEnding();
}

void CChartCommandHandler::DropSymbol(const QString& symbol)
{
    IChartDialogs* d = m_v.Host().Dialogs();
    bool newSeries = false;
    // The dialog also decides what the drop means: `newSeries` tells an added series from a change
    // of the present one.
    if (!d || symbol.isEmpty() || !d->DropSymbol(m_v.Chart(), symbol, newSeries))
        return;
    if (!newSeries) {
        // The chart's one series takes the symbol as "Change Symbol/Timeframe" gives it one: its
        // drawing tools move to the new scale with it. Several series: nothing changes.
        const std::vector<CChartObjectView*> mains = MainSeriesViews();
        if (mains.size() != 1)
            return;
        CChartObject* series = mains.front()->GetObject();
        RebindMainSeries(mains.front(), symbol, PeriodOf(series), series->GetContinuousMode(), false);
        return;
    }
    // A second series is an overlay, refused on a locked chart as the overlay command is.
    if (RefuseIfLocked("You cannot overlay ticker to locked chart"))
        return;
    // In the chart's own period, the series the time axis follows (else its first main series):
    // the series shares the axis. An hour on a chart without one.
    int period = PeriodOf(m_v.Axis().ReferenceSeries());
    // Asked only if the axis gave no usable period. PeriodOf turns a missing reference series into
    // 0, which leads here and, if this gives nothing either, to the 60 minutes below.
    if (const std::vector<CChartObjectView*> mains = MainSeriesViews(); period <= 0 && !mains.empty())
        period = PeriodOf(mains.front()->GetObject());
    AddSeries(symbol.left(32), period > 0 ? period : 60, 0);
}

// ---------------------------------------------------------------- drawing tools

void CChartCommandHandler::ChooseTool(uint32_t command)
{
    // A tool still waiting to be placed is dropped in every case. Choosing the command that is
    // already active then switches the tool off instead of starting it again.
    m_v.DropPendingTool();
    if (command == Mouse().toolCommand) {
        m_v.SetToolChoice(kDeselectTool, 0);
        return;
    }
    SelectDrawingTool(command);
}

void CChartCommandHandler::SelectDrawingTool(uint32_t command)
{
    m_v.SetToolChoice(command, Mouse().toolKey);
    const std::optional<sToolChoice> choice = ToolOfCommand(m_v.Host().Factory(), command);
    // A choice of kind 0 has no tool to create: the command is noted with its key reset to 0 and
    // nothing is left pending. Any other kind gets a new tool that waits, with its cursor, until
    // PlacePendingTool adds it.
    if (choice && choice->kind == 0) {
        m_v.DropPendingTool();
        m_v.SetToolChoice(command, 0);
        return;
    }
    if (choice)
        m_v.PendTool(m_v.Host().Factory().CreateTool(choice->kind), choice->cursor);
}

void CChartCommandHandler::PlacePendingTool()
{
    if (!Mouse().pendingTool || !Mouse().pendingView)
        return;
    // Registered before the pending view is taken, so a refusal leaves tool and view pending as
    // they were.
    if (!m_v.Host().Registry().RegisterTool(Mouse().pendingTool))
        return;
    std::unique_ptr<CChartObjectView> view = m_v.TakePendingView();
    GiveDefaultAppearance(*view);
    // A view that already has a pane keeps it. Otherwise it goes to the drag pane, or to the first
    // pane if there is none.
    if (!view->GetPane())
        if (CChartArea* pane = Mouse().dragPane ? Mouse().dragPane : m_v.Panes().GetAt(0))
            view->SetPane(pane, Mouse().pendingTool->GetDigits());
    m_v.AddObjectView(std::move(view));
    m_v.Host().SetLayersView(&m_v.Chart());
    // Comes only now because the tool's digits are read from the pending state above.
    m_v.DropPendingTool();
    m_v.RelinkScales();
    m_v.RequestPaint();
}

// ---------------------------------------------------------------- the frame

void CChartCommandHandler::ToggleCaption()
{
    // The setting is changed even when the chart has no parent frame; only applying it needs one.
    m_v.Look().captionShown = !m_v.Look().captionShown;
    if (QWidget* frame = m_v.Widget().parentWidget())
        ApplyCaption(*frame, m_v.Look().captionShown);
}

void CChartCommandHandler::MakeFloat()
{
    if (RefuseIfLocked("You cannot move locked chart"))
        return;
    // The copy goes to a frame of the other kind, floating if this one is not and the reverse. The
    // views here are detached only once the copy exists, so a failure leaves this chart whole.
    if (!m_v.Host().CopyChartToNewFrame(m_v.Chart(), !m_s.floating))
        return;
    m_v.DetachAllViews();
    m_s.movedAway = true;
    // Closing is queued so that it runs from the event loop after this command has returned, not
    // while the chart inside the frame is still executing it. The frame is also the call's
    // context, so nothing runs if it is destroyed earlier.
    if (QWidget* frame = m_v.Widget().parentWidget())
        QMetaObject::invokeMethod(frame, [frame]() { frame->close(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- navigation

void CChartCommandHandler::ZoomIn()
{
    CChartTimeAxis& axis = m_v.Axis();
    // The width of a bar in pixels is the pixels per minute times the minutes in a bar: 0.1 pixels
    // per minute on 60-minute bars makes 6 pixels. ZoomInWidth gets that width and returns the
    // next one.
    axis.SetBarWidth(ZoomInWidth(axis.PixelsPerMinute() * axis.Period()));
    m_v.RequestPaint();
}

void CChartCommandHandler::ZoomOut()
{
    CChartTimeAxis& axis = m_v.Axis();
    axis.SetBarWidth(ZoomOutWidth(axis.PixelsPerMinute() * axis.Period()));
    m_v.RequestPaint();
}

// A positive delta scrolls the same way as the shift back command, a negative one the same way as
// shift forward.
void CChartCommandHandler::ScrollBars(int delta)
{
    m_v.SetScrollOffset(m_v.Axis().ScrollOffset() + delta);
    m_v.RequestPaint();
}

void CChartCommandHandler::ScrollToTime(FILETIME utc)
{
    CIndicator* reference = m_v.Axis().ReferenceSeries();
    if (!reference)
        return;
    int index = 0, count = 0;
    {
        // The span looks into the series' own buffer, so it is used only under this lock. Just the
        // index and the count leave the block.
        std::lock_guard lock(reference->BufferLock());
        const std::span<const FILETIME> times = reference->GetTimes();
        count = int(times.size());
        // The bar that holds the time: a minute picker seldom meets a bar's own time, and a time
        // past the last bar means the right end, not the first bar. Before the history: its start.
        // The bars are in time order.
        const auto after = std::upper_bound(times.begin(), times.end(), utc);
        // The bar before the first later one holds the time. With bars at 10:00, 11:00 and 12:00,
        // the time 11:30 finds 12:00 at 2 and gives 1, and 11:00 itself also gives 1; 13:00 gives
        // 2, and 9:00 would give -1 and is raised to 0. An empty series gives 0 with a count of 0.
        index = std::max(0, int(after - times.begin()) - 1);
    }
    const std::optional<int> offset = GoToOffset(index, count, m_v.Axis().Capacity());
    if (offset)
        m_v.SetScrollOffset(*offset);
    else {
        // Without an offset for that bar the chart goes back to offset 0, and the copy the panes
        // keep is set to match.
        m_v.Axis().SetScrollOffset(0);
        m_v.Panes().SetScrollCopy(0, true);
    }
    m_v.RequestPaint();
}

void CChartCommandHandler::GoToDate()
{
    IChartDialogs* d = m_v.Host().Dialogs();
    if (!d || !m_v.Axis().ReferenceSeries())
        return;
    // The picker opens at the present moment in the charts' time zone, and its answer comes back
    // in the same variable.
    FILETIME local = m_v.LocalTime(FileTimeNow());
    if (!d->GoToDate(m_v.Chart(), local))
        return;
    // The dialog works in the charts' time zone; the bars are in UTC.
    const FILETIME utc = local - (m_v.LocalTime(local) - local);
    // With charts two hours ahead of UTC, a picked 14:00 is turned into 16:00 by LocalTime; the
    // difference of two hours is taken off and the search is for 12:00 UTC.
    ScrollToTime(utc);
}

void CChartCommandHandler::CropAtBar(int x)
{
    if (!m_v.Axis().ReferenceSeries())
        return;
    // The pixel is turned into a bar first, and CropOffset works out the scrolling from that bar,
    // the number of bars that fit and the extra bars on the left.
    const int offset = CropOffset(m_v.Axis().XToBar(x), m_v.Axis().Capacity(), m_v.Axis().ExtraLeftBars());
    m_v.SetScrollOffset(offset);
    // The panes keep their own copy of the offset, so it is given the same value as the view.
    m_v.Panes().SetScrollCopy(offset, true);
    m_v.RequestPaint();
}

QString chartcmd::ChartFileName(const CChartView& chart, const QString& extension)
{
    // The names of the main series in view order, joined with a plus sign: series named A and B
    // give "A + B". Indicators and tools add nothing, and a chart without a main series passes an
    // empty name on.
    QStringList names;
    for (int i = 0; i < chart.GetObjectViewCount(); ++i)
        if (const CChartObjectView* v = chart.GetObjectViewAt(i); v && v->IsBaseData() && v->GetObject())
            names << v->GetObject()->GetName();
    return ExportFileName(names.join(QStringLiteral(" + ")), extension);
}

} // namespace kh
