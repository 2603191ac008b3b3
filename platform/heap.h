#pragma once
// The program's heap (glibc's): tuned for start-up, and given back to the system after a burst.
// Nothing here but the C library, so that a test can run it in a process of glibc's heap (the
// sanitizers bring an allocator of their own).

#include <cstdint>

namespace kh {

// The heap: one for every thread, large steps, huge pages for start-up. Called before the
// application object allocates; see the definition.
void TuneAllocator();

// Gives the heap's free memory back after a burst of traffic. What a burst took and let go
// between blocks still in use stays resident, as the heap gives back only what is free at its
// top: a flood of server messages kept 600 MB for minutes. Tick() takes the bytes received so
// far; once kBurstBytes came since the last trim and a tick finds the flow calm (less than
// kCalmBytes since the tick before), the free pages go back, all but the step at the top that
// start-up keeps. Called on the main window's 500 ms timer: two comparisons a tick, one trim a
// burst (a trim walks the heap's free lists; so would any count of its free bytes).
class CHeapTrim {
public:
    static constexpr uint64_t kBurstBytes = uint64_t(64) << 20;
    static constexpr uint64_t kCalmBytes = uint64_t(1) << 20;

    // True when it gave memory back.
    bool Tick(uint64_t received);

private:
    uint64_t m_atTrim = 0;
    uint64_t m_atTick = 0;
};

} // namespace kh
