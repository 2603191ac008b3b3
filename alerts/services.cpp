#include "alerts/services.h"

#include "alerts/alertdlgs.h"
#include "alerts/sound.h"
#include "platform/msgbox.h"
#include "platform/msgbox_gui.h"
#include "platform/uithread.h"
#include "shell/services/maildefaults.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace kh::alerts {

CAlertServices::CAlertServices(sAlertsShell shell) : m_shell(std::move(shell)), m_context(std::make_unique<QObject>()) {}

CAlertServices::~CAlertServices()
{
    // Each send ends within the sender's time limits.
    std::list<sMailThread> mails;
    {
        std::lock_guard g(m_mailLock);
        mails.swap(m_mails);
    }
    for (sMailThread& m : mails)
        m.thread.join();
}

void CAlertServices::Post(std::function<void()> fn)
{
    PostTo(m_context.get(), std::move(fn));
}

QString CAlertServices::SoundFile(const QString& stored) const
{
    QString path = stored;
    path.replace(u'\\', u'/');
    if (QDir::isRelativePath(path) && !m_shell.programFolder.isEmpty())
        path = QDir(m_shell.programFolder).filePath(path);
    return path;
}

bool CAlertServices::DefaultMail(sMailSettings& mail)
{
    // The password stays in the keyring until a mail goes (FillPassword).
    return !m_shell.appKey.isEmpty() && LoadDefaultMailRecord(m_shell.appKey, mail);
}

QString CAlertServices::TradePortfolio()
{
    if (!m_shell.readDefault)
        return {};
    const std::vector<uint8_t> stored = m_shell.readDefault(QStringLiteral("TradePortfolio"));
    if (stored.empty())
        return {};
    char16_t field[512] = {};
    std::memcpy(field, stored.data(), std::min(stored.size(), sizeof field) & ~size_t(1));
    return FieldText(field);
}

FILETIME CAlertServices::NowUtc()
{
    return m_shell.nowUtc ? m_shell.nowUtc() : FileTimeNow();
}

CSymbol* CAlertServices::FindOrCreateSymbol(const QString& name)
{
    return m_shell.findOrCreateSymbol ? m_shell.findOrCreateSymbol(name) : nullptr;
}

bool CAlertServices::IsKnownSymbol(const QString& name) const
{
    if (m_shell.knownSymbol)
        return m_shell.knownSymbol(name);
    return !name.trimmed().isEmpty();
}

bool CAlertServices::EditAlertSettings(CBaseAlert& alert)
{
    return RunAlertSettings(alert, *this);
}

int CAlertServices::ShowActionSheet(AlertActionContext& actions)
{
    return RunActionSheet(actions, *this);
}

void CAlertServices::BringToFront()
{
    QPointer<QWidget> w = m_shell.mainWindow;
    Post([w] {
        if (!w)
            return;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    });
}

void CAlertServices::PlaySound(const QString& path, bool loop, uint32_t stopAfterSec)
{
    const QString file = SoundFile(path);
    Post([file, loop, stopAfterSec, context = m_context.get()] {
        SoundPlayer()->Play(file, loop);
        // Each firing stops the sound after its own duration, whatever plays then.
        if (stopAfterSec != 0)
            QTimer::singleShot(std::chrono::seconds(stopAfterSec), context, [] { SoundPlayer()->StopAll(); });
    });
}

namespace {

// The pop-up answers beside any modal window, as a box on a thread of its own does: it becomes
// the transient of the modal window that is up, which then no longer holds up its clicks.
// Whether it moved onto another one.
bool RideOnModalWindow(QWidget* box)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == box || !modal->windowHandle())
        return false;
    box->winId();
    if (box->windowHandle()->transientParent() == modal->windowHandle())
        return false;
    box->windowHandle()->setTransientParent(modal->windowHandle());
    return true;
}

