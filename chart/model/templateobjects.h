#pragma once
// The object section of a chart template: the chart's objects (main series, indicators, KPaint
// fibers; never drawing tools) as object records, each naming its source by its position in the
// section. Writing translates registry indices into those positions; reading checks the whole
// section and stages the objects without registering anything, so that a damaged template
// changes nothing. The staged objects are registered behind the registry's present ones, every
// stored position shifted by the registry size before them (the base).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>

class QIODevice;

namespace kh {

class CChartObject;
class IChartObjectFactory;
class IChartRegistry;

inline constexpr uint32_t kMaxTemplateObjects = 0x4000;

// The objects a template of a chart carries, in section order: every registered object of
// `shown` (the objects of the chart's views that are not tools), with the sources and fiber
// operands they are computed from, each after what it is computed from and otherwise in registry
// order. Empty with `error` set when an object is not registered or its sources run in a circle.
std::vector<CChartObject*> TemplateObjectsOf(const IChartRegistry& registry, std::span<CChartObject* const> shown,
                                             QString* error = nullptr);

// u32 count, then one record per object of `objects` (as TemplateObjectsOf gives them). False at
// the first short write, above kMaxTemplateObjects objects (after the count is written), or for
// a source outside `objects`.
bool WriteChartObjects(QIODevice& file, const IChartRegistry& registry, std::span<CChartObject* const> objects);

struct sStagedObjects {
    std::vector<std::shared_ptr<CChartObject>> objects;  // in section order, not registered
};

// Reads the section of a template of that version. Every count is checked against the bytes
// left, every source and fiber operand must name an earlier record, and an unknown type id fails
// (its class record's length is not stored). False with `error` set; nothing was registered.
bool ReadChartObjects(QIODevice& file, int version, IChartObjectFactory& factory, sStagedObjects& out,
                      QString& error);

// Registers the staged objects in order; fibers' operands are shifted by the base first and
// their conditions bound after. Returns the base: the registry size before the first of them.
int RegisterChartObjects(IChartRegistry& registry, const sStagedObjects& staged);

} // namespace kh
