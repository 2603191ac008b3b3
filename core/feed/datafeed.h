#pragma once
// The one connection to the quote servers. Its jobs live apart: the connection settings
// (CFeedSettings), the connection with its proxy negotiation and reader thread
// (feedconnection.cpp), the hand-over of received frames to the UI thread (CFeedInbox), the
// dispatcher with its table of message types (feeddispatch.cpp), the requests
// (feedrequests.cpp) and the login flow (CLoginFlow). What it does not handle itself goes to
// its host.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <QString>

#include "core/feed/feedhost.h"
#include "core/feed/feedinbox.h"
#include "core/feed/feedproto.h"
#include "core/feed/feedrecords.h"
#include "core/feed/feedrequests.h"
#include "core/feed/feedsettings.h"
#include "core/kit/kvobject.h"
#include "core/login/login.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

class QObject;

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
    // filling memory. With the socket's receive buffer it is the most a burst can queue before
    // the windows: a few tenths of a second of the UI thread's work, not minutes.
    size_t inboxLimitBytes = 512u << 10;
    // The socket's receive buffer (SO_RCVBUF; 0: the system's, which grows to many megabytes).
    int socketReceiveBytes = 256 << 10;
};

namespace feed {
struct sDispatch;
}

class CDataFeed final : public CKVObject, public IFeedRequests, private ILoginHost {
public:
    static inline const QString kDefaultServer = CFeedSettings::kDefaultServer;
    static inline const QString kDefaultProxy = CFeedSettings::kDefaultProxy;
    static constexpr uint16_t kDefaultPort = CFeedSettings::kDefaultPort;
    static constexpr uint16_t kDefaultProxyPort = CFeedSettings::kDefaultProxyPort;
    static constexpr uint32_t kProxySocks4 = CFeedSettings::kProxySocks4;

    // Owned through a shared reference; the reader posts through a weak one. `host` outlives
    // the reader thread. Received messages are posted to `context`'s thread (the UI thread;
    // null: the application object).
    explicit CDataFeed(IFeedHost& host, QObject* context = nullptr);
    ~CDataFeed() override;

    // --- Settings under <appKey>\DataFeed ---
    void LoadSettings(const QString& appKey);
    void SaveSettings(const QString& appKey) const;
    // The settings sheet's login and password (see CLoginFlow::SetLogin), then saves the
    // settings under the key they were loaded from.
    void SetLogin(const QString& login, const QString& password);
    void SetProxy(bool useProxy, const QString& address, uint16_t port, uint32_t type);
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
    CFeedSettings& Settings() { return m_settings; }
    bool IsManual() const { return m_settings.IsManual(); }
    QString ManualAddress() const { return m_settings.ManualAddress(); }
    uint16_t ManualPort() const { return m_settings.ManualPort(); }
    bool UsesProxy() const { return m_settings.UsesProxy(); }
    uint32_t ProxyType() const { return m_settings.ProxyType(); }
    QString ProxyAddress() const { return m_settings.ProxyAddress(); }
    uint16_t ProxyPort() const { return m_settings.ProxyPort(); }

    // --- Current server (set by the server selection, on either thread) ---
    void SetServer(const QString& address, uint16_t port, int index) { m_settings.SetServer(address, port, index); }
    QString ServerAddress() const { return m_settings.ServerAddress(); }
    uint16_t ServerPort() const { return m_settings.ServerPort(); }
    int ServerIndex() const { return m_settings.ServerIndex(); }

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
    bool IsRunning() const { return m_running; }
    bool IsConnected() const { return m_connected; }
    // Ends the connection: the disconnect toast when it was connected; the reader then
    // closes the socket and connects again after the reconnect delay.
    void Disconnect();
    // Keep-alive, every 500 ms on the UI thread.
    void CheckConnection(FILETIME now);
    // The last proxy negotiation's failure code (net::SocksFailure), 0 after success.
    int ProxyFailure() const { return m_proxyFailure; }

    // The reader's framing for bytes that did not come from its socket (the fuzz targets feed
    // a stream this way): whole frames are handed over as the reader hands them, a cut frame
    // waits for the next call. False once a zero length ended the stream (what follows starts
    // a new one). One thread only, and never while the reader reads.
    bool ReceiveBytes(const uint8_t* data, size_t size);

    // --- UI thread: hand-over and dispatch ---
    // Dispatches, in order, every message handed over so far (while the feed runs).
    void DispatchPending();
    // Frees them without dispatching.
    void DropPending();
    // One message body (type first) of `size` bytes.
    void DispatchMessage(const uint8_t* body, size_t size);
    void OnServerTime(const uint8_t* payload, FILETIME now);
    // Messages 4, 18 and 19: the login flow decides whether to send or to ask.
    void Login();
    void OnLoginRefused(uint32_t quiet);

    // --- Requests: false when not sent (no connection, or the send failed and disconnected) ---
    bool SendTimeStamp(FILETIME now) override;
    bool SendSubscribeSymbol(const QString& name) override;
    bool SendExchangesRequest(int32_t stamp) override;
    bool SendHistoryRequest(uint32_t period, uint32_t barCount, const QString& symbol) override;
    bool SendHistoryNext(std::span<const uint8_t, kHistoryHeadSize> head, uint32_t source) override;
    bool SendRegistration(std::span<const uint8_t, kRegistrationFormSize> form) override;
    bool SendSymbolsRequest() override;
    bool SendUpdateRequest(uint32_t bytesPresent, uint32_t crc, const QString& fileName) override;
    bool SendNewsBodyRequest(uint32_t newsId) override;
    bool SendServerListRequest(uint16_t languageId) override;
    // Request 55 from the login settings; nothing is sent without a password digest.
    bool SendLogin();
    bool SendHistoryRequestEx(uint32_t period, const QString& symbol, uint32_t source) override;
    bool SendRecorderSubscribe(const QString& symbol, float value) override;
    bool SendRecorderRequest(const QString& symbol, uint32_t a, float b, FILETIME lastPoint, uint32_t e) override;
    bool SendUnsubscribeSymbol(const QString& name) override;

