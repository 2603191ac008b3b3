/*
 * Adding a text folds its case and looks it up in the hash, then either counts one more reference
 * on the slot found or claims a free one. The atom is 0xC000 plus the slot's index, so a name is
 * read or released by indexing the slots directly. One mutex guards slots, hash and search
 * position together, and a slot with a count of 0 is free.
 */
#include "chart/model/atoms.h"

#include <mutex>

#include <QHash>
#include <vector>

#include "platform/threadsafety.h"

namespace kh {
namespace {

// String atoms take the upper part of the 16-bit range, as global atoms do.
constexpr ATOM kFirstAtom = 0xC000;
// 0x10000 - 0xC000 gives 16384 slots; the last one is atom 0xFFFF, which still fits 16 bits.
constexpr size_t kSlots = 0x10000 - kFirstAtom;

struct Entry {
    QString text;
    int refs = 0;
};

struct Table {
    kh::Mutex lock;  // a leaf
    // Grows as atoms are added: the slots past its end are free.
    std::vector<Entry> slots KH_GUARDED_BY(lock);
    QHash<QString, size_t> byKey KH_GUARDED_BY(lock);  // case-folded text -> slot
    size_t next KH_GUARDED_BY(lock) = 0;               // where the search for a free slot starts
};

Table& TheTable()
{
    static Table table;
    return table;
}

QString Key(const QString& text) { return text.toCaseFolded(); }

} // namespace

ATOM AddAtom(const QString& text)
{
    if (text.isEmpty())
        return 0;
    Table& t = TheTable();
    std::lock_guard g(t.lock);
    const QString key = Key(text);
    if (auto it = t.byKey.constFind(key); it != t.byKey.constEnd()) {
        ++t.slots[*it].refs;
        return ATOM(kFirstAtom + *it);
    }
    // Starts after the slot claimed last, so freed slots behind it are reused only once the search
    // has wrapped round.
    for (size_t n = 0; n < kSlots; ++n) {
        const size_t i = (t.next + n) % kSlots;
        if (i >= t.slots.size())
            t.slots.resize(i + 1);
        if (t.slots[i].refs == 0) {
            t.slots[i] = Entry{text, 1};
            t.byKey.insert(key, i);
            t.next = (i + 1) % kSlots;
            return ATOM(kFirstAtom + i);
        }
    }
    return 0;
}

QString GetAtomName(ATOM atom)
{
    if (atom < kFirstAtom)
        return {};
    Table& t = TheTable();
    std::lock_guard g(t.lock);
    if (size_t(atom - kFirstAtom) >= t.slots.size())
        return {};
    const Entry& e = t.slots[atom - kFirstAtom];
    return e.refs > 0 ? e.text : QString();
}

void DeleteAtom(ATOM atom)
{
    if (atom < kFirstAtom)
        return;
    Table& t = TheTable();
    std::lock_guard g(t.lock);
    if (size_t(atom - kFirstAtom) >= t.slots.size())
        return;
    Entry& e = t.slots[atom - kFirstAtom];
    if (e.refs <= 0)
        return;
    if (--e.refs == 0) {
        // The key is computed from the text, so it must go before the text is cleared.
        t.byKey.remove(Key(e.text));
        e.text.clear();
    }
}

ATOM FindAtom(const QString& text)
{
    if (text.isEmpty())
        return 0;
    Table& t = TheTable();
    std::lock_guard g(t.lock);
    auto it = t.byKey.constFind(Key(text));
    return it == t.byKey.constEnd() ? 0 : ATOM(kFirstAtom + *it);
}

} // namespace kh
