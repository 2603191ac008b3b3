#pragma once
// The updater: the server lists the files of the current release (message 44); the ones that
// differ from the files here are listed in the "Update Progress" dialog, loaded part by part
// (request 37, message 7) into "Updates/" of the data folder, resumed from the last whole 4 KB
// of a partly loaded file, and, when every file is there and the user agrees, the updater
// program takes over and the program closes. UI thread only.
//
// Only plain names from the server become file names, and a part is written only for the file
// being loaded, at the offset asked for (or 0, where the server starts again), within the size
// the manifest gave; a finished file must have that size and CRC-32. That CRC is all the
// integrity there is: the server signs nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "core/feed/feedrecords.h"
#include "core/feed/feedrequests.h"

namespace kh {

struct sUpdateRow {
    QString name;
    uint32_t crc = 0;
    uint32_t size = 0;
};

// The texts and bars of the dialog during a download.
struct sUpdateProgress {
    QString fileText;  // the current file
    int filePercent = 0;
    QString totalText;  // all files
    int totalPercent = 0;
};

// The "Update Progress" dialog as the updater drives it.
class IUpdateView {
public:
    // Makes and shows the dialog; at most once per run.
    virtual void OpenUpdateDialog() = 0;
    // Row `row` shows the file (a new row when `row` is the row count); `total` is the sum of
    // the sizes listed.
    virtual void ShowUpdateFile(int row, const QString& name, uint32_t size, uint64_t total) = 0;
    virtual void ShowUpdateProgress(const sUpdateProgress& progress) = 0;
    // The next file starts.
    virtual void ResetFileProgress() = 0;
    virtual void CloseUpdateDialog() = 0;
    // The updater program runs, as the user asked: the program closes.
    virtual void CloseForUpdate() = 0;

protected:
    ~IUpdateView() = default;
};

class CUpdater {
public:
    // Idle: nothing differs yet; Listed: the dialog lists files; Over: cancelled, failed or
    // done: nothing more is shown this run.
    enum class State { Idle, Listed, Downloading, Over };

    // Both folders end with '/'; the program folder is the program's own, never the current
    // directory.
    CUpdater(QString dataFolder, QString programFolder, IFeedRequests& requests);

    void SetView(IUpdateView* view) { m_view = view; }

    // Message 44.
    void OnManifest(uint32_t count, const sUpdateFileRecord* files);
    // Message 7.
    void OnFilePart(const sUpdatePartHead& head, const uint8_t* data);
    // The dialog's "Start Download" and "Cancel".
    void StartDownload();
    void Cancel();

    State GetState() const { return m_state; }
    const std::vector<sUpdateRow>& Rows() const { return m_rows; }
    uint64_t Total() const { return m_total; }
    // The bytes of the listed files loaded so far, resumed ones included.
    uint64_t Loaded() const { return m_loaded; }
    QString UpdatesFolder() const { return m_dataFolder + QStringLiteral("Updates/"); }

private:
    void RequestFile();
    bool WritePart(const sUpdatePartHead& head, const uint8_t* data);
    void ShowProgress(const sUpdatePartHead& head);
    void NextFile();
    void StartUpdaterProgram();
    void Fail();

    const QString m_dataFolder;
    const QString m_programFolder;
    IFeedRequests& m_requests;
    IUpdateView* m_view = nullptr;

    State m_state = State::Idle;
    std::vector<sUpdateRow> m_rows;
    uint64_t m_total = 0;
    uint64_t m_loaded = 0;
    uint64_t m_completed = 0;  // the sizes of the files loaded whole
    size_t m_current = 0;
    uint32_t m_asked = 0;  // the bytes present the current request named
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // for the posted question's answer
};

} // namespace kh
