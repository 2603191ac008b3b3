/*
 * Gathers the objects a chart is computed from, writes them as a list of records, and reads and
 * registers such a list again. One rule ties the steps together: an object stands after its
 * inputs, so links can be stored as positions of earlier records. A fiber's condition holds
 * registry indices while it is in a chart and list positions while it is in a file; writing and
 * registering convert between the two. Reading only stages objects, and the registry changes in
 * RegisterChartObjects alone.
 */
#include "chart/model/templateobjects.h"

#include <unordered_map>

#include "chart/model/chartio.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/objectrecord.h"

namespace kh {
namespace {

// Source index, kind id and name: the least a record takes.
constexpr qint64 kMinRecordSize = 4 + 4 + 2 * qint64(CChartObject::kKindNameChars);

// Null for a null object as well as for one that is no fiber, so callers need to test only the
// result.
IFiberLinks* FiberOf(CChartObject* o) { return o && o->IsFiber() ? dynamic_cast<IFiberLinks*>(o) : nullptr; }

// What an object is computed from: its source and, for a fiber, the objects its condition reads.
std::vector<CChartObject*> InputsOf(const IChartRegistry& registry, CChartObject* o)
{
    // An object that names itself as source counts as having none, so it makes no circle. An input
    // may appear twice; the second visit in TemplateObjectsOf finds it placed and returns.
    std::vector<CChartObject*> in;
    if (CChartObject* s = o->GetSource(); s && s != o)
        in.push_back(s);
    if (IFiberLinks* f = FiberOf(o))
        for (int32_t index : f->SourceIndices())
            if (CChartObject* s = registry.GetChartObjectAt(index); s && s != o)
                in.push_back(s);
    return in;
}

} // namespace

// Walks the inputs depth first and appends an object once all of them are placed. The result is
// empty on failure but also when nothing but tools is shown, so only `error` tells the two apart,
// and it is not cleared on success.
std::vector<CChartObject*> TemplateObjectsOf(const IChartRegistry& registry, std::span<CChartObject* const> shown,
                                             QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::vector<CChartObject*>{};
    };
    // 1 while its inputs are placed, 2 once placed.
    std::unordered_map<const CChartObject*, int> state;
    std::vector<CChartObject*> order;
    bool circle = false;
    auto place = [&](auto&& self, CChartObject* o) -> void {
        int& s = state[o];
        if (s == 2)
            return;
        // Reached again while its own inputs are still being placed: if A reads B and B reads A,
        // placing A places B, which finds A at 1.
        if (s == 1) {
            circle = true;
            return;
        }
        s = 1;
        for (CChartObject* in : InputsOf(registry, o))
            self(self, in);
        state[o] = 2;
        order.push_back(o);
    };
    std::unordered_map<const CChartObject*, bool> wanted;
    for (CChartObject* o : shown) {
        // Tools are skipped only as starting points; one that another object is computed from
        // still gets in through its inputs.
        if (!o || o->IsTool())
            continue;
        if (registry.IndexOfChartObject(o) < 0)
            return fail(QStringLiteral("An object of the chart is not registered."));
        wanted[o] = true;
    }
    // Registry order, each object after its inputs.
    for (int i = 0; i < registry.GetChartObjectCount(); ++i)
        if (CChartObject* o = registry.GetChartObjectAt(i); o && wanted.count(o))
            place(place, o);
    if (circle)
        return fail(QStringLiteral("The chart's objects are computed from each other in a circle."));
    // The shown objects were checked above, but a source comes straight from GetSource and may be
    // unknown to the registry.
    for (CChartObject* o : order)
        if (registry.IndexOfChartObject(o) < 0)
            return fail(QStringLiteral("An object the chart is computed from is not registered."));
    return order;
}

