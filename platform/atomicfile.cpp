#include "platform/atomicfile.h"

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

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         QFileDevice::Permissions permissions)
{
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok && permissions)
        ok = f.setPermissions(permissions);
    if (ok)
        ok = f.write(data) == data.size();
    if (ok)
        ok = CommitWhole(f);
    else
        f.cancelWriting();
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
    return ok;
}

} // namespace kh
