// The portfolios' files and valuation without widgets: index and portfolio files byte for byte,
// damaged files kept beside as ".bad" with their whole entries, names that are no portfolio file
// refused, and valuations that neither overflow nor divide by zero.

#include <gtest/gtest.h>

#include <cfloat>

#include <QDir>
#include <QFile>

#include "tests/support/temp_env.h"
#include "windows/quotes/portfoliostore.h"

namespace kh {
namespace {

using namespace kh::test;

// Builds a position whose last and initial entry price equal the entry price, so nothing has moved
// until a test calls Value(). The fixed times keep the file bytes the same from run to run.
CPortfolioRecord Position(const char* symbol, uint32_t action, float entry, float volume, float commission)
{
    CPortfolioRecord r;
    r.SetSymbol(QString::fromLatin1(symbol));
    r.action = action;
    r.entryPrice = r.lastPrice = r.initialEntryPrice = entry;
    r.volume = volume;
    r.commission = commission;
    r.entryTime = r.initialEntryTime = 130000000000000000ull;
    return r;
}

// Writes the bytes as the portfolio file and loads it.
PortfolioLoad LoadBytes(const QString& file, const QByteArray& bytes, uint32_t indexCount,
                        std::vector<CPortfolioRecord>& read, float& cash, QString* error = nullptr)
{
    QFile f(file);
    // A failed or short write is returned as Missing, a result the callers do not expect, so a
    // broken setup fails the test instead of passing as damage.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return PortfolioLoad::Missing;
    // Closed before loading, so that buffered bytes are on disk when LoadPortfolioFile opens the
    // same path by itself.
    f.close();
    return LoadPortfolioFile(file, indexCount, read, cash, error);
}

// Makes an index entry without writing a portfolio file. The positions count is taken as given and
// is not checked against real positions.
sPortfolioEntry Entry(const char* file, const char* name, uint32_t positions)
{
    sPortfolioEntry e;
    e.fileName = QString::fromLatin1(file);
    SetFixedText(e.header.name, 256, QString::fromLatin1(name));
    e.header.positions = positions;
    return e;
}

// Checks one position's Value() first, then PortfolioTotals() over several positions with cash,
// both with ordinary numbers and at the edges where a product could overflow or a divisor be zero.
TEST(PortfolioValuation, ActionsPricesAndSumsStayFinite)
{
    // Expected values for one position. A buy at 110 has equity 10 * 110 = 1100, P/L 1100 - (1000
    // + 5) = 95, and its percent is taken of equity - P/L = 1005. A sell at 90 has equity -900,
    // P/L 1000 - 900 - 5 = 95, and its percent is taken of 900, the size of the equity.
    struct Case {
        const char* what;
        uint32_t action;
        float price;
        double equity, pl, percent;
    };
    // Buy 10 at 100 with commission 5; sell 10 at 100 with commission 5.
    const Case cases[] = {
        {"buy, trade at 110", kActionBuy, 110, 1100, 95, 95.0 / 1005 * 100},
        {"sell, trade at 90", kActionSell, 90, -900, 95, 95.0 / 900 * 100},
        {"sell short, trade at 90", kActionSellShort, 90, -900, 95, 95.0 / 900 * 100},
        {"buy at 0.5 (equity = P/L + cost 0)", kActionBuy, 0.5f, 5, -1000, -1000.0 / 1005 * 100},
        {"sell at 0: no equity to divide by", kActionSell, 0, 0, 995, 0},
        {"unknown action: only the last price", 7, 120, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CPortfolioRecord r = Position("LKOH", c.action, 100, 10, 5);
        // A new record for each case, so the 0 expected for an unknown action comes from fields
        // Value() left alone, not from the case before.
        r.Value(c.price);
        EXPECT_FLOAT_EQ(r.lastPrice, c.price) << c.what;
        EXPECT_NEAR(r.equity, c.equity, 1e-9) << c.what;
        EXPECT_NEAR(r.pl, c.pl, 1e-9) << c.what;
        EXPECT_NEAR(r.plPercent, c.percent, 1e-9) << c.what;
    }
    // A buy whose cost is exactly its commission's opposite: equity - P/L is 0.
    CPortfolioRecord zero = Position("X", kActionBuy, 0, 1, 0);
    // Entry, commission and price are 0, so equity and P/L are both 0. Dividing 0 by 0 would give
    // NaN, which fails this comparison.
    zero.Value(0);
    EXPECT_EQ(zero.plPercent, 0);

    // The largest float prices and volumes: products and sums stay finite.
    std::vector<CPortfolioRecord> big;
    for (int i = 0; i < 3; ++i) {
        // The signs make the price gain and the negative commission add up instead of cancelling.
        // FLT_MAX * FLT_MAX is about 1.2e77, beyond a float but well inside a double, so the same
        // arithmetic done in float would reach infinity.
        big.push_back(Position("X", kActionBuy, -FLT_MAX, FLT_MAX, -FLT_MAX));
        big.back().Value(FLT_MAX);
    }
    const sPortfolioTotals t = PortfolioTotals(big, FLT_MAX);
    EXPECT_TRUE(std::isfinite(t.equity) && std::isfinite(t.pl) && std::isfinite(t.plPercent));
    EXPECT_TRUE(std::isfinite(big[0].plPercent));
    // Totals with nothing to divide by.
    EXPECT_EQ(PortfolioTotals({}, 0).plPercent, 0);
    std::vector<CPortfolioRecord> one{Position("X", kActionBuy, 100, 10, 5)};
    one[0].Value(110);
    // Without cash, one position's total percent equals its own: 1100 - 95 = 1005 is the base.
    EXPECT_NEAR(PortfolioTotals(one, 0).plPercent, 95.0 / 1005 * 100, 1e-9);
    // Cash of -1005 brings total equity to 1100 - 1005 = 95, the same as the P/L, so the base is
    // 0. The tolerance of 0 asks for exactly 0.
    EXPECT_NEAR(PortfolioTotals(one, -1005).plPercent, 0, 0);
    // Shorts without the cash to cover them (equity below 0, and the base with it): a profit
    // is a gain and a loss a loss.
    const struct {
        const char* what;
        float price, cash;
        double percent;
    } shorts[] = {
        {"short in profit, no cash", 90, 0, 95.0 / 995 * 100},
        {"short at a loss, no cash", 110, 0, -105.0 / 995 * 100},
        {"short in profit, cash covers it", 90, 2000, 95.0 / 1005 * 100},
    };
    // At 90 without cash the equity is -900 and the base -900 - 95 = -995. Dividing by its size
    // keeps the sign of the P/L, so 95 / 995 stays a gain. With 2000 in cash the base is 1100 - 95
    // = 1005.
    for (const auto& c : shorts) {
        std::vector<CPortfolioRecord> s{Position("X", kActionSellShort, 100, 10, 5)};
        s[0].Value(c.price);
        EXPECT_NEAR(PortfolioTotals(s, c.cash).plPercent, c.percent, 1e-4) << c.what;
    }
}

// Pins the layout of both files by sizes and offsets, then reads them back and builds the bytes
// again. A change of field order or width fails here, and would also make files already on users'
// disks unreadable.
TEST(PortfolioFiles, WrittenByteForByteAndReadBack)
{
    TempEnv env;
    const QString data = env.Root() + QStringLiteral("/data/");
    std::vector<sPortfolioEntry> entries{Entry("20240105_101112013.kpf", "Main", 2),
                                         Entry("20240106_000000000.kpf", "Other", 0)};
    ASSERT_TRUE(SavePortfolioIndex(data, entries, nullptr));
    QFile idx(PortfoliosFolder(data) + QStringLiteral("Portfolios.idx"));
    ASSERT_TRUE(idx.open(QIODevice::ReadOnly));
    const QByteArray bytes = idx.readAll();
    // Eight bytes come first, then 1556 for each entry: 512 for the file name and 1044 for the
    // portfolio header.
    ASSERT_EQ(bytes.size(), 8 + 2 * 1556);
    EXPECT_EQ(bytes.left(8), QByteArray("\x01\0\0\0\x02\0\0\0", 8));
    // The name is stored as UTF-16 right after the first eight bytes; 22 is the length of
    // "20240105_101112013.kpf".
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 8), 22),
              QStringLiteral("20240105_101112013.kpf"));
    // The portfolio's name starts 16 bytes into the header, which itself follows the 512-byte file
    // name.
    EXPECT_EQ(bytes.mid(8 + 512 + 16, 8), QByteArray("M\0a\0i\0n\0", 8));
    std::vector<sPortfolioEntry> read;
    ASSERT_EQ(LoadPortfolioIndex(data, read, nullptr), PortfolioLoad::Loaded);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].fileName, QStringLiteral("20240106_000000000.kpf"));
    // Building the bytes again from what was read also catches a field that loading drops and no
    // check here names.
    EXPECT_EQ(PortfolioIndexBytes(read), bytes);

    const std::vector<CPortfolioRecord> positions{Position("LKOH", kActionBuy, 7000, 10, 5),
                                                  Position("SBER", kActionSell, 250.5f, 3, 0)};
    const QString file = PortfoliosFolder(data) + entries[0].fileName;
    ASSERT_TRUE(SavePortfolioFile(file, entries[0].header, positions, 12.5f, nullptr));
    const QByteArray kpf = PortfolioFileBytes(entries[0].header, positions, 12.5f);
    // A 1044-byte header, 624 bytes for each position and the cash as a 4-byte float at the end.
    ASSERT_EQ(kpf.size(), 1044 + 2 * 624 + 4);
    float entry = 0;
    // Skips the header and the first position; the entry price lies 576 bytes into the second.
    // memcpy avoids reading a float through a pointer that may not be aligned.
    std::memcpy(&entry, kpf.constData() + 1044 + 624 + 576, 4);
    EXPECT_EQ(entry, 250.5f);
    std::vector<CPortfolioRecord> back;
    float cash = 0;
    ASSERT_EQ(LoadPortfolioFile(file, 2, back, cash, nullptr), PortfolioLoad::Loaded);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].Symbol(), QStringLiteral("SBER"));
    EXPECT_EQ(cash, 12.5f);
    EXPECT_EQ(PortfolioFileBytes(entries[0].header, back, cash), kpf);
    // An absent file is told apart from a damaged one.
    EXPECT_EQ(LoadPortfolioFile(file + QStringLiteral("x"), 2, back, cash, nullptr), PortfolioLoad::Missing);
}

