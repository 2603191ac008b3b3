#include "shell/pages/workspace.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <utility>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPointer>

#include "chart/model/chartio.h"
#include "chart/model/chartobject.h"
#include "chart/model/paramfix.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "core/kit/helpers.h"
#include "platform/atomicfile.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "platform/storefile.h"
#include "platform/uithread.h"
#include "shell/chartwindows.h"
#include "windows/rates/rateswindows.h"
#include "ui/dialogkit.h"
#include "core/login/login.h"
#include "shell/frameservices.h"

#include <QEvent>
#include "shell/pages/pagesections.h"
#include "windows/kit/pagewindows.h"

namespace kh {
namespace {

using chartio::Get;
using chartio::Put;

constexpr qint64 kHeader = 12;  // version, body size, body CRC
constexpr qint64 kPlacementSize = 44;
constexpr int kThumbnailWidth = 200;

// Version gates of the page file.
enum : uint32_t {
    kSizeCrcGate = 20,      // size and CRC above
    kFloatingGate = 18,     // floating charts above
    kLinkGroupGate = 31,    // above
    kLockGate = 79,         // above
};

QString PagesFolder(const IChartShell& frame) { return frame.DataFolder() + QStringLiteral("Pages/"); }

// Export and Import open where the last of them was left, the data folder at first.
QString WorkspaceDialogFolder(const IChartShell& frame) { return DialogFolder(eDialogFiles::Workspaces, frame.DataFolder()); }

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > 63 || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(u'\\'))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

void PutFixedText(QByteArray& out, const QString& text, int chars)
{
    std::vector<char16_t> buf(size_t(chars), 0);
    const QString t = text.left(chars - 1);
    std::memcpy(buf.data(), t.utf16(), size_t(t.size()) * sizeof(char16_t));
    out.append(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size() * sizeof(char16_t)));
}

QString GetFixedText(const char* bytes, int chars)
{
    std::vector<char16_t> buf(static_cast<size_t>(chars));
    std::memcpy(buf.data(), bytes, buf.size() * sizeof(char16_t));
    size_t n = 0;
    while (n < buf.size() && buf[n])
        ++n;
    return cp::Utf16Units(std::u16string_view(buf.data(), n));
}

constexpr int kRatesSection = 0;

// Version, size and CRC of page bytes; an empty text when they hold.
QString HeaderError(const QByteArray& bytes, uint32_t& version)
{
    if (bytes.size() < 4)
        return QStringLiteral("the file is empty");
    std::memcpy(&version, bytes.constData(), 4);
    if (version == 0 || version > CWorkspace::kVersion)
        return QStringLiteral("version %1 is not a page version this program reads").arg(version);
    if (version <= kSizeCrcGate)
        return {};
    if (bytes.size() < kHeader)
        return QStringLiteral("the header is short");
    uint32_t size = 0, crc = 0;
    std::memcpy(&size, bytes.constData() + 4, 4);
    std::memcpy(&crc, bytes.constData() + 8, 4);
    if (qint64(size) + kHeader != bytes.size())
        return QStringLiteral("the file holds %1 bytes where its header says %2").arg(bytes.size()).arg(qint64(size) + kHeader);
    if (ComputeCrc32(bytes.constData() + kHeader, size) != crc)
        return QStringLiteral("the CRC of the page does not match");
    return {};
}

// The bytes of a page file, read whole through the guarded open; false with `error` set.
bool ReadPageFile(const QString& path, QByteArray& bytes, QString& error)
{
    switch (ReadStoreFile(path, CWorkspace::kMaxBody + kHeader, bytes, &error)) {
    case StoreFileOpen::Opened:
        return true;
    case StoreFileOpen::Missing:
        error = QStringLiteral("the page file is missing");
        return false;
    case StoreFileOpen::Refused:
        return false;
    }
    return false;
}

bool Exists(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

// While a page is read every window takes the state its record gives it: a window shown after a
// maximised one is not maximised with it (the MDI area's rule for a window the user activates),
// nor is the maximised one restored. An area not shown yet (the start) shows its windows when it
// shows: the rule comes back once it has.
class CKeepReadStates {
public:
    explicit CKeepReadStates(QMdiArea* mdi) : m_mdi(mdi)
    {
        if (m_mdi && !m_mdi->testOption(QMdiArea::DontMaximizeSubWindowOnActivation))
            m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
        else
            m_mdi = nullptr;
    }
    ~CKeepReadStates()
    {
        if (m_mdi && m_mdi->isVisible())
            m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
        else if (m_mdi)
            m_mdi->installEventFilter(new CRuleBackWhenShown(m_mdi));
    }
    CKeepReadStates(const CKeepReadStates&) = delete;
    CKeepReadStates& operator=(const CKeepReadStates&) = delete;

private:
    class CRuleBackWhenShown : public QObject {
    public:
        explicit CRuleBackWhenShown(QMdiArea* mdi) : QObject(mdi) {}
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::Show) {
                watched->removeEventFilter(this);
                // After the area has shown and activated its windows.
                QMetaObject::invokeMethod(watched, [mdi = static_cast<QMdiArea*>(watched), this] {
                    mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
                    delete this;
                }, Qt::QueuedConnection);
            }
            return false;
        }
    };

    QPointer<QMdiArea> m_mdi;
};

