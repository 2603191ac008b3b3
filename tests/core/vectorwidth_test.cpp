// The vector-width switch: a cap never lets a dispatch use a unit the processor lacks or the cap
// excludes, the environment reaches a fresh process, and no dispatch asks the processor itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "core/kit/vectorwidth.h"

namespace kh::test {
namespace {

// The values stand for avx, avx2 and avx512f, in that order. Each set includes the narrower units,
// as on real processors.
constexpr sVectorUnits kAvxOnly{true, false, false};
constexpr sVectorUnits kAvx2{true, true, false};
constexpr sVectorUnits kAvx512{true, true, true};

TEST(VectorWidth, CapKeepsOnlyWhatTheProcessorHasAndTheCapAllows)
{
    struct Case {
        sVectorUnits processor;
        const char* cap;
        const char* path;  // the widest path left
    };
    // The result is the narrower of processor and cap: AVX2 capped at avx512 stays avx2. A
    // processor with AVX alone keeps "avx" under either vector cap, although "avx" itself is no
    // valid cap.
    const Case cases[] = {
        {kAvx512, "avx512", "avx512"}, {kAvx512, "avx2", "avx2"}, {kAvx512, "plain", "plain"},
        {kAvx2, "avx512", "avx2"},     {kAvx2, "avx2", "avx2"},   {kAvx2, "plain", "plain"},
        {kAvxOnly, "avx2", "avx"},     {kAvxOnly, "avx512", "avx"}, {sVectorUnits{}, "avx512", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(VectorPathName(c.processor)) + " capped at " + c.cap);
        const std::optional<eVectorCap> cap = ParseVectorCap(c.cap);
        ASSERT_TRUE(cap);
        const sVectorUnits u = CapVectorUnits(c.processor, *cap);
        EXPECT_STREQ(VectorPathName(u), c.path);
        // Each line reads as "if the unit is left on, the processor has it". This also catches a
        // wrong flag that the path name, which shows only the widest unit, would hide.
        EXPECT_TRUE(!u.avx || c.processor.avx);
        EXPECT_TRUE(!u.avx2 || c.processor.avx2);
        EXPECT_TRUE(!u.avx512f || c.processor.avx512f);
    }
    // Only the exact spelling counts: capitals, a trailing blank and an empty text are all
    // refused.
    for (const char* text : {"", "AVX2", "avx-2", "avx", "sse2", "avx2 "})
        EXPECT_FALSE(ParseVectorCap(text)) << '"' << text << '"';
}

// The child of the test below: this program started again with KH_VECTOR_WIDTH_REPORT says which
// path it takes and ends before any test runs.
[[maybe_unused]] const bool g_reportsItsPath = [] {
    if (!std::getenv("KH_VECTOR_WIDTH_REPORT"))
        return false;
    // This runs while the program's globals are initialised, before main. _Exit does not flush
    // stdio, so without the fflush the line could be lost when stdout is a pipe.
    std::printf("vector path in use: %s\n", VectorPathName(VectorUnitsInUse()));
    std::fflush(stdout);
    std::_Exit(0);
}();

TEST(VectorWidth, EnvironmentCapsAFreshProcess)
{
    const sVectorUnits processor = ProcessorVectorUnits();
    struct Case {
        const char* value;
        std::string path;
        const char* says;  // on stderr
    };
    // The expected paths are worked out from the processor at hand, so the test holds on any
    // machine. The misspelt "avx-512" must cap nothing and be reported on stderr.
    const Case cases[] = {
        {"plain", "plain", "the plain path is used"},
        {"avx2", VectorPathName(CapVectorUnits(processor, eVectorCap::Avx2)), "KH_VECTOR_WIDTH=avx2: the"},
        {"avx-512", VectorPathName(processor), "is none of plain, avx2, avx512"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KH_VECTOR_WIDTH"), QString::fromLatin1(c.value));
        // Without this variable the child would run the whole test program, this test included,
        // and start children of its own.
        env.insert(QStringLiteral("KH_VECTOR_WIDTH_REPORT"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForFinished(120'000));
        EXPECT_EQ(child.exitCode(), 0);
        const QByteArray out = child.readAllStandardOutput(), err = child.readAllStandardError();
        // The line end is part of the match, as "avx" would otherwise also be found in "avx2" and
        // "avx512".
        EXPECT_TRUE(out.contains(QByteArray("vector path in use: ") + QByteArray::fromStdString(c.path) + '\n')) << out.constData();
        EXPECT_TRUE(err.contains(c.says)) << err.constData();
    }
}

// A dispatch that asks the processor itself escapes the switch, and a figure measured "without
// AVX-512" would then include it.
TEST(VectorWidth, NoDispatchAsksTheProcessorItself)
{
    const QString root = QStringLiteral(KH_SOURCE_DIR);
    // Makes sure the root really is the source tree before its files are searched.
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/core/kit/vectorwidth.cpp")));
    const QRegularExpression query(QStringLiteral(R"(__builtin_cpu_(supports|is)\s*\(|target_clones|__get_cpuid|\bcpuid\.h)"));
    // The switch itself has to ask the processor, and this test contains the searched words in its
    // pattern.
    const QStringList own = {QStringLiteral("core/kit/vectorwidth.cpp"), QStringLiteral("tests/core/vectorwidth_test.cpp")};
    QStringList found;
    int files = 0;
    for (const char* folder : {"alerts", "bench", "chart", "core", "fuzz", "indicators", "platform", "quoteserver", "shell",
                               "tests", "tools", "ui", "windows"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            ++files;
            if (own.contains(relative))
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = query.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch hit = m.next();
                // The CRC's carry-less multiply is no vector width: it stays the processor's.
                const QString unit = text.mid(hit.capturedEnd(), 8);
                // The match ends after the opening bracket, so the next eight characters are the
                // quoted unit name; both allowed names are exactly that long with their quotes.
                if (relative == QStringLiteral("core/kit/helpers.cpp") &&
                    (unit == QStringLiteral("\"pclmul\"") || unit == QStringLiteral("\"sse4.1\"")))
                    continue;
                found << relative + QLatin1Char(':') + hit.captured(0);
            }
        }
    }
    // A search that reaches no files would find nothing and pass, so the count has to show that
    // the tree was really walked.
    EXPECT_GT(files, 1000);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace kh::test
