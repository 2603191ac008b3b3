#pragma once
// Tables of chart-object kinds: type id -> maker. Indicators (with the main series and the KPaint
// fiber) and drawing tools have id spaces of their own, so there are two built-in tables. A kind
// registers itself in one line next to its own code, outside any function:
//
//     KH_CHART_OBJECT_KIND(CMovingAverage, 2);
//     KH_TOOL_KIND(CToolTrend, 1);
//
// What the chart does differently for a kind is a flag of its entry (`KindFlags`), which the
// class states as `static constexpr uint32_t kKindFlags`; the chart reads it through the factory
// and never asks for a particular id. The kind's names, its place in the indicator catalogue and
// a tool's command, cursor, menu item and button come from its descriptor (`kDescriptor`, or
// `kIdentity`): the entry is the only table that knows the kind; the factory, the catalogue and
// the tools' items and buttons are built from it.
//
// The line makes a static registrar. A static library's object file that nothing refers to is
// left out of the link, registrar and all, so a library of kinds is declared with
// `kh_add_module(name KINDS ...)` (cmake/modules.cmake): whatever links it takes every object
// file whole. The shell's factory creates from the built-in tables; tests may fill tables of
// their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "resources/commandui.h"

namespace kh {

class CChartObject;
class IChartHost;

// Per-kind behaviour of the chart, as flags of the kind's entry.
enum KindFlags : uint32_t {
    // A tool drawn across every pane, placed from the time axis too (the vertical line).
    kKindSpansPanes = 1u << 0,
    // A tool whose property sheet opens once it is placed.
    kKindPropertiesOnPlacing = 1u << 1,
    // A tool whose menu offers "Set Alert".
    kKindOffersAlert = 1u << 2,
    // An indicator whose last value and change go into the chart's exported values row.
    kKindInValuesRow = 1u << 3,
    // The kind a new chart's main series is made of.
    kKindMainSeries = 1u << 4,
    // The kind KPaint applies to an indicator (the fiber).
    kKindFiber = 1u << 5,
    // The tool a click on a price scale's strip places (the horizontal line).
    kKindPlacedFromScale = 1u << 6,
};

// The indicator catalogue's categories (bits 20-31 of a catalogue id).
enum eCatalogueCategory : uint32_t {
    kCatalogueTrend = 1,
    kCatalogueOscillators = 2,
    kCatalogueNamed = 3,
    kCatalogueGeneral = 4,
    kCataloguePatterns = 5,
    kCatalogueHidden = 6,
    kCatalogueBrisko = 7,
    kCatalogueBillWilliams = 8,
    kCataloguePit = 9,
    kCatalogueElliott = 10,
};

// A setting of an indicator that traders look it up by ("EMA": the moving average of type
// exponential). The add dialog lists it under its own name while a search finds it, and adds
// the indicator with the i32 at `paramOffset` of its parameter block set to `paramValue`.
struct sCatalogueAlias {
    const char16_t* name = nullptr;        // as listed: "EMA (Exponential Moving Average)"
    const char16_t* shortNames = nullptr;  // found by, separated by blanks: "EMA"
    uint32_t paramOffset = 0;
    int32_t paramValue = 0;
};

// Where an indicator is listed by the add dialog and the indicator toolbar: its category (the
// catalogue's, 0: not listed), its place among the category's entries and the name shown
// (a printf-style literal: "%%" gives "%"); the short names traders also look for it by,
// separated by blanks ("MA BB"), when its name does not hold them; the settings of it that have
// names of their own.
struct sCatalogueEntry {
    uint32_t category = 0;
    uint32_t position = 0;
    const char16_t* name = nullptr;
    const char16_t* shortNames = nullptr;
    std::span<const sCatalogueAlias> aliases{};
};

// What the registration knows of a kind besides its maker.
struct sKindIdentity {
    const char16_t* className = nullptr;    // "CMoving"
    const char16_t* displayName = nullptr;  // kind name of the object header
    sCatalogueEntry catalogue;
    // A tool's command (it picks the tool for placing; 0: none), the cursor resource shown
    // while the tool is placed, and how the command meets the user (its menu item, button,
    // picture and enable rule).
    uint32_t command = 0;
    int cursor = 0;
    res::sCommandUi ui{};
};

// The identity a kind's class states: `kIdentity`, else the names (and catalogue place) of its
// descriptor; nothing when it states none. Read when asked, not at registration: a descriptor
// defined in another file may not be initialised yet while the registrars run.
template <class Kind>
sKindIdentity KindIdentityOf()
{
    if constexpr (requires { Kind::kIdentity; }) {
        return Kind::kIdentity;
    } else if constexpr (requires { Kind::kDescriptor.displayName; }) {
        sKindIdentity id{Kind::kDescriptor.className, Kind::kDescriptor.displayName, {}};
        if constexpr (requires { Kind::kDescriptor.catalogue; })
            id.catalogue = Kind::kDescriptor.catalogue;
        return id;
    } else if constexpr (requires { Kind::kDescriptor.headerName; }) {
        return {Kind::kDescriptor.className, Kind::kDescriptor.headerName, {}, Kind::kDescriptor.command,
                Kind::kDescriptor.cursor, Kind::kDescriptor.ui};
    } else {
        return {};
    }
}

// The flags a kind's class states; none when it states none.
template <class Kind>
constexpr uint32_t KindFlagsOf()
{
    if constexpr (requires { Kind::kKindFlags; })
        return uint32_t(Kind::kKindFlags);
    else
        return 0;
}

class CChartObjectKinds {
public:
    // A new object with its constructor defaults, made with the shell services it will use.
    using Maker = std::function<std::unique_ptr<CChartObject>(IChartHost&)>;
    using Identity = sKindIdentity (*)();
    // Files keep flags above the type id; the reader looks at the low 20 bits only.
    static constexpr uint32_t kTypeIdMask = 0xFFFFF;