template <class Frame>
bool ReadFrames(QIODevice& f, uint32_t version, uint32_t lockStamp, const std::function<Frame*()>& make,
                const char* what, QString& error)
{
    uint32_t count = 0;
    if (!Get(f, count) || qint64(count) > chartio::Remaining(f) / kPlacementSize) {
        error = QStringLiteral("the %1 chart count is damaged").arg(QLatin1String(what));
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Frame* frame = make();
        if (!frame) {
            error = QStringLiteral("a chart window cannot be opened");
            return false;
        }
        frame->View().SetLockStamp(lockStamp);
        if (!frame->Load(f, int(version))) {
            error = QStringLiteral("%1 chart %2: %3").arg(QLatin1String(what)).arg(i).arg(frame->LoadError());
            return false;
        }
    }
    return true;
}

} // namespace

QString NewPageFileName(const std::function<bool(const QString&)>& taken)
{
    QDateTime t = QDateTime::currentDateTimeUtc();
    for (;;) {
        const QDate d = t.date();
        const QTime h = t.time();
        const QString name = QString::asprintf("%04d%02d%02d_%02d%02d%02d%03d.kpg", d.year(), d.month(), d.day(),
                                               h.hour(), h.minute(), h.second(), h.msec());
        if (!taken || !taken(name))
            return name;
        t = t.addMSecs(1);
    }
}

// ---------------------------------------------------------------- CWorkspace

// One write of the page's bytes to its file and backup, on a thread of its own.
struct CWorkspace::sBackgroundSave {
    std::thread thread;
    QByteArray bytes;
    // Set by the thread, read after it was joined.
    bool ok = false;
    QString why;
};

CWorkspace::CWorkspace(IChartShell& frame)
    : m_frame(frame), m_name(QStringLiteral("Empty WS")), m_fileName(NewPageFileName({}))
{
}

CWorkspace::~CWorkspace() { FinishBackgroundSave(); }

bool CWorkspace::SetFileName(const QString& name)
{
    if (!IsPlainFileName(name))
        return false;
    m_fileName = name;
    m_thumbnailRead = false;  // another file, another picture
    return true;
}

QString CWorkspace::FilePath() const { return PagesFolder(m_frame) + m_fileName; }
QString CWorkspace::BackupPath() const { return PagesFolder(m_frame) + QStringLiteral("Backup/") + m_fileName; }
QString CWorkspace::ThumbnailPath() const { return FilePath() + QStringLiteral(".JPG"); }

bool CWorkspace::Serialize(QByteArray& out)
{
    out.clear();
    QBuffer f(&out);
    f.open(QIODevice::WriteOnly);
    return Serialize(f);
}

bool CWorkspace::Serialize(QBuffer& f)
{
    QByteArray& out = f.buffer();
    CChartWindows& charts = m_frame.Charts();
    CChartRegistries& registries = m_frame.Registries();
    const std::vector<CChartFrame*> docked = charts.DockedFramesBackToFront();
    const std::vector<CChartFrameFloat*> floating = charts.FloatingFrames();
    bool ok = Put(f, kVersion) && Put(f, uint32_t(0)) && Put(f, uint32_t(0)) && Put(f, m_lockStamp);
    // The window sections of the page layout: the open windows of a built kind write their
    // records; the sections of kinds not built yet go back as they were read.
    const std::vector<const sWindowKind*> sections = m_kinds->PageSections();
    for (const sWindowKind* kind : sections)
        if (kind->sectionAfter != kTailSection)
            ok = ok && WriteSection(f, *kind);
    if (ok && !WriteObjectRegistry(f, registries)) {
        m_error = QStringLiteral("an object cannot be written");
        return false;
    }
    if (ok && !WriteToolRegistry(f, registries)) {
        m_error = QStringLiteral("a drawing tool cannot be written");
        return false;
    }
    ok = ok && WriteTrafficLight(f, m_frame.TrafficLightState()) && Put(f, uint32_t(docked.size()));
    for (size_t i = 0; ok && i < docked.size(); ++i)
        ok = docked[i]->Save(f);
    ok = ok && Put(f, uint32_t(floating.size()));
    for (size_t i = 0; ok && i < floating.size(); ++i)
        ok = floating[i]->Save(f);
    // Each chart's link: the place of the rates window that links it, -1 for none.
    const CRatesWindows* rates = m_frame.RatesWindows();
    auto linkIndex = [rates](const CChartView& v) { return int32_t(rates ? rates->IndexLinking(&v) : -1); };
    for (size_t i = 0; ok && i < docked.size(); ++i)
        ok = Put(f, linkIndex(docked[i]->View()));
    for (size_t i = 0; ok && i < floating.size(); ++i)
        ok = Put(f, linkIndex(floating[i]->View()));
    // Sections added after the layout follow it, each tagged with its number and length, and
    // only when it holds windows: a page without them is what it always was.
    for (const sWindowKind* kind : sections) {
        if (!ok || kind->sectionAfter != kTailSection)
            continue;
        QByteArray section;
        QBuffer b(&section);
        b.open(QIODevice::WriteOnly);
        ok = WriteSection(b, *kind);
        if (ok && section.size() > 4)
            ok = Put(f, uint32_t(kind->section)) && Put(f, uint32_t(section.size())) &&
                 f.write(section) == section.size();
    }
    if (!ok) {
        m_error = QStringLiteral("a window cannot be written");
        return false;
    }
    const qint64 body = out.size() - kHeader;
    if (body > kMaxBody) {
        m_error = QStringLiteral("the page is larger than %1 bytes").arg(kMaxBody);
        return false;
    }
    const uint32_t size = uint32_t(body);
    const uint32_t crc = ComputeCrc32(out.constData() + kHeader, size_t(body));
    std::memcpy(out.data() + 4, &size, 4);
    std::memcpy(out.data() + 8, &crc, 4);
    return true;
}

