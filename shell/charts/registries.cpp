/*
 * Holds a page's chart objects and tools in two vectors and removes entries by use count.
 * Registering an object adds a use to its source; a release takes one use, RemoveAt gives the
 * source's use back, and Settle repeats until no entry has a lost source and no object is without
 * uses. Main series are given their histories on registration or, inside a batch, when it ends. A
 * recalculation hands the pool a list of raw pointers, then lets the tools check their alerts and
 * the charts repaint.
 */
#include "shell/charts/registries.h"

#include <algorithm>
#include <unordered_set>

#include "chart/model/chartobject.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/model/chartwindow.h"
#include "core/app/appcore.h"
#include "platform/msgbox.h"
#include "shell/charts/recalcpool.h"

namespace kh {

namespace {

constexpr int kFootprintStyle = 13;
constexpr int kFootprintScaleShift = 45;

// An object that is no CIndicator counts as period 0. Histories are requested and snapshots
// matched with this same value, so both sides must keep using it.
int PeriodOf(const CChartObject& object)
{
    const auto* indicator = dynamic_cast<const CIndicator*>(&object);
    return indicator ? indicator->GetPeriod() : 0;
}

// Accepts null, and answers null unless both the object's flag and the cast agree, so callers need
// test only the result.
IMainSeries* MainSeriesOf(CChartObject* object)
{
    return object && object->IsBaseData() ? dynamic_cast<IMainSeries*>(object) : nullptr;
}

} // namespace

CChartRegistries::CChartRegistries(CAppCore& core, CRecalcPool& pool, IChartWindows& windows)
    : m_core(core), m_pool(pool), m_windows(windows)
{
    // Done in the body, when the members are initialised: a callback from here on finds empty
    // registries.
    m_core.AddMarketListener(this);
}

CChartRegistries::~CChartRegistries()
{
    // Unhooked before the clearing, so that no market callback walks half-emptied registries.
    m_core.RemoveMarketListener(this);
    ClearObjectRegistry();
    ClearToolRegistry();
}

// ---------------------------------------------------------------- registration

CChartObject* CChartRegistries::RegisterChartObject(std::shared_ptr<CChartObject> object)
{
    // Callers register an object once: no look-up is made here, and a second call would add a
    // second entry and a second use of the source.
    if (!object)
        return nullptr;
    // Taken before the move below empties the shared pointer.
    CChartObject* o = object.get();
    // An object that is its own source takes no use, or its own registration would keep it in use
    // for good.
    if (CChartObject* source = o->GetSource(); source && source != o)
        source->AddUse();
    // The object's own count is not raised here; if it is still 0 at the next Settle, the object
    // goes again.
    m_objects.push_back(std::move(object));
    if (IMainSeries* series = MainSeriesOf(o)) {
        // The queue holds weak references, so a series released before the batch ends is not kept
        // alive by it.
        if (m_batching)
            m_batched.push_back(m_objects.back());
        else if (CHistory* h = FindOrCreateHistory(o->GetSymbolName(), PeriodOf(*o), o->GetContinuousMode()))
            series->SetDataSource(h);
    }
    return o;
}

CChartRegistries::HistoryBatch::HistoryBatch(CChartRegistries& registries) : m_registries(registries)
{
    // One batch at a time: this is a flag, not a counter, so the end of an inner batch would end
    // the outer one too.
    m_registries.m_batching = true;
}

CChartRegistries::HistoryBatch::~HistoryBatch()
{
    m_registries.EndHistoryBatch();
}

void CChartRegistries::EndHistoryBatch()
{
    // Cleared first, so a series registered from here on takes its history directly instead of
    // joining a queue already being emptied.
    m_batching = false;
    // A weak pointer that still locks shows only that somebody holds the object, not that it is
    // registered. The set answers that without walking m_objects for each series.
    std::unordered_set<const CChartObject*> registered;
    for (const auto& o : m_objects)
        registered.insert(o.get());
    std::vector<std::shared_ptr<CChartObject>> waiting;
    std::vector<CHistoryBank::sKey> keys;
    for (const std::weak_ptr<CChartObject>& w : m_batched)
        if (std::shared_ptr<CChartObject> o = w.lock(); o && registered.count(o.get())) {
            // Built before the next line moves o away. Series of one symbol, period and mode give
            // equal keys, which are passed on as they are.
            keys.push_back({o->GetSymbolName(), PeriodOf(*o), uint32_t(o->GetContinuousMode())});
            waiting.push_back(std::move(o));
        }
    m_batched.clear();
    CHistoryBank& bank = m_core.Histories();
    // On the recalculation workers, which are idle while a page is read.
    bank.Preload(keys, [this](size_t count, const std::function<void(size_t)>& job) { m_pool.RunEach(count, job); });
    // In registration order, as without a batch.
    for (const std::shared_ptr<CChartObject>& o : waiting)
        if (IMainSeries* series = MainSeriesOf(o.get()))
            if (CHistory* h = FindOrCreateHistory(o->GetSymbolName(), PeriodOf(*o), o->GetContinuousMode()))
                series->SetDataSource(h);
    // Only after the loop above, which asks for the histories the preload was made for.
    bank.DropPreloaded();
}

CChartObject* CChartRegistries::RegisterTool(std::shared_ptr<CChartObject> tool)
{
    // Unlike a chart object, a tool adds no use to its source and gets no history; RemoveAt relies
    // on that.
    if (!tool)
        return nullptr;
    m_tools.push_back(std::move(tool));
    return m_tools.back().get();
}

// The address is only compared, never read through, so a pointer whose object has gone is simply
// not found. The index is written only on a hit.
CChartRegistries::Registry* CChartRegistries::Holder(const CChartObject* object, int* index)
{
    for (Registry* r : {&m_objects, &m_tools}) {
        auto it = std::find_if(r->begin(), r->end(), [object](const auto& p) { return p.get() == object; });
        if (it != r->end()) {
            *index = int(it - r->begin());
            return r;
        }
    }
    return nullptr;
}

void CChartRegistries::ReleaseChartObject(CChartObject* object)
{
    // While another chart still shows the object (charts of one symbol and period share their
    // series), only this chart's use goes: what depends on it stays with the charts that show it.
    Release(object, !m_windows.ShowsObject(object));
    // The cascade in Release searches m_objects only; tools left without their source are caught
    // here.
    Settle();
}

// Takes one use without the cascade. If that removes the object, entries that have it as source
// are released by Settle.
void CChartRegistries::UnregisterObject(CChartObject* object)
{
    Release(object, false);
    Settle();
}

// Example: one chart shows series A and indicator B, whose source is A. A has 2 uses (its view and
// B's registration), B has 1. Releasing A with dependants first takes B to 0; RemoveAt erases B
// and gives back its use, leaving A at 1. A's own release then reaches 0 and A goes too.
void CChartRegistries::Release(CChartObject* object, bool dependantsFirst)
{
    int index = -1;
    Registry* holder = object ? Holder(object, &index) : nullptr;
    if (!holder)
        return;
    // Alive to the end of this call, whatever a nested release removes.
    const std::shared_ptr<CChartObject> keep = (*holder)[size_t(index)];
    // Before any removal below can shift the registry indices a fiber keeps.
    if (object->IsFiber())
        if (auto* fiber = dynamic_cast<IFiberLinks*>(object))
            fiber->ReleaseSourceRefs();
    if (dependantsFirst) {
        // Each release of a dependant takes one of its uses; one that other charts show too is
        // released again until it is gone, as its source is going.
        for (;;) {
            // Searched from the start each time: the nested release may have erased several
            // entries and invalidated the iterators.
            auto it = std::find_if(m_objects.begin(), m_objects.end(), [object](const auto& p) {
                return p.get() != object && p->DependsOn(object);
            });
            if (it == m_objects.end())
                break;
            Release(it->get(), true);
        }
    }
    // The nested releases may have moved the entry or removed it already, so the first index
    // cannot be used any more.
    holder = Holder(object, &index);
    if (holder && object->ReleaseUse() <= 0)
        RemoveAt(*holder, index);
}

// The source's count may fall to 0 here without the source leaving; the Settle that follows every
// release picks it up.
void CChartRegistries::RemoveAt(Registry& registry, int index)
{
    // Keeps the object past the erase, since its source is still read at the end.
    const std::shared_ptr<CChartObject> gone = registry[size_t(index)];
    m_windows.DropObject(gone.get());
    // Later entries now stand one place lower; the fibers are told the index the object had before
    // this.
    registry.erase(registry.begin() + index);
    if (&registry != &m_objects)
        return;
    // Fibers keep registry indices: each hears of every index that went.
    for (const auto& o : m_objects)
        if (o->IsFiber())
            if (auto* fiber = dynamic_cast<IFiberLinks*>(o.get()))
                fiber->OnObjectRemoved(index);
    // The use it gave its source when it was registered.
    if (CChartObject* source = gone->GetSource(); source && source != gone.get())
        source->ReleaseUse();
}

// Compares addresses only, so it can be asked about a source that may already be deleted.
bool CChartRegistries::IsRegistered(const CChartObject* object) const
{
    auto has = [object](const Registry& r) {
        return std::any_of(r.begin(), r.end(), [object](const auto& p) { return p.get() == object; });
    };
    return has(m_objects) || has(m_tools);
}

// Starts over after each change, because one removal can orphan further entries or take a source's
// last use. Each round takes one use or one entry, so it ends: an orphan with 3 uses is gone after
// three rounds.
void CChartRegistries::Settle()
{
    for (bool changed = true; changed;) {
        changed = false;
        // Nothing stays registered on a source that left: it would read a deleted object.
        for (const Registry* r : {&m_objects, &m_tools}) {
            auto orphan = std::find_if(r->begin(), r->end(), [this](const auto& p) {
                const CChartObject* source = p->GetSource();
                return source && source != p.get() && !IsRegistered(source);
            });
            if (orphan != r->end()) {
                Release(orphan->get(), true);
                changed = true;
                // The release may have erased from the registry being walked, so the search begins
                // again.
                break;
            }
        }
        // Unused objects are looked for only once no orphan is left. That scan covers m_objects
        // alone: a tool with no use is not collected by it.
        if (changed)
            continue;
        // Objects with no use left go, last to first.
        for (int i = int(m_objects.size()) - 1; i >= 0; --i)
            if (m_objects[size_t(i)]->GetUseCount() <= 0) {
                RemoveAt(m_objects, i);
                changed = true;
                break;
            }
    }
}

void CChartRegistries::ClearObjectRegistry()
{
    // Popped one by one, since vector::clear promises no order of destruction; an object
    // registered after its source lets go before it. Charts and fibers are not told and no uses
    // are given back.
    while (!m_objects.empty())
        m_objects.pop_back();
}

void CChartRegistries::ClearToolRegistry()
{
    while (!m_tools.empty())
        m_tools.pop_back();
}

int CChartRegistries::CheckLostObjects()
{
    auto ask = [this](const CChartObject& o) {
        const QString text = QStringLiteral("Lost Object: ") + o.GetName() +
                             QStringLiteral(" [Ref] %1").arg(o.GetUseCount()) + QStringLiteral("\n\nRemove it?");
        return MessageBox(m_windows.MessageBoxOwner(), text, QStringLiteral("Warning"), MB_YESNO | MB_ICONQUESTION) ==
               IDYES;
    };
    for (int i = int(m_objects.size()) - 1; i >= 0; --i) {
        // A removal may take more than one entry with it.
        if (i >= int(m_objects.size()))
            continue;
        CChartObject* o = m_objects[size_t(i)].get();
        if (m_windows.ShowsObject(o) || !ask(*o))
            continue;
        // With the count forced to 1, the single release that follows reaches 0 and removes the
        // object, whatever its count was.
        o->SetUseCount(1);
        UnregisterObject(o);
    }
    for (int i = int(m_tools.size()) - 1; i >= 0; --i) {
        if (i >= int(m_tools.size()))
            continue;
        CChartObject* t = m_tools[size_t(i)].get();
        if (m_windows.ShowsObject(t) || !ask(*t))
            continue;
        // Removed directly, whatever its count; Settle then releases entries that had the tool as
        // their source.
        RemoveAt(m_tools, i);
        Settle();
    }
    return 1;
}

// ---------------------------------------------------------------- look-ups

CChartObject* CChartRegistries::GetChartObjectAt(int index) const
{
    return index >= 0 && index < int(m_objects.size()) ? m_objects[size_t(index)].get() : nullptr;
}

int CChartRegistries::IndexOfChartObject(const CChartObject* object) const
{
    // Registration refuses null, so no entry is null and a null argument gives -1 as well.
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [object](const auto& p) { return p.get() == object; });
    return it == m_objects.end() ? -1 : int(it - m_objects.begin());
}

