#include "platform/coredumps.h"

#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace kh {

bool TurnOffCoreDumps()
{
    const char* on = std::getenv(kCoreDumpsSwitch);
    if (on && std::strcmp(on, "1") == 0)
        return true;
    rlimit limit{};
    bool ok = ::getrlimit(RLIMIT_CORE, &limit) == 0;
    limit.rlim_cur = 0;
    ok = ok && ::setrlimit(RLIMIT_CORE, &limit) == 0;
    // The kernel's own dump, a pipe's handler and ptrace by other processes of the user all stop
    // here; the sanitizers' leak checker lifts it for its own tracer while it runs.
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && ok;
}

} // namespace kh
