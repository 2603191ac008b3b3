#pragma once
// The registries of the open page's chart objects and drawing tools, with their use counts
// (+1 for each view, +1 for each registered object whose source it is, -1 on each release), the
// release cascade, the recalculation of a symbol's charts on the pool, and the chart services
// that reach the market data. Files refer to objects by their index here.
//
// UI thread only. The pool's workers never see the registry: a pass works on a copy of it,
// and nothing is added or removed while the UI thread waits for the pass.

#include <memory>
#include <vector>

#include <QString>

#include "chart/model/chartservices.h"
#include "core/app/marketlistener.h"

namespace kh {

class CAppCore;
class CRecalcPool;

// What the registries ask of the windows that show chart objects: the page's charts. The
// workspace implements it; without one every call does nothing.
class IChartWindows {
public:
    // The object leaves the registry: every chart of the page drops its views of it.
    virtual void DropObject(CChartObject* object) = 0;
    // Whether a chart of the page shows the object.
    virtual bool ShowsObject(const CChartObject* object) const = 0;
    // After a recalculation: the charts of that symbol (empty: all) and period (-10: all) repaint.
    virtual void RefreshCharts(const QString& symbol, int period) = 0;
    // History records arrived: charts invalidate (while nothing more is being asked for the
    // history) and take their objects' states again; while parts are pending the charts of the
    // symbol repaint.
    virtual void OnHistoryUpdated(const CHistory& history) = 0;
    // A history took a snapshot: charts and time & sales windows update and repaint.
    virtual void OnHistorySnapshot(const CHistory& history) = 0;
    // Owner of the registries' message boxes; null: none.
    virtual void* MessageBoxOwner() = 0;

protected:
    ~IChartWindows() = default;
};

class CChartRegistries final : public IChartRegistry, private IMarketListener {
public:
    // Listens to the core's market data until destroyed. `windows` outlives the registries.
    CChartRegistries(CAppCore& core, CRecalcPool& pool, IChartWindows& windows);
    // Clears both registries.
    ~CChartRegistries();
    CChartRegistries(const CChartRegistries&) = delete;
    CChartRegistries& operator=(const CChartRegistries&) = delete;

    // --- IChartRegistry ---
    CChartObject* RegisterChartObject(std::shared_ptr<CChartObject> object) override;
    CChartObject* RegisterTool(std::shared_ptr<CChartObject> tool) override;
    void ReleaseChartObject(CChartObject* object) override;
    void UnregisterObject(CChartObject* object) override;
    int GetChartObjectCount() const override { return int(m_objects.size()); }
    CChartObject* GetChartObjectAt(int index) const override;
    int IndexOfChartObject(const CChartObject* object) const override;
    int GetToolCount() const override { return int(m_tools.size()); }
    CChartObject* GetToolAt(int index) const override;
    int IndexOfTool(const CChartObject* tool) const override;
    CChartObject* FindChartObjectByAtom(ATOM atom) const override;
    int GetDigitsByAtom(ATOM atom) const override;
    int IndexOfViewObject(const IChartWindow* chart) const override;
    void RecalcSymbol(const QString& symbol, int period) override;
    void SyncAllIndicators() override;
    void FinishAllTools() override;
    void AttachHistory(CChartObject* mainSeries, CChartObjectView* view, int chartStyle) override;
    void ChangeDataSymbol(CChartObject* mainSeries, CChartObjectView* view, const QString& symbol, int period,
                          int source) override;

    // Remove and delete every entry, last to first (the page closed its windows).
    void ClearObjectRegistry();
    void ClearToolRegistry();
    // After a page was read: every object and tool no chart shows is offered for removal
    // ("Lost Object: ..."), last to first. Returns 1.
    int CheckLostObjects();

    // Main series registered while a batch is open take their histories when it ends, with the
    // files read side by side: a page of many charts does not wait for them one after another.
    class HistoryBatch {
    public:
        explicit HistoryBatch(CChartRegistries& registries);
        ~HistoryBatch();
        HistoryBatch(const HistoryBatch&) = delete;
        HistoryBatch& operator=(const HistoryBatch&) = delete;

    private:
        CChartRegistries& m_registries;
    };

    // --- Market data for the charts ---
    CHistory* FindOrCreateHistory(const QString& symbol, int period, int source);
    CHistory* FindHistory(const QString& symbol, int period, int source) const;

private:
    // IMarketListener (RecalcSymbol and FinishAllTools serve both interfaces)
    void OnHistoryUpdated(CHistory& history) override;
    void OnHistorySnapshot(CHistory& history) override;

    using Registry = std::vector<std::shared_ptr<CChartObject>>;
    // The registry holding the object and its index there; null when neither does.
    Registry* Holder(const CChartObject* object, int* index);
    bool IsRegistered(const CChartObject* object) const;
    // One release: dependants first (when asked), then one use of the object; with none left it
    // goes.
    void Release(CChartObject* object, bool dependantsFirst);
    // The entry leaves: the charts drop it, fibers hear its index, its source gets back the use
    // it gave (object registry), and it is deleted once nothing holds it.
    void RemoveAt(Registry& registry, int index);
    // After a release: objects whose source left are released, objects with no use left go
    // (last to first), until neither is found.
    void Settle();
    // The footprint style keeps room above the bars on its pane's scale.
    static void ShiftFootprintScale(CChartObjectView* view, int chartStyle);
    void EndHistoryBatch();

    CAppCore& m_core;
    CRecalcPool& m_pool;
    IChartWindows& m_windows;
    Registry m_objects;
    Registry m_tools;
    std::vector<CChartObject*> m_passObjects;  // reused by every pass
    bool m_batching = false;
    std::vector<std::weak_ptr<CChartObject>> m_batched;  // main series waiting for their histories
};

} // namespace kh
