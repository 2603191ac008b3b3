/*
 * Commits a save file only when flushing reports no error, and otherwise cancels it.
 */
#include "core/catalogue.h"

#include <QSaveFile>

namespace kh {

bool CommitWhole(QSaveFile& file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace kh