CChartObject* CChartRegistries::GetToolAt(int index) const
{
    return index >= 0 && index < int(m_tools.size()) ? m_tools[size_t(index)].get() : nullptr;
}

int CChartRegistries::IndexOfTool(const CChartObject* tool) const
{
    auto it = std::find_if(m_tools.begin(), m_tools.end(), [tool](const auto& p) { return p.get() == tool; });
    return it == m_tools.end() ? -1 : int(it - m_tools.begin());
}

CChartObject* CChartRegistries::FindChartObjectByAtom(ATOM atom) const
{
    // If several objects carry the atom, the earliest registered answers.
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [atom](const auto& p) { return p->GetScaleAtom() == atom; });
    return it == m_objects.end() ? nullptr : it->get();
}

int CChartRegistries::GetDigitsByAtom(ATOM atom) const
{
    // No atom is no scale: a tool without one (the spiral) shares nobody's digits.
    const CChartObject* o = atom ? FindChartObjectByAtom(atom) : nullptr;
    // 4 digits both for atom 0 and for an atom no object carries.
    return o ? o->GetDigits() : 4;
}

int CChartRegistries::IndexOfViewObject(const IChartWindow* chart) const
{
    // The first object whose current view lies on the chart wins. No hit gives 0, not the -1 of
    // the other look-ups.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const CChartObjectView* v = m_objects[i]->GetCurrentView();
        if (v && v->GetChart() == chart)
            return int(i);
    }
    return 0;
}

