#pragma once
// Faces the machine lacks ("Segoe UI", "Arial", "Verdana" on most Linux desktops) are drawn with
// the family the font system picks for them, and finding it costs a fontconfig query per face
// at every start. What a run found is kept with a stamp of the machine's font families, and the
// next run draws such a face with that family at once while the machine's fonts are the same.
// Only the QFont made for drawing carries the family: the face a caller names is what it stores
// and shows.

#include <QFont>
#include <QString>
#include <QStringList>

namespace kh::fontfaces {

// A font of `face` for drawing: the face itself where the machine has it; else the first of the
// application's substitutes for it (QFont::insertSubstitutions) that the machine has; else the
// family it was drawn with before, or the face while nothing is known of it (learned by Kept).
QFont Make(const QString& face, bool italic = false);

// The stamp of the machine's font families.
QString FontSetStamp();

// What an earlier run kept ("face=family" lines); used only when `stamp` is the machine's now.
void Restore(const QString& stamp, const QStringList& standIns);

// What to keep: the stand-ins in use and what the faces met in this run were drawn with.
QStringList Kept();

} // namespace kh::fontfaces