bool CWorkspace::Deserialize(const QByteArray& bytes)
{
    QBuffer f(const_cast<QByteArray*>(&bytes));
    f.open(QIODevice::ReadOnly);
    auto fail = [this](const QString& why) {
        m_error = why;
        CloseAllWindows();
        return false;
    };
    // Half a page is never saved in the background (the lost-object boxes run the event loop).
    const auto read = qScopeGuard([this, was = std::exchange(m_reading, true)] { m_reading = was; });
    uint32_t version = 0;
    if (const QString bad = HeaderError(bytes, version); !bad.isEmpty())
        return fail(bad);
    // Values the page's objects cannot use are mended as they are read and said once, below.
    CLoadNotesScope notes;
    m_loadNotes.clear();
    const CKeepReadStates states(m_frame.MdiClient());
    f.seek(version > kSizeCrcGate ? kHeader : 4);
    uint32_t lock = 0;
    if (version > kLockGate && !Get(f, lock))
        return fail(QStringLiteral("the lock stamp is short"));
    QString error;
    std::vector<sKeptSection> kept;
    for (const sWindowKind* kind : m_kinds->PageSections())
        if (kind->sectionAfter != kTailSection && version > kind->sectionAfter &&
            !ReadSection(f, version, *kind, kept, error))
            return fail(error);
    CChartRegistries& registries = m_frame.Registries();
    bool objectsRead = false;
    {
        CChartRegistries::HistoryBatch histories(registries);
        objectsRead = ReadObjectRegistry(f, int(version), registries, m_frame.Factory(), nullptr, &error);
    }
    if (!objectsRead || !ReadToolRegistry(f, int(version), registries, m_frame.Factory(), &error))
        return fail(error);
    // A page without widths leaves the window's as they are.
    sTrafficLightState light;
    const sTrafficLightState before = m_frame.TrafficLightState();
    std::copy(std::begin(before.widths), std::end(before.widths), light.widths);
    QString droppedRows;
    if (!ReadTrafficLight(f, int(version), registries.GetChartObjectCount(), light, &error, &droppedRows))
        return fail(error);
    if (!droppedRows.isEmpty())
        CLoadNotesScope::Add(QStringLiteral("Traffic Light"), droppedRows);
    CChartWindows& charts = m_frame.Charts();
    if (!ReadFrames<CChartFrame>(f, version, lock, [&] { return charts.NewChartFrame(); }, "docked", error))
        return fail(error);
    // They were kept from the back to the front: the last is the one that was in front.
    if (const std::vector<CChartFrame*> docked = charts.DockedFrames(); !docked.empty() && m_frame.MdiClient())
        m_frame.MdiClient()->setActiveSubWindow(docked.back());
    if (version > kFloatingGate &&
        !ReadFrames<CChartFrameFloat>(f, version, lock, [&] { return charts.NewFloatingChart(); }, "floating", error))
        return fail(error);
    if (version > kLinkGroupGate && !ReadLinks(f, error))
        return fail(error);
    if (!ReadTailSections(f, version, kept, error))
        return fail(error);
    m_lockStamp = lock;
    m_keptSections = std::move(kept);
    m_frame.SetTrafficLightState(light);
    m_loadNotes = notes.Lines();
    if (const QString text = notes.Message(QStringLiteral("page")); !text.isEmpty()) {
        // Never inside the page's reading: the box runs the event loop.
        qWarning("page %s: %s", qPrintable(FileName()), qPrintable(notes.Lines().join(QStringLiteral("; "))));
        PostMessageBox(&m_frame.Window(), m_frame.MessageBoxOwner(), text, text, QStringLiteral("Kavel Halvora Warning"),
                       MB_OK | MB_ICONWARNING);
    }
    registries.CheckLostObjects();
    registries.RecalcSymbol(QString(), -10);
    // The frames were read before their series took their symbols' records: the titles follow.
    for (CChartView* v : charts.Views())
        v->UpdateTitle();
    return true;
}

