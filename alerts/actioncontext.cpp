/*
 * Holds what one alert does when it fires, and carries it out. The settings, the next re-arm time
 * and the owner's word share one lock; readers get copies, and a firing or a restart calls the
 * services with that lock released. Read and Write carry this state through the action record and
 * must agree on its field order. Execute takes one copy of the settings and starts the effects its
 * flags ask for, while CheckRearm and RestartRearm run the schedule of the automatic re-arming.
 */
#include "alerts/actioncontext.h"

#include "alerts/alertio.h"
#include "platform/record.h"

#include <QDateTime>
#include <QIODevice>

#include <cstring>

namespace kh::alerts {

using namespace io;

namespace {

const QString kDefaultSound = QStringLiteral("Sounds\\KavelAlert.wav");
constexpr int kMailBodyChars = 4095;
constexpr int kNotificationChars = 16383;

} // namespace

AlertActionContext::AlertActionContext(IAlertServices& services) : m_services(services)
{
    m_settings.soundPath = kDefaultSound;
    m_settings.mail.port = 25;
    m_settings.order.tradeVia = 1;
    m_settings.order.amount = 1.0f;
    m_settings.order.price = 0.0f;
    SetFieldText(m_settings.order.portfolio, services.TradePortfolio());
    sMailSettings stored{};
    // A stored mail block replaces the whole mail part, its port included; without one the port 25
    // set above stays.
    if (services.DefaultMail(stored))
        m_settings.mail = stored;
}

sActionSettings AlertActionContext::Settings() const
{
    std::lock_guard g(m_lock);
    return m_settings;
}

void AlertActionContext::Change(const std::function<void(sActionSettings&)>& edit)
{
    std::lock_guard g(m_lock);
    edit(m_settings);
    // One character is left for the terminator in the record's path field, so at most 1,023 are
    // kept.
    m_settings.soundPath = m_settings.soundPath.left(kSoundPathChars - 1);
}

uint32_t AlertActionContext::Flags() const
{
    std::lock_guard g(m_lock);
    return m_settings.flags;
}

void AlertActionContext::SetFlags(uint32_t flags)
{
    std::lock_guard g(m_lock);
    m_settings.flags = flags;
}

QString AlertActionContext::GetMailFrom() const
{
    std::lock_guard g(m_lock);
    return FieldText(m_settings.mail.from);
}

QString AlertActionContext::GetMailTo() const
{
    std::lock_guard g(m_lock);
    return FieldText(m_settings.mail.to);
}

QString AlertActionContext::GetMailSubject() const
{
    std::lock_guard g(m_lock);
    return FieldText(m_settings.mail.subject);
}

bool AlertActionContext::Read(QIODevice& file, int version)
{
    // The fields are read first and taken under the lock in one go, only those read: a short
    // read keeps the ones before it, and what the sheet applied meanwhile to the others stays.
    enum : uint32_t { kFlags = 1, kMail = 2, kOrder = 4, kRearm = 8, kInterval = 16, kDuration = 32, kPath = 64 };
    uint32_t read = 0;
    uint32_t flags = 0, interval = 0, duration = 0;
    sMailSettings mail{};
    OrderRecord order{};
    FILETIME rearm = 0;
    char16_t path[kSoundPathChars];
    const auto ok = [&] {
        if (!Get(file, flags))
            return false;
        read |= kFlags;
        if (!Get(file, mail))
            return false;
        read |= kMail;
        // Version 57, for example, has the order and the re-arm time but no interval, which comes
        // only above 57. A field the version lacks keeps its present value; the path closes the
        // record in every version.
        if (version >= kOrderSinceVersion) {
            if (!Get(file, order))
                return false;
            read |= kOrder;
        }
        if (version >= kRearmTimeSinceVersion) {
            if (!Get(file, rearm))
                return false;
            read |= kRearm;
        }
        // An interval of 10 from version 60 becomes 600 seconds; 100,000,000 minutes would make
        // 6,000,000,000 and are held at 4,294,967,295.
        if (version > kRearmTimeSinceVersion) {
            if (!Get(file, interval))
                return false;
            // Stored in minutes before the seconds came; a huge count of minutes stays in range.
            if (version < kRearmSecondsSinceVersion)
                interval = uint32_t(std::min<uint64_t>(uint64_t(interval) * 60, UINT32_MAX));
            read |= kInterval;
        }
        if (version >= kDurationSinceVersion) {
            if (!Get(file, duration))
                return false;
            read |= kDuration;
        }
        if (!Get(file, path))
            return false;
        read |= kPath;
        return true;
    }();
    std::lock_guard g(m_lock);
    if (read & kFlags)
        m_settings.flags = flags;
    if (read & kMail) {
        // The reserved word is the owner's; the mail block in memory keeps it 0.
        m_ownerWord = mail.reserved;
        mail.reserved = 0;
        m_settings.mail = mail;
    }
    if (read & kOrder)
        m_settings.order = order;
    if (read & kRearm)
        m_nextRearm = rearm;
    if (read & kInterval)
        m_settings.rearmInterval = interval;
    if (read & kDuration)
        m_settings.soundDuration = duration;
    if (read & kPath)
        m_settings.soundPath = FieldText(path).replace(u'/', u'\\');
    return ok;
}

bool AlertActionContext::Write(QIODevice& file) const
{
    sActionSettings s;
    FILETIME rearm = 0;
    {
        std::lock_guard g(m_lock);
        s = m_settings;
        rearm = m_nextRearm;
        // The owner's word goes into the copy alone, so the mail block in memory keeps its 0
        // there.
        s.mail.reserved = m_ownerWord;
    }
    std::memset(s.mail.password, 0, sizeof s.mail.password);
    char16_t path[kSoundPathChars];
    SetFieldText(path, s.soundPath);
    // The order is the one Read expects at the newest version. The first Put that fails ends the
    // chain, and the result is false.
    return Put(file, s.flags) && Put(file, s.mail) && Put(file, s.order) && Put(file, rearm)
           && Put(file, s.rearmInterval) && Put(file, s.soundDuration) && Put(file, path);
}

FILETIME AlertActionContext::NextRearm() const
{
    std::lock_guard g(m_lock);
    return m_nextRearm;
}

uint32_t AlertActionContext::OwnerWord() const
{
    std::lock_guard g(m_lock);
    return m_ownerWord;
}

void AlertActionContext::SetOwnerWord(uint32_t word)
{
    std::lock_guard g(m_lock);
    m_ownerWord = word;
}

void AlertActionContext::Execute(const QString& text)
{
    // One copy for the whole firing: the sheet may apply new settings meanwhile.
    const sActionSettings s = Settings();
    m_services.BringToFront();
    if (s.flags & kActionEMail)
        StartMail(s.mail, text, 0);
    if (s.flags & kActionSound)
        m_services.PlaySound(s.soundPath, s.continuous != 0, s.soundDuration);
    if (s.flags & kActionDialog)
        StartNotification(text);
    if (s.flags & kActionTrade)
        m_services.PlaceOrder(s.order);
}

QString AlertActionContext::GetActionsText() const
{
    const uint32_t flags = Flags();
    QStringList words;
    // Paint and mark share one word: flags 0x1D give "DIALOG, SOUND, VISUAL".
    const std::pair<uint32_t, const char*> order[] = {{kActionDialog, "DIALOG"}, {kActionSound, "SOUND"},
                                                      {kActionPaint | kActionMark, "VISUAL"}, {kActionEMail, "EMAIL"},
                                                      {kActionTrade, "TRADE"}, {kActionAuto, "AUTO"}};
    for (const auto& [bits, word] : order)
        if (flags & bits)
            words << QString::fromLatin1(word);
    return words.join(QStringLiteral(", "));
}

bool AlertActionContext::CheckRearm(FILETIME now)
{
    if (!(Flags() & kActionAuto) || now < NextRearm())
        return false;
    // The next time counts from the clock, not from the time that was due, so missed periods are
    // not made up: with 600 seconds and an hour without a check, the alert is re-armed once.
    RestartRearm();
    return true;
}

void AlertActionContext::RestartRearm()
{
    // The clock is asked before the lock is taken, since the lock is a leaf and nothing else is
    // called under it.
    const FILETIME now = m_services.NowUtc();
    std::lock_guard g(m_lock);
    // The product needs 64 bits: 10,000 seconds are 100,000,000,000 units of 100 ns.
    m_nextRearm = now + uint64_t(m_settings.rearmInterval) * kFileTimePerSecond;
}

QString MailBody(const QDateTime& local, const QString& text)
{
    const QDate d = local.date();
    const QTime t = local.time();
    const QString head = QString::asprintf("Alert was executed at %02d-%02d-%04d %02d:%02d:%02d\r\n\r\n", d.month(),
                                           d.day(), d.year(), t.hour(), t.minute(), t.second());
    // The limit covers the head too: with a four-digit year it takes 45 characters, which leaves
    // 4,050 for the text.
    return (head + text).left(kMailBodyChars);
}

QString NotificationText(const QString& alertText)
{
    // Here the limit is on the alert's text alone; the head comes on top of it.
    return QStringLiteral("Alert executed\r\n\r\n") + alertText.left(kNotificationChars);
}

void AlertActionContext::StartMail(const QString& text, uint32_t flagWord)
{
    StartMail(Settings().mail, text, flagWord);
}

void AlertActionContext::StartMail(const sMailSettings& mail, const QString& text, uint32_t flagWord)
{
    sMailJob job;
    // The job shares the lane, so the mutex outlives the alert for as long as an e-mail still
    // holds it.
    job.lane = m_mailLane;
    job.mail = mail;
    job.body = MailBody(FileTimeToDateTime(m_services.NowUtc()).toLocalTime(), text);
    job.flagWord = flagWord;
    m_services.StartMail(std::move(job));
}

void AlertActionContext::StartNotification(const QString& text)
{
    m_services.ShowNotification(NotificationText(text));
}

} // namespace kh::alerts
