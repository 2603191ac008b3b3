/*
 * Opens the loopback listening socket and runs one thread with one Session for each accepted
 * client. Listen must succeed before Run: it loads accounts, news and update files first, so a bad
 * file is reported before a port is taken. Sessions then read the catalogue, news, updates and
 * prepared frames from this object by reference, so it has to outlive them; the destructor and the
 * end of Run join all threads. A single stop descriptor, watched here and by each session, ends
 * everything.
 */
#include "quoteserver/server.h"

#include "quoteserver/accounts.h"
#include "quoteserver/session.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kh::qs {

// m_options is declared first in the class, so the members after it read the stored copy; the
// options parameter has already been moved from.
Server::Server(Options options)
    : m_options(std::move(options)),
      m_accounts(std::make_unique<Accounts>(m_options.accounts, m_options.accountsFile, m_options.seed)),
      m_catalogue(m_options.symbolCount),
      m_model(m_options.seed)
{
}

Server::~Server()
{
    Reap(true);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

std::string Server::Listen()
{
    if (std::string err = m_accounts->Load(); !err.empty())
        return err;
    if (!m_options.newsFile.empty())
        if (std::string err = m_news.Load(m_options.newsFile); !err.empty())
            return err;
    if (!m_options.updateNames.empty() && m_options.updatesDir.empty())
        return "--update-name needs --updates";
    if (!m_options.updatesDir.empty())
        if (std::string err = m_updates.Load(m_options.updatesDir, m_options.updateNames); !err.empty())
            return err;
    for (const SystemMessageOption& m : m_options.systemMessages) {
        std::string ansi;
        if (!Utf8ToAnsi(m.text, ansi) || ansi.size() > 4095 || ansi.find('\0') != std::string::npos)
            return "--system-message " + std::to_string(m.number)
                + ": the text must be at most 4095 bytes of Windows-1252";
        m_systemMessages.push_back(SystemMessageFrame(m.number, ansi));
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return std::string("socket: ") + std::strerror(errno);
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_options.port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0)
        return "bind 127.0.0.1:" + std::to_string(m_options.port) + ": " + std::strerror(errno);
    if (::listen(m_listenFd, 64) < 0)
        return std::string("listen: ") + std::strerror(errno);
    // With port 0 the kernel has picked one, so the real number is read back; ServerList needs it
    // too.
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    return {};
}

std::vector<ServerEntry> Server::ServerList() const
{
    if (!m_options.servers.empty())
        return m_options.servers;
    return {ServerEntry{"127.0.0.1", m_port}};
}

void Server::Reap(bool all)
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (all || it->done.load()) {
            // A std::thread destroyed while joinable ends the process, so the join has to precede
            // the erase.
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::Run(int stopFd)
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        // The timeout only paces the joining of finished sessions.
        const int rc = ::poll(fds, 2, 1000);
        // After EINTR both revents still have their initial 0, so the pass goes on to Reap and
        // polls again.
        if (rc < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        Reap(false);
        if (rc <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
        // The thread keeps a reference to its Worker, which holds because std::list never moves
        // its elements when others are added or erased.
        Worker& w = m_workers.emplace_back();
        const uint32_t number = m_nextClient++;
        w.thread = std::thread([this, fd, stopFd, number, &w] {
            {
                Session s(*this, fd, stopFd, number);
                s.Run();
            }
            // Set after the inner block, when the Session is destroyed and its socket closed, so
            // Reap(false) joins a thread that is about to end.
            w.done.store(true);
        });
    }
    // Every session sees the same readable stop descriptor and ends.
    Reap(true);
}

} // namespace kh::qs
