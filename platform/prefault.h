#pragma once
// Storage about to be written whole, made present in one call: on a fresh allocation every
// page's first write is a fault of its own, and on a virtual machine a fault costs tens of
// microseconds (a history of 5,000 bars is 80 pages). Only whole pages inside the range are
// touched; a kernel without the call leaves the pages to fault as before.

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace kh {

inline void PrefaultForWrite(void* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace kh
