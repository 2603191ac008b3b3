/*
 * Writes and reads three consecutive parts of a page: the chart objects, the tools and the traffic
 * light's rows. Each starts with a count that is checked against the bytes left before its records
 * are read. Objects come first because tools and rows refer to them by registry position, and
 * CWorkspace calls the functions in that order both ways. The readers of objects and tools
 * register each record as soon as it is read, so a failure leaves the earlier ones registered and
 * the caller has to clear them; the traffic light reader builds its result aside and hands it over
 * at the end.
 */
#include "shell/pages/pagesections.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/objectrecord.h"

namespace kh {
namespace {

using chartio::Get;
using chartio::Put;

// Source position and object header: the least a record can take.
constexpr qint64 kLeastObjectRecord = 4 + 4 + 2 * CChartObject::kKindNameChars;
// Counted in UTF-16 units with the closing zero, so an alias keeps at most 255 of them.
constexpr int kAliasChars = 256;
// This gate includes its own version, while the two below open above theirs. Version 68 therefore
// has rows alone, versions 69 to 73 have rows and widths, and from 74 on the rows carry marks too.
constexpr int kTrafficLightGate = 68;
constexpr int kTrafficWidthsGate = 68;  // widths are read above this version
constexpr int kTrafficMarksGate = 73;   // mark codes are read above this version

// Callers may pass null when they do not want the text; the optional `dropped` report goes through
// here as well.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Guards loops and allocations against a damaged count. Dividing avoids a product that could
// overflow: with 1000 bytes left and records of at least 520, one record fits and a count of 2 is
// refused. `least` must not be zero.
bool CountFits(QIODevice& file, uint32_t count, qint64 least)
{
    return qint64(count) <= chartio::Remaining(file) / least;
}

} // namespace

bool WriteObjectRegistry(QIODevice& file, const IChartRegistry& registry)
{
    const int count = registry.GetChartObjectCount();
    if (!Put(file, uint32_t(count)))
        return false;
    for (int i = 0; i < count; ++i) {
        const CChartObject* o = registry.GetChartObjectAt(i);
        // The count is already written, so skipping a missing object would leave the list one
        // record short; the whole write fails instead.
        if (!o)
            return false;
        const CChartObject* source = o->GetSource();
        // An object that is its own source is stored as -1, like one without a source, since a
        // reader resolves positions against earlier records only.
        const int32_t s = source && source != o ? registry.IndexOfChartObject(source) : -1;
        if (!WriteObjectRecord(file, *o, s, eObjectSection::PageIndicators))
            return false;
    }
    return true;
}

bool ReadObjectRegistry(QIODevice& file, int version, IChartRegistry& registry, IChartObjectFactory& factory,
                        int* base, QString* error)
{
    uint32_t count = 0;
    if (!Get(file, count)) {
        SetError(error, QStringLiteral("the object list is short"));
        return false;
    }
    if (!CountFits(file, count, kLeastObjectRecord)) {
        SetError(error, QStringLiteral("the object list counts %1 objects past the end of the file").arg(count));
        return false;
    }
    // Positions in the file start at 0, while the registry may already hold objects. `first` is
    // the shift between the two, and `base` is set only once the count has passed its check.
    const int first = registry.GetChartObjectCount();
    if (base)
        *base = first;
    for (uint32_t i = 0; i < count; ++i) {
        // Only objects of this section that were read before this one can be its source.
        const int readSoFar = registry.GetChartObjectCount() - first;
        // With first = 10 and three objects read, stored position 2 gives registry object 12,
        // while 3 would be the record being read now and gives null.
        auto sourceAt = [&](int32_t stored) -> CChartObject* {
            if (stored < 0 || stored >= readSoFar)
                return nullptr;
            return registry.GetChartObjectAt(first + stored);
        };
        sObjectRecordRead r = ReadObjectRecord(file, version, eObjectSection::PageIndicators, factory, sourceAt);
        if (!r.object) {
            SetError(error, QStringLiteral("object %1: %2").arg(i).arg(r.error));
            return false;
        }
        // A fiber's condition names objects by their positions in this list, only those before
        // it: a forward or foreign position reads the first object instead, and the condition
        // is bound before the fiber is registered.
        if (IFiberLinks* fiber = r.object->IsFiber() ? dynamic_cast<IFiberLinks*>(r.object.get()) : nullptr) {
            std::vector<int32_t> indices = fiber->SourceIndices();
            // For record 3 with first = 10, a stored 1 becomes 11, while a stored 5 or -1 becomes
            // 10.
            for (int32_t& index : indices)
                index = first + (index >= 0 && index < int32_t(i) ? index : 0);
            fiber->SetSourceIndices(indices);
            if (!fiber->SetConditionBlock(registry)) {
                SetError(error, QStringLiteral("object %1: its KPaint condition names an object that is not in the list").arg(i));
                return false;
            }
        }
        // Registering inside the loop is what lets the next record name this one as its source.
        // Ownership moves to the registry, so r.object is empty afterwards.
        registry.RegisterChartObject(std::shared_ptr<CChartObject>(std::move(r.object)));
    }
    return true;
}

bool WriteToolRegistry(QIODevice& file, const IChartRegistry& registry)
{
    const int count = registry.GetToolCount();
    if (!Put(file, uint32_t(count)))
        return false;
    for (int i = 0; i < count; ++i) {
        const CChartObject* t = registry.GetToolAt(i);
        if (!t)
            return false;
        const CChartObject* attached = t->GetSource();
        const int32_t s = attached ? registry.IndexOfChartObject(attached) : -1;
        if (!WriteObjectRecord(file, *t, s, eObjectSection::PageTools))
            return false;
    }
    return true;
}

// Must run after the objects of the page are registered, since attached positions are checked
// against the registry's count.
bool ReadToolRegistry(QIODevice& file, int version, IChartRegistry& registry, IChartObjectFactory& factory,
                      QString* error)
{
    uint32_t count = 0;
    if (!Get(file, count)) {
        SetError(error, QStringLiteral("the tool list is short"));
        return false;
    }
    if (!CountFits(file, count, kLeastObjectRecord)) {
        SetError(error, QStringLiteral("the tool list counts %1 tools past the end of the file").arg(count));
        return false;
    }
    const int objects = registry.GetChartObjectCount();
    for (uint32_t i = 0; i < count; ++i) {
        // Carries a bad position out of the callback, whose null result alone would not make the
        // check below fail when the record still yields a tool.
        bool badIndex = false;
        // The attached object is not bound here, but a position outside the registry is damage.
        auto attachedAt = [&](int32_t stored) -> CChartObject* {
            if (stored < 0 || stored >= objects) {
                badIndex = true;
                return nullptr;
            }
            return registry.GetChartObjectAt(stored);
        };
        sObjectRecordRead r = ReadObjectRecord(file, version, eObjectSection::PageTools, factory, attachedAt);
        if (!r.object || badIndex) {
            SetError(error, QStringLiteral("tool %1: %2").arg(i).arg(r.object ? QStringLiteral("attached object %1 is not in the list").arg(r.sourceIndex) : r.error));
            return false;
        }
        CChartObject* t = r.object.get();
        // The digits come from the registry by the tool's scale atom and are set before the tool
        // is registered.
        t->SetDigits(registry.GetDigitsByAtom(t->GetScaleAtom()));
        registry.RegisterTool(std::shared_ptr<CChartObject>(std::move(r.object)));
    }
    return true;
}

bool WriteTrafficLight(QIODevice& file, const sTrafficLightState& state)
{
    if (!Put(file, uint32_t(state.rows.size())))
        return false;
    for (const sTrafficLightRow& row : state.rows) {
        // Zero filled and cut to 255 units, so the field always ends in a zero and takes 512 bytes
        // whatever the alias length.
        std::array<char16_t, kAliasChars> alias{};
        const QString a = row.alias.left(kAliasChars - 1);
        std::memcpy(alias.data(), a.utf16(), size_t(a.size()) * sizeof(char16_t));
        // The stored count is the capped one, so it agrees with the marks that follow: a row with
        // 20 marks writes 16 and then 64 bytes.
        const uint32_t k = uint32_t(std::min<size_t>(row.marks.size(), sTrafficLightState::kMaxMarks));
        if (!Put(file, row.objectIndex) || !Put(file, row.line) || !WriteExact(file, alias.data(), sizeof alias) ||
            !Put(file, k) || (k && !WriteExact(file, row.marks.data(), k * sizeof(uint32_t))))
            return false;
    }
    return WriteExact(file, state.widths, sizeof state.widths);
}

bool ReadTrafficLight(QIODevice& file, int version, int objectCount, sTrafficLightState& state, QString* error,
                      QString* dropped)
{
    if (version < kTrafficLightGate)
        return true;
    uint32_t count = 0;
    // 520 bytes is a row without marks, the smallest form any version stores; the marks have a
    // check of their own further down.
    if (!Get(file, count) || !CountFits(file, count, 4 + 4 + 2 * kAliasChars)) {
        SetError(error, QStringLiteral("the traffic light's rows are damaged"));
        return false;
    }
    // Rows gather in a local state, so a failure halfway leaves the caller's untouched. The widths
    // are copied in first because a version 68 page brings none.
    sTrafficLightState read;
    std::copy(std::begin(state.widths), std::end(state.widths), read.widths);
    QString why;
    uint32_t left = 0;
    for (uint32_t i = 0; i < count; ++i) {
        sTrafficLightRow row;
        std::array<char16_t, kAliasChars> alias{};
        if (!Get(file, row.objectIndex) || !Get(file, row.line) || !ReadExact(file, alias.data(), sizeof alias)) {
            SetError(error, QStringLiteral("the traffic light's rows are short"));
            return false;
        }
        // The row record is whole either way: the rows after it are read on.
        const bool named = row.objectIndex >= 0 && row.objectIndex < objectCount;
        // Keeps the reason of the first bad row only; rows are numbered from 1 in the text.
        if (!named && why.isEmpty())
            why = QStringLiteral("row %1 names object %2, which is not in the list").arg(i + 1).arg(row.objectIndex);
        size_t n = 0;
        // The bound matters for a field without a closing zero: the scan then stops at 256 units.
        while (n < alias.size() && alias[n])
            ++n;
        row.alias = cp::Utf16Units(std::u16string_view(alias.data(), n));
        if (version > kTrafficMarksGate) {
            uint32_t k = 0;
            if (!Get(file, k) || !CountFits(file, k, 4)) {
                SetError(error, QStringLiteral("the traffic light's marks are damaged"));
                return false;
            }
            // All stored marks are read even beyond the 16 that are kept, or the next row would
            // start in the middle of them. The count check above bounds this allocation by the
            // bytes left.
            std::vector<uint32_t> marks(k);
            if (k && !ReadExact(file, marks.data(), k * sizeof(uint32_t))) {
                SetError(error, QStringLiteral("the traffic light's marks are short"));
                return false;
            }
            marks.resize(std::min<size_t>(k, sTrafficLightState::kMaxMarks));
            row.marks = std::move(marks);
        }
        if (named)
            read.rows.push_back(std::move(row));
        else
            ++left;
    }
    // Pages of version 68 end the section with the rows.
    if (version > kTrafficWidthsGate && !ReadExact(file, read.widths, sizeof read.widths)) {
        SetError(error, QStringLiteral("the traffic light's column widths are short"));
        return false;
    }
    // Left-out rows are no failure: the function still returns true and reports them through
    // `dropped`, for example 2 of 5 rows with the first reason.
    if (left)
        SetError(dropped, QStringLiteral("%1 of %2 rows left out: %3").arg(left).arg(count).arg(why));
    state = std::move(read);
    return true;
}

} // namespace kh
