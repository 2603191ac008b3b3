#pragma once
// How long the calling thread waited for a processor while it could run (the scheduler's run
// queue, /proc/thread-self/schedstat): what a loaded machine adds to a figure by the clock.

#include <cstdio>

namespace kh::bench {

// Nanoseconds so far; 0 where the kernel keeps no such count.
inline long long RunQueueWaitNs()
{
    long long running = 0, waiting = 0;
    if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%lld %lld", &running, &waiting) != 2)
            waiting = 0;
        std::fclose(f);
    }
    return waiting;
}

} // namespace kh::bench