// ---------------------------------------------------------------- recalculation

void CChartRegistries::RecalcSymbol(const QString& symbol, int period)
{
    // Raw pointers are enough: the registry keeps the objects alive until the pass returns.
    m_passObjects.clear();
    for (const auto& o : m_objects)
        m_passObjects.push_back(o.get());
    if (m_pool.Recalculate(m_passObjects, symbol, period) == 0)
        return;
    // After the pass, so that alerts are tested against recalculated values. All tools are asked,
    // whatever their symbol.
    for (const auto& t : m_tools)
        t->CheckAlerts();
    m_windows.RefreshCharts(symbol, period);
}

void CChartRegistries::SyncAllIndicators()
{
    // In registration order, so an indicator registered after its source is synced after it.
    for (const auto& o : m_objects)
        if (o->IsIndicator())
            o->SyncWithSource();
}

void CChartRegistries::FinishAllTools()
{
    for (const auto& t : m_tools)
        if (auto* tool = dynamic_cast<IToolLinks*>(t.get()))
            tool->FinishCreation();
}

// ---------------------------------------------------------------- histories

CHistory* CChartRegistries::FindOrCreateHistory(const QString& symbol, int period, int source)
{
    // The third key part is the object's continuous mode when a series registers or attaches, and
    // the caller's own value in ChangeDataSymbol.
    return m_core.FindOrCreateHistory(symbol, period, uint32_t(source));
}

