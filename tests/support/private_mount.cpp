/*
 * Reruns the calling test in a child process whose mount namespace holds the requested mount. An
 * environment variable carries the folder to the child and also tells it that it is the copy. The
 * child's merged output returns to the caller, where a marker line separates a mount that was
 * refused from a test that ran and failed.
 */
#include "tests/support/private_mount.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace kh::test {

namespace {

constexpr char kFolderVariable[] = "KH_TEST_PRIVATE_MOUNT";
constexpr char kMounted[] = "kh-private-mount-ready";

} // namespace

bool InPrivateMount() { return qEnvironmentVariableIsSet(kFolderVariable); }

QString PrivateFolder() { return qEnvironmentVariable(kFolderVariable); }

sPrivateRun RunInPrivateMount(const QString& folder, PrivateMount kind, qint64 bytes)
{
    sPrivateRun run;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        run.output = QStringLiteral("unshare is not installed");
        return run;
    }
    // Null outside a running test, so the call must come from a test's body.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                                        QLatin1String(test->name()));
    const QString mount = kind == PrivateMount::SmallTmpfs
                              ? QStringLiteral("mount -t tmpfs -o size=%1 kh-test \"$1\"").arg(bytes)
                              : QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"");
    // sh receives the folder as $1, then the program and its filter. After the shift, "$@" holds
    // just those two, and exec lets the test's exit code become the one read below. The marker is
    // printed once the mount has succeeded; a failed mount exits 1 before it.
    const QString script = mount + QStringLiteral(" || exit 1; echo %1; shift; exec \"$@\"").arg(QLatin1String(kMounted));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFolderVariable), folder);
    // The copy runs this one test whatever shard or report the caller was started for.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT",
                             "XML_OUTPUT_FILE", "GTEST_FILTER"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(unshare, {QStringLiteral("-r"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                      QStringLiteral("sh"), folder, QCoreApplication::applicationFilePath(), filter});
    if (!p.waitForStarted()) {
        run.output = QStringLiteral("unshare does not start: ") + p.errorString();
        return run;
    }
    // No bound: the copy ends with its test (ctest's own limit covers a test that hangs).
    p.waitForFinished(-1);
    run.output = QString::fromLocal8Bit(p.readAll());
    // Exit code 1 alone could mean a refused mount or a failed test. Without the marker, ran stays
    // false and the output holds the reason.
    if (!run.output.contains(QLatin1String(kMounted)))
        return run;
    run.ran = true;
    run.passed = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return run;
}

} // namespace kh::test
