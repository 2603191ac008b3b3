#pragma once
// A page of the main window (a workspace) and the list of pages in tab order. The active page's
// windows are the frame's open windows; the others exist only as their files under "Pages/",
// each with a backup copy in "Pages/Backup/" and a thumbnail beside it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "windows/windowkinds.h"

class QBuffer;
class QDateTime;

namespace kh {

class IChartShell;

class CWorkspace {
public:
    // The version pages are written with, and the largest body a page may have.
    static constexpr uint32_t kVersion = 93;
    static constexpr qint64 kMaxBody = 100000000;

    // "Empty WS", a new time-stamped file name, unlocked.
    explicit CWorkspace(IChartShell& frame);
    // Waits for a background save of the page under way.
    ~CWorkspace();
    CWorkspace(const CWorkspace&) = delete;
    CWorkspace& operator=(const CWorkspace&) = delete;

    QString Name() const { return m_name; }
    void SetName(const QString& n) { m_name = n.left(255); }
    QString Description() const { return m_description; }
    void SetDescription(const QString& d) { m_description = d.left(255); }
    QString FileName() const { return m_fileName; }
    // Only a plain file name is taken (no folder, no "..", no control characters).
    bool SetFileName(const QString& name);
    uint32_t LockStamp() const { return m_lockStamp; }
    void SetLockStamp(uint32_t s) { m_lockStamp = s; }
    // Read from its file when first asked for after a change: pages are listed at start, their
    // pictures are shown only when the user points at a tab.
    const QImage& Thumbnail() const;

    // "Pages/<file>", "Pages/Backup/<file>" and "Pages/<file>.JPG" in the data folder.
    QString FilePath() const;
    QString BackupPath() const;
    QString ThumbnailPath() const;

    // The active page's windows and objects as page bytes; false (with LastError) when a
    // section cannot be written or the body is too large.
    bool Serialize(QByteArray& out);
    // The same through `device`, a buffer over the bytes (the header is sealed in them at the end).
    bool Serialize(QBuffer& device);
    // Reads page bytes into the frame's (empty) windows and registries. On failure whatever was
    // opened is closed again and LastError says why. Values the page's objects cannot use are
    // mended as they are read (LastLoadNotes, one line each) and told in one message.
    bool Deserialize(const QByteArray& bytes);
    const QStringList& LastLoadNotes() const { return m_loadNotes; }
    // The window kinds whose sections the page reads and writes: the program's by default.
    void UseWindowKinds(const CWindowKinds& kinds) { m_kinds = &kinds; }

    // The page file at `path`, replaced whole (a failed save leaves the old file as it was);
    // the thumbnail follows a good save.
    bool Save(const QString& path);
    bool Load(const QString& path);
    // The page's own file: a good save is copied to the backup.
    bool SaveWithBackup();
    // The page's own file, else its backup; a damaged page file is kept aside as ".bad"
    // before the backup takes its place. When neither reads, the page is left empty and its
    // files are never saved over (SaveWithBackup writes nothing; it fails once windows were
    // opened on the page since, as they cannot be kept).
    bool LoadWithRestore();
    QString LastError() const { return m_error; }
    // The last save failed in the file layer (disk full, read-only, ...): the stores' alerts
    // have told it. False when the page itself could not be written.
    bool LastSaveFailedOnDisk() const { return m_failedOnDisk; }
    // The page's file or its backup is on disk: an index may name it.
    bool HasFile() const;
    // The page's file, its backup and its thumbnail go.
    void DeletePageFile();
    // A page left while the disk refused its save keeps the bytes it could not write: its next
    // read takes them instead of the older file, and WriteHeld puts them on disk once the disk
    // takes them (true then).
    bool HoldsUnsaved() const { return !m_held.isEmpty(); }
    bool WriteHeld();

    // Background saves of the active page. Serializes the page and, when the bytes differ from
    // what its file holds as far as this run knows (read or written last), writes them to its file
    // and then its backup on a thread of its own, as SaveWithBackup would (the thumbnail waits
    // for a save in the foreground); `ended` is posted to the UI thread once that thread is done.
    // Nothing is written while the page is being read, while its files are kept from saves
    // (neither read), while the page itself cannot be written (the next save in the foreground
    // says why and tries again) or while a save is under way. A save the disk refused is tried
    // again at each call, told once by the stores' alerts. True when a write began.
    bool StartBackgroundSave(std::function<void()> ended);
    // Waits for the background save under way, if any, and takes its outcome; true when one
    // ended here and wrote the page. Every read, write and removal of the page's files comes
    // after it, so an older page never lands over a newer one.
    bool FinishBackgroundSave();

