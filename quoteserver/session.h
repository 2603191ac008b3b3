#pragma once
// One client connection: frames in, frames out, the protocol state of that client.

#include "quoteserver/market.h"
#include "quoteserver/wire.h"

#include <chrono>
#include <deque>
#include <memory>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kh::qs {

class Server;

class Session {
public:
    Session(Server& server, int fd, int stopFd, uint32_t number);
    ~Session();
    // Serves the client until it leaves, breaks the protocol or the server stops.
    void Run();

private:
    using Clock = std::chrono::steady_clock;

    // Handles one request; false drops the client (the reason is in m_dropReason).
    bool Handle(uint16_t type, std::span<const uint8_t> payload);
    bool Fail(std::string reason);
    void Queue(const Bytes& frame);
    // `count` copies of `frame`, made as the client reads them; what is queued after them waits.
    void QueueCopies(Bytes frame, uint32_t count);
    // Moves what waits (copies first) to the out queue while the client keeps up.
    void Refill();
    bool ReadInput();
    bool TakeFrames();
    bool Flush();
    size_t Pending() const { return m_out.size() - m_outPos; }
    FILETIME Now() const;

    void OnLogin(std::span<const uint8_t> p);
    void OnDemoAccount();
    void OnExchangesRequest(int32_t stamp);
    void OnSymbolsRequest();
    void OnSubscribe(std::string_view code);
    void OnUnsubscribe(std::string_view code);
    void OnHistoryRequest(int32_t period, uint32_t count, std::string_view symbol, uint32_t source);
    void OnHistoryNext(std::span<const uint8_t> head, uint32_t source);
    void OnDayProfileRequest(std::string_view symbol, uint32_t stepBits);
    void OnFootprintRequest(std::string_view symbol, uint32_t period, uint32_t stepBits, FILETIME lastBar,
                            uint32_t filter);
    void OnNewsBodyRequest(uint32_t id);
    void OnUpdateRequest(uint32_t present, uint32_t crc, std::string_view name);
    void Log(const std::string& text) const;
    // Live prices due by now; returns the poll timeout in ms until the next (-1: none).
    int Tick();
    void Blast();
    FILETIME EventTime();

    Server& m_server;
    int m_fd;
    int m_stopFd;
    uint32_t m_number;
    std::string m_dropReason;

    std::vector<uint8_t> m_in;
    std::vector<uint8_t> m_out;
    size_t m_outPos = 0;
    // Behind copies of --after-login: the copies and the answers queued after them, in order;
    // `bytes` goes out `copies` times.
    struct Later {
        Bytes bytes;
        uint32_t copies;
        bool answers;  // queued answers, once
    };
    std::deque<Later> m_later;
    size_t m_laterBytes = 0;  // of the answers

    bool m_loggedIn = false;
    bool m_message6Sent = false;
    bool m_manifestSent = false;
    bool m_loginAgainSent = false;
    size_t m_pageCursor = 0;  // next symbol of the page list; 0 = a new list starts
    std::vector<std::unique_ptr<LiveSymbol>> m_live;  // subscribed, in subscription order

    // Live price pacing. With a fixed clock, event times advance by the interval from it.
    Clock::time_point m_nextTick{};
    uint64_t m_events = 0;

    std::vector<std::unique_ptr<LiveSymbol>> m_blast;
    uint64_t m_blastCount = 0;
    FILETIME m_blastStart = 0;
};

} // namespace kh::qs
