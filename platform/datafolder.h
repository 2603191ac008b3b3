#pragma once
// The per-user data folder: $XDG_DATA_HOME/KavelHalvora/, or the profile named on the command
// line in place of "KavelHalvora". Every file of the program is named relative to it.

#include <QString>
#include <QStringList>

namespace kh {

// The nine sub-folders made at start-up. No "Logs": the weekly log is written only where
// the user has made that folder.
const QStringList& DataSubFolders();

// The application-data folder itself (XDG_DATA_HOME or ~/.local/share), without a trailing '/'.
QString AppDataFolder();

// The data folder for `profile` (empty = "KavelHalvora"), with a trailing '/'.
QString DataFolderPath(const QString& profile);

// Makes the data folder and its sub-folders; failures are left for later file operations
// to meet, as existing folders are the normal case. Returns the path with a trailing '/'.
QString CreateDataFolder(const QString& profile);

// The file dialogs of one kind of file open where the last one of that kind was left: in the
// folder of the file chosen there, else in `first`. Kept while the program runs; UI thread.
enum class eDialogFiles { Templates, Workspaces };
QString DialogFolder(eDialogFiles kind, const QString& first);
// `chosen`: the file a dialog of `kind` ended with; empty (cancelled) changes nothing.
void RememberDialogFolder(eDialogFiles kind, const QString& chosen);

} // namespace kh
