#include "shell/settings/lcdsettings.h"
#include "platform/codepage.h"

#include "platform/atomicfile.h"
#include "platform/record.h"
#include "platform/storefile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace kh {

namespace {

constexpr size_t kHeaderBytes = 12;
constexpr size_t kNameBytes = sLcdSettings::kNameChars * 2;
// Anything beyond the largest valid file is not read; a file far larger is no LCD file.
constexpr qint64 kMaxFileBytes = 64 * 1024;

QString PathIn(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(sLcdSettings::kFileName));
}

} // namespace

LcdLoad LoadLcdSettings(const QString& dataFolder, sLcdSettings& out)
{
    out = {};
    QFile file;
    switch (OpenStoreFile(file, PathIn(dataFolder), kMaxFileBytes)) {
    case StoreFileOpen::Missing:
        out.symbols = {QStringLiteral("GBPCHF"), QStringLiteral("USDCHF"), QStringLiteral("AUDUSD"),
                       QStringLiteral("EURCAD")};
        return LcdLoad::Missing;
    case StoreFileOpen::Refused:
        return LcdLoad::Damaged;
    case StoreFileOpen::Opened:
        break;
    }
    const QByteArray bytes = file.read(qint64(kHeaderBytes + kNameBytes * sLcdSettings::kMaxSymbols));
    RecordReader r(bytes);
    r.U32();
    const uint32_t lineMode = r.U32();
    const uint32_t count = r.U32();
    if (!r.Ok())
        return LcdLoad::Damaged;
    out.lineMode = lineMode == 3 ? 3 : 4;
    // A count past the cap is damage, but the names there are are read.
    for (uint32_t i = 0; i < std::min(count, sLcdSettings::kMaxSymbols); ++i) {
        if (!r.Has(kNameBytes))
            return LcdLoad::Damaged;
        out.symbols << cp::Utf16Units(r.WideField(sLcdSettings::kNameChars));
    }
    return count > sLcdSettings::kMaxSymbols ? LcdLoad::Damaged : LcdLoad::Read;
}

bool SaveLcdSettings(const QString& dataFolder, const sLcdSettings& settings, QString* error)
{
    const qsizetype count = std::min<qsizetype>(settings.symbols.size(), sLcdSettings::kMaxSymbols);
    RecordWriter w;
    w.U32(1).U32(settings.lineMode == 3 ? 3 : 4).U32(uint32_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        // The whole field may hold the name: no terminator is needed at 32 characters.
        const QString name = settings.symbols.at(i).left(sLcdSettings::kNameChars);
        w.Bytes(name.utf16(), size_t(name.size()) * 2);
        w.Zeros(kNameBytes - size_t(name.size()) * 2);
    }
    return WriteFileAtomically(PathIn(dataFolder), w.ToByteArray(), error);
}

} // namespace kh
