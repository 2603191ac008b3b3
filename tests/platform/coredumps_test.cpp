// Core dumps: off in the program unless the environment's switch asks for them. Each case runs
// in a child process, as the program's main() would, so the test process keeps its own.

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/coredumps.h"

namespace kh {
namespace {

struct sAfter {
    bool turnedOff = false;
    rlim_t soft = 0, hard = 0;
    int dumpable = -1;
};

// What TurnOffCoreDumps leaves in a child that starts with core files allowed up to its hard limit.
sAfter RunInChild(const char* switchValue)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rlimit l{};
        ::getrlimit(RLIMIT_CORE, &l);
        l.rlim_cur = l.rlim_max;
        ::setrlimit(RLIMIT_CORE, &l);
        if (switchValue)
            ::setenv(kCoreDumpsSwitch, switchValue, 1);
        else
            ::unsetenv(kCoreDumpsSwitch);
        sAfter a;
        a.turnedOff = TurnOffCoreDumps();
        ::getrlimit(RLIMIT_CORE, &l);
        a.soft = l.rlim_cur;
        a.hard = l.rlim_max;
        a.dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        const bool written = ::write(fds[1], &a, sizeof a) == ssize_t(sizeof a);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    sAfter a;
    EXPECT_EQ(::read(fds[0], &a, sizeof a), ssize_t(sizeof a));
    ::close(fds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return a;
}

TEST(CoreDumps, OffUnlessTheSwitchIsSet)
{
    rlimit mine{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &mine), 0);
    struct Case {
        const char* value;  // of KH_ALLOW_CORE_DUMPS; null: unset
        bool off;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"", true}, Case{"0", true}, Case{"yes", true}, Case{"1", false}}) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const sAfter a = RunInChild(c.value);
        EXPECT_TRUE(a.turnedOff);
        EXPECT_EQ(a.hard, mine.rlim_max) << "the hard limit stays for the programs it starts";
        if (c.off) {
            EXPECT_EQ(a.soft, rlim_t(0));
            EXPECT_EQ(a.dumpable, 0);
        } else {
            EXPECT_EQ(a.soft, mine.rlim_max);
            EXPECT_EQ(a.dumpable, 1);
        }
    }
}

} // namespace
} // namespace kh
