// A news body of the largest size the server may send (16,384 characters) through the HTML
// sanitiser: ordinary markup, plain text, and tags that never end, beside a plain copy of it.
// The times are per body; bytes per second gives the rate per kilobyte.

#include <benchmark/benchmark.h>

#include <QString>

#include "core/news/newspage.h"

using namespace kh;

namespace {

constexpr qsizetype kChars = 16384;

QString Body(const QString& unit)
{
    QString body;
    while (body.size() + unit.size() <= kChars)
        body += unit;
    return body;
}

const QString& Sample(int which)
{
    static const QString bodies[] = {
        Body(QStringLiteral("<P align=\"center\"><B>Rates</B> &amp; <a href=\"https://example.com/\">bonds</a></P>")),
        Body(QStringLiteral("Rates rose again today. ")),
        Body(QStringLiteral("<a ")),
        Body(QStringLiteral("<a x=\">\"")),
        Body(QStringLiteral("<b title='")),
    };
    return bodies[which];
}

void BM_Sanitize(benchmark::State& state)
{
    const QString& body = Sample(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(news::SanitizeHtml(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size() * 2);
}
BENCHMARK(BM_Sanitize)->ArgName("markup|text|<a|<a x=\">\"|<b title='")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The floor: the same body copied character by character.
void BM_PlainCopy(benchmark::State& state)
{
    const QString& body = Sample(0);
    for (auto _ : state) {
        QString out;
        out.reserve(body.size());
        for (QChar c : body)
            out += c;
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size() * 2);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
