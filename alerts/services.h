#pragma once
// The alerts' services in the running program: effects of a firing posted to the UI thread,
// e-mails on threads of their own (joined before this goes), sounds through the process's
// player, orders and symbols through the main frame.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include <QObject>

#include "alerts/actioncontext.h"
#include "shell/alertshook.h"

namespace kh::alerts {

class CAlertServices : public IAlertServices {
public:
    explicit CAlertServices(sAlertsShell shell);
    ~CAlertServices() override;

    const sAlertsShell& Shell() const { return m_shell; }
    // What the alerts window does when an alert asks for a repaint (UI thread).
    void SetRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }
    // The sound file a stored path names: relative to the program folder, '\' read as '/'.
    QString SoundFile(const QString& stored) const;
    // E-mails still on their way.

    bool DefaultMail(sMailSettings& mail) override;
    QString TradePortfolio() override;
    FILETIME NowUtc() override;
    const LocalTimeZone& TimeZone() override { return m_shell.zone; }
    CSymbol* FindOrCreateSymbol(const QString& name) override;
    // What the dialogs take as a symbol (sAlertsShell::knownSymbol).
    bool IsKnownSymbol(const QString& name) const;
    QString SymbolOfScale(uint16_t atom) override { return m_shell.symbolOfScale ? m_shell.symbolOfScale(atom) : QString(); }
    bool EditAlertSettings(CBaseAlert& alert) override;
    int ShowActionSheet(AlertActionContext& actions) override;

    void BringToFront() override;
    void PlaySound(const QString& path, bool loop, uint32_t stopAfterSec) override;
    void ShowNotification(const QString& text) override;
    void StartMail(sMailJob job) override;
    void PlaceOrder(const OrderRecord& order) override;
    void RedrawAlertsWindow() override;

    // UI thread (the keyring's): a block without a password that names the default settings'
    // server and login takes the default's password from the keyring.
    void FillPassword(sMailJob& job);
    // Sends one mail on the calling thread, after the other mails of its alert.
    bool SendNow(const sMailJob& job, QString& error);

private:
    struct sMailThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void Post(std::function<void()> fn);
    void ReapMails();
    void StartMailThread(sMailJob job);

    sAlertsShell m_shell;
    std::function<void()> m_redraw;
    // Posts land here: dropped once the services are gone.
    std::unique_ptr<QObject> m_context;
    mutable kh::Mutex m_mailLock;  // a leaf
    std::list<sMailThread> m_mails KH_GUARDED_BY(m_mailLock);
};

} // namespace kh::alerts
