#pragma once
// What an alert does when it fires: the action flags, the sound, the e-mail settings, the trade
// order and the automatic re-arming, with their stored form (the action record) and the run of
// one firing. A firing may come on a recalculation worker while the UI thread waits for it, so
// every effect on the screen or the speakers is posted and never awaited (IAlertServices).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <QString>

#include "platform/filetime.h"
#include "platform/threadsafety.h"
#include "shell/services/records.h"

class QIODevice;

namespace kh {
class CSymbol;
class LocalTimeZone;
}

namespace kh::alerts {

class CBaseAlert;
class AlertActionContext;

// Action flags.
enum : uint32_t {
    kActionSound = 0x01,
    kActionEMail = 0x02,
    kActionPaint = 0x04,
    kActionMark = 0x08,
    kActionDialog = 0x10,
    kActionTrade = 0x20,
    kActionAuto = 0x40,
};

// The newest layout of the action record, and the versions that added its fields.
inline constexpr uint32_t kActionRecordSize = 9532;
inline constexpr int kOrderSinceVersion = 48;
inline constexpr int kRearmTimeSinceVersion = 57;
inline constexpr int kRearmSecondsSinceVersion = 76;
inline constexpr int kDurationSinceVersion = 87;
inline constexpr int kSoundPathChars = 1024;

// One e-mail on its way: it carries copies of all it needs, so the alert may go meanwhile.
struct sMailJob {
    // The e-mails of one alert go one after the other: held while one is sent (it guards the
    // sending, no variable; a leaf).
    std::shared_ptr<kh::Mutex> lane;
    sMailSettings mail;
    QString body;
    uint32_t flagWord = 0;
};

// The effects of a firing and what a new action block starts from. The real one posts its
// screen and sound work to the UI thread; tests record.
class IAlertServices {
public:
    virtual ~IAlertServices() = default;

    // A new block's defaults: the "Mail" value (false: none) and "TradePortfolio".
    virtual bool DefaultMail(sMailSettings& mail) = 0;
    virtual QString TradePortfolio() = 0;
    virtual FILETIME NowUtc() = 0;
    virtual const LocalTimeZone& TimeZone() = 0;
    // UI thread: the live symbol of that name, made when there is none (null: no symbols).
    virtual CSymbol* FindOrCreateSymbol(const QString& name) = 0;
    // UI thread: the symbol of the first registered chart object drawn on that price scale
    // (empty: none); a tool alert watches it.
    virtual QString SymbolOfScale(uint16_t atom) { return {}; }
    // UI thread, modal: the alert's settings dialog (true on OK) and the action sheet.
    virtual bool EditAlertSettings(CBaseAlert& alert) = 0;
    virtual int ShowActionSheet(AlertActionContext& actions) = 0;

    // Any thread; none of these waits for the UI thread.
    virtual void BringToFront() = 0;
    // `path` as stored (relative to the program folder, '\' separators allowed); a missing file
    // plays the default sound. `stopAfterSec` 0: not stopped.
    virtual void PlaySound(const QString& path, bool loop, uint32_t stopAfterSec) = 0;
    // The pop-up; closing it stops every sound.
    virtual void ShowNotification(const QString& text) = 0;
    // Sends on a thread of its own and shows the outcome.
    virtual void StartMail(sMailJob job) = 0;
    // Writes the order file on the calling thread; its failure is shown by a posted box.
    virtual void PlaceOrder(const OrderRecord& order) = 0;
    // The alerts window shows what changed.
    virtual void RedrawAlertsWindow() = 0;
};

// What the action sheet edits and a firing reads. A firing may read it on a recalculation
// worker while the sheet writes it, so the block keeps it behind its lock and hands out copies.
struct sActionSettings {
    uint32_t flags = kActionSound | kActionDialog;
    uint32_t continuous = 0;
    uint32_t rearmInterval = 600;
    uint32_t soundDuration = 0;
    QString soundPath;
    sMailSettings mail{};
    OrderRecord order{};
};

class AlertActionContext {
public:
    explicit AlertActionContext(IAlertServices& services);
    AlertActionContext(const AlertActionContext&) = delete;
    AlertActionContext& operator=(const AlertActionContext&) = delete;

    // The action record read under a file's version; false at the first short read (fields
    // read so far keep their new values). The fields read are taken under the lock at once.
    bool Read(QIODevice& file, int version);
    // The newest layout, the password field zeroed (it lives in the keyring).
    bool Write(QIODevice& file) const;

    // One firing: front, e-mail, sound, pop-up, order.
    void Execute(const QString& text);
    QString GetActionsText() const;
    // True when AUTO is set and `now` has reached the next re-arm time, which then moves on.
    bool CheckRearm(FILETIME now);
    // Restarts the schedule from now (the sheet applies its General / Sound page).
    void RestartRearm();

    void StartMail(const QString& text, uint32_t flagWord);
    void StartNotification(const QString& text);

    // The settings, copied under the lock; changed under it (any thread may read meanwhile).
    // `edit` only assigns: it runs with the lock held.
    sActionSettings Settings() const;
    void Change(const std::function<void(sActionSettings&)>& edit);
    uint32_t Flags() const;
    void SetFlags(uint32_t flags);
    QString GetMailFrom() const;
    QString GetMailTo() const;
    QString GetMailSubject() const;

    // The next automatic re-arm.
    FILETIME NextRearm() const;
    // A word of the alert that owns the block, which the record keeps in its mail block's
    // reserved field (read by nothing else): a time alert's fired day. As read, or 0.
    uint32_t OwnerWord() const;
    void SetOwnerWord(uint32_t word);
    IAlertServices& Services() const { return m_services; }

private:
    void StartMail(const sMailSettings& mail, const QString& text, uint32_t flagWord);

    IAlertServices& m_services;
    mutable kh::Mutex m_lock;  // a leaf
    sActionSettings m_settings KH_GUARDED_BY(m_lock);
    FILETIME m_nextRearm KH_GUARDED_BY(m_lock) = 0;
    uint32_t m_ownerWord KH_GUARDED_BY(m_lock) = 0;
    std::shared_ptr<kh::Mutex> m_mailLane = std::make_shared<kh::Mutex>();
};

// The mail body of a firing: the local time line, then the text, at most 4,095 characters.
QString MailBody(const QDateTime& local, const QString& text);
// The pop-up's text.
QString NotificationText(const QString& alertText);

} // namespace kh::alerts
