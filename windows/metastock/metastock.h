#pragma once
// The MetaStock export: a folder of MetaStock-format files for the charts the user has open, the
// directory files "MASTER" (53-byte header and records) and "EMASTER" (192 bytes each) and one
// data file "F<n>.DAT" per exported symbol and period, rewritten whole with the chart's bars as
// MBF singles. Every file is replaced atomically, in its place: a link there is replaced, never
// followed out of the folder. A running MetaStock would be told through its
// external-data interface (a named shared-memory block and a broadcast); that interface does not
// exist on Linux, so the block is built and the telling is a no-op (NotifyReader). UI thread.

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/filetime.h"
#include "platform/threadsafety.h"

namespace kh {

namespace metastock {

inline constexpr int kMasterHeader = 53;
inline constexpr int kMasterRecord = 53;
inline constexpr int kEmasterHeader = 192;
inline constexpr int kEmasterRecord = 192;
inline constexpr int kMaxEntries = 255;
// The data file's header holds the number of records + 1 in 16 bits.
inline constexpr int kMaxBars = 65534;
inline constexpr int kNotifyBlockSize = 408;
// The export folder of a new installation.
inline constexpr const char* kDefaultFolder = "C:\\KAVEL\\MS";

// How a chart period is exported: letter 'I' (intraday, interval = the period up to 60), 'D',
// 'W' or 'M' (interval 0); false for any other period.
bool PeriodLetter(int period, char& letter, uint8_t& interval);
// "EURUSD_15" below 1440 minutes, the symbol alone from there.
QString SeriesName(const QString& symbol, int period);

// The name a series has in the directory files: the name itself when the ANSI code page writes
// it whole in 16 bytes (no trailing blank); else its first 7 characters ('_' for one the code
// page lacks), '~' and 6 characters of a hash of the whole name, so that two series never share
// an entry and its data file, however long their names or whatever their letters.
QString DirectoryName(const QString& name);

// The export folder of a "MSFolder" setting. A Windows-style path (a drive letter or
// backslashes, such as the default "C:\KAVEL\MS") becomes a folder under the data folder's
// "MetaStock" ("<data>/MetaStock/KAVEL/MS"), a relative one a folder under the data folder; an
// absolute path only when it lies in the user's own folders, the home folder (`homeFolder`,
// empty: the user's; never the root) or the data folder. Paths are compared where they lead,
// links resolved, and a link in the folder's path below those folders is refused. Empty, with
// `refusal` saying why, when the setting holds "..", a control character, a link, an absolute
// folder elsewhere or nothing usable: then nothing is exported.
QString ExportFolder(const QString& setting, const QString& dataFolder, QString* refusal = nullptr,
                     const QString& homeFolder = {});

// One series to export: its name and period, and its bars as the chart series makes them
// (6 MBF words a bar for D, W and M: date, O, H, L, C, V; 7 for I: date, time, O, H, L, C, V),
// oldest first.
struct sSeriesExport {
    QString name;
    char letter = 0;
    uint8_t interval = 0;
    std::vector<uint32_t> words;

    int Fields() const { return letter == 'I' ? 7 : 6; }
    int Bars() const { return int(words.size()) / Fields(); }
};

// The shared-memory block MetaStock's external-data interface reads after an export.
QByteArray NotifyBlock(uint8_t fileNumber, const QString& fullName, const QString& name, char letter,
                       uint8_t interval, const QString& folder);

} // namespace metastock

class CMsManager {
public:
    CMsManager();

    // Settings: applied at start and by the settings sheet; while enabled each re-reads the
    // directory files of the (new) folder.
    void SetEnabled(bool on);
    void SetEachQuote(bool on) { m_eachQuote = on; }
    // The "MSFolder" text and the data folder it is mapped under (ExportFolder).
    void SetFolder(const QString& setting, const QString& dataFolder);
    bool Enabled() const { return m_enabled; }
    bool EachQuote() const { return m_eachQuote; }
    // The mapped folder; empty when the setting was refused, and why.
    QString Folder() const { return m_folder; }
    QString FolderRefusal() const { return m_refusal; }

    // Makes the folder and reads "MASTER" and "EMASTER"; a folder with MASTER but no EMASTER,
    // damaged directory files or a link in their place starts both anew (the damaged ones and
    // the links are set aside; a link is never followed). Nothing while disabled.
    void OpenMasterFiles();
    // Once a minute from the timer: true when `now` lies more than 60 s after the last export
    // time, or before it; the last export time becomes `now`. False while disabled.
    bool IsExportDue(FILETIME now);
    // Writes the series' data file and the directory files; false when disabled, when the table
    // is full, or when a file cannot be written (`error` says which).
    bool ExportSeries(const metastock::sSeriesExport& series, QString* error = nullptr);

    // "Each quote": a quote marks the symbols whose charts it changed; the timer exports them.
    void MarkChanged(const QString& symbol) { m_changed.insert(symbol); }
    // The marked symbols, cleared.
    std::set<QString> TakeChanged();

    // The directory tables as they stand (for tests and the fuzz target).
    int EntryCount() const;

private:
    bool WriteMasterFiles(QString* error) KH_REQUIRES(m_exportLock);
    // The folder the setting names is still the one set, with no link put in its path since.
    bool FolderStillSafe(QString* error);
    void ResetTables() KH_REQUIRES(m_exportLock);
    // Reads the directory files; false when they are damaged.
    bool ReadMasterFiles(const QByteArray& master, const QByteArray& emaster) KH_REQUIRES(m_exportLock);
    // A running MetaStock is told through a block and a broadcast on Windows; nothing to tell here.
    void NotifyReader(const QByteArray& block) { m_lastBlock = block; }

    bool m_enabled = false;
    bool m_eachQuote = false;
    QString m_setting, m_dataFolder;
    QString m_folder;
    QString m_refusal;
    // The directory tables and the files, one export or reading at a time (a leaf).
    mutable kh::Mutex m_exportLock;
    std::array<uint8_t, metastock::kMasterHeader> m_masterHeader KH_GUARDED_BY(m_exportLock){};
    std::array<uint8_t, metastock::kEmasterHeader> m_emasterHeader KH_GUARDED_BY(m_exportLock){};
    std::vector<std::array<uint8_t, metastock::kMasterRecord>> m_master KH_GUARDED_BY(m_exportLock);
    std::vector<std::array<uint8_t, metastock::kEmasterRecord>> m_emaster KH_GUARDED_BY(m_exportLock);
    FILETIME m_lastExport = 0;
    std::set<QString> m_changed;
    QByteArray m_lastBlock;
};

} // namespace kh
