#pragma once
// Tables of chart-object kinds: type id -> maker. Indicators (with the main series and the KPaint
// fiber) and drawing tools have id spaces of their own, so there are two built-in tables. A kind
// registers itself in one line next to its own code, outside any function:
//
//     KH_CHART_OBJECT_KIND(CMovingAverage, 2);
//     KH_TOOL_KIND(CToolTrend, 1);
//
// The line makes a static registrar. A static library's object file that nothing refers to is
// left out of the link, registrar and all, so a library of kinds is declared with
// `kh_add_module(name KINDS ...)` (cmake/modules.cmake): whatever links it takes every object
// file whole. The shell's factory creates from the built-in tables; tests may fill tables of
// their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace kh {

class CChartObject;
class IChartHost;

class CChartObjectKinds {
public:
    // A new object with its constructor defaults, made with the shell services it will use.
    using Maker = std::function<std::unique_ptr<CChartObject>(IChartHost&)>;
    // Files keep flags above the type id; the reader looks at the low 20 bits only.
    static constexpr uint32_t kTypeIdMask = 0xFFFFF;

    // False when the id is taken (the first registration stays).
    bool Add(uint32_t typeId, Maker maker);
    template <class Kind>
    bool Add(uint32_t typeId)
    {
        return Add(typeId, [](IChartHost& host) { return std::unique_ptr<CChartObject>(new Kind(host)); });
    }
    // A new object of that kind; null when no kind has the id.
    std::unique_ptr<CChartObject> Create(uint32_t typeId, IChartHost& host) const;
    bool Has(uint32_t typeId) const { return m_makers.count(typeId & kTypeIdMask) != 0; }
    size_t Count() const { return m_makers.size(); }

private:
    std::unordered_map<uint32_t, Maker> m_makers;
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
    [[maybe_unused]] const bool KH_KINDS_CONCAT(kh_kind_registered_, __LINE__) =                                     \
        ::kh::kinds_detail::RegisterObjectKind<Class>(id);                                                          \
    }                                                                                                                \
    static_assert(true)
#define KH_TOOL_KIND(Class, id)                                                                                      \
    namespace {                                                                                                      \
    [[maybe_unused]] const bool KH_KINDS_CONCAT(kh_tool_registered_, __LINE__) =                                     \
        ::kh::kinds_detail::RegisterToolKind<Class>(id);                                                            \
    }                                                                                                                \
    static_assert(true)
