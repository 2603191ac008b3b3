// A program that loses blocks of its own: the test build's leak check must name them. Proves
// the suite runs with LeakSanitizer on and that the suppressions do not hide our code.
#include <cstdio>
#include <cstring>

namespace {

int* volatile g_kept;

[[gnu::noinline]] void LoseBlocks()
{
    for (int i = 0; i < 8; ++i) {
        g_kept = new int[16];
        g_kept[3] = i;
    }
    g_kept = nullptr;
}

// Leaves no copy of a lost pointer in the stack the check scans.
[[gnu::noinline]] void ClearStack()
{
    volatile char area[16384];
    std::memset(const_cast<char*>(area), 0, sizeof area);
}

} // namespace

int main()
{
    LoseBlocks();
    ClearStack();
    std::puts("blocks lost");
    return 0;
}
