// The time and sales window's page record, until its window is built: the placement, the symbol
// (32 UTF-16 units), filter volume, maximum rows, six colours, the caption flag and three column
// widths, then from page version 86 the sound threshold and the sound file (1024 UTF-16 units).
// Its windows are kept as read and written back whole.

#include "windows/windowkinds.h"

#include <QIODevice>

namespace kh {

namespace {

constexpr qint64 kView = 112;
constexpr qint64 kSound = 4 + 2048;

bool ReadTimeSalesRecord(QIODevice& f, uint32_t version)
{
    return SkipRecordBytes(f, kRecordPlacement + kView + (version >= 86 ? kSound : 0));
}

sWindowKind TimeSalesKind()
{
    sWindowKind k;
    k.name = QStringLiteral("time & sales");
    k.command = 32988;
    k.section = 3;
    k.readRecord = ReadTimeSalesRecord;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::TimeSalesKind());
