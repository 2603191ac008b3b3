// The rates window's page record as a page walks it to keep it unread (the rates windows of the
// main window read their records themselves, windows/rates/): the placement, a mark, the digits,
// the initial widths and the column order (22 to 25 entries by version), the font, seven colours,
// the column widths (22 to 25 by version), from page version 63 the group headers (a count, read
// as at least 1, and 256 bytes each), the rows (a count and 64 bytes each, 68 from version 63),
// then from version 31 the caption flag, from 32 the linked-windows colour and from 92 the
// colored-rows byte.

#include "windows/windowkinds.h"

#include "resources/commands.h"

#include <QIODevice>

#include <algorithm>

namespace kh {

namespace {

constexpr qint64 kFont = 92;
constexpr qint64 kColours = 7 * 4;
constexpr qint64 kGroupHeader = 256;

bool ReadRatesRecord(QIODevice& f, uint32_t version)
{
    const qint64 columns = version < 10 ? 22 : version < 29 ? 23 : version < 79 ? 24 : 25;
    // Placement, mark, digits, initial widths, column order, font, colours, widths of columns 0-21.
    if (!SkipRecordBytes(f, kRecordPlacement + 8 + columns * 8 + kFont + kColours + 22 * 4))
        return false;
    if (!SkipRecordBytes(f, 4 * ((version >= 10) + (version >= 29) + (version >= 79))))
        return false;
    if (version >= 63) {
        uint32_t groups = 0;
        if (!ReadRecordU32(f, groups) || !SkipRecordBytes(f, qint64(std::max(groups, 1u)) * kGroupHeader))
            return false;
    }
    uint32_t rows = 0;
    if (!ReadRecordU32(f, rows) || !SkipRecordBytes(f, qint64(rows) * (version >= 63 ? 68 : 64)))
        return false;
    return SkipRecordBytes(f, 4 * ((version >= 31) + (version >= 32)) + (version >= 92));
}

sWindowKind RatesKind()
{
    sWindowKind k;
    k.name = QStringLiteral("rates");
    k.command = res::cmd::Rates;
    k.ui = {.menu = {res::eGroup::MarketWindows, 10}, .menuText = u"Rates", .target = res::eTarget::Kind};
    k.section = 0;
    k.readRecord = ReadRatesRecord;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::RatesKind());
