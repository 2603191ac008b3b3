#pragma once
// The listener: accepts loopback connections and runs one session thread per client.

#include "quoteserver/catalogue.h"
#include "quoteserver/market.h"
#include "quoteserver/news.h"
#include "quoteserver/options.h"
#include "quoteserver/updates.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kh::qs {

class Accounts;

class Server {
public:
    explicit Server(Options options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and listens; returns an error text, empty on success.
    std::string Listen();
    uint16_t Port() const { return m_port; }
    // Serves until stopFd becomes readable, then ends every session and joins its thread.
    void Run(int stopFd);

    const Options& Opt() const { return m_options; }
    std::vector<ServerEntry> ServerList() const;
    Accounts& GetAccounts() { return *m_accounts; }
    const Catalogue& GetCatalogue() const { return m_catalogue; }
    const PriceModel& Model() const { return m_model; }
    const News& GetNews() const { return m_news; }
    const Updates& GetUpdates() const { return m_updates; }
    const std::vector<Bytes>& SystemMessages() const { return m_systemMessages; }

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void Reap(bool all);

    Options m_options;
    std::unique_ptr<Accounts> m_accounts;
    Catalogue m_catalogue;
    PriceModel m_model;
    News m_news;
    Updates m_updates;
    std::vector<Bytes> m_systemMessages;  // message 62 frames, sent after every login
    int m_listenFd = -1;
    uint16_t m_port = 0;
    uint32_t m_nextClient = 1;
    std::list<Worker> m_workers;
};

} // namespace kh::qs
