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

AlertActionContext::AlertActionContext(IAlertServices& services) : m_services(services), m_soundPath(kDefaultSound)
{
    m_mail.port = 25;
    m_order.tradeVia = 1;
    m_order.amount = 1.0f;
    m_order.price = 0.0f;
    SetFieldText(m_order.portfolio, services.TradePortfolio());
    sMailSettings stored{};
    if (services.DefaultMail(stored))
        m_mail = stored;
}

bool AlertActionContext::Read(QIODevice& file, int version)
{
    if (!Get(file, flags) || !Get(file, m_mail))
        return false;
    if (version >= kOrderSinceVersion && !Get(file, m_order))
        return false;
    if (version >= kRearmTimeSinceVersion && !Get(file, nextRearm))
        return false;
    if (version > kRearmTimeSinceVersion) {
        uint32_t interval = 0;
        if (!Get(file, interval))
            return false;
        // Stored in minutes before the seconds came; a huge count of minutes stays in range.
        rearmInterval = version < kRearmSecondsSinceVersion ? uint32_t(std::min<uint64_t>(uint64_t(interval) * 60, UINT32_MAX))
                                                            : interval;
    }
    if (version >= kDurationSinceVersion && !Get(file, soundDuration))
        return false;
    char16_t path[kSoundPathChars];
    if (!Get(file, path))
        return false;
    m_soundPath = FieldText(path).replace(u'/', u'\\');
    return true;
}

bool AlertActionContext::Write(QIODevice& file) const
{
    sMailSettings mail = m_mail;
    std::memset(mail.password, 0, sizeof mail.password);
    char16_t path[kSoundPathChars];
    SetFieldText(path, m_soundPath);
    return Put(file, flags) && Put(file, mail) && Put(file, m_order) && Put(file, nextRearm) && Put(file, rearmInterval)
           && Put(file, soundDuration) && Put(file, path);
}

void AlertActionContext::Execute(const QString& text)
{
    m_services.BringToFront();
    if (flags & kActionEMail)
        StartMail(text, 0);
    if (flags & kActionSound)
        m_services.PlaySound(m_soundPath, continuous != 0, soundDuration);
    if (flags & kActionDialog)
        StartNotification(text);
    if (flags & kActionTrade)
        m_services.PlaceOrder(m_order);
}

QString AlertActionContext::GetActionsText() const
{
    QStringList words;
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
    if (!(flags & kActionAuto) || now < nextRearm)
        return false;
    RestartRearm();
    return true;
}

void AlertActionContext::RestartRearm()
{
    nextRearm = m_services.NowUtc() + uint64_t(rearmInterval) * kFileTimePerSecond;
}

QString MailBody(const QDateTime& local, const QString& text)
{
    const QDate d = local.date();
    const QTime t = local.time();
    const QString head = QString::asprintf("Alert was executed at %02d-%02d-%04d %02d:%02d:%02d\r\n\r\n", d.month(),
                                           d.day(), d.year(), t.hour(), t.minute(), t.second());
    return (head + text).left(kMailBodyChars);
}

QString NotificationText(const QString& alertText)
{
    return QStringLiteral("Alert executed\r\n\r\n") + alertText.left(kNotificationChars);
}

void AlertActionContext::StartMail(const QString& text, uint32_t flagWord)
{
    sMailJob job;
    job.lane = m_mailLane;
    job.mail = m_mail;
    job.body = MailBody(FileTimeToDateTime(m_services.NowUtc()).toLocalTime(), text);
    job.flagWord = flagWord;
    m_services.StartMail(std::move(job));
}

void AlertActionContext::StartNotification(const QString& text)
{
    m_services.ShowNotification(NotificationText(text));
}

} // namespace kh::alerts
