#include "platform/heap.h"

#include <malloc.h>
#include <unistd.h>

#include "platform/prefault.h"

namespace kh {

namespace {

// The heap grows 32 MiB a step (room for what a page of thirty charts fills at start), and a
// trim keeps that much: at most 32 MiB free at its top stays mapped. Pages never touched take
// no memory.
constexpr int kHeapStep = 32 << 20;

} // namespace

void TuneAllocator()
{
    // Start-up fills most of its memory fresh: the histories, their styled series and the
    // indicators' lines, read and worked out by the recalculation pool while the main thread
    // builds the windows. Every fresh 4 KiB page costs a fault, and on a virtual machine a fault
    // costs microseconds; a huge page is one fault for 512 of them.
    //
    // One heap for every thread, so that the pool's blocks land on the huge pages too. The pool
    // allocates a few large blocks per job; a heap of its own bought it nothing.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, kHeapStep);
    // Setting these fixes the thresholds glibc would raise as large blocks are freed, so they
    // are set where that would take them for series of a million bars: working arrays keep
    // coming from the heap, not from fresh mappings that fault on every use. What a burst frees
    // below the top is given back by CHeapTrim.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    // The first step is taken now, and huge pages asked for on it: where the system gives them
    // only on request, that is what start-up fills. Where it gives none the hint does nothing.
    // The block is volatile, or the compiler drops the malloc and free pair.
    char* const before = static_cast<char*>(sbrk(0));
    void* volatile block = malloc(2 << 20);
    free(block);
    char* const after = static_cast<char*>(sbrk(0));
    if (before != reinterpret_cast<char*>(-1) && after > before)
        AdviseWholePages(before, size_t(after - before), MADV_HUGEPAGE);
}

bool CHeapTrim::Tick(uint64_t received)
{
    // A counter that went back (a new feed) starts the count anew.
    if (received < m_atTick)
        m_atTrim = m_atTick = 0;
    const uint64_t sinceTick = received - m_atTick;
    m_atTick = received;
    if (received - m_atTrim < kBurstBytes || sinceTick >= kCalmBytes)
        return false;
    m_atTrim = received;
    // Every whole free page goes back (its block stays the heap's and faults in again when used),
    // and the top down to one step.
    malloc_trim(kHeapStep);
    return true;
}

} // namespace kh