    // --- Texts and counters ---
    QString GetStatusText() const;   // "Connected" / "Disconnected"
    QString GetCounterText() const;  // latency in ms
    QString GetTrafficText() const;  // "In: %d Kb/Out: %d Kb"
    int64_t Latency() const { return m_latencyMs; }
    uint64_t BytesReceived() const { return m_bytesReceived; }
    uint64_t BytesSent() const { return m_bytesSent; }
    // Frames and messages dropped because they did not fit their type's layout.
    uint64_t DroppedMessages() const { return m_dropped; }
    // Received bytes not dispatched yet, and the most there were at once.
    size_t PendingBytes() const { return m_inbox.WaitingBytes(); }
    size_t PeakPendingBytes() const { return m_inbox.PeakWaitingBytes(); }
    // Messages of `type` handed to their handler so far.
    uint64_t HandledMessages(uint16_t type) const;
    FILETIME LastReceipt() const { return m_lastReceipt; }

private:
    friend struct feed::sDispatch;

    // connection (feedconnection.cpp)
    void ReaderThread();
    bool ConnectCurrent();
    int Connect(const QString& address, uint16_t port);
    int ConnectViaProxy(sFeedRoute& route);
    void ReadFrames(int fd);
    // Splits whole frames off `data` into `batch` (HandleFrame); returns the bytes taken.
    // `ended` when a zero length ends the stream.
    size_t TakeFrames(const uint8_t* data, size_t size, std::vector<uint8_t>& batch, bool& ended);
    void HandleFrame(const uint8_t* body, size_t size, std::vector<uint8_t>& batch);
    void HandOver(std::vector<uint8_t>& batch);
    // Has DispatchPending run on the UI thread soon (any thread).
    void PostDispatch();
    void AdoptSocket(int fd);
    void CloseSocket();
    bool Send(const feed::Bytes& frame);
    bool WaitForStop(int ms);
    void ShowToastLater(const QString& title, const QString& text);
    QObject* PostContext() const;

    // dispatch (feeddispatch.cpp)
    void OnNewsHeadline(uint32_t id, const uint8_t* record);
    void OnUpdateInfo(const QString& text);
    void GuardedLogin(const QString& crashText, const QString& caption);
    // A processor exception: nothing more is dispatched, the crash box is posted and its close
    // ends the process.
    void Fatal(const QString& text, const QString& caption);

    // ILoginHost
    void SendLoginRequest(const sLoginInfo& info) override { SendLoginBlock(info); }
    bool SendRegistrationRequest(std::span<const uint8_t, kRegistrationFormSize> form) override { return SendRegistration(form); }
    void SaveLoginSettings() override { SaveLoaded(); }
    login::ILoginDialogs* LoginDialogs() override { return m_host.LoginDialogs(); }
    void* MessageBoxOwner() override { return m_host.MessageBoxOwner(); }
    QObject* BoxContext() override { return PostContext(); }
    // The flow's dialogs, under the guard of the prompt that asked.
    void Post(std::function<void()> fn) override;

    bool SendLoginBlock(const sLoginInfo& info);
    // Saves under the key the settings were loaded from; nothing before LoadSettings.
    void SaveLoaded();

    IFeedHost& m_host;
    QObject* m_context;
    sFeedTiming m_timing;
    CFeedSettings m_settings;

    // The socket: the reader alone creates and closes it, holding both locks; senders hold
    // m_sendLock, and other threads that end the connection only shut it down under m_fdLock
    // (read under either lock, written under both: more than the analysis can state).
    kh::Mutex m_sendLock;
    kh::Mutex m_fdLock KH_ACQUIRED_AFTER(m_sendLock);
    int m_fd = -1;
    int m_wakeFd = -1;  // readable once the feed is stopped

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_proxyFailure{0};
    std::atomic<uint64_t> m_bytesReceived{0};
    std::atomic<uint64_t> m_bytesSent{0};
    std::atomic<uint64_t> m_dropped{0};
    std::array<std::atomic<uint64_t>, 256> m_handled{};
    std::atomic<FILETIME> m_lastReceipt{0};
    std::atomic<int64_t> m_latencyMs{0};
    std::atomic<uint32_t> m_lastNewsId{0};
    FILETIME m_lastStampSent = 0;  // UI thread
    bool m_updateInfoShown = false;
    // The crash box of the login prompt that last asked (messages 4 and 19 differ). UI thread.
    QString m_crashText = QStringLiteral("Kavel crashed. Sorry for inconvenience #1.\nPlease, restart Kavel.");
    QString m_crashCaption = QStringLiteral("Kavel error");
    // Login block, password and flags: only the flow decides what request 55 carries. UI thread.
    CLoginFlow m_login;
    CFeedInbox m_inbox;
    std::vector<uint8_t> m_received;  // ReceiveBytes: the start of a frame cut by the last call
};

using CDataFeedPtr = std::shared_ptr<CDataFeed>;

} // namespace kh