// The charts' links to rates windows, docked charts first: each its window's place in the
// page, -1 for none. A place no window of the page holds leaves the chart unlinked, said with
// the page's other changes.
bool CWorkspace::ReadLinks(QIODevice& f, QString& error)
{
    CRatesWindows* rates = m_frame.RatesWindows();
    const int windows = rates ? int(rates->Frames().size()) : 0;
    int chart = 0;
    for (CChartView* v : m_frame.Charts().Views()) {
        ++chart;
        int32_t index = -1;
        if (!Get(f, index)) {
            error = QStringLiteral("the link groups are short");
            return false;
        }
        if (index == -1)
            continue;
        if (index < 0 || index >= windows || !rates->LinkChartAtIndex(index, v))
            CLoadNotesScope::Add(QStringLiteral("Chart %1").arg(chart),
                                 QStringLiteral("it was linked to rates window %1 of %2; it opens unlinked")
                                     .arg(int64_t(index) + 1)
                                     .arg(windows));
    }
    return true;
}

bool CWorkspace::WriteSection(QIODevice& f, const sWindowKind& kind) const
{
    // The rates windows write their section themselves.
    if (kind.section == kRatesSection && m_frame.RatesWindows())
        return m_frame.RatesWindows()->WriteSection(f);
    if (kind.loadRecord) {
        const std::vector<const IPageWindow*> windows = PageWindows(m_frame.MdiClient(), kind.section);
        bool ok = Put(f, uint32_t(windows.size()));
        for (const IPageWindow* w : windows)
            ok = ok && w->WriteState(f);
        return ok;
    }
    const auto kept = std::find_if(m_keptSections.begin(), m_keptSections.end(),
                                   [&kind](const sKeptSection& k) { return k.section == kind.section; });
    return kept != m_keptSections.end() ? f.write(kept->bytes) == kept->bytes.size() : Put(f, uint32_t(0));
}

bool CWorkspace::ReadSection(QIODevice& f, uint32_t version, const sWindowKind& kind, std::vector<sKeptSection>& kept,
                             QString& error)
{
    // The rates windows are built: they open from their records, of any version.
    if (kind.section == kRatesSection && m_frame.RatesWindows())
        return m_frame.RatesWindows()->ReadSection(f, version, error);
    if (kind.loadRecord && m_frame.WindowHost()) {
        uint32_t count = 0;
        if (!Get(f, count)) {
            error = QStringLiteral("the file ends in the %1 windows").arg(kind.name);
            return false;
        }
        // Checked before the first window opens: each is an MDI window.
        if (!CheckWindowCount(f, count, kind.name, error))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!kind.loadRecord(*m_frame.WindowHost(), f, version)) {
                error = QStringLiteral("the %1 window %2 is damaged").arg(kind.name).arg(i + 1);
                return false;
            }
        return true;
    }
    sKeptSection section;
    if (!ReadKeptSection(f, version, kind.section, kind.name, *m_kinds, section, error))
        return false;
    // A record is kept in the layout of the version it was read in: only a page of this
    // version can take it back unchanged.
    if (section.bytes.size() > 4 && version != kVersion) {
        error = QStringLiteral("the page holds %1 windows of version %2, which this version cannot open")
                    .arg(kind.name)
                    .arg(version);
        return false;
    }
    if (section.bytes.size() > 4)
        kept.push_back(std::move(section));
    return true;
}

bool CWorkspace::ReadTailSections(QIODevice& f, uint32_t version, std::vector<sKeptSection>& kept, QString& error)
{
    std::vector<uint32_t> seen;
    while (!f.atEnd()) {
        const qint64 left = chartio::Remaining(f);
        uint32_t number = 0, length = 0;
        if (!Get(f, number) || !Get(f, length) || number > uint32_t(INT32_MAX) || qint64(length) > chartio::Remaining(f)) {
            error = QStringLiteral("%1 bytes follow the last section").arg(left);
            return false;
        }
        const sWindowKind* kind = m_kinds->FindSection(int(number));
        if (kind && kind->sectionAfter != kTailSection) {
            error = QStringLiteral("the %1 windows stand after the last section").arg(kind->name);
            return false;
        }
        if (std::find(seen.begin(), seen.end(), number) != seen.end()) {
            error = QStringLiteral("the windows of section %1 are there twice").arg(number);
            return false;
        }
        seen.push_back(number);
        sWindowKind unknown;
        unknown.name = QStringLiteral("section %1").arg(number);
        unknown.section = int(number);
        const qint64 end = f.pos() + length;
        if (!ReadSection(f, version, kind ? *kind : unknown, kept, error))
            return false;
        if (f.pos() != end) {
            error = QStringLiteral("the %1 windows are not as long as the page says").arg(kind ? kind->name : unknown.name);
            return false;
        }
    }
    return true;
}

bool CWorkspace::Save(const QString& path)
{
    QByteArray bytes;
    return Write(path, bytes);
}

bool CWorkspace::Write(const QString& path, QByteArray& bytes)
{
    FinishBackgroundSave();
    m_failedOnDisk = false;
    if (!Serialize(bytes))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString why;
    if (!WriteFileAtomically(path, bytes, &why)) {
        m_error = why;
        m_failedOnDisk = true;
        return false;
    }
    MakeThumbnail();
    return true;
}

