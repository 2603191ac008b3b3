/*
 * Builds a catalogue file's path, adding a slash only when a non-empty folder lacks one.
 */
#include "core/catalogue/catalogue.h"


namespace kh {

QString CatalogueFilePath(const QString& folder, const char* name)
{
    QString f = folder;
    if (!f.isEmpty() && !f.endsWith(u'/'))
        f += u'/';
    return f + QLatin1String(name);
}

} // namespace kh
