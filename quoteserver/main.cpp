// kh-quoteserver: the local quote server.

#include "quoteserver/options.h"
#include "quoteserver/server.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_stopWrite = -1;

void OnStopSignal(int)
{
    // The pipe is never drained: once written, every poll on its read end wakes.
    const char b = 1;
    // write() may be called from a signal handler, and on the non-blocking pipe it returns at once
    // even when the pipe is full.
    [[maybe_unused]] ssize_t n = ::write(g_stopWrite, &b, 1);
}

} // namespace

int main(int argc, char** argv)
{
    // Without this, writing to a connection the peer has closed would end the process instead of
    // returning an error.
    std::signal(SIGPIPE, SIG_IGN);
    kh::qs::Options options;
    if (std::string err = kh::qs::ParseOptions(argc, argv, options); !err.empty()) {
        std::fprintf(stderr, "kh-quoteserver: %s\n(--help lists the options)\n", err.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kh::qs::HelpText(), stdout);
        return 0;
    }

    int stopPipe[2];
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) < 0) {
        std::perror("kh-quoteserver: pipe");
        return 1;
    }
    // Set before the handlers are installed, so they never see the initial -1.
    g_stopWrite = stopPipe[1];
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    {
        // The inner scope destroys the server before the pipe it polls is closed.
        kh::qs::Server server(options);
        if (std::string err = server.Listen(); !err.empty()) {
            std::fprintf(stderr, "kh-quoteserver: %s\n", err.c_str());
            return 1;
        }
        std::printf("listening on 127.0.0.1:%u\n", unsigned(server.Port()));
        // Output to a pipe or file is buffered; the flush lets a waiting program read the port
        // before Run takes over.
        std::fflush(stdout);
        server.Run(stopPipe[0]);
    }
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    return 0;
}
