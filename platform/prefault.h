#pragma once
// Advice to the kernel on memory: only the whole pages inside a range get it, since advice
// applies to whole pages and must not reach the neighbours' bytes. Advice the kernel does not
// know changes nothing.

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace kh {

inline void AdviseWholePages(void* data, size_t bytes, int advice)
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

// Storage about to be written whole, made present in one call: on a fresh allocation every
// page's first write is a fault of its own, and on a virtual machine a fault costs tens of
// microseconds (a history of 5,000 bars is 80 pages). A kernel without the call leaves the
// pages to fault as before.
inline void PrefaultForWrite(void* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace kh
