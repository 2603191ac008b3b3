// Page files and "Pages.idx" through the real readers of the main window. The first byte picks
// the file, the rest is its bytes: a page sealed as its writer seals it (size and CRC made to
// hold, so the mutations reach the records behind them), the index, or a page as it is. A page
// that loads (charts, chart records, objects and their views included) saves to bytes that load
// again and save the same; a page that does not load leaves nothing open. An index saves what
// it listed and reads it back the same.

#include <cstddef>
#include <cstdint>

#include <cstring>

#include <QDir>
#include <QFile>

#include "core/kit/helpers.h"

#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"

using namespace kh;

namespace {

bool NothingOpen(CMainFrame& f)
{
    return f.Registries().GetChartObjectCount() == 0 && f.Charts().DockedFrames().empty() &&
           f.Charts().FloatingFrames().empty();
}

// The header's size and CRC made to hold, as the writer leaves them.
QByteArray Sealed(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.size() >= 12) {
        const uint32_t body = uint32_t(bytes.size() - 12);
        const uint32_t crc = ComputeCrc32(bytes.constData() + 12, body);
        std::memcpy(bytes.data() + 4, &body, 4);
        std::memcpy(bytes.data() + 8, &crc, 4);
    }
    return bytes;
}

void FuzzPage(CMainFrame& f, const QString& path, const QByteArray* sealed)
{
    CWorkspace page(f);
    if (sealed ? page.Deserialize(*sealed) : page.Load(path)) {
        QByteArray first, second;
        fuzz::Check(page.Serialize(first), "a page read is written");
        page.CloseAllWindows();
        fuzz::Check(page.Deserialize(first), "a page written reads again");
        fuzz::Check(page.Serialize(second), "a page read again is written");
        fuzz::Check(first == second, "a page written, read and written again keeps its bytes");
    } else {
        fuzz::Check(NothingOpen(f), "a page refused leaves nothing open");
    }
    page.CloseAllWindows();
}

void FuzzIndex(CMainFrame& f)
{
    CWorkspaceList list(f);
    const int count = list.Load();
    fuzz::Check(count == list.Count(), "the count read is the pages listed");
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // The index keeps only pages that have a file; give each one listed a file of its own.
        QFile page(list.GetAt(i)->FilePath());
        fuzz::Check(page.open(QIODevice::WriteOnly), "a page listed can be given a file");
        names << list.GetAt(i)->FileName() + u'|' + list.GetAt(i)->Name() + u'|' + list.GetAt(i)->Description();
    }
    fuzz::Check(list.Save(), "the index is written");
    CWorkspaceList again(f);
    fuzz::Check(again.Load() == count, "the index written lists as many pages");
    for (int i = 0; i < count; ++i)
        fuzz::Check(names[i] == again.GetAt(i)->FileName() + u'|' + again.GetAt(i)->Name() + u'|' +
                                    again.GetAt(i)->Description(),
                    "the index written lists the same pages");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CMainFrame& f = fuzz::Frame();
    const uint8_t pick = data[0] % 4;
    if (pick == 0 || pick == 2) {
        const QByteArray sealed = Sealed(data + 1, size - 1);
        FuzzPage(f, QString(), &sealed);
        return 0;
    }
    const QString pages = f.DataFolder() + QStringLiteral("Pages/");
    QDir(pages).removeRecursively();
    const bool index = pick == 1;
    const QString path = pages + (index ? QStringLiteral("Pages.idx") : QStringLiteral("20240603_100000000.kpg"));
    fuzz::WriteFile(path, data + 1, size - 1);
    if (index)
        FuzzIndex(f);
    else
        FuzzPage(f, path, nullptr);
    return 0;
}
