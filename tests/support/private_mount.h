#pragma once
// A real full disk or read-only folder for a test, without root wherever the kernel gives users
// namespaces of their own: the test program runs the calling test once more inside a private
// mount namespace (unshare -r -m) in which a folder is a small tmpfs or read-only. Nothing of
// it is seen outside that copy. The test's body asks InPrivateMount() first: the copy runs the
// part that needs the mount, the caller checks the copy's result and the files afterwards.

#include <QString>

namespace kh::test {

enum class PrivateMount {
    SmallTmpfs,  // an empty tmpfs of `bytes` bytes over the folder
    ReadOnly,    // the folder as it is, read-only
};

struct sPrivateRun {
    bool ran = false;   // false: no private mount can be had here (`output` says why)
    bool passed = false;
    QString output;     // the copy's standard output and error
};

// Runs the current test again with `folder` mounted as asked; waits for it.
sPrivateRun RunInPrivateMount(const QString& folder, PrivateMount kind, qint64 bytes = 0);

// True in the copy RunInPrivateMount started; PrivateFolder() is the folder mounted there.
bool InPrivateMount();
QString PrivateFolder();

} // namespace kh::test
