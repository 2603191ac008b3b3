#pragma once
// The one connection to the quote servers: direct TCP or through a SOCKS4/SOCKS5 proxy, a
// reader thread that frames the received bytes and hands every message to the UI thread,
// the UI-thread dispatcher, the keep-alive with its latency measure, and every request.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <QString>

#include "core/feed/feedproto.h"
#include "core/feed/feedrecords.h"
#include "core/kit/kvobject.h"
#include "core/login/login.h"
#include "core/kit/mainframe.h"
#include "platform/filetime.h"

namespace kh {

// The intervals of the connection. Tests shorten them; the program keeps the defaults.
struct sFeedTiming {
    int reconnectDelayMs = 2000;     // before every connection attempt
    int connectTimeoutMs = 15000;    // TCP connect, to the server or the proxy
    int handshakeTimeoutMs = 15000;  // each step of the proxy negotiation
    int sendTimeoutMs = 15000;       // a request the server does not take
    FILETIME pingInterval = 15 * kFileTimePerSecond;
    FILETIME waitingPingAfter = 2 * kFileTimePerSecond;
    FILETIME dropAfter = 35 * kFileTimePerSecond;
    // Received bytes waiting for the UI thread beyond which the reader stops reading until the
    // UI thread catches up, so a busy UI thread slows the server through TCP instead of
    // filling memory.
    size_t inboxLimitBytes = 16u << 20;
};

class CDataFeed final : public CKVObject, public IFeedMessages {
public:
    static inline const QString kDefaultServer = QStringLiteral("127.0.0.1");
    static inline const QString kDefaultProxy = QStringLiteral("127.0.0.1");
    static constexpr uint16_t kDefaultPort = 4003;
    static constexpr uint16_t kDefaultProxyPort = 3380;
    static constexpr uint32_t kProxySocks4 = 1;  // any other type is SOCKS5

    // Owned through a shared reference; the reader posts through a weak one.
    CDataFeed();
    ~CDataFeed() override;

    // --- Settings under <appKey>\DataFeed ---
    void LoadSettings(const QString& appKey);
    void SaveSettings(const QString& appKey) const;
    // The settings sheet's login and password (see CLoginFlow::SetLogin), then saves the
    // settings under the key they were loaded from.
    void SetLogin(const QString& login, const QString& password);
    void SetProxy(bool useProxy, const QString& address, uint16_t port, uint32_t type);
    // SOCKS5 user name and password: kept in memory only, never in the settings.
    void SetProxyAuth(bool useAuth, const QString& user, const QString& password);
    void SetManualServer(bool manual, const QString& address, uint16_t port);
    // The login settings and flow: UI thread only (the keyring waits in a local event loop).
    void SetLoginInfo(const sLoginInfo& info);
    sLoginInfo LoginInfo() const;
    QString GetLogin() const;
    bool SavePassword() const;
    // The saved password, for the settings sheet.
    QString GetURLInfo() const;
    CLoginFlow& LoginFlow() { return m_login; }
    const CLoginFlow& LoginFlow() const { return m_login; }
    bool IsManual() const;
    QString ManualAddress() const;
    uint16_t ManualPort() const;
    bool UsesProxy() const;
    uint32_t ProxyType() const;
    QString ProxyAddress() const;
    uint16_t ProxyPort() const;

    // --- Current server (set by the main frame's server selection, on either thread) ---
    void SetServer(const QString& address, uint16_t port, int index);
    QString ServerAddress() const;
    uint16_t ServerPort() const;
    int ServerIndex() const;

    uint32_t LastNewsId() const { return m_lastNewsId; }
    void SetLastNewsId(uint32_t id) { m_lastNewsId = id; }

    // --- Reader thread ---
    // Set before StartReader.
    void SetTiming(const sFeedTiming& timing) { m_timing = timing; }
    const sFeedTiming& Timing() const { return m_timing; }
    // Starts the reader; it waits the reconnect delay before its first attempt.
    void StartReader();
    // Clears the running flag and wakes the reader out of any wait; does not wait for it.
    void StopReader();
    // Waits for the reader to end (after StopReader). Never call on the reader thread.
    void JoinReader();
    bool IsRunning() const override { return m_running; }
    bool IsConnected() const { return m_connected; }
    // Ends the connection: the disconnect toast when it was connected; the reader then
    // closes the socket and connects again after the reconnect delay.
    void Disconnect();
    // Keep-alive, every 500 ms on the UI thread.
    void CheckConnection(FILETIME now);
    // The last proxy negotiation's failure code (net::SocksFailure), 0 after success.
    int ProxyFailure() const { return m_proxyFailure; }

    // --- UI thread: hand-over and dispatch ---
    void DispatchPending() override;
    void DropPending() override;
    // One message body (type first) of `size` bytes.
    void DispatchMessage(const uint8_t* body, size_t size);
    void OnServerTime(const uint8_t* payload, FILETIME now);
    // Messages 4, 18 and 19: the login flow decides whether to send or to ask.
    void Login();
    void OnLoginRefused(uint32_t quiet);