    // False when the id is taken (the first registration stays).
    bool Add(uint32_t typeId, Maker maker, uint32_t flags = 0, Identity identity = nullptr);
    template <class Kind>
    bool Add(uint32_t typeId)
    {
        return Add(
            typeId, [](IChartHost& host) { return std::unique_ptr<CChartObject>(new Kind(host)); }, KindFlagsOf<Kind>(),
            &KindIdentityOf<Kind>);
    }
    // A new object of that kind; null when no kind has the id.
    std::unique_ptr<CChartObject> Create(uint32_t typeId, IChartHost& host) const;
    bool Has(uint32_t typeId) const { return m_kinds.count(typeId & kTypeIdMask) != 0; }
    size_t Count() const { return m_kinds.size(); }
    // Every registered id, in order.
    std::vector<uint32_t> Ids() const;
    // The kind's `KindFlags`; 0 for an id without a kind.
    uint32_t Flags(uint32_t typeId) const;
    // The kind's names, catalogue place, command and cursor; empty for an id without a kind.
    sKindIdentity IdentityOf(uint32_t typeId) const;
    // The kind whose identity states `command` (the lowest id when several do); 0: none.
    uint32_t KindOfCommand(uint32_t command) const;
    // The command each kind states, with how it meets the user, in the order of the kinds' ids;
    // two kinds stating one command both come (the main window refuses that at start).
    std::vector<res::sCommand> Commands() const;
    // The kind whose flags hold `flag` (the lowest id when several do); 0: none.
    uint32_t KindWithFlag(uint32_t flag) const;

private:
    struct sEntry {
        Maker maker;
        uint32_t flags;
        Identity identity;
    };
    std::unordered_map<uint32_t, sEntry> m_kinds;
};

// The kinds built into the program, filled by the registration lines before main() runs.
CChartObjectKinds& BuiltInObjectKinds();
CChartObjectKinds& BuiltInToolKinds();

namespace kinds_detail {
template <class Kind>
bool RegisterObjectKind(uint32_t id)
{
    return BuiltInObjectKinds().Add<Kind>(id);
}
template <class Kind>
bool RegisterToolKind(uint32_t id)
{
    return BuiltInToolKinds().Add<Kind>(id);
}
} // namespace kinds_detail

} // namespace kh

#define KH_KINDS_CONCAT2(a, b) a##b
#define KH_KINDS_CONCAT(a, b) KH_KINDS_CONCAT2(a, b)
#define KH_CHART_OBJECT_KIND(Class, id)                                                                              \
    namespace {                                                                                                      \
    [[maybe_unused]] const bool KH_KINDS_CONCAT(kh_kind_registered_, __COUNTER__) =                                     \
        ::kh::kinds_detail::RegisterObjectKind<Class>(id);                                                          \
    }                                                                                                                \
    static_assert(true)
#define KH_TOOL_KIND(Class, id)                                                                                      \
    namespace {                                                                                                      \
    [[maybe_unused]] const bool KH_KINDS_CONCAT(kh_tool_registered_, __COUNTER__) =                                     \
        ::kh::kinds_detail::RegisterToolKind<Class>(id);                                                            \
    }                                                                                                                \
    static_assert(true)