bool CWorkspace::Load(const QString& path)
{
    QByteArray bytes;
    if (!ReadPageFile(path, bytes, m_error))
        return false;
    return Deserialize(bytes);
}

bool CWorkspace::HasFile() const
{
    return QFileInfo::exists(FilePath()) || QFileInfo::exists(BackupPath());
}

void CWorkspace::DeletePageFile()
{
    FinishBackgroundSave();
    m_held.clear();
    for (const QString& path : {FilePath(), BackupPath(), ThumbnailPath()})
        QFile::remove(path);
}

bool CWorkspace::SaveWithBackup()
{
    FinishBackgroundSave();
    m_failedOnDisk = false;
    // What could not be read stays as it is, for a version that can read it.
    if (m_unreadable) {
        if (m_frame.Charts().Views().empty() && m_frame.Registries().GetChartObjectCount() == 0)
            return true;
        m_error = QStringLiteral("the page's file could not be read when it was opened and is not written over");
        return false;
    }
    QByteArray bytes;
    m_saveFailing = !Write(FilePath(), bytes);
    if (m_saveFailing) {
        // The windows close when the page is left; what they held must not go with them.
        if (m_failedOnDisk)
            m_held = bytes;
        return false;
    }
    m_held.clear();
    m_onDisk = bytes;
    QDir().mkpath(PagesFolder(m_frame) + QStringLiteral("Backup"));
    WriteFileAtomically(BackupPath(), bytes);
    return true;
}

bool CWorkspace::WriteHeld()
{
    FinishBackgroundSave();
    if (m_held.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(FilePath()).absolutePath());
    if (!WriteFileAtomically(FilePath(), m_held, &m_error))
        return false;
    QDir().mkpath(PagesFolder(m_frame) + QStringLiteral("Backup"));
    WriteFileAtomically(BackupPath(), m_held);
    m_held.clear();
    return true;
}

bool CWorkspace::StartBackgroundSave(std::function<void()> ended)
{
    // A disk that refused the last save may take the next one: the stores' alerts told it once
    // and stay quiet until a save works, so trying again costs the user nothing.
    if (m_reading || m_unreadable || (m_saveFailing && !m_failedOnDisk) || m_background)
        return false;
    QByteArray bytes;
    if (!Serialize(bytes)) {
        // The save in the foreground says why, and tries again.
        m_saveFailing = true;
        m_failedOnDisk = false;
        return false;
    }
    if (bytes == m_onDisk)
        return false;
    auto job = std::make_unique<sBackgroundSave>();
    job->bytes = std::move(bytes);
    sBackgroundSave* const j = job.get();
    // The same files and steps as SaveWithBackup: the page, then its backup once the page is whole.
    job->thread = std::thread([j, file = FilePath(), backup = BackupPath(), ended = std::move(ended)] {
        QDir().mkpath(QFileInfo(file).absolutePath());
        j->ok = WriteFileAtomically(file, j->bytes, &j->why);
        if (j->ok) {
            QDir().mkpath(QFileInfo(backup).absolutePath());
            WriteFileAtomically(backup, j->bytes);
        }
        PostToUi(ended);
    });
    m_background = std::move(job);
    return true;
}

bool CWorkspace::FinishBackgroundSave()
{
    if (!m_background)
        return false;
    m_background->thread.join();
    const std::unique_ptr<sBackgroundSave> job = std::move(m_background);
    // A failure was told by the stores' alerts on the writing thread.
    m_saveFailing = m_failedOnDisk = !job->ok;
    if (job->ok) {
        m_onDisk = job->bytes;
        m_held.clear();
    } else
        m_error = job->why;
    return job->ok;
}

bool CWorkspace::LoadWithRestore()
{
    FinishBackgroundSave();
    // Nor while a damaged file waits to be set aside behind the box that says so.
    const auto read = qScopeGuard([this, was = std::exchange(m_reading, true)] { m_reading = was; });
    m_unreadable = false;
    m_saveFailing = false;
    m_onDisk.clear();
    // Newer than the file: the page as it was left. The file is not known to hold it, so the
    // next save writes it.
    if (!m_held.isEmpty() && Deserialize(m_held))
        return true;
    QByteArray bytes;
    if (ReadPageFile(FilePath(), bytes, m_error) && Deserialize(bytes)) {
        m_onDisk = bytes;
        return true;
    }
    const QString first = m_error;
    MessageBox(m_frame.MessageBoxOwner(), QStringLiteral("Invalid Workspace File, trying to restore from backup"),
               QStringLiteral("General Error"), MB_OK | MB_ICONWARNING);
    QByteArray backup;
    if (!ReadPageFile(BackupPath(), backup, m_error) || !Deserialize(backup)) {
        m_error = first + QStringLiteral("; backup: ") + m_error;
        m_unreadable = Exists(FilePath()) || Exists(BackupPath());
        return false;
    }
    // The damaged file is kept for whoever wants to look at it; the good copy takes its place.
    qWarning("page %s: %s; restored from its backup", qPrintable(FileName()), qPrintable(first));
    if (Exists(FilePath()))
        SetFileAside(FilePath());
    if (WriteFileAtomically(FilePath(), backup))
        m_onDisk = backup;
    return true;
}

