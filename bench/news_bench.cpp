// A news body of the largest size the server may send (16,384 characters) through the HTML
// sanitiser: ordinary markup, plain text, and tags that never end, beside a plain copy of it.
// The times are per body; "bytes" per second counts characters.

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

QString Markup() { return Body(QStringLiteral("<P align=\"center\"><B>Rates</B> &amp; <a href=\"https://example.com/\">bonds</a></P>")); }

void BM_Sanitize(benchmark::State& state, const QString& unit)
{
    const QString body = Body(unit);
    for (auto _ : state)
        benchmark::DoNotOptimize(news::SanitizeHtml(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK_CAPTURE(BM_Sanitize, markup, Markup())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sanitize, plain_text, QStringLiteral("Rates rose again today. "))->Unit(benchmark::kMicrosecond);
// Tags that never end, each '<' once scanning to the end of the body.
BENCHMARK_CAPTURE(BM_Sanitize, unended_a, QStringLiteral("<a "))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sanitize, unended_quoted_gt, QStringLiteral("<a x=\">\""))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sanitize, unclosed_quote, QStringLiteral("<b title='"))->Unit(benchmark::kMicrosecond);

// The floor: the same body copied character by character.
void BM_PlainCopy(benchmark::State& state)
{
    const QString body = Markup();
    for (auto _ : state) {
        QString out;
        out.reserve(body.size());
        for (QChar c : body)
            out += c;
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
