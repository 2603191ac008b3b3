// The program's heap in a process of glibc's heap (the test programs run on the sanitizers'
// allocator): tuned as the program tunes it, a burst as a flood of 100,000 server messages made
// it when every message was kept, all of it let go, and the main window's timer ticking through
// with the bytes received. Writes "START PEAK END" (resident MiB: before, at the peak, after)
// and "trimmed N" (ticks that gave memory back).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/heap.h"

namespace {

long ResidentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096 / (1 << 20);
}

} // namespace

int main()
{
    kh::TuneAllocator();
    kh::CHeapTrim trim;
    uint64_t received = 0;
    int trimmed = trim.Tick(received) ? 1 : 0;
    const long start = ResidentMiB();
    // Each message: the wire's 4 KiB copy, its text of 8 KiB kept, the copy let go; now and then
    // a small block the program keeps meanwhile, between the texts.
    std::vector<char*> texts, kept;
    texts.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        char* copy = static_cast<char*>(std::malloc(4108));
        std::memset(copy, 'M', 4108);
        char* text = static_cast<char*>(std::malloc(8192));
        std::memcpy(text, copy, 4096);
        std::memcpy(text + 4096, copy, 4096);
        std::free(copy);
        texts.push_back(text);
        received += 4108;
        if (i % 100 == 0) {
            kept.push_back(static_cast<char*>(std::malloc(64)));
            std::memset(kept.back(), 1, 64);
        }
        if (i % 10000 == 0)
            trimmed += trim.Tick(received) ? 1 : 0;
    }
    const long peak = ResidentMiB();
    for (char* t : texts)
        std::free(t);
    std::vector<char*>().swap(texts);
    // The flood is over: the next ticks find the flow calm.
    for (int tick = 0; tick < 3; ++tick)
        trimmed += trim.Tick(received) ? 1 : 0;
    std::printf("%ld %ld %ld\ntrimmed %d\n", start, peak, ResidentMiB(), trimmed);
    for (char* k : kept)
        std::free(k);
    return 0;
}
