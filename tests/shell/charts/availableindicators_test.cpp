// The indicator catalogue: its entries, the usage file byte for byte, the "Recent/Useful" top ten
// and damaged files.

#include <cstring>
#include <limits>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/record.h"
#include "shell/charts/availableindicators.h"

namespace kh::test {
namespace {

// Builds small usage files by hand, loads them through AvailableIndicators and checks the entries,
// load status and top list that come out. A test lists Usage rows, UsageFile turns them into a
// header plus packed records, the fixture writes those bytes into its temporary folder, and Build
// reads them from there. Other tests go the opposite way, counting uses and saving, then comparing
// the bytes on disk. Build has to come before lookups, counts and saves, since it both fills the
// catalogue and fixes the folder that SaveUsage writes to.
struct Usage {
    uint32_t kind;
    int32_t uses;
    FILETIME last = 0;
    const char16_t* name = nullptr;  // the catalogue's name unless given
};

QByteArray Record(const AvailableIndicators& cat, const Usage& u)
{
    sIndicatorUsage r;
    // A kind in the catalogue is written with its full id, category bits included, so kind 2
    // becomes (1 << 20) | 2. An unlisted kind such as 22 keeps its bare number and is named
    // "Unknown", which lets a test write records the loader must skip.
    const sIndicatorUsage* e = cat.FindById(u.kind);
    r.id = e ? e->id : u.kind;
    r.uses = u.uses;
    r.lastUse = u.last;
    const QString name = u.name ? QString::fromUtf16(u.name) : e ? e->Name() : QStringLiteral("Unknown");
    // Lengths are in UTF-16 units, hence the doubling: at most 255 units, or 510 bytes, go into
    // the 256-unit field.
    std::memcpy(reinterpret_cast<char*>(&r) + offsetof(sIndicatorUsage, name), name.utf16(),
                size_t(std::min<qsizetype>(name.size(), 255)) * 2);
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

// Passing count makes the header disagree with the records that follow, which is how the
// damaged-file cases are made; otherwise it is the true number of records.
QByteArray UsageFile(const AvailableIndicators& cat, const std::vector<Usage>& records,
                     std::optional<uint32_t> count = std::nullopt)
{
    RecordWriter w;
    w.U32(1).U32(count.value_or(uint32_t(records.size())));
    QByteArray out = w.ToByteArray();
    for (const Usage& u : records)
        out += Record(cat, u);
    return out;
}

struct CatalogueTest : ::testing::Test {
    QTemporaryDir dir;
    AvailableIndicators names;  // only for the names of hand-made records

    // The folder does not exist, so no usage file is read and this catalogue holds just its
    // built-in names and ids.
    CatalogueTest() { names.Build(QStringLiteral("/nonexistent")); }
    QString Path() const { return dir.path() + QStringLiteral("/AvailableIndicators.DAT"); }
    // ASSERT_TRUE returns from the enclosing function, so this must return void, and a failed open
    // ends Write but not the test calling it. The file is closed when f goes out of scope, before
    // a test calls Build.
    void Write(const QByteArray& bytes)
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::vector<uint32_t> TopKinds(const AvailableIndicators& cat) const
    {
        std::vector<uint32_t> kinds;
        // Unfilled places in the top list have an empty name and are left out; the rest keep their
        // rank order.
        for (const sIndicatorUsage& r : cat.TopUsed())
            if (r.name[0])
                kinds.push_back(r.Kind());
        return kinds;
    }
};

TEST_F(CatalogueTest, EntriesInOrderWithCategories)
{
    AvailableIndicators cat;
    EXPECT_EQ(cat.Build(dir.path()), AvailableIndicators::Load::Missing);
    ASSERT_EQ(cat.Count(), 90);
    EXPECT_EQ(cat.At(0).Name(), QStringLiteral("ADMI (ADX)"));
    EXPECT_EQ(cat.At(0).id, (1u << 20) | 15);
    EXPECT_EQ(cat.At(89).Name(), QStringLiteral("Total Offer Volume"));
    EXPECT_EQ(cat.At(89).id, (9u << 20) | 85);
    // "%%" in the literal gives one "%".
    ASSERT_NE(cat.FindById(6), nullptr);
    EXPECT_EQ(cat.FindById(6)->Name(), QStringLiteral("Williams %R"));
    EXPECT_EQ(cat.FindById(6)->Category(), 2u);
    // Category flags above the kind are not looked at.
    EXPECT_EQ(cat.FindById((5u << 20) | 68), cat.FindById(68));
    EXPECT_EQ(cat.FindById(1), nullptr);
    EXPECT_EQ(cat.FindById(22), nullptr);

    // Entries per category, and category order as the catalogue lists them.
    std::map<uint32_t, int> perCategory;
    std::vector<uint32_t> order;
    for (int i = 0; i < cat.Count(); ++i) {
        ++perCategory[cat.At(i).Category()];
        // A category is added whenever it differs from the one before, so a category split into
        // two runs would appear twice in order. The comparison below therefore also proves that
        // the entries of a category stand together.
        if (order.empty() || order.back() != cat.At(i).Category())
            order.push_back(cat.At(i).Category());
        EXPECT_EQ(cat.At(i).uses, 0);
        // lastUse starts at byte 4 of the record, off its natural alignment. FILETIME{} makes a
        // copy that EXPECT_EQ can bind its reference parameters to.
        EXPECT_EQ(FILETIME{cat.At(i).lastUse}, 0u);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 4, 8, 3, 10, 7, 5, 9}));
    // The counts add up to the 90 entries, and category 6 has none.
    EXPECT_EQ(perCategory, (std::map<uint32_t, int>{{1, 26}, {2, 24}, {3, 4}, {4, 18}, {5, 1}, {7, 4}, {8, 5}, {9, 7}, {10, 1}}));
    for (const sIndicatorUsage& r : cat.TopUsed())
        EXPECT_EQ(r.uses, 0);
}

TEST_F(CatalogueTest, FileRoundTripsByteForByte)
{
    AvailableIndicators cat;
    cat.Build(dir.path());
    cat.CountUse(2, 0x01D9'0000'1111'2222ull);
    // The second use raises the count to 2 and replaces the time, so the record checked below must
    // hold this later value.
    cat.CountUse(2, 0x01D9'0000'3333'4444ull);
    cat.CountUse((2u << 20) | 6, 7);
    cat.CountUse(22, 9);  // no such entry: nothing
    ASSERT_TRUE(cat.SaveUsage());
    // The lambda closes the file before the second save writes to the same path.
    const QByteArray first = [&] {
        QFile f(Path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // The layout: format word 1, the count, then 528-byte records in catalogue order.
    ASSERT_EQ(first.size(), 8 + 90 * 528);
    RecordReader r(first);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 90u);
    const int ma = 14;  // "Moving Average" is the fifteenth entry
    // Record 14 starts at byte 8 + 14 * 528 = 7400. Its fields follow in the order uses, time, id
    // and name, at offsets 0, 4, 12 and 16.
    RecordReader rec(first.constData() + 8 + ma * 528, 528);
    EXPECT_EQ(rec.I32(), 2);
    EXPECT_EQ(rec.U64(), 0x01D9'0000'3333'4444ull);
    EXPECT_EQ(rec.U32(), (1u << 20) | 2);
    EXPECT_EQ(QString::fromStdU16String(rec.WideField(256)), QStringLiteral("Moving Average"));
    // Here the 14 in 2 * 14 is the length of "Moving Average", not the record index. The 484 bytes
    // left in the name field must be zero, or equal catalogues could save different bytes.
    const QByteArray tail = first.mid(8 + ma * 528 + 16 + 2 * 14, 512 - 2 * 14);
    EXPECT_EQ(tail.count('\0'), tail.size());

    // Read back and written again: the same bytes.
    AvailableIndicators again;
    EXPECT_EQ(again.Build(dir.path()), AvailableIndicators::Load::Read);
    EXPECT_EQ(again.FindById(2)->uses, 2);
    EXPECT_EQ(FILETIME{again.FindById(6)->lastUse}, 7u);
    ASSERT_TRUE(again.SaveUsage());
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
}

TEST_F(CatalogueTest, RecentUsefulOrdering)
{
    struct Case {
        const char* what;
        std::vector<Usage> file;
        std::vector<uint32_t> top;
    };
    // Rows are in file order and top is the expected ranking. In the drop-out case kinds 10, 11
    // and 12 tie at one use with two places left, so 12, read last, is lost. In the last case 12
    // arrives after ten others but its 100 uses put it first, pushing out 11.
    std::vector<Case> cases = {
        {"equal counts keep the file's order", {{16, 5}, {3, 5}}, {16, 3}},
        {"a later, higher count goes first", {{16, 5}, {3, 5}, {11, 6}}, {11, 16, 3}},
        {"zero and negative uses are not placed", {{16, 0}, {3, -4}, {11, 1}}, {11}},
        {"ids not in the catalogue are skipped", {{22, 50}, {1, 40}, {11, 1}}, {11}},
        {"the eleventh, least used and read last among equals, drops out",
         {{2, 9}, {3, 8}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}, {10, 1}, {11, 1}, {12, 1}},
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a high count late in the file still enters",
         {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 100}},
         {12, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(UsageFile(names, c.file));
        AvailableIndicators cat;
        // Unknown ids and counts of zero or less do not make a file damaged; those records just
        // stay out of the top list.
        EXPECT_EQ(cat.Build(dir.path()), AvailableIndicators::Load::Read);
        EXPECT_EQ(TopKinds(cat), c.top);
    }
}

TEST_F(CatalogueTest, TopKeepsTheFilesNameTerminatedAndIgnoresThisRunsCounts)
{
    // A name filling its whole field without a terminator.
    std::u16string longName(256, u'N');
    Write(UsageFile(names, {{2, 3, 0, longName.c_str()}, {3, 2, 0, u"Own Name"}}));
    AvailableIndicators cat;
    cat.Build(dir.path());
    ASSERT_EQ(TopKinds(cat), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(cat.TopUsed()[0].Name(), QString(255, QLatin1Char('N')));
    EXPECT_EQ(cat.TopUsed()[1].Name(), QStringLiteral("Own Name"));
    // The catalogue's own name is not replaced by the file's.
    EXPECT_EQ(cat.FindById(3)->Name(), QStringLiteral("RSI (Relative Strength Index)"));

    // Ten uses would put kind 4 ahead of both listed kinds, yet the list stays as Build made it;
    // new counts show there after a save and another Build.
    for (int i = 0; i < 10; ++i)
        cat.CountUse(4);
    EXPECT_EQ(cat.FindById(4)->uses, 10);
    EXPECT_EQ(TopKinds(cat), (std::vector<uint32_t>{2, 3}));
}

// A damaged file is reported, and the whole records read before the damage still count.
TEST_F(CatalogueTest, DamagedFilesKeepTheRecordsReadSoFar)
{
    const QByteArray good = UsageFile(names, {{2, 3}, {3, 2}});
    struct Case {
        const char* what;
        QByteArray bytes;
        int uses2, uses3;
    };
    // An empty file is Damaged, whereas a file that isn't there is Missing. Cutting one byte loses
    // the whole second record, so kind 3 reads 0. A count of 1 over two records loads the first
    // and still reports damage because of the bytes left over. With the huge count, reading has to
    // stop at the end of the data.
    const Case cases[] = {
        {"empty", QByteArray(), 0, 0},
        {"header cut", good.left(6), 0, 0},
        {"last record cut", good.left(good.size() - 1), 3, 0},
        {"count above the records", UsageFile(names, {{2, 3}, {3, 2}}, 3), 3, 2},
        {"huge count", UsageFile(names, {{2, 3}}, 0xFFFFFFFEu), 3, 0},
        {"count below the records", UsageFile(names, {{2, 3}, {3, 2}}, 1), 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        AvailableIndicators cat;
        EXPECT_EQ(cat.Build(dir.path()), AvailableIndicators::Load::Damaged);
        EXPECT_EQ(cat.FindById(2)->uses, c.uses2);
        EXPECT_EQ(cat.FindById(3)->uses, c.uses3);
        // The two comparisons add up as 0 or 1 each, giving the number of kinds that should be
        // listed.
        EXPECT_EQ(TopKinds(cat).size(), size_t((c.uses2 > 0) + (c.uses3 > 0)));
        // The next save replaces it with a whole file holding those counts.
        ASSERT_TRUE(cat.SaveUsage());
        AvailableIndicators again;
        EXPECT_EQ(again.Build(dir.path()), AvailableIndicators::Load::Read);
        EXPECT_EQ(again.FindById(2)->uses, c.uses2);
    }
    // The uncut bytes load as Read, which shows that the cuts and wrong counts caused the results
    // above.
    Write(good);
    AvailableIndicators cat;
    EXPECT_EQ(cat.Build(dir.path()), AvailableIndicators::Load::Read);
    EXPECT_EQ(TopKinds(cat), (std::vector<uint32_t>{2, 3}));
}

TEST_F(CatalogueTest, CountsStopAtTheTopOfTheRange)
{
    Write(UsageFile(names, {{2, std::numeric_limits<int32_t>::max()}}));
    AvailableIndicators cat;
    cat.Build(dir.path());
    // One more use would overflow the signed count, so it stays at 2147483647 while the time of
    // last use still moves to 5.
    cat.CountUse(2, 5);
    EXPECT_EQ(cat.FindById(2)->uses, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(FILETIME{cat.FindById(2)->lastUse}, 5u);
}

TEST_F(CatalogueTest, AFileThatCannotBeWrittenFailsTheSave)
{
    AvailableIndicators cat;
    // SaveUsage does not create the missing folders, so it returns false. The use counted before
    // it stays in memory.
    cat.Build(dir.path() + QStringLiteral("/no/such/folder"));
    cat.CountUse(2);
    EXPECT_FALSE(cat.SaveUsage());
    EXPECT_EQ(cat.FindById(2)->uses, 1);
}

} // namespace
} // namespace kh::test