CHistory* CChartRegistries::FindHistory(const QString& symbol, int period, int source) const
{
    return m_core.Histories().Find(symbol, period, uint32_t(source));
}

void CChartRegistries::ShiftFootprintScale(CChartObjectView* view, int chartStyle)
{
    if (chartStyle != kFootprintStyle || !view || !view->GetPane())
        return;
    if (CPriceScale* scale = view->GetPane()->GetPriceScale())
        scale->SetVerticalShift(kFootprintScaleShift);
}

void CChartRegistries::AttachHistory(CChartObject* mainSeries, CChartObjectView* view, int chartStyle)
{
    IMainSeries* series = MainSeriesOf(mainSeries);
    if (!series)
        return;
    const QString symbol = mainSeries->GetSymbolName();
    const int period = PeriodOf(*mainSeries);
    CHistory* h = FindOrCreateHistory(symbol, period, mainSeries->GetContinuousMode());
    // Nothing has been changed yet, so without a history the series keeps its style, scale and
    // bars.
    if (!h)
        return;
    ShiftFootprintScale(view, chartStyle);
    series->SetChartStyle(chartStyle);
    // The history first: a new footprint fits its tick size to the prices it holds.
    series->SetDataSource(h);
    series->ReattachTickProfile();
    // Bars are loaded once the source is set, the style's bars are built after them, and the
    // recalculation comes last to work on both.
    series->LoadBars();
    series->BuildStyleBars();
    RecalcSymbol(symbol, period);
}

void CChartRegistries::ChangeDataSymbol(CChartObject* mainSeries, CChartObjectView* view, const QString& symbol,
                                        int period, int source)
{
    IMainSeries* series = MainSeriesOf(mainSeries);
    if (!series)
        return;
    // Set before the history is requested: snapshots and the pass below find the series by its new
    // symbol and period.
    series->SetSymbolAndPeriod(symbol, period);
    // The new history first, as on attaching: a footprint fits its tick size to its prices.
    if (CHistory* h = FindOrCreateHistory(symbol, period, source))
        series->SetDataSource(h);
    series->ReattachTickProfile();
    ShiftFootprintScale(view, mainSeries->GetChartStyle());
    SyncAllIndicators();
    RecalcSymbol(symbol, period);
    FinishAllTools();
}

void CChartRegistries::OnHistoryUpdated(CHistory& history)
{
    m_windows.OnHistoryUpdated(history);
}

void CChartRegistries::OnHistorySnapshot(CHistory& history)
{
    // Only main series of this symbol and period reload their bars, but every object syncs. Since
    // a series loads before the walk goes on, objects registered after it sync against the new
    // bars.
    const QString symbol = history.GetName();
    const int period = history.GetPeriod();
    // By index: a series taking its bars never changes the registry, but stay safe.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CChartObject* o = m_objects[i].get();
        if (IMainSeries* series = MainSeriesOf(o); series && o->GetSymbolName() == symbol && PeriodOf(*o) == period)
            series->LoadBars();
        o->SyncWithSource();
    }
    m_windows.OnHistorySnapshot(history);
}

} // namespace kh
