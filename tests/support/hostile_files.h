#pragma once
// What may stand where a file of the program belongs, for the tests that put each in the place
// of every file a loader reads: none of them may hang a load or fill memory.

#include <functional>
#include <vector>

#include <QString>

namespace kh::test {

struct HostileKind {
    const char* what;
    std::function<void(const QString& path)> make;  // puts it at `path` (gtest assertions inside)
};

// A link to /dev/zero, a pipe nobody writes, a folder and a sparse file larger than any store.
const std::vector<HostileKind>& HostileKinds();

// Runs `body` here; when it has not returned after `seconds`, the process ends failed: a read
// stuck on a pipe or an endless file never returns, so the test cannot go on.
void FinishesSoon(const char* what, const std::function<void()>& body, int seconds = 20);

} // namespace kh::test
