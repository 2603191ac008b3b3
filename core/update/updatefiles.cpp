#include "core/update/updatefiles.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "core/kit/helpers.h"
#include "platform/storefile.h"

namespace kh::update {

namespace {

constexpr qint64 kBlock = 4096;
// A release file's size is a u32 of the manifest: nothing larger is one of its files.
constexpr qint64 kMaxReleaseFileBytes = qint64(UINT32_MAX);

// CRC-32 of the first `size` bytes of an open file; none when they cannot all be read.
std::optional<uint32_t> CrcOf(QFile& f, qint64 size)
{
    // In slices: program files may be large.
    std::vector<char> buffer(size_t(std::min<qint64>(size, 1 << 20)));
    uint32_t crc = 0;
    for (qint64 left = size; left > 0;) {
        const qint64 want = std::min<qint64>(left, qint64(buffer.size()));
        if (f.read(buffer.data(), want) != want)
            return std::nullopt;
        crc = ComputeCrc32(buffer.data(), size_t(want), crc);
        left -= want;
    }
    return crc;
}

} // namespace

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.category() == QChar::Other_Control;
    });
}

QString InstalledPath(const QString& name, const QString& programFolder, const QString& dataFolder)
{
    const bool program = name.endsWith(QStringLiteral("exe")) || name.endsWith(QStringLiteral("dll"));
    return (program ? programFolder : dataFolder) + name;
}

bool FileDiffers(const QString& path, uint32_t crc)
{
    QFile f;
    if (OpenStoreFile(f, path, kMaxReleaseFileBytes) != StoreFileOpen::Opened)
        return true;
    const std::optional<uint32_t> actual = CrcOf(f, f.size());
    return !actual || *actual != crc;
}

sResumePoint ResumePoint(const QString& path)
{
    // A part is a file of the updates folder itself: the download never goes on through a link.
    if (QFileInfo(path).isSymLink())
        return {};
    QFile f;
    if (OpenStoreFile(f, path, kMaxReleaseFileBytes) != StoreFileOpen::Opened)
        return {};
    const qint64 present = std::min<qint64>(f.size() & ~(kBlock - 1), qint64(UINT32_MAX) & ~(kBlock - 1));
    const std::optional<uint32_t> crc = CrcOf(f, present);
    if (!crc)
        return {};
    return {uint32_t(present), *crc};
}

bool StartUpdaterProgram(const QString& programFolder, const QString& dataFolder, QString* error)
{
    QProcess p;
    p.setProgram(programFolder + QString::fromUtf16(kUpdaterProgram));
    p.setArguments({programFolder});
    p.setWorkingDirectory(dataFolder);
    if (p.startDetached())
        return true;
    if (error)
        *error = p.errorString();
    return false;
}

} // namespace kh::update
