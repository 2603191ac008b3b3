/*
 * Sends secrets to one installed backend and remembers whether the keyring was found unavailable.
 * The free functions Write, Read and Remove get the backend from Current() and pass its status
 * through Noted(), which records a failure and may tell the user. DesktopBackend makes a
 * QtKeychain job a blocking call by running a nested event loop in RunJob(). g_lock guards the
 * installed backend and the notice state, and is released before a backend call or the notice
 * runs.
 */
#include "platform/keyring.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>
#include <mutex>

#include "platform/sessionbus.h"
#include "platform/threadsafety.h"

namespace kh::keyring {

namespace {

kh::Mutex g_lock;
Q_LOGGING_CATEGORY(lcKeyring, "kh.keyring", QtWarningMsg)

// What this run learnt of the installed backend, and who is told when it fails first.
bool g_knownUnavailable KH_GUARDED_BY(g_lock) = false;
bool g_noticeGiven KH_GUARDED_BY(g_lock) = false;
std::function<void()> g_notice KH_GUARDED_BY(g_lock);

std::shared_ptr<Backend>& Installed() KH_REQUIRES(g_lock)
{
    static std::shared_ptr<Backend> backend;
    return backend;
}

// Creates the desktop backend on first use, or after a null was installed. The caller holds its
// own shared pointer, so a backend replaced while its call waits in the event loop lives until
// that call returns.
std::shared_ptr<Backend> Current()
{
    std::lock_guard g(g_lock);
    if (!Installed())
        Installed() = std::make_shared<DesktopBackend>();
    return Installed();
}

// Runs a QtKeychain job to its end or to the time-out. A job that does not answer in time is
// left to finish on its own and delete itself; its result is not waited for. Without a session
// bus no job runs: the keyring is reached over that bus, and asking for it would start one.
bool RunJob(QKeychain::Job* job, int timeoutMs)
{
    // On false the job is no longer the caller's: it is deleted here or left to delete itself. On
    // true the caller reads the result and deletes the job.
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        delete job;
        return false;
    }
    if (!HasSessionBus()) {
        qCInfo(lcKeyring, "no session bus");
        delete job;
        return false;
    }
    // A QtKeychain job deletes itself when finished by default; this one must outlive the loop, as
    // the caller still reads its error and data.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    timer.start(timeoutMs);
    // Timers and posted calls still run while the caller waits here, so other state may change
    // meanwhile; user input is held back until the loop ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The handler writes to locals of this call, so it is cut off before they go out of scope.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        qCInfo(lcKeyring, "no answer within %d ms", timeoutMs);
        return false;
    }
    return true;
}

Status FromJob(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError: return Status::Ok;
    case QKeychain::EntryNotFound: return Status::NotFound;
    default:
        qCInfo(lcKeyring, "%s", qPrintable(job.errorString()));
        return Status::Unavailable;
    }
}

} // namespace

DesktopBackend::DesktopBackend(QString service, int timeoutMs) : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

Status DesktopBackend::Write(const QString& key, const QByteArray& secret)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(secret);
    if (!RunJob(job, m_timeoutMs))
        return Status::Unavailable;
    const Status s = FromJob(*job);
    delete job;
    // A write reported as NotFound stored nothing, so it counts as a failure.
    return s == Status::NotFound ? Status::Unavailable : s;
}

Status DesktopBackend::Read(const QString& key, QByteArray* secret)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!RunJob(job, m_timeoutMs))
        return Status::Unavailable;
    const Status s = FromJob(*job);
    // A null `secret` asks for the status alone, as Probe() does.
    if (s == Status::Ok && secret)
        *secret = job->binaryData();
    delete job;
    return s;
}

Status DesktopBackend::Remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!RunJob(job, m_timeoutMs))
        return Status::Unavailable;
    const Status s = FromJob(*job);
    delete job;
    return s == Status::NotFound ? Status::Ok : s;
}

namespace {

// `tell`: the call was to keep or fetch a secret, so its loss is the user's to know. A removal
// keeps nothing: it learns that there is no keyring, but says nothing.
Status Noted(Status s, bool tell = true)
{
    std::function<void()> notice;
    {
        std::lock_guard g(g_lock);
        if (s != Status::Unavailable)
            return s;
        g_knownUnavailable = true;
        // The flag is set only when there is a notice to call, so a failure before
        // SetUnavailableNotice() does not use up the single telling.
        if (tell && !g_noticeGiven && g_notice) {
            g_noticeGiven = true;
            notice = g_notice;
        }
    }
    // Runs outside g_lock, so a notice may call KnownUnavailable(), which takes that lock itself.
    if (notice)
        notice();
    return s;
}

} // namespace

Status Write(const QString& key, const QByteArray& secret) { return Noted(Current()->Write(key, secret)); }
Status Read(const QString& key, QByteArray* secret) { return Noted(Current()->Read(key, secret)); }
Status Remove(const QString& key) { return Noted(Current()->Remove(key), false); }

bool KnownUnavailable()
{
    std::lock_guard g(g_lock);
    return g_knownUnavailable;
}

bool Probe()
{
    // NotFound counts as an answer, so the key need not exist. A failure passes through Noted()
    // and can give the notice.
    return !KnownUnavailable() && Read(QStringLiteral("probe"), nullptr) != Status::Unavailable;
}

void SetUnavailableNotice(std::function<void()> notice)
{
    std::lock_guard g(g_lock);
    g_notice = std::move(notice);
}

std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend)
{
    std::lock_guard g(g_lock);
    // Null when no call has needed a backend yet; installing that null again brings back the
    // desktop default on the next call.
    std::shared_ptr<Backend> old = std::move(Installed());
    Installed() = std::move(backend);
    // Another backend: nothing is known of it yet.
    g_knownUnavailable = false;
    g_noticeGiven = false;
    return old;
}

class KeyringRecorder::Memory : public Backend {
public:
    Status Write(const QString& key, const QByteArray& secret) override
    {
        // Recorded before the availability check, so refused calls show up in Calls() too.
        calls.push_back({Call::Write, key});
        if (!available)
            return Status::Unavailable;
        secrets[key] = secret;
        return Status::Ok;
    }
    Status Read(const QString& key, QByteArray* secret) override
    {
        calls.push_back({Call::Read, key});
        if (!available)
            return Status::Unavailable;
        auto it = secrets.find(key);
        if (it == secrets.end())
            return Status::NotFound;
        if (secret)
            *secret = it->second;
        return Status::Ok;
    }
    Status Remove(const QString& key) override
    {
        calls.push_back({Call::Remove, key});
        if (!available)
            return Status::Unavailable;
        secrets.erase(key);
        return Status::Ok;
    }

    bool available = true;
    std::map<QString, QByteArray> secrets;
    std::vector<Call> calls;
};

KeyringRecorder::KeyringRecorder() : m_memory(std::make_shared<Memory>())
{
    m_previous = SetBackend(m_memory);
}

KeyringRecorder::~KeyringRecorder()
{
    SetBackend(std::move(m_previous));
}

void KeyringRecorder::SetAvailable(bool available)
{
    m_memory->available = available;
}

const std::map<QString, QByteArray>& KeyringRecorder::Secrets() const { return m_memory->secrets; }
const std::vector<KeyringRecorder::Call>& KeyringRecorder::Calls() const { return m_memory->calls; }

} // namespace kh::keyring
