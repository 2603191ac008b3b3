// The project's own seed pages and template (the main window's own writers make them, as they
// make the fuzz targets' seeds) with every field of their records set to 0, -1, 0x7FFFFFFF,
// 0x80000000, NaN or infinity (two of them each, see Values), and cut short every 64 bytes. Each
// is read by the real readers and, when it loads, laid out and painted: a mutation is read or
// refused, never undefined behaviour (the sanitizers end the test on one) or a broken write-back.

#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "chart/view/chartview.h"
#include "core/kit/helpers.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/workspace.h"

using namespace kh;

namespace {

// A buffer that notes where each write landed: the writers put each field with a write of its own.
class CFieldLog : public QBuffer {
public:
    std::vector<std::pair<qint64, qint64>> writes;

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        writes.emplace_back(pos(), size);
        return QBuffer::writeData(data, size);
    }
};

uint32_t WordAt(const QByteArray& b, qint64 at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// Two UTF-16 units of a text (or one and a terminating zero).
bool IsText(uint32_t v)
{
    auto printable = [](uint32_t c) { return c >= 0x20 && c < 0x7F; };
    const uint32_t lo = v & 0xFFFF, hi = v >> 16;
    return (printable(lo) || lo == 0) && (printable(hi) || hi == 0) && (printable(lo) || printable(hi));
}

// Where a mutation lands: each 4-byte field, each half of an 8-byte one, and each 4-byte word of a
// block written whole, but not inside its texts or inside its runs of zeros (their ends count).
std::vector<qint64> Fields(const QByteArray& bytes, const std::vector<std::pair<qint64, qint64>>& writes, qint64 from)
{
    std::vector<qint64> out;
    for (const auto& [at, size] : writes) {
        if (at < from || size < 4)
            continue;
        if (size == 4 || size == 8) {
            out.push_back(at);
            if (size == 8)
                out.push_back(at + 4);
            continue;
        }
        for (qint64 w = at; w + 4 <= at + size; w += 4) {
            const uint32_t v = WordAt(bytes, w);
            const bool zeroBefore = w > at && WordAt(bytes, w - 4) == 0;
            const bool zeroAfter = w + 8 <= at + size && WordAt(bytes, w + 4) == 0;
            if ((v == 0 && zeroBefore && zeroAfter) || IsText(v))
                continue;
            out.push_back(w);
        }
    }
    return out;
}

// The values a field takes: 0, -1, the largest and smallest 32-bit numbers, NaN and infinity.
// Each field takes two of them, in turn from field to field, so neighbouring fields together
// take all; KH_ALL_MUTATIONS=1 gives every field all six (three times the loads).
std::vector<uint32_t> Values(size_t field)
{
    static const uint32_t all[] = {0u, 0x7FFFFFFFu, std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()),
                                   0xFFFFFFFFu, 0x80000000u, std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity())};
    if (qEnvironmentVariableIntValue("KH_ALL_MUTATIONS") != 0)
        return {std::begin(all), std::end(all)};
    return {all[field % 3], all[3 + (field + 1) % 3]};
}

QByteArray Sealed(QByteArray bytes)
{
    const uint32_t body = uint32_t(bytes.size() - 12);
    const uint32_t crc = ComputeCrc32(bytes.constData() + 12, body);
    std::memcpy(bytes.data() + 4, &body, 4);
    std::memcpy(bytes.data() + 8, &crc, 4);
    return bytes;
}

// A page of some of the seed page's parts, with where its fields are.
struct SeedPage {
    const char* what;
    QByteArray bytes;
    std::vector<qint64> fields;
};

struct Mutations : ::testing::Test {
    static void SetUpTestSuite()
    {
        int argc = 0;
        char** argv = nullptr;
        fuzz::Init(&argc, &argv);
        CMainFrame& f = fuzz::Frame();
        // A page per part, as the fuzz seeds have them: each mutation loads only the windows of
        // its part, so the whole table stays quick.
        pages = new std::vector<SeedPage>;
        const std::pair<unsigned, const char*> parts[] = {{fuzz::kSeedIndicators, "indicators"},
                                                          {fuzz::kSeedTools, "tools"},
                                                          {fuzz::kSeedQuotes, "quote windows"}};
        for (const auto& [part, what] : parts) {
            fuzz::OpenSeedPage(part);
            CFieldLog log;
            log.open(QIODevice::WriteOnly);
            ASSERT_TRUE(f.ActiveWorkspace()->Serialize(log)) << what;
            pages->push_back({what, log.data(), Fields(log.data(), log.writes, 12)});
            fuzz::CloseCharts();
        }
        CChartView* first = fuzz::OpenSeedPage(fuzz::kSeedIndicators | fuzz::kSeedTools);
        CFieldLog templateLog;
        templateLog.open(QIODevice::WriteOnly);
        ASSERT_TRUE(first->Record().WriteTemplate(templateLog, 0));
        templ = new QByteArray(templateLog.data());
        templateFields = new std::vector<qint64>(Fields(*templ, templateLog.writes, 0));
        fuzz::CloseCharts();
    }
    static void TearDownTestSuite()
    {
        delete pages;
        delete templ;
        delete templateFields;
    }

