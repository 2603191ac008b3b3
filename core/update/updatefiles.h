#pragma once
// The files of an update: which names from the server may become file names, where each file
// of the release lives, whether it differs, how far a partly loaded file has come, and the
// hand-over to the updater program.
//
// Integrity rests only on what the server sends: a CRC-32 per file over the plain connection.

#include <cstdint>

#include <QString>

namespace kh::update {

// The updater program, in the program's own folder.
inline constexpr char16_t kUpdaterProgram[] = u"KavelUpdater.exe";

// A name from the server is used as a file name only when it is a plain name: not empty, no
// separator, no "..", no control character.
bool IsPlainFileName(const QString& name);

// Where the file of the release is kept: names ending exactly in "exe" or "dll" in the program
// folder, every other in the data folder (both end with '/').
QString InstalledPath(const QString& name, const QString& programFolder, const QString& dataFolder);

// True when the file is missing, cannot be read whole or its CRC-32 is not `crc`.
bool FileDiffers(const QString& path, uint32_t crc);

// What a request for a partly loaded file says it holds: its size rounded down to 4 KB and the
// CRC-32 of those bytes; both 0 when the file is missing or that much cannot be read.
struct sResumePoint {
    uint32_t present = 0;
    uint32_t crc = 0;
};
sResumePoint ResumePoint(const QString& path);

// Starts the updater program of the program folder, with that folder as its one argument and
// the data folder as its working directory; no shell. False, with the reason, when it did not
// start.
bool StartUpdaterProgram(const QString& programFolder, const QString& dataFolder, QString* error = nullptr);

} // namespace kh::update