void CWorkspace::CloseAllWindows()
{
    m_frame.Charts().CloseAll();
    if (CRatesWindows* rates = m_frame.RatesWindows())
        rates->CloseAll();
    ClosePageWindows(m_frame.MdiClient());
    // The traffic light's rows name registry positions; its column widths stay.
    sTrafficLightState none;
    const sTrafficLightState before = m_frame.TrafficLightState();
    std::copy(std::begin(before.widths), std::end(before.widths), none.widths);
    m_frame.SetTrafficLightState(none);
    m_frame.Registries().ClearToolRegistry();
    m_frame.Registries().ClearObjectRegistry();
    m_onDisk.clear();
    // Its rows named the views just closed.
    m_frame.ClearLayersView();
}

bool CWorkspace::WriteCurrentValues()
{
    QString text, title;
    for (CChartFrame* f : m_frame.Charts().DockedFrames()) {
        if (title.isEmpty())
            title = f->windowTitle();
        text += f->View().Commands().ExportToText();
    }
    text += QStringLiteral("\r\n");
    // The symbol of the title ("6E.M5, 5 min - ..."): up to its first ",", and of that up to
    // the first "." that does not lead (the description after the comma may hold dots).
    QString stem = title.left(title.indexOf(u','));
    if (const qsizetype dot = stem.indexOf(u'.'); dot > 0)
        stem.truncate(dot);
    // The title comes from a symbol name: no folder of its own.
    stem.replace(u'/', u'_');
    stem = stem.trimmed();
    if (stem.isEmpty())
        return false;
    const QString folder = m_frame.DataFolder() + QStringLiteral("Project1/");
    if (!QDir().mkpath(folder))
        return false;
    // Every row is kept: the text is not cut at any length.
    const QString all = QStringLiteral("Date\tTime\tE60_25\ts60_25\tE60_100\ts60_100\tE60_500\ts60_500\t\t\tDate2\tTime2\t"
                                       "E240_22\ts240_22\tE240_100\ts240_100\tE240_500\ts240_500\r\n") +
                        text + QStringLiteral(" \t \t0\t0\t0\t0\t0\t0\t\t\t \t \t0\t0\t0\t0\t0\t0\r\n");
    return WriteFileAtomically(folder + stem + QStringLiteral(".TXT"), QByteArray::fromStdString(cp::FromQString(cp::Ansi, all)));
}

