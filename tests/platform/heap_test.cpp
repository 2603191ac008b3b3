// The heap gives back what a burst let go: the program's own tuning and trim in a process of
// glibc's heap (tests/platform/heap_probe.cpp), its resident memory read from /proc.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

TEST(Heap, WhatABurstLetGoGoesBackToTheSystem)
{
    QProcess probe;
    probe.start(QStringLiteral(KH_HEAP_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(300000)) << "the probe did not end";
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList out = QString::fromLatin1(probe.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(out.size(), 2);
    const QStringList mib = out[0].split(u' ');
    ASSERT_EQ(mib.size(), 3) << out[0].toStdString();
    const long start = mib[0].toLong(), peak = mib[1].toLong(), end = mib[2].toLong();
    // The burst took the memory, so that its return means something.
    EXPECT_GT(peak - start, 500) << out.join(u' ').toStdString();
    EXPECT_LT(end - start, 64) << out.join(u' ').toStdString();
    EXPECT_EQ(out[1], QStringLiteral("trimmed 1")) << "once, after the burst";
}
