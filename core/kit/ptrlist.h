#pragma once
// The thread-safe growable list of untyped pointers in which banks, lists and registries keep
// their records. It never owns what its items point to.

#include <mutex>

#include "platform/threadsafety.h"

namespace kh {

class CPtrList {
public:
    static constexpr int kGrowStep = 100;

    CPtrList();
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;
    virtual ~CPtrList();

    // Appends; the new count, or 0 when memory ran out (the list is then unchanged).
    int Add(void* item);
    // Null for an index outside 0..count-1.
    void* GetAt(int index) const;
    // Removes the first equal item, keeping the order of the rest; 1 when found, 0 otherwise.
    int Remove(const void* item);

    int GetCount() const;
    int GetCapacity() const;

private:
    bool GrowLocked() KH_REQUIRES(m_lock);
    void InsertLocked(int index, void* item) KH_REQUIRES(m_lock);

    mutable kh::Mutex m_lock;  // a leaf
    int m_count KH_GUARDED_BY(m_lock) = 0;
    int m_capacity KH_GUARDED_BY(m_lock) = 0;
    void** m_items KH_GUARDED_BY(m_lock) = nullptr;
};

} // namespace kh
