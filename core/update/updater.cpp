/*
 * Drives one update run as a chain of requests and answers with one request open at a time. A
 * manifest fills the row list, the user's start asks for the first row, and a part that arrives is
 * checked, written and shown before the next request goes out. The position inside a file is not
 * kept in memory: it is read back from the part on disk, so a later run can go on from there. Once
 * the state is Over, manifests, parts and button presses are ignored.
 */
#include "core/update/updater.h"

#include <QDir>
#include <QFile>

#include "core/kit/helpers.h"
#include "core/kit/weeklylog.h"
#include "core/update/updatefiles.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "resources/resources.h"

namespace kh {

namespace {

const QString kFailText = QStringLiteral("Error on updating software\r\nUpdating stoped");
const QString kFailCaption = QStringLiteral("Charting Software");
const QString kFailBox = QStringLiteral("Update failed");

// The parameter is a reference to the array, so sizeof gives 32 and not the size of a pointer.
// Manifest and part names pass through the same conversion, which lets OnFilePart compare them.
QString Name(const char (&field)[32])
{
    return cp::FieldToQString(cp::Ansi, field, sizeof field);
}

// Multiplies before dividing and rounds down: 8192 of 20000 gives 819200 / 20000 = 40. A whole of
// 0 is divided as 1.
int Percent(uint64_t part, uint64_t whole)
{
    return int(part * 100 / (whole ? whole : 1));
}

// String 175 with the percentage and the two byte counts.
QString LoadedText(int percent, uint64_t done, uint64_t of)
{
    return FillFormat(res::String(res::IDS_UPDATE_LOADED),
                      {QString::number(percent), QString::number(done), QString::number(of)})
        .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

CUpdater::CUpdater(QString dataFolder, QString programFolder, IFeedRequests& requests)
    : m_dataFolder(std::move(dataFolder)), m_programFolder(std::move(programFolder)), m_requests(requests)
{
}

void CUpdater::OnManifest(uint32_t count, const sUpdateFileRecord* files)
{
    if (m_state == State::Over)
        return;  // the dialog is shown once per run
    for (uint32_t i = 0; i < count; ++i) {
        const sUpdateFileRecord& f = files[i];
        const QString name = Name(f.name);
        // Must come before any path is built, since InstalledPath only joins folder and name.
        if (!update::IsPlainFileName(name)) {
            WriteWeeklyLog(m_dataFolder, QStringLiteral("Update file refused, not a plain name: ") + name);
            continue;
        }
        if (!update::FileDiffers(update::InstalledPath(name, m_programFolder, m_dataFolder), f.crc))
            continue;
        if (m_state == State::Idle) {
            // The first differing file opens the dialog; a manifest that matches the files here
            // leaves the state Idle and shows nothing.
            m_state = State::Listed;
            if (m_view)
                m_view->OpenUpdateDialog();
        }
        // A manifest sent again (a new connection) lists a file once.
        auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const sUpdateRow& r) { return r.name == name; });
        if (row == m_rows.end()) {
            row = m_rows.insert(m_rows.end(), {name, f.crc, f.size});
        } else {
            // The old size leaves the sum before the new one enters: with a total of 9000, a row
            // going from 4000 to 5000 gives 10000.
            m_total -= row->size;
            *row = {name, f.crc, f.size};
        }
        m_total += f.size;
        if (m_view)
            m_view->ShowUpdateFile(int(row - m_rows.begin()), name, f.size, m_total);
    }
}

void CUpdater::StartDownload()
{
    if (m_state != State::Listed || m_rows.empty())
        return;
    m_state = State::Downloading;
    m_loaded = 0;
    m_completed = 0;
    m_current = 0;
    // WritePart creates files but no folders, so this precedes the first request.
    QDir().mkpath(UpdatesFolder());
    RequestFile();
}

void CUpdater::Cancel()
{
    // Parts already written stay on disk.
    if (m_state != State::Listed && m_state != State::Downloading)
        return;
    m_state = State::Over;
    if (m_view)
        m_view->CloseUpdateDialog();
}

void CUpdater::RequestFile()
{
    const sUpdateRow& row = m_rows[m_current];
    // A part of 10000 bytes is named as 8192, with the CRC-32 of those 8192 bytes. The tail is
    // loaded again.
    const update::sResumePoint resume = update::ResumePoint(UpdatesFolder() + row.name);
    m_asked = resume.present;
    m_requests.SendUpdateRequest(resume.present, resume.crc, row.name);
}

void CUpdater::OnFilePart(const sUpdatePartHead& head, const uint8_t* data)
{
    if (m_state != State::Downloading)
        return;  // nothing was asked for
    const sUpdateRow& row = m_rows[m_current];
    // Widened before the addition, so a large offset and length cannot wrap round and pass the
    // size check below.
    const uint64_t end = uint64_t(head.offset) + head.length;
    // The server goes on from what the request named, or starts the file again.
    const bool expected = Name(head.name) == row.name && (head.offset == 0 || head.offset == m_asked) && end <= row.size;
    if (!expected || !WritePart(head, data)) {
        Fail();
        return;
    }
    // What the listed files hold in "Updates/": a resumed file counts from its first byte, a
    // part sent again over bytes already there counts once.
    m_loaded = m_completed + end;
    ShowProgress(head);
    if (m_state != State::Downloading)
        return;  // cancelled meanwhile
    if (!head.last) {
        RequestFile();
        return;
    }
    // Reads the finished file back from disk, so bytes resumed from an earlier run are checked
    // too.
    if (end != row.size || update::FileDiffers(UpdatesFolder() + row.name, row.crc)) {
        Fail();
        return;
    }
    NextFile();
}

bool CUpdater::WritePart(const sUpdatePartHead& head, const uint8_t* data)
{
    QFile f(UpdatesFolder() + m_rows[m_current].name);
    // Offset 0 starts a new file; any other offset cuts the existing one back, such as 10000 bytes
    // to 8192, and appends there. That branch opens for reading as well, because WriteOnly alone
    // would empty the file.
    if (head.offset == 0) {
        // Whatever stands in the part's place goes first: a pipe would hold the open, a link
        // would lead the bytes elsewhere.
        QFile::remove(f.fileName());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    } else {
        // Bytes behind the offset are the server's to send again.
        if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || f.size() < head.offset || !f.resize(head.offset)
            || !f.seek(head.offset))
            return false;
    }
    if (f.write(reinterpret_cast<const char*>(data), head.length) != qint64(head.length) || !f.flush())
        return false;
    // Closing can still report a write error, so the result is taken after it.
    f.close();
    return f.error() == QFileDevice::NoError;
}