TEST(PortfolioFiles, TheFileSaysHowManyPositionsItHolds)
{
    // A kill between the file's replacement and the index's leaves the index's count one off;
    // the file holds. A file whose own count is wrong (an older writer) reads by the index's.
    TempEnv env;
    const QString file = env.Root() + QStringLiteral("/20240105_101112013.kpf");
    std::vector<CPortfolioRecord> four;
    for (const char* symbol : {"A", "B", "C", "D"})
        four.push_back(Position(symbol, kActionBuy, 10, 1, 0));
    // The count in the header and the number of positions written are separate arguments, so a
    // file can claim 9 positions and hold 3.
    auto bytes = [&](uint32_t ownCount, size_t positions) {
        sPortfolioHeader h;
        h.positions = ownCount;
        return PortfolioFileBytes(h, std::vector<CPortfolioRecord>(four.begin(), four.begin() + long(positions)), 1000.25f);
    };
    // The load depends on which count fits the file's size. Three positions take 1044 + 3 * 624 +
    // 4 = 2920 bytes: a claimed 9 would need 6664, so an index count of 3 decides. An index count
    // of 5 needs 4168 and does not fit either, so the file is damaged, yet its three whole
    // positions are still read.
    struct Case {
        const char* what;
        QByteArray bytes;
        uint32_t indexCount;
        PortfolioLoad load;
        size_t positions;
    };
    const Case cases[] = {
        {"a position added, the index not written", bytes(4, 4), 3, PortfolioLoad::Loaded, 4},
        {"a position deleted, the index not written", bytes(2, 2), 3, PortfolioLoad::Loaded, 2},
        {"the file's count wrong, the index's right", bytes(9, 3), 3, PortfolioLoad::Loaded, 3},
        {"both counts wrong", bytes(9, 3), 5, PortfolioLoad::Damaged, 3},
        {"a byte after the cash", bytes(3, 3) + 'x', 3, PortfolioLoad::Damaged, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CPortfolioRecord> read;
        // A preset of 7 shows whether loading touched the cash; it may be set only when the file
        // loads whole.
        float cash = 7;
        EXPECT_EQ(LoadBytes(file, c.bytes, c.indexCount, read, cash), c.load);
        EXPECT_EQ(read.size(), c.positions);
        EXPECT_EQ(cash, c.load == PortfolioLoad::Loaded ? 1000.25f : 7.f);
        // Cleared so that a later case does not meet a file set aside by an earlier one. Nothing
        // happens when there is none.
        QFile::remove(file + QStringLiteral(".bad"));
    }
}

// Loading a damaged file must do three things at once: report Damaged, hand over the whole entries
// before the damage, and move the original bytes to ".bad" so nothing is lost when the portfolios
// are saved again.
TEST(PortfolioFiles, DamagedFilesAreKeptAsideWithTheirWholeEntries)
{
    TempEnv env;
    const QString data = env.Root() + QStringLiteral("/data/");
    const QString idxPath = PortfoliosFolder(data) + QStringLiteral("Portfolios.idx");
    const std::vector<sPortfolioEntry> good{Entry("20240105_101112013.kpf", "A", 0),
                                            Entry("20240106_000000000.kpf", "B", 0)};
    // Each damage function edits valid index bytes in place; "kept" is how many entries survive
    // and "why" a piece of the error text. The path case overwrites the first eight UTF-16
    // characters of the second name at 8 + 1556 and leaves the size as it was, so the name alone
    // is at fault.
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        size_t kept;
        const char* why;
    };
    const Case cases[] = {
        {"cut in the second entry", [](QByteArray& b) { b.chop(100); }, 1, "holds 1"},
        {"a path for a name", [](QByteArray& b) { b.replace(8 + 1556, 16, QByteArray("/\0.\0.\0/\0x\0.\0k\0p\0", 16)); }, 1,
         "names no portfolio file"},
        {"a count past the end", [](QByteArray& b) { b[4] = char(0xFF); }, 2, "holds 2"},
        {"bytes after the last", [](QByteArray& b) { b.append('x'); }, 2, "follow"},
        {"header cut", [](QByteArray& b) { b.truncate(6); }, 0, "cut short"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = PortfolioIndexBytes(good);
        c.damage(bytes);
        // The index is written here by hand, without SavePortfolioIndex, so the folder has to
        // exist before the file is opened.
        QDir().mkpath(PortfoliosFolder(data));
        QFile f(idxPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        std::vector<sPortfolioEntry> read;
        QString error;
        EXPECT_EQ(LoadPortfolioIndex(data, read, &error), PortfolioLoad::Damaged) << c.what;
        EXPECT_EQ(read.size(), c.kept) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.why)) && error.contains(QStringLiteral(".bad"))) << c.what << ": "
                                                                                                    << error.toStdString();
        // The index is moved, not copied: its own path must be free afterwards.
        EXPECT_FALSE(QFile::exists(idxPath)) << c.what;
        QFile aside(idxPath + QStringLiteral(".bad"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(aside.readAll(), bytes) << "the damaged file is kept as it was";
        aside.remove();
    }

    // A portfolio file: a position cut short or holding no number; the whole ones before stay.
    const QString file = PortfoliosFolder(data) + good[0].fileName;
    const std::vector<CPortfolioRecord> three{Position("A", 1, 1, 1, 0), Position("B", 1, 2, 1, 0),
                                              Position("C", 1, 3, 1, 0)};
    // The header says 0 positions, which does not fit these bytes, so the count of 3 passed to
    // LoadBytes below is the one that matches the undamaged file.
    const QByteArray whole = PortfolioFileBytes(good[0].header, three, 0);
    struct FileCase {
        const char* what;
        QByteArray bytes;
        size_t kept;
    };
    QByteArray nan = whole;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Puts the NaN in the second position's volume, 588 bytes into its record. Reading stops
    // there, so one position is kept although the third is whole.
    std::memcpy(nan.data() + 1044 + 624 + 588, &notANumber, 4);
    const FileCase files[] = {{"cut in the third position", whole.left(1044 + 2 * 624 + 100), 2},
                              {"cash missing", whole.left(whole.size() - 2), 3},
                              {"a volume that is no number", nan, 1}};
    for (const FileCase& c : files) {
        std::vector<CPortfolioRecord> read;
        float cash = 7;
        QString error;
        EXPECT_EQ(LoadBytes(file, c.bytes, 3, read, cash, &error), PortfolioLoad::Damaged) << c.what;
        EXPECT_EQ(read.size(), c.kept) << c.what;
        EXPECT_EQ(cash, 7) << "the cash of a damaged file is not taken";
        EXPECT_TRUE(QFile::exists(file + QStringLiteral(".bad"))) << c.what;
        QFile::remove(file + QStringLiteral(".bad"));
    }
    // A name made from a time must pass the check that loading applies to index entries, or a new
    // portfolio would be refused at the next start.
    EXPECT_TRUE(IsPortfolioFileName(PortfolioFileName(130000000000000000ull)));
    // The whole name has to match: a short name, a folder before it, a slash after it, or eight
    // digits instead of nine after the underscore are each refused.
    for (const char* bad : {"x.kpf", "../20240105_101112013.kpf", "20240105_101112013.kpf/", "20240105_10111201.kpf"})
        EXPECT_FALSE(IsPortfolioFileName(QString::fromLatin1(bad))) << bad;
}

} // namespace
} // namespace kh
