#pragma once
// The thread-safe growable list of untyped pointers in which banks, lists and registries keep
// their records. It never owns what its items point to.

#include <mutex>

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
    void AddHead(void* item);
    // An index outside 0..count is ignored.
    void InsertAt(int index, void* item);
    // Index of the first equal item, -1 when absent.
    int Find(const void* item) const;
    // Null for an index outside 0..count-1.
    void* GetAt(int index) const;
    // An index outside 0..count-1 is ignored.
    void SetAt(int index, void* item);
    // Removes the first equal item, keeping the order of the rest; 1 when found, 0 otherwise.
    int Remove(const void* item);
    // Forgets every item; the slots stay allocated.
    void RemoveAll();

    int GetCount() const;
    int GetCapacity() const;

private:
    bool GrowLocked();
    void InsertLocked(int index, void* item);

    mutable std::mutex m_lock;
    int m_count = 0;
    int m_capacity = 0;
    void** m_items = nullptr;
};

} // namespace kh
