#pragma once
// What charts use of the shell beside IChartHost: the factory of chart objects by kind id, the
// registries of live objects and tools with their use counts, and the recalculation of a
// symbol's charts. The shell implements them (shell/charts); the chart window, the main series
// and the page readers take them by reference. The roles below are what the registries drive of
// kinds built later (the main series, the KPaint fiber, the drawing tools): those kinds derive
// from them as well as from CChartObject.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "chart/model/atoms.h"
#include "resources/commandui.h"

namespace kh {

class CChartObject;
class CChartObjectView;
class CHistory;
class IChartWindow;

class IChartObjectFactory {
public:
    // A new object of the kind in the low 20 bits of the id, with its built-in and stored
    // defaults; the caller owns it until it registers it. Null when the id names no kind, or a
    // kind that is not built. Indicators, the main series and the fiber in one space, drawing
    // tools in their own.
    virtual std::unique_ptr<CChartObject> CreateChartObject(uint32_t kind) = 0;
    virtual std::unique_ptr<CChartObject> CreateTool(uint32_t kind) = 0;
    // A new object of the kind that registered as the main series (`kKindMainSeries`), or as
    // the KPaint fiber (`kKindFiber`); null when none did.
    virtual std::unique_ptr<CChartObject> CreateMainSeries() = 0;
    virtual std::unique_ptr<CChartObject> CreateFiber() = 0;
    // The `KindFlags` (chart/model/kinds.h) of the object's kind, in the space of its kind.
    virtual uint32_t KindFlags(const CChartObject& object) const = 0;
    // The tool kind a command picks for placing, with the cursor resource shown meanwhile, as
    // the kind states them; nullopt when no tool kind has that command.
    struct sToolCommand {
        uint32_t kind = 0;
        int cursor = 0;
    };
    virtual std::optional<sToolCommand> ToolOfCommand(uint32_t command) const = 0;
    // The tool kinds' commands, with their items in the chart menu's "Drawing Tools" and their
    // buttons, as the kinds state them.
    virtual std::vector<res::sCommand> ToolCommands() const = 0;
    // The command of the tool kind whose flags hold `flag` (`kKindSpansPanes`: the tool a click
    // on the time axis places, `kKindPlacedFromScale`: on a price scale's strip); 0: none.
    virtual uint32_t ToolCommandWithFlag(uint32_t flag) const = 0;

protected:
    ~IChartObjectFactory() = default;
};

// The live objects of the open page. Files refer to objects by their index here. UI thread only;
// nothing is added or removed while a recalculation runs.
class IChartRegistry {
public:
    // Appends the object (one more use of its source). A main series gets the bar history of
    // its symbol, period and continuous mode. Returns the object.
    virtual CChartObject* RegisterChartObject(std::shared_ptr<CChartObject> object) = 0;
    virtual CChartObject* RegisterTool(std::shared_ptr<CChartObject> tool) = 0;
    // Drops one use: the object's dependants are released first, its source loses a use, and
    // an object with no use left leaves the charts and the registry and is deleted. Then every
    // object with no use left goes too. Works for tools as well.
    virtual void ReleaseChartObject(CChartObject* object) = 0;
    // The same without releasing the dependants first.
    virtual void UnregisterObject(CChartObject* object) = 0;

    virtual int GetChartObjectCount() const = 0;
    // Null, or -1, outside the registry.
    virtual CChartObject* GetChartObjectAt(int index) const = 0;
    virtual int IndexOfChartObject(const CChartObject* object) const = 0;
    virtual int GetToolCount() const = 0;
    virtual CChartObject* GetToolAt(int index) const = 0;
    virtual int IndexOfTool(const CChartObject* tool) const = 0;
    // The first registered object with that scale atom; its digits (4 when none).
    virtual CChartObject* FindChartObjectByAtom(ATOM atom) const = 0;
    virtual int GetDigitsByAtom(ATOM atom) const = 0;
    // The index of the first registered object drawn in that chart; 0 when none.
    virtual int IndexOfViewObject(const IChartWindow* chart) const = 0;

    // Recalculates every main series of the symbol (empty: all) and period (-10: all) and every
    // object computed from them, in waves; blocks until done, then checks the tools' alerts and
    // repaints those charts.
    virtual void RecalcSymbol(const QString& symbol, int period) = 0;
    // Every indicator takes its source's data again; every tool finishes its creation.
    virtual void SyncAllIndicators() = 0;
    virtual void FinishAllTools() = 0;

    // A main series takes the history of its symbol, period and continuous mode, the chart
    // style, its bars, and is recalculated. Nothing happens for a null series or no history.
    // `view` is the series' view (footprint bars shift its pane's scale).
    virtual void AttachHistory(CChartObject* mainSeries, CChartObjectView* view, int chartStyle) = 0;
    // A main series moves to another symbol, period or continuous mode; the indicators follow.
    virtual void ChangeDataSymbol(CChartObject* mainSeries, CChartObjectView* view, const QString& symbol,
                                  int period, int source) = 0;

protected:
    ~IChartRegistry() = default;
};

// The main series as the registries drive it.
class IMainSeries {
public:
    // The history the series is built from; null: none.
    virtual void SetDataSource(CHistory* history) = 0;
    virtual void SetChartStyle(int style) = 0;
    virtual void SetSymbolAndPeriod(const QString& symbol, int period) = 0;
    // History data arrived: takes the history's information record and rebuilds.
    virtual void LoadBars() = 0;
    virtual void BuildStyleBars() = 0;
    // Footprint style: asks the main frame for the footprint history of the symbol, period and
    // footprint settings again. Nothing for other styles.
    virtual void ReattachTickProfile() {}

protected:
    ~IMainSeries() = default;
};

// The KPaint fiber as the registries drive it: it keeps registry indices of its objects.
struct sKPaintConditions;

class IFiberLinks {
public:
    // Before the fiber is released: it lets go of the objects it reads.
    virtual void ReleaseSourceRefs() = 0;
    // The object at `index` left the registry; the indices behind it moved down by one.
    virtual void OnObjectRemoved(int index) = 0;
    // The condition's "Use as indicator" flag: the fiber is drawn in a pane of its own.
    virtual bool UsedAsIndicator() const { return false; }

    // The object indices its condition block holds, in the block's order; a template file
    // stores them as positions in its own object section.
    virtual std::vector<int32_t> SourceIndices() const { return {}; }
    virtual void SetSourceIndices(const std::vector<int32_t>& indices) {}
    // Binds the condition to the registered objects its indices name; false when it cannot.
    virtual bool SetConditionBlock(IChartRegistry& registry) { return true; }
    // The condition in force; null for a kind without one.
    virtual const sKPaintConditions* Conditions() const { return nullptr; }
    // Takes `block` as the condition and binds it to the registry's objects; false, with
    // nothing bound, when an object it names is missing.
    virtual bool SetConditionBlock(const sKPaintConditions& block, IChartRegistry& registry) { return false; }

protected:
    ~IFiberLinks() = default;
};

// A drawing tool as the registries drive it.
class IToolLinks {
public:
    // After its symbol's bars changed: the tool settles its anchors on the new bars.
    virtual void FinishCreation() = 0;

protected:
    ~IToolLinks() = default;
};

} // namespace kh