class CModalRider : public QObject {
public:
    explicit CModalRider(QWidget* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_box && e->type() == QEvent::WindowBlocked)
            // After the modal window's own showing; shown again, the box is looked at anew.
            QTimer::singleShot(0, this, [this] {
                if (!m_box->isVisible() || !RideOnModalWindow(m_box))
                    return;
                m_box->hide();
                m_box->show();
            });
        return false;
    }

private:
    QWidget* m_box;
};

} // namespace

void CAlertServices::ShowNotification(const QString& text)
{
    Post([text, toast = m_shell.showToast] {
        const QString title = QStringLiteral("Kavel Alert Notification");
        // Seen on the desktop too, when the program is covered or minimised.
        if (toast)
            toast(title, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Not modal and without owner: several may be open, and none holds up the program.
        auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box->setObjectName(QStringLiteral("AlertNotification"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->setModal(false);
        // A short alert text ("Time is now!") would leave the caption cut ("Kavel…ation").
        KeepRoomForCaption(*box);
        QObject::connect(box, &QMessageBox::finished, [] { SoundPlayer()->StopAll(); });
        RideOnModalWindow(box);
        box->show();
        // A modal window opened later would hold it up under its own OK, on top of that window.
        box->installEventFilter(new CModalRider(box));
    });
}

void CAlertServices::FillPassword(sMailJob& job)
{
    if (job.mail.password[0] != 0 || job.mail.login[0] == 0 || m_shell.appKey.isEmpty())
        return;
    sMailSettings def{};
    if (LoadDefaultMailSettings(m_shell.appKey, def) && FieldText(def.server) == FieldText(job.mail.server)
        && FieldText(def.login) == FieldText(job.mail.login))
        std::memcpy(job.mail.password, def.password, sizeof def.password);
    std::memset(def.password, 0, sizeof def.password);
}

bool CAlertServices::SendNow(const sMailJob& job, QString& error)
{
    if (!m_shell.sendEMail) {
        error = QStringLiteral("No mail sender");
        return false;
    }
    std::lock_guard lane(*job.lane);
    return m_shell.sendEMail(job.body, error, job.mail);
}

void CAlertServices::StartMail(sMailJob job)
{
    // The keyring answers on the UI thread; the firing may be on a worker that must not wait.
    Post([this, job = std::move(job)]() mutable {
        FillPassword(job);
        StartMailThread(std::move(job));
    });
}

void CAlertServices::StartMailThread(sMailJob job)
{
    ReapMails();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard g(m_mailLock);
    m_mails.push_back({std::thread([this, job = std::move(job), done]() mutable {
                           QString error;
                           const bool ok = SendNow(job, error);
                           std::memset(job.mail.password, 0, sizeof job.mail.password);
                           QWidget* owner = m_shell.mainWindow;
                           QObject* context = m_context.get();
                           // Many firings, one box per outcome text.
                           if (ok)
                               PostMessageBox(context, owner, QStringLiteral("EMail sent successfully"),
                                              QStringLiteral("EMail sent successfully"), QStringLiteral("Notification"),
                                              MB_OK | MB_ICONINFORMATION);
                           else
                               PostMessageBox(context, owner, error, error, QStringLiteral("Alert: Sending e-mail"), MB_OK);
                           done->store(true);
                       }),
                       done});
}

void CAlertServices::ReapMails()
{
    std::list<sMailThread> finished;
    {
        std::lock_guard g(m_mailLock);
        for (auto it = m_mails.begin(); it != m_mails.end();) {
            auto next = std::next(it);
            if (it->done->load())
                finished.splice(finished.end(), m_mails, it);
            it = next;
        }
    }
    for (sMailThread& m : finished)
        m.thread.join();
}


void CAlertServices::PlaceOrder(const OrderRecord& order)
{
    if (m_shell.placeOrder)
        m_shell.placeOrder(order);
}

void CAlertServices::RedrawAlertsWindow()
{
    Post([this] {
        if (m_redraw)
            m_redraw();
    });
}

} // namespace kh::alerts
