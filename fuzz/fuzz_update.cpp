// The updater fed any run of manifests (message 44), file parts (message 7), "Start Download" and
// "Cancel". Input: records of one byte that picks the event, then for a message a u16 length and
// its payload. Whatever comes, files are written only into "Updates/" under the plain names
// listed, and nothing is written beside the data folder.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "core/feed/feedmessages.h"
#include "core/feed/feedrequests.h"
#include "core/update/updatefiles.h"
#include "core/update/updater.h"
#include "fuzz/fuzz_support.h"

using namespace kh;
using feed::Payload;

namespace {

struct Requests : IFeedRequests {
    bool SendUpdateRequest(uint32_t, uint32_t, const QString&) override { return true; }
};

struct View : IUpdateView {
    void OpenUpdateDialog() override {}
    void ShowUpdateFile(int, const QString&, uint32_t, uint64_t) override {}
    void ShowUpdateProgress(const sUpdateProgress&) override {}
    void ResetFileProgress() override {}
    void CloseUpdateDialog() override {}
    void CloseForUpdate() override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = fuzz::FreshFolder();
    const QString dataFolder = root + QStringLiteral("data/");
    const QString programFolder = root + QStringLiteral("program/");
    QDir().mkpath(dataFolder);
    QDir().mkpath(programFolder);
    Requests requests;
    View view;
    CUpdater updater(dataFolder, programFolder, requests);
    updater.SetView(&view);
    size_t at = 0;
    while (at < size) {
        const uint8_t pick = data[at++] % 4;
        if (pick == 2) {
            updater.StartDownload();
            continue;
        }
        if (pick == 3) {
            updater.Cancel();
            continue;
        }
        if (at + 2 > size)
            break;
        size_t n = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        n = std::min(n, size - at);
        const Payload payload(data + at, n);
        at += n;
        // The least payloads the dispatcher lets through to these decoders.
        if (pick == 0 && n >= 4) {
            if (const auto m = feed::DecodeUpdateManifest(44, payload))
                updater.OnManifest(uint32_t(m->files.size()), m->files.data());
        } else if (pick == 1 && n >= sizeof(sUpdatePartHead)) {
            if (const auto p = feed::DecodeUpdatePart(7, payload))
                updater.OnFilePart(p->head, p->data);
        }
    }
    // Every file written is a listed one in "Updates/" (a manifest sent again may change its size).
    for (QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo f(it.next());
        const QString folder = f.absolutePath() + u'/';
        if (folder == dataFolder + QStringLiteral("Logs/"))
            continue;  // the weekly log of refused names
        fuzz::Check(folder == updater.UpdatesFolder(), "files only in Updates/");
        fuzz::Check(update::IsPlainFileName(f.fileName()), "a plain name");
        bool listed = false;
        for (const sUpdateRow& row : updater.Rows())
            listed = listed || row.name == f.fileName();
        fuzz::Check(listed, "a listed file");
    }
    return 0;
}
