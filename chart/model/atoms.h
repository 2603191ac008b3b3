#pragma once
// The process-wide atom table of chart objects: scale keys and short names are 16-bit atoms,
// shared by every object that adds the same text (compared without case, as global atoms
// are) and counted, so a name lives until the last holder deletes it. Thread-safe: objects are
// made and destroyed on the UI thread and on the recalculation workers.

#include <cstdint>

#include <QString>

namespace kh {

using ATOM = uint16_t;

// A counted reference to the text's atom; 0 for an empty text or a full table.
ATOM AddAtom(const QString& text);
// The atom's text; empty for 0 or an unknown atom.
QString GetAtomName(ATOM atom);
// Drops one reference; the atom goes when none is left. Unknown atoms are ignored.
void DeleteAtom(ATOM atom);
// The atom of a text already in the table, without counting a reference; 0 when absent.
ATOM FindAtom(const QString& text);

} // namespace kh