    static std::vector<SeedPage>* pages;
    static QByteArray* templ;
    static std::vector<qint64>* templateFields;
};

std::vector<SeedPage>* Mutations::pages = nullptr;
QByteArray* Mutations::templ = nullptr;
std::vector<qint64>* Mutations::templateFields = nullptr;

// Reads the page; what loads is painted and written back.
bool LoadAndPaint(CMainFrame& f, const QByteArray& bytes)
{
    CWorkspace ws(f);
    const bool loaded = ws.Deserialize(bytes);
    if (loaded) {
        static QImage image;
        for (CChartView* v : f.Charts().Views()) {
            v->Layout();
            v->PaintInto(image);
        }
        QByteArray again;
        EXPECT_TRUE(ws.Serialize(again)) << ws.LastError().toStdString();
    }
    ws.CloseAllWindows();
    return loaded;
}

} // namespace

// The cases are cut into slices (every kSlices-th field, the cuts with the first slice) that
// CTest runs as shards in parallel: together they are the whole table.
constexpr size_t kSlices = 3;

struct SeedPageMutations : Mutations, ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(SeedPageMutations, EveryFieldIsReadOrRefused)
{
    ASSERT_EQ(pages->size(), 3u);
    const auto [which, slice] = GetParam();
    CMainFrame& f = fuzz::Frame();
    const SeedPage& page = (*pages)[which];
    SCOPED_TRACE(page.what);
    ASSERT_GT(page.fields.size(), 50u) << "the page's records were found";
    ASSERT_TRUE(LoadAndPaint(f, page.bytes)) << "the seed page loads";
    int loads = 0, read = 0;
    for (size_t i = slice; i < page.fields.size(); i += kSlices)
        for (uint32_t value : Values(i)) {
            const qint64 at = page.fields[i];
            if (WordAt(page.bytes, at) == value)
                continue;
            QByteArray bad = page.bytes;
            std::memcpy(bad.data() + at, &value, 4);
            SCOPED_TRACE(testing::Message() << "offset " << at << " = 0x" << std::hex << value);
            read += LoadAndPaint(f, Sealed(bad));
            ++loads;
        }
    if (slice == 0)
        for (qint64 cut = 12; cut < page.bytes.size(); cut += 64) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut);
            EXPECT_FALSE(LoadAndPaint(f, Sealed(page.bytes.left(cut))));
            ++loads;
        }
    std::printf("%s, slice %zu: %zu fields, %d pages, %d of them read\n", page.what, slice, page.fields.size(), loads,
                read);
}

std::string SliceName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info)
{
    static const char* const names[] = {"Indicators", "Tools", "QuoteWindows"};
    return std::string(names[std::get<0>(info.param)]) + "_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Slices, SeedPageMutations,
                         ::testing::Combine(::testing::Values(size_t(0), size_t(1), size_t(2)),
                                            ::testing::Range(size_t(0), kSlices)),
                         SliceName);

struct SeedTemplateMutations : Mutations, ::testing::WithParamInterface<size_t> {};

TEST_P(SeedTemplateMutations, EveryFieldIsReadOrRefused)
{
    const size_t slice = GetParam();
    ASSERT_GT(templateFields->size(), 50u) << "the template's records were found";
    CMainFrame& f = fuzz::Frame();
    CChartView& chart = fuzz::KeptChart();
    fuzz::ResetKeptChart();
    auto written = [&] {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        EXPECT_TRUE(chart.Record().WriteTemplate(b, 0));
        return b.data();
    };
    // A template that applies is painted; one refused leaves the chart as it was.
    auto apply = [&](const QByteArray& bytes) {
        const QByteArray before = written();
        QByteArray copy = bytes;
        QBuffer b(&copy);
        b.open(QIODevice::ReadOnly);
        if (!chart.Record().ReadTemplate(b)) {
            EXPECT_EQ(written(), before) << "a template refused changed the chart";
            return false;
        }
        f.RecalcSymbol(QString(), -10);
        fuzz::PaintChart(chart);
        return true;
    };
    ASSERT_TRUE(apply(*templ)) << "the seed template applies";
    int loads = 0, read = 0;
    for (size_t i = slice; i < templateFields->size(); i += kSlices)
        for (uint32_t value : Values(i)) {
            const qint64 at = (*templateFields)[i];
            if (WordAt(*templ, at) == value)
                continue;
            QByteArray bad = *templ;
            std::memcpy(bad.data() + at, &value, 4);
            SCOPED_TRACE(testing::Message() << "offset " << at << " = 0x" << std::hex << value);
            read += apply(bad);
            ++loads;
        }
    if (slice == 0)
        for (qint64 cut = 0; cut < templ->size(); cut += 64) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut);
            EXPECT_FALSE(apply(templ->left(cut)));
            ++loads;
        }
    std::printf("slice %zu: %zu fields, %d templates, %d of them applied\n", slice, templateFields->size(), loads,
                read);
}

INSTANTIATE_TEST_SUITE_P(Slices, SeedTemplateMutations, ::testing::Range(size_t(0), kSlices));
