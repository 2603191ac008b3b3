/*
 * Keeps untyped pointers in one contiguous array behind a lock that each call on the list takes
 * before using the Locked helpers. A full array grows by a fixed step; removal closes the gap but
 * gives no memory back.
 */
#include "core/kit/ptrlist.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace kh {

CPtrList::CPtrList()
{
    m_items = static_cast<void**>(std::calloc(kGrowStep, sizeof(void*)));
    // On failure the capacity stays 0, and the first Add tries again through realloc, which
    // accepts null.
    if (m_items)
        m_capacity = kGrowStep;
}

CPtrList::~CPtrList()
{
    std::free(m_items);
}

// Grows by one step, in place when the allocator can. On failure nothing changes.
bool CPtrList::GrowLocked()
{
    if (m_capacity > INT_MAX - kGrowStep)
        return false;
    const int newCapacity = m_capacity + kGrowStep;
    const size_t bytes = size_t(newCapacity) * sizeof(void*);
    if (void* p = std::realloc(m_items, bytes)) {
        m_items = static_cast<void**>(p);
    } else {
        // A failed realloc leaves the old block valid, so its items can still be copied.
        auto* fresh = static_cast<void**>(std::calloc(size_t(newCapacity), sizeof(void*)));
        if (!fresh)
            return false;
        if (m_count)
            std::memcpy(fresh, m_items, size_t(m_count) * sizeof(void*));
        std::free(m_items);
        m_items = fresh;
    }
    std::memset(m_items + m_capacity, 0, size_t(kGrowStep) * sizeof(void*));
    m_capacity = newCapacity;
    return true;
}

void CPtrList::InsertLocked(int index, void* item)
{
    if (m_count >= m_capacity && !GrowLocked())
        return;
    // Add passes index == m_count, so for an append this moves zero bytes.
    std::memmove(m_items + index + 1, m_items + index, size_t(m_count - index) * sizeof(void*));
    m_items[index] = item;
    ++m_count;
}

int CPtrList::Add(void* item)
{
    std::lock_guard g(m_lock);
    const int before = m_count;
    InsertLocked(m_count, item);
    // InsertLocked reports failure only by leaving the count unchanged.
    return m_count == before ? 0 : m_count;
}

void* CPtrList::GetAt(int index) const
{
    std::lock_guard g(m_lock);
    return index >= 0 && index < m_count ? m_items[index] : nullptr;
}

int CPtrList::Remove(const void* item)
{
    std::lock_guard g(m_lock);
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i] == item) {
            // Removing index 1 of 4 shifts two pointers down; the stale last slot then lies beyond
            // the count.
            std::memmove(m_items + i, m_items + i + 1, size_t(m_count - i - 1) * sizeof(void*));
            --m_count;
            return 1;
        }
    }
    return 0;
}

int CPtrList::GetCount() const
{
    std::lock_guard g(m_lock);
    return m_count;
}

int CPtrList::GetCapacity() const
{
    std::lock_guard g(m_lock);
    return m_capacity;
}

} // namespace kh