namespace {

// Takes the page's picture once the MDI area has been laid out and painted (the first start
// saves its page before the window shows): the picture of the page active by then.
class CThumbnailWhenPainted : public QObject {
public:
    CThumbnailWhenPainted(QMdiArea* mdi, IChartShell& frame) : QObject(mdi), m_mdi(mdi), m_frame(frame)
    {
        setObjectName(QStringLiteral("ThumbnailWhenPainted"));
        // The area paints in its viewport.
        mdi->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && m_mdi->isVisible()) {
            m_mdi->viewport()->removeEventFilter(this);
            // Never grab inside a paint event.
            QMetaObject::invokeMethod(this, [this] {
                if (CWorkspace* page = m_frame.ActiveWorkspace())
                    page->MakeThumbnail();
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QMdiArea* m_mdi;
    IChartShell& m_frame;
};

} // namespace

void CWorkspace::MakeThumbnail()
{
    QMdiArea* mdi = m_frame.MdiClient();
    if (!mdi)
        return;
    if (!mdi->isVisible()) {
        if (!mdi->findChild<QObject*>(QStringLiteral("ThumbnailWhenPainted"), Qt::FindDirectChildrenOnly))
            new CThumbnailWhenPainted(mdi, m_frame);
        return;
    }
    if (mdi->width() <= 0 || mdi->height() <= 0)
        return;
    const int height = int(mdi->height() * double(kThumbnailWidth) / mdi->width());
    if (height <= 0)
        return;
    const QImage picture = mdi->grab().toImage().scaled(kThumbnailWidth, height, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG"))
        return;
    WriteFileAtomically(ThumbnailPath(), jpeg);
    ThumbnailChanged();
}

const QImage& CWorkspace::Thumbnail() const
{
    if (!m_thumbnailRead) {
        m_thumbnailRead = true;
        m_thumbnail = QImage();
        QByteArray jpeg;
        if (ReadStoreFile(ThumbnailPath(), 16 * 1024 * 1024, jpeg) == StoreFileOpen::Opened)
            m_thumbnail.loadFromData(jpeg, "JPG");
    }
    return m_thumbnail;
}

bool CWorkspace::Export()
{
    const QString path = QFileDialog::getSaveFileName(ActiveWindow(), QString(), WorkspaceDialogFolder(m_frame),
                                                      QStringLiteral("Halvora Page (*.kpg)"));
    RememberDialogFolder(eDialogFiles::Workspaces, path);
    if (path.isEmpty())
        return false;
    const uint32_t level = m_frame.Core() ? m_frame.Levels().ownLevel : 0;
    if (level > 0) {
        const int answer = MessageBox(m_frame.MessageBoxOwner(), QStringLiteral("Lock this Workspace?"),
                                      QStringLiteral("Exporting Workspace"), MB_YESNO | MB_ICONQUESTION);
        m_lockStamp = answer == IDYES ? level : 0;
    }
    bool saved = false;
    {
        // The user's own command: answered each time here, not once for the file.
        CCallerTellsSaveFailure tells;
        saved = Save(path.endsWith(QStringLiteral(".kpg")) ? path : path + QStringLiteral(".kpg"));
    }
    if (!saved)
        MessageBox(m_frame.MessageBoxOwner(), QStringLiteral("The workspace is not exported.\n%1").arg(m_error),
                   QStringLiteral("Exporting Workspace"), MB_OK | MB_ICONERROR);
    return saved;
}

// ---------------------------------------------------------------- CWorkspaceList

namespace {

constexpr qint64 kFileNameBytes = 128;
constexpr qint64 kTextBytes = 512;
constexpr qint64 kMaxIndexBytes = 64 * 1024 * 1024;

} // namespace

int CWorkspaceList::Load()
{
    m_pages.clear();
    m_loadReport.clear();
    const QString path = PagesFolder(m_frame) + QStringLiteral("Pages.idx");
    QByteArray bytes;
    QString damage;
    switch (ReadStoreFile(path, kMaxIndexBytes, bytes, &damage)) {
    case StoreFileOpen::Missing:
        return 0;
    case StoreFileOpen::Refused:
        break;
    case StoreFileOpen::Opened:
        damage = ReadIndex(bytes);
        // Only an index that reads whole says which files are no page's: of a damaged one they
        // are what is found again.
        if (damage.isEmpty())
            RemoveUnnamedFiles(QFileInfo(path).fileTime(QFileDevice::FileModificationTime));
        break;
    }
    if (!damage.isEmpty()) {
        // The whole entries stay; the damaged list is kept, and the page files it no longer
        // names are listed again, so no page is left on disk without a tab.
        const int read = Count();
        const QString aside = SetFileAside(path);
        const int found = ListUnnamedPages();
        m_loadReport = QStringLiteral("The list of pages was damaged (%1). %2 pages were read from it and %3 page files "
                                      "were found again.")
                           .arg(damage)
                           .arg(read)
                           .arg(found);
        if (!aside.isEmpty())
            m_loadReport += QStringLiteral(" The damaged list is kept as %1.").arg(QFileInfo(aside).fileName());
        qWarning("pages: %s", qPrintable(m_loadReport));
    }
    return Count();
}

QString CWorkspaceList::ReadIndex(const QByteArray& bytes)
{
    if (bytes.size() < 8)
        return QStringLiteral("it is %1 bytes long").arg(bytes.size());
    uint32_t version = 0, count = 0;
    std::memcpy(&version, bytes.constData(), 4);
    std::memcpy(&count, bytes.constData() + 4, 4);
    if (version == 0 || version > kIndexVersion)
        return QStringLiteral("version %1").arg(version);
    const qint64 entry = kFileNameBytes + kTextBytes + (version > 1 ? kTextBytes : 0);
    const qint64 whole = (bytes.size() - 8) / entry;
    QString damage;
    if (qint64(count) > whole)
        damage = QStringLiteral("it ends inside entry %1 of %2").arg(whole + 1).arg(count);
    else if (8 + qint64(count) * entry != bytes.size())
        damage = QStringLiteral("%1 bytes follow its last entry").arg(bytes.size() - 8 - qint64(count) * entry);
    const char* p = bytes.constData() + 8;
    for (qint64 i = 0; i < std::min<qint64>(count, whole); ++i, p += entry) {
        auto page = std::make_unique<CWorkspace>(m_frame);
        // Two tabs on one file would save over each other.
        if (!page->SetFileName(GetFixedText(p, int(kFileNameBytes / 2))) || Names(page->FileName())) {
            if (damage.isEmpty())
                damage = QStringLiteral("entry %1 names no page file of its own").arg(i + 1);
            continue;
        }
        page->SetName(GetFixedText(p + kFileNameBytes, int(kTextBytes / 2)));
        page->SetDescription(version > 1 ? GetFixedText(p + kFileNameBytes + kTextBytes, int(kTextBytes / 2))
                                         : page->Name());
        m_pages.push_back(std::move(page));
    }
    return damage;
}

int CWorkspaceList::ListUnnamedPages()
{
    const QString folder = PagesFolder(m_frame);
    int found = 0;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.kpg")}, QDir::Files, QDir::Name)) {
        if (Names(name))
            continue;
        // Only what is plainly a page of ours: a header with size and CRC that hold.
        QByteArray bytes;
        QString why;
        uint32_t version = 0;
        if (!ReadPageFile(folder + name, bytes, why) || !HeaderError(bytes, version).isEmpty() ||
            version <= kSizeCrcGate)
            continue;
        auto page = std::make_unique<CWorkspace>(m_frame);
        if (!page->SetFileName(name))
            continue;
        page->SetName(QFileInfo(name).completeBaseName());
        page->SetDescription(QStringLiteral("Found again after the list of pages was damaged"));
        m_pages.push_back(std::move(page));
        ++found;
    }
    return found;
}

int CWorkspaceList::RemoveUnnamedFiles(const QDateTime& indexTime)
{
    // What a kill between the index save and the removal of a deleted page's files left, and
    // the backups and thumbnails earlier versions kept of deleted pages. A newer file may be a
    // page whose index save is still to come; names the program does not make are not its own.
    static const QRegularExpression ownName(QStringLiteral("^(\\d{8}_\\d{9}\\.kpg)(\\.JPG)?$"));
    if (!indexTime.isValid())
        return 0;
    const QString folder = PagesFolder(m_frame);
    int removed = 0;
    for (const QString& sub : {QString(), QStringLiteral("Backup/")}) {
        const QFileInfoList files = QDir(folder + sub).entryInfoList(QDir::Files | QDir::NoSymLinks);
        for (const QFileInfo& file : files) {
            const QRegularExpressionMatch name = ownName.match(file.fileName());
            // The backup folder holds page files alone.
            if (!name.hasMatch() || (!sub.isEmpty() && !name.captured(2).isEmpty()) || Names(name.captured(1)))
                continue;
            if (file.fileTime(QFileDevice::FileModificationTime) < indexTime && QFile::remove(file.filePath()))
                ++removed;
        }
    }
    return removed;
}

bool CWorkspaceList::Names(const QString& fileName) const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [&](const auto& p) { return p->FileName() == fileName; });
}

bool CWorkspaceList::Save(QString* why) const
{
    QByteArray out;
    uint32_t head[2] = {kIndexVersion, 0};
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    // A page whose file could not be written yet stays out: an entry without its file would
    // come back at the next start as a damaged page.
    m_leftOut = false;
    for (const auto& page : m_pages) {
        if (!page->HasFile()) {
            m_leftOut = true;
            continue;
        }
        PutFixedText(out, page->FileName(), int(kFileNameBytes / 2));
        PutFixedText(out, page->Name(), int(kTextBytes / 2));
        PutFixedText(out, page->Description(), int(kTextBytes / 2));
        ++head[1];
    }
    std::memcpy(out.data() + 4, &head[1], 4);
    QDir().mkpath(PagesFolder(m_frame));
    return WriteFileAtomically(PagesFolder(m_frame) + QStringLiteral("Pages.idx"), out, why);
}

QString CWorkspaceList::UnusedFileName() const
{
    const QString folder = PagesFolder(m_frame);
    return NewPageFileName([&](const QString& name) {
        return Names(name) || QFile::exists(folder + name) || QFile::exists(folder + QStringLiteral("Backup/") + name);
    });
}

CWorkspace* CWorkspaceList::AddNew()
{
    auto page = std::make_unique<CWorkspace>(m_frame);
    page->SetFileName(UnusedFileName());
    m_pages.push_back(std::move(page));
    return m_pages.back().get();
}

std::unique_ptr<CWorkspace> CWorkspaceList::Take(CWorkspace* page)
{
    const int index = IndexOf(page);
    if (index < 0)
        return nullptr;
    std::unique_ptr<CWorkspace> taken = std::move(m_pages[size_t(index)]);
    m_pages.erase(m_pages.begin() + index);
    return taken;
}

void CWorkspaceList::Insert(int index, std::unique_ptr<CWorkspace> page)
{
    if (page)
        m_pages.insert(m_pages.begin() + std::clamp(index, 0, Count()), std::move(page));
}

CWorkspace* CWorkspaceList::GetAt(int index) const
{
    return index >= 0 && index < Count() ? m_pages[size_t(index)].get() : nullptr;
}

int CWorkspaceList::IndexOf(const CWorkspace* page) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_pages[size_t(i)].get() == page)
            return i;
    return -1;
}