    // --- Requests: false when not sent (no connection, or the send failed and disconnected) ---
    bool SendTimeStamp(FILETIME now);
    bool SendSubscribeSymbol(const QString& name);
    bool SendExchangesRequest(int32_t stamp);
    bool SendHistoryRequest(uint32_t period, uint32_t barCount, const QString& symbol);
    bool SendHistoryNext(std::span<const uint8_t, kHistoryHeadSize> head, uint32_t source);
    bool SendRegistration(std::span<const uint8_t, kRegistrationFormSize> form);
    bool SendSymbolsRequest();
    bool SendUpdateRequest(uint32_t bytesPresent, uint32_t crc, const QString& fileName);
    bool SendNewsBodyRequest(uint32_t newsId);
    bool SendServerListRequest(uint16_t languageId);
    // Request 55 from the login settings; nothing is sent without a password digest.
    bool SendLogin();
    bool SendHistoryRequestEx(uint32_t period, const QString& symbol, uint32_t source);
    bool SendRecorderSubscribe(const QString& symbol, float value);
    bool SendRecorderRequest(const QString& symbol, uint32_t a, float b, FILETIME lastPoint, uint32_t e);
    bool SendUnsubscribeSymbol(const QString& name);

    // --- Texts and counters ---
    QString GetStatusText() const;   // "Connected" / "Disconnected"
    QString GetCounterText() const;  // latency in ms
    QString GetTrafficText() const;  // "In: %d Kb/Out: %d Kb"
    int64_t Latency() const { return m_latencyMs; }
    uint64_t BytesReceived() const { return m_bytesReceived; }
    uint64_t BytesSent() const { return m_bytesSent; }
    // Frames and messages dropped because they did not fit their type's layout.
    uint64_t DroppedMessages() const { return m_dropped; }
    FILETIME LastReceipt() const { return m_lastReceipt; }

private:
    struct Target {
        QString address;
        uint16_t port = 0;
    };

    void ReaderThread();
    bool ConnectCurrent();
    int Connect(const QString& address, uint16_t port);
    int ConnectViaProxy(const Target& target);
    void ReadFrames(int fd);
    void HandleFrame(const uint8_t* body, size_t size, std::vector<uint8_t>& batch);
    void HandOver(std::vector<uint8_t>& batch);
    void AdoptSocket(int fd);
    void CloseSocket();
    bool Send(const feed::Bytes& frame);
    bool WaitForStop(int ms);
    void ShowToastLater(const QString& title, const QString& text);
    void OnNewsHeadline(const uint8_t* payload);
    void OnUpdateInfo(const uint8_t* payload, size_t size);
    void GuardedLogin(const QString& crashText, const QString& caption);
    bool SendLoginBlock(const sLoginInfo& info);
    // Saves under the key the settings were loaded from; nothing before LoadSettings.
    void SaveLoaded();

    sFeedTiming m_timing;

    // Settings and the current server; the reader takes a copy per attempt.
    mutable std::mutex m_configLock;
    QString m_appKey;
    bool m_manual = false;
    QString m_manualAddress;
    uint16_t m_manualPort = kDefaultPort;
    QString m_serverAddress;
    uint16_t m_serverPort = kDefaultPort;
    int m_serverIndex = 0;
    bool m_useProxy = false;
    uint32_t m_proxyType = kProxySocks4;
    QString m_proxyAddress;
    uint16_t m_proxyPort = kDefaultProxyPort;
    bool m_proxyUseAuth = false;
    QString m_proxyUser;
    QString m_proxyPassword;

    // The socket: the reader alone creates and closes it, holding both locks; senders hold
    // m_sendLock, and other threads that end the connection only shut it down under m_fdLock.
    std::mutex m_sendLock;
    std::mutex m_fdLock;
    int m_fd = -1;
    int m_wakeFd = -1;  // readable once the feed is stopped

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_proxyFailure{0};
    std::atomic<uint64_t> m_bytesReceived{0};
    std::atomic<uint64_t> m_bytesSent{0};
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<FILETIME> m_lastReceipt{0};
    std::atomic<int64_t> m_latencyMs{0};
    std::atomic<uint32_t> m_lastNewsId{0};
    FILETIME m_lastStampSent = 0;  // UI thread
    bool m_updateInfoShown = false;
    // Login block, password and flags: only the flow decides what request 55 carries. UI thread.
    CLoginFlow m_login;

    // Received frames waiting for the UI thread, as they came off the wire (u16 N, body).
    std::mutex m_inboxLock;
    std::condition_variable m_inboxDrained;
    std::vector<uint8_t> m_inbox;
    // The batch being dispatched and the next message in it. UI thread.
    std::vector<uint8_t> m_dispatching;
    size_t m_dispatchPos = 0;
};

using CDataFeedPtr = std::shared_ptr<CDataFeed>;

} // namespace kh