// Expects the order TemplateObjectsOf gives. A failure can leave the count and some records in the
// file, so the caller must not keep what was written.
bool WriteChartObjects(QIODevice& file, const IChartRegistry& registry, std::span<CChartObject* const> objects)
{
    if (!chartio::Put(file, uint32_t(objects.size())) || objects.size() > kMaxTemplateObjects)
        return false;
    std::unordered_map<const CChartObject*, int32_t> position;
    for (size_t i = 0; i < objects.size(); ++i)
        position[objects[i]] = int32_t(i);
    auto positionOf = [&](const CChartObject* o) -> int32_t {
        auto it = position.find(o);
        // -2 means not in the list, kept apart from -1, which a record uses for no source.
        return it == position.end() ? -2 : it->second;
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        CChartObject* o = objects[i];
        int32_t source = -1;
        if (CChartObject* s = o->GetSource(); s && s != o) {
            source = positionOf(s);
            if (source < 0 || source >= int32_t(i))
                return false;
        }
        IFiberLinks* fiber = FiberOf(o);
        if (!fiber) {
            if (!WriteObjectRecord(file, *o, source, eObjectSection::Chart))
                return false;
            continue;
        }
        // The condition's registry indices become positions in this section for the write.
        const std::vector<int32_t> kept = fiber->SourceIndices();
        std::vector<int32_t> mapped;
        for (int32_t index : kept) {
            const int32_t p = positionOf(registry.GetChartObjectAt(index));
            // With the registry indices 7, 3 and 9 at positions 0, 1 and 2, the fiber at 2 reading
            // 3 and 7 stores 1 and 0. An operand that is not placed earlier becomes -1, while a
            // source in that state fails the write.
            mapped.push_back(p >= 0 && p < int32_t(i) ? p : -1);
        }
        fiber->SetSourceIndices(mapped);
        const bool ok = WriteObjectRecord(file, *o, source, eObjectSection::Chart);
        // Restored before the result is looked at, so the live object gets its registry indices
        // back after a failed write too.
        fiber->SetSourceIndices(kept);
        if (!ok)
            return false;
    }
    return true;
}

// `out` is emptied first and filled only once every record has been read and checked, so a failure
// leaves it empty.
bool ReadChartObjects(QIODevice& file, int version, IChartObjectFactory& factory, sStagedObjects& out,
                      QString& error)
{
    out.objects.clear();
    uint32_t count = 0;
    if (!chartio::Get(file, count)) {
        error = QStringLiteral("The template's object list is cut short.");
        return false;
    }
    // Checked before the reserve, so a damaged count cannot ask for memory the file could never
    // fill. The product is taken in 64 bits and cannot wrap.
    if (count > kMaxTemplateObjects || qint64(count) * kMinRecordSize > chartio::Remaining(file)) {
        error = QStringLiteral("The template holds %1 objects, more than the file holds.").arg(count);
        return false;
    }
    std::vector<std::shared_ptr<CChartObject>> staged;
    staged.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A source is a record read before this one.
        auto sourceAt = [&](int32_t index) -> CChartObject* {
            return index >= 0 && uint32_t(index) < i ? staged[size_t(index)].get() : nullptr;
        };
        sObjectRecordRead r = ReadObjectRecord(file, version, eObjectSection::Chart, factory, sourceAt);
        if (!r.object) {
            error = QStringLiteral("Object %1 of the template: %2.").arg(i + 1).arg(r.error);
            return false;
        }
        if (IFiberLinks* fiber = FiberOf(r.object.get()))
            for (int32_t index : fiber->SourceIndices())
                if (index != -1 && (index < 0 || uint32_t(index) >= i)) {
                    error = QStringLiteral("Object %1 of the template: its condition reads record %2, which does "
                                           "not come before it.")
                                .arg(i + 1)
                                .arg(index);
                    return false;
                }
        staged.push_back(std::shared_ptr<CChartObject>(std::move(r.object)));
    }
    out.objects = std::move(staged);
    return true;
}

// Returns the registry index of the first staged object. The fibers' indices are shifted in the
// staged objects themselves, so a staged list can be registered only once: a second call would
// shift them again.
int RegisterChartObjects(IChartRegistry& registry, const sStagedObjects& staged)
{
    // With 5 objects registered already, record 0 becomes index 5 and an operand 1 becomes 6. This
    // relies on each registration appending one object at the end.
    const int base = registry.GetChartObjectCount();
    for (const std::shared_ptr<CChartObject>& o : staged.objects) {
        IFiberLinks* fiber = FiberOf(o.get());
        if (fiber) {
            std::vector<int32_t> indices = fiber->SourceIndices();
            for (int32_t& index : indices)
                if (index >= 0)
                    index += base;
            fiber->SetSourceIndices(indices);
        }
        // Every operand names a record registered before this one: the binding finds them all,
        // and the fiber has its source before the registry counts the use it gives it.
        if (fiber)
            fiber->SetConditionBlock(registry);
        registry.RegisterChartObject(o);
    }
    return base;
}

} // namespace kh