void CUpdater::ShowProgress(const sUpdatePartHead& head)
{
    if (!m_view)
        return;
    const sUpdateRow& row = m_rows[m_current];
    sUpdateProgress p;
    p.totalPercent = Percent(m_loaded, m_total);
    p.totalText = LoadedText(p.totalPercent, m_loaded, m_total);
    const uint64_t done = uint64_t(head.offset) + head.length;
    p.filePercent = Percent(done, row.size);
    p.fileText = row.name + QStringLiteral(": ") + LoadedText(p.filePercent, done, row.size ? row.size : 1);
    m_view->ShowUpdateProgress(p);
}

void CUpdater::NextFile()
{
    m_completed += m_rows[m_current].size;
    if (++m_current < m_rows.size()) {
        if (m_view)
            m_view->ResetFileProgress();
        RequestFile();
        return;
    }
    // Set before the dialog closes, so a Cancel raised by the closing returns at once; Fail keeps
    // the same order.
    m_state = State::Over;
    if (m_view)
        m_view->CloseUpdateDialog();
    // The last part came with a feed message: the question is posted.
    std::weak_ptr<int> alive = m_alive;
    // The answer may come after the updater is destroyed; m_alive ends with it, and the expired
    // check keeps the lambda from using a dead this.
    PostMessageBox(nullptr, nullptr, QStringLiteral("Update loaded"),
                   QStringLiteral("All files are loaded\nDo you want to update the software just now?"),
                   QStringLiteral("Update Information"), MB_YESNO | MB_ICONINFORMATION, [this, alive](int answer) {
                       // No: the files wait in "Updates/".
                       if (answer == IDYES && !alive.expired())
                           StartUpdaterProgram();
                   });
}

void CUpdater::StartUpdaterProgram()
{
    QString why;
    // On failure the program stays open and the loaded files are kept.
    if (!update::StartUpdaterProgram(m_programFolder, m_dataFolder, &why)) {
        WriteWeeklyLog(m_dataFolder, QStringLiteral("The updater program did not start: ") + why);
        PostMessageBox(nullptr, nullptr, kFailBox, kFailText, kFailCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (m_view)
        m_view->CloseForUpdate();
}

void CUpdater::Fail()
{
    m_state = State::Over;
    PostMessageBox(nullptr, nullptr, kFailBox, kFailText, kFailCaption, MB_OK | MB_ICONERROR);
    if (m_view)
        m_view->CloseUpdateDialog();
}

} // namespace kh
