#pragma once
// The application's main window: an MDI frame with the status bar.

#include <memory>
#include <mutex>
#include <vector>

#include <QMainWindow>

#include "core/datafeed.h"
#include "core/mainframe.h"

class QLabel;
class QMdiArea;
class QTimer;

namespace kh {

class CMainFrame : public QMainWindow, public IMainFrame {
    Q_OBJECT
public:
    // `profile` is the whole command line: it names the data folder in place of "KavelHalvora".
    explicit CMainFrame(const QString& profile);
    ~CMainFrame() override;

    // The start-up sequence; false when the window cannot be created.
    bool OnCreate();

    // IMainFrame
    QString DataFolder() const override { return m_dataFolder; }
    void* MessageBoxOwner() override { return this; }
    void ShowToast(const QString& title, const QString& text, const QString& imagePath) override;

    // --- Data feed ---
    QObject* FeedContext() override { return this; }
    // Posted messages of `feed`: dispatched only while the frame's feed runs, else freed.
    void OnFeedMessage(IFeedMessages& feed) override;
    void SelectServer(int& index) override;
    void ShowConnected() override;
    void ShowDisconnected() override;
    void ShowWaitingPing() override;
    void OnLoginAccepted(uint32_t flags) override;
    void OnServerList(uint32_t count, uint32_t current, const sServerRecord* records) override;

    // "SERVERS.DAT": true when the file was read, false when the built-in server was used.
    bool LoadServerList();
    std::vector<sServerRecord> ServerList() const;
    int CurrentServerIndex() const;
    // Makes the feed, loads its settings, selects the current server and starts its reader.
    void StartDataFeed();
    const CDataFeedPtr& DataFeed() const { return m_feed; }
    // The intervals the feed is started with (tests shorten them before OnCreate).
    void SetFeedTiming(const sFeedTiming& timing) { m_feedTiming = timing; }
    // The 500 ms tick: clocks, keep-alive, connection and traffic panes.
    void OnTimer();
    uint32_t AccountFlags() const { return m_accountFlags; }
    uint32_t LastNewsId = 0;

    void UpdateTitle();
    QString Language() const { return m_language; }
    QString ProgramFolder() const { return m_programFolder; }
    QMdiArea* MdiClient() const { return m_mdi; }
    QLabel* StatusPane(uint32_t id) const;

    bool ShowToasts = true;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateStatusBar();
    void CreateToastsManager();
    void OnClose();
    void OnDestroy();
    void SetConnectionPane(int state);
    bool WriteServerList();

    QString m_registryPath;
    QString m_profile;
    QString m_language;
    QString m_dataFolder;
    QString m_programFolder;
    QString m_activeWorkspaceName;
    QMdiArea* m_mdi = nullptr;
    std::vector<std::pair<uint32_t, QLabel*>> m_panes;
    bool m_destroyed = false;

    CDataFeedPtr m_feed;
    sFeedTiming m_feedTiming;
    QTimer* m_timer = nullptr;
    bool m_toasts = false;
    int m_connectionPane = -1;
    uint32_t m_accountFlags = 0;
    // The server list; the reader thread selects from it after a failed connection.
    mutable std::mutex m_serverLock;
    std::vector<sServerRecord> m_servers;
    int m_currentServer = 0;
};

} // namespace kh
