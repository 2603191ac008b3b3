#pragma once
// What every fuzz target shares: a quiet process (no log, no real boxes, an in-memory keyring),
// a scratch folder that is emptied for each input (in memory where /dev/shm is), and a check
// that aborts, so libFuzzer records the input.

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

namespace kh::fuzz {

// Once per process, from LLVMFuzzerInitialize: the application object, the quiet services and
// the settings file in the scratch folder.
void Init(int* argc, char*** argv);

// The scratch folder, with a trailing '/', empty on return.
QString FreshFolder();

// The fresh scratch folder holding the input as its file `name`.
QString FolderWithInput(const char* name, const uint8_t* data, size_t size);

// The sub-folder "copy/" of `folder`, made, where a target saves what it loaded.
QString CopyFolder(const QString& folder);

// Writes a whole file (its folder made); aborts when it cannot, as nothing could be tested.
void WriteFile(const QString& path, const QByteArray& bytes);
void WriteFile(const QString& path, const uint8_t* data, size_t size);

// A property every input must keep; aborts with `what` otherwise.
void Check(bool ok, const char* what);

} // namespace kh::fuzz
