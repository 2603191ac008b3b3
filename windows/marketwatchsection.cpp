// The market watch's page record, until its window is built: the 44-byte placement, then from
// page version 25 the tiles (u32 count, 72 bytes each: x, y, 32 UTF-16 units of the symbol) and
// from version 31 the caption flag. Its windows are kept as read and written back whole.

#include "windows/windowkinds.h"

#include <QIODevice>

namespace kh {

namespace {

constexpr qint64 kTile = 72;
// Tiles of 120 pixels on a grid: a record holding more than this is damage, not a window.
constexpr uint32_t kMostTiles = 100000;

bool ReadMarketWatchRecord(QIODevice& f, uint32_t version)
{
    if (!SkipRecordBytes(f, kRecordPlacement))
        return false;
    if (version >= 25) {
        uint32_t tiles = 0;
        if (!ReadRecordU32(f, tiles) || tiles > kMostTiles || !SkipRecordBytes(f, qint64(tiles) * kTile))
            return false;
    }
    return version < 31 || SkipRecordBytes(f, 4);
}

sWindowKind MarketWatchKind()
{
    sWindowKind k;
    k.name = QStringLiteral("market watch");
    k.command = 32945;
    k.section = 1;
    k.readRecord = ReadMarketWatchRecord;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::MarketWatchKind());
