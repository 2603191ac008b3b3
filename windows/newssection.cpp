// The news list window's page record, until its window is built: the placement, two column
// widths, then from page version 62 the caption flag and the filter flags. Its windows are kept
// as read and written back whole.

#include "windows/windowkinds.h"

#include <QIODevice>

namespace kh {

namespace {

bool ReadNewsRecord(QIODevice& f, uint32_t version)
{
    return SkipRecordBytes(f, kRecordPlacement + 8 + (version > 61 ? 8 : 0));
}

sWindowKind NewsKind()
{
    sWindowKind k;
    k.name = QStringLiteral("news");
    k.command = 33013;
    k.section = 2;
    k.readRecord = ReadNewsRecord;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::NewsKind());