    // Every window of the page closes, locked charts too, and both registries empty.
    void CloseAllWindows();
    void MakeThumbnail();
    // The picture's file changed: it is read again when next asked for.
    void ThumbnailChanged() { m_thumbnailRead = false; }
    // The save-file dialog, the lock question, then Save there; false when cancelled or failed.
    bool Export();
    // Command 33071: the values rows of the docked charts, in "Project1/<first chart's symbol>.TXT"
    // of the data folder (made when missing); false when nothing could be written.
    bool WriteCurrentValues();

private:
    IChartShell& m_frame;
    QString m_name;
    QString m_second;
    QString m_description;
    QString m_fileName;
    uint32_t m_lockStamp = 0;
    const CWindowKinds* m_kinds = &BuiltInWindowKinds();
    // The window sections of windows not built yet, as read; written back whole.
    std::vector<sKeptSection> m_keptSections;
    mutable QImage m_thumbnail;
    mutable bool m_thumbnailRead = false;
    QString m_error;
    QStringList m_loadNotes;
    bool m_unreadable = false;  // the last LoadWithRestore read neither file, and one is there
    bool m_failedOnDisk = false;
    bool m_saveFailing = false;  // the last save, in the foreground or the background, failed
    bool m_reading = false;      // the page is being read (its boxes run the event loop)
    // What the page's file holds as far as this run knows; empty when that is not known, and
    // forgotten when the page's windows close.
    QByteArray m_onDisk;
    QByteArray m_held;  // the page as last serialized, when the disk refused it
    struct sBackgroundSave;
    std::unique_ptr<sBackgroundSave> m_background;

    bool Write(const QString& path, QByteArray& bytes);
    bool WriteSection(QIODevice& f, const sWindowKind& kind) const;
    bool ReadSection(QIODevice& f, uint32_t version, const sWindowKind& kind, std::vector<sKeptSection>& kept,
                     QString& error);
    bool ReadTailSections(QIODevice& f, uint32_t version, std::vector<sKeptSection>& kept, QString& error);
    bool ReadLinks(QIODevice& f, QString& error);
};

// A page file name from the UTC time, "%04d%02d%02d_%02d%02d%02d%03d.kpg"; a name that `taken`
// says is in use moves on by one millisecond.
QString NewPageFileName(const std::function<bool(const QString&)>& taken);

class CWorkspaceList {
public:
    static constexpr uint32_t kIndexVersion = 2;

    explicit CWorkspaceList(IChartShell& frame) : m_frame(frame) {}

    // "Pages/Pages.idx": the page count; a missing index gives 0 pages. Of a damaged index the
    // whole entries are kept, the index is set aside as ".bad" and the page files in "Pages/"
    // that no entry names (whole by their size and CRC) are listed again; LoadReport says so.
    // Of an index that reads whole, the page files, backups and thumbnails of the program's own
    // page names that no entry names and that are older than the index go.
    int Load();
    // What the last Load found damaged and did, for the user; empty when the index read whole.
    QString LoadReport() const { return m_loadReport; }
    // Writes the index of the pages whose file is on disk, so it never names a page without
    // one; `why` (when given) says why it could not be written.
    bool Save(QString* why = nullptr) const;
    // The last Save left out a page without a file: once it is saved, the index is due again.
    bool LeftOutPages() const { return m_leftOut; }
    CWorkspace* AddNew();
    // The page leaves the list (or comes back at `index`) without being destroyed.
    std::unique_ptr<CWorkspace> Take(CWorkspace* page);
    void Insert(int index, std::unique_ptr<CWorkspace> page);
    CWorkspace* GetAt(int index) const;
    int IndexOf(const CWorkspace* page) const;
    int Count() const { return int(m_pages.size()); }
    void Move(int from, int to);
    // The open-file dialog, then ImportFrom.
    CWorkspace* Import();
    bool LastImportCancelled() const { return m_importCancelled; }
    // A new page read from `path` and appended; null (the page's windows closed) when it
    // cannot be read.
    CWorkspace* ImportFrom(const QString& path);
    // A file name no page of the list uses and no file in "Pages/" has.
    QString UnusedFileName() const;

private:
    IChartShell& m_frame;
    std::vector<std::unique_ptr<CWorkspace>> m_pages;
    bool m_importCancelled = false;
    QString m_loadReport;
    mutable bool m_leftOut = false;

    // Appends the whole entries of index bytes; what was damaged, empty when nothing.
    QString ReadIndex(const QByteArray& bytes);
    // Appends the page files of "Pages/" no page names; how many.
    int ListUnnamedPages();
    // Removes the files of pages no page names that are older than `indexTime`; how many.
    int RemoveUnnamedFiles(const QDateTime& indexTime);
    bool Names(const QString& fileName) const;
};

} // namespace kh