void CWorkspaceList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0)
        return;
    std::unique_ptr<CWorkspace> page = std::move(m_pages[size_t(from)]);
    m_pages.erase(m_pages.begin() + from);
    if (to >= Count())
        m_pages.push_back(std::move(page));
    else
        m_pages.insert(m_pages.begin() + to, std::move(page));
}

CWorkspace* CWorkspaceList::Import()
{
    const QString path = QFileDialog::getOpenFileName(ActiveWindow(), QString(), WorkspaceDialogFolder(m_frame),
                                                      QStringLiteral("Halvora Page (*.kpg)"));
    RememberDialogFolder(eDialogFiles::Workspaces, path);
    m_importCancelled = path.isEmpty();
    return path.isEmpty() ? nullptr : ImportFrom(path);
}

CWorkspace* CWorkspaceList::ImportFrom(const QString& path)
{
    auto page = std::make_unique<CWorkspace>(m_frame);
    page->SetFileName(UnusedFileName());
    // A page from a file is someone else's until the user says otherwise: its alerts mail and
    // trade for nobody.
    COutsideAlertsScope outside;
    if (!page->Load(path))
        return nullptr;
    if (const QString told = outside.Message(); !told.isEmpty())
        MessageBox(ActiveWindow(), told, QStringLiteral("Kavel Halvora Warning"), MB_OK | MB_ICONWARNING);
    m_pages.push_back(std::move(page));
    return m_pages.back().get();
}

} // namespace kh
